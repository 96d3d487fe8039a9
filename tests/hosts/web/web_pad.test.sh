#!/usr/bin/env bash
# A gamepad and the keys for the mouse in the page, in headless Chromium
# (tests/hosts/web/page/pad.test.mjs says what it checks): a game flown with a scripted gamepad
# alone and replayed by the native korvelin-sim to the page's closing line, the card, the
# logbook's Watch and Fly again reached with the pad; a game flown with the keys for the mouse.
# Usage: web_pad.test.sh BUILD_DIR SOURCE_DIR; the web build is KORVELIN_WEB (make test sets it),
# else SOURCE_DIR/build-web. KORVELIN_WEB_SHOTS=DIR keeps the card's screenshots there. Exits 77
# (skipped) without Chromium, the driver or the site; with CI=true a skip is a failure.
set -uo pipefail
test_name="web pad test"
# shellcheck source=tests/lib/testkit.sh
source "$(dirname "$0")/../../lib/testkit.sh"
build=$(cd "${1:?build folder}" && pwd)
src=$(cd "${2:?source folder}" && pwd)
web=${KORVELIN_WEB:-$src/build-web}
need_page "$src" "$web"
[ -x "$build/korvelin-sim" ] || fail "$build/korvelin-sim was not built"

cd "$src/tests/hosts/web/page" || fail "no folder $src/tests/hosts/web/page"
node pad.test.mjs "$web/site" "$work" "$build/korvelin-sim" || fail "the page with a gamepad and the keys for the mouse"
finish
