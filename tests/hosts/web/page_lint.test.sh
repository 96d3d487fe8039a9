#!/usr/bin/env bash
# No finding of eslint (tests/hosts/web/page/eslint.config.js: the recommended rules, a few of this project's,
# and no phase's name written out where korvelin-constants.js names it) in the page's scripts and
# the JavaScript of its tests and tools. eslint comes from the lock file of tests/hosts/web/page
# (tools/deps.sh).
# Usage: page_lint.test.sh BUILD_DIR SOURCE_DIR (the constants are BUILD_DIR/page's). Exits 77
# (skipped) without node or eslint installed; with CI=true a skip is a failure.
set -uo pipefail
test_name="page lint test"
# shellcheck source=tests/lib/testkit.sh
source "$(dirname "$0")/../../lib/testkit.sh"
build=$(cd "${1:?build folder}" && pwd)
src=$(cd "${2:?source folder}" && pwd)
need node
eslint=$src/tests/hosts/web/page/node_modules/.bin/eslint
[ -x "$eslint" ] || skip "eslint is not installed (tools/deps.sh lint installs it)"
[ -f "$build/page/korvelin-constants.js" ] || fail "$build/page/korvelin-constants.js is missing (make build)"
cd "$src" || fail "no source folder $src"
KORVELIN_PAGE_CONSTANTS=$build/page/korvelin-constants.js \
  "$eslint" --max-warnings 0 -c tests/hosts/web/page/eslint.config.js src/hosts/web/page tests tools ||
  fail "eslint's findings above"
finish
