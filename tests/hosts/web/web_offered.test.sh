#!/usr/bin/env bash
# Flights offered to the page from outside, in headless Chromium (tests/hosts/web/page/offered.test.mjs
# says what it checks): refusals that quote names and links escaped and on one line, end notes cut
# short, a ?flight= too large or endless given up, a slow one's progress, a flight of 64 MiB read
# with the page answering.
# Usage: web_offered.test.sh BUILD_DIR SOURCE_DIR; the web build is KORVELIN_WEB (make test sets
# it), else SOURCE_DIR/build-web. KORVELIN_WEB_SHOTS=DIR keeps the page's screenshots there. Exits
# 77 (skipped) without Chromium, the driver or the site; with CI=true a skip is a failure.
set -uo pipefail
test_name="web offered test"
# shellcheck source=tests/lib/testkit.sh
source "$(dirname "$0")/../../lib/testkit.sh"
src=$(cd "${2:?source folder}" && pwd)
web=${KORVELIN_WEB:-$src/build-web}
need_page "$src" "$web"

cd "$src/tests/hosts/web/page" || fail "no folder $src/tests/hosts/web/page"
node offered.test.mjs "$web/site" "$work" || fail "the flights offered to the page"
echo "web offered test passed"
