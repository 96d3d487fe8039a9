#!/usr/bin/env bash
# The page's modules that hold its logic, under Node alone (node --test): the player's rules as
# tables of cases, the texts shared with the machine, the status (tests/hosts/web/modules/), on
# the modules as the build lays them out beside korvelin-constants.js (BUILD_DIR/page). And the
# site, where it is built, serves the same constants as this tree's C++ writes.
# Usage: page_modules.test.sh BUILD_DIR SOURCE_DIR; the web build is KORVELIN_WEB (make test sets
# it), else SOURCE_DIR/build-web. Exits 77 (skipped) without node; with CI=true a skip is a failure.
set -uo pipefail
test_name="page modules test"
# shellcheck source=tests/lib/testkit.sh
source "$(dirname "$0")/../../lib/testkit.sh"
build=$(cd "${1:?build folder}" && pwd)
src=$(cd "${2:?source folder}" && pwd)
web=${KORVELIN_WEB:-$src/build-web}
need node
page=$build/page
[ -f "$page/korvelin-constants.js" ] || fail "$page/korvelin-constants.js is missing (make build)"
for module in "$src"/src/hosts/web/page/*.js; do
  cmp -s "$module" "$page/${module##*/}" || fault "$page/${module##*/} is not $module (make build)"
done
KORVELIN_PAGE=$page node --test --test-reporter=spec "$src"/tests/hosts/web/modules/*.test.mjs || fault "the modules' tests above"
# What the site serves, against what the C++ of this tree writes: a value changed in the C++ and
# not in the site is a page that sends the machine other numbers than it reads.
"$build/korvelin-page-constants" "$work/korvelin-constants.js" || fail "korvelin-page-constants failed"
if [ -f "$web/site/korvelin-constants.js" ]; then
  diff -u "$work/korvelin-constants.js" "$web/site/korvelin-constants.js" ||
    fault "$web/site/korvelin-constants.js is not what this tree's C++ writes (make web)"
else
  echo "no site built in $web: its constants not compared"
fi
finish
