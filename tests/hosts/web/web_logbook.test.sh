#!/usr/bin/env bash
# The page's logbook in headless Chromium (tests/hosts/web/page/logbook.test.mjs says what it checks): games
# flown and kept in the browser's storage, ranked, listed, watched, saved, cleared, cut to the best
# and the most recent, and a storage that is refused; every flight the page kept replayed by the
# native korvelin-sim to its stored closing line.
# Usage: web_logbook.test.sh BUILD_DIR SOURCE_DIR; the web build is KORVELIN_WEB (make test sets
# it), else SOURCE_DIR/build-web. KORVELIN_WEB_SHOTS=DIR keeps the page's screenshots there. Exits
# 77 (skipped) without Chromium, the driver or the site; with CI=true a skip is a failure.
set -uo pipefail
test_name="web logbook test"
# shellcheck source=tests/lib/testkit.sh
source "$(dirname "$0")/../../lib/testkit.sh"
build=$(cd "${1:?build folder}" && pwd)
src=$(cd "${2:?source folder}" && pwd)
web=${KORVELIN_WEB:-$src/build-web}
need_page "$src" "$web"
[ -x "$build/korvelin-sim" ] || fail "$build/korvelin-sim was not built"

cd "$src/tests/hosts/web/page" || fail "no folder $src/tests/hosts/web/page"
node logbook.test.mjs "$web/site" "$work" "$build/korvelin-sim" || fail "the page's logbook"
echo "web logbook test passed"
