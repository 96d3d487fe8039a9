#!/usr/bin/env bash
# The page's layout on phones and desktops (tests/hosts/web/page/layout.test.mjs says what it
# checks), against the text screen of the closing notice that the native korvelin-sim ends on.
# Usage: web_layout.test.sh BUILD_DIR SOURCE_DIR; the web build is KORVELIN_WEB (make test sets
# it), else SOURCE_DIR/build-web. Exits 77 (skipped) without Chromium, the driver or the site;
# with CI=true a skip is a failure.
set -uo pipefail
test_name="web layout test"
# shellcheck source=tests/lib/testkit.sh
source "$(dirname "$0")/../../lib/testkit.sh"
build=$(cd "${1:?build folder}" && pwd)
src=$(cd "${2:?source folder}" && pwd)
web=${KORVELIN_WEB:-$src/build-web}
need_page "$src" "$web"
printf '1 key esc\n' >"$work/esc.script"
"$build/korvelin-sim" --script "$work/esc.script" --limit 20 --out "$work/esc" \
  --text-screen "$work/notice.txt" >/dev/null || fail "korvelin-sim did not run"
cd "$src/tests/hosts/web/page" || fail "no $src/tests/hosts/web/page"
node layout.test.mjs "$web/site" "$work/notice.txt" || fault "the layout's checks above"
finish
