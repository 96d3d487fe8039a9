#!/usr/bin/env bash
# The page in headless Chromium (tests/hosts/web/page/page.test.mjs says what it checks), against pictures
# of the native korvelin-sim: the title panel at 12:00:00 and the closing notice.
# Usage: web_page.test.sh BUILD_DIR SOURCE_DIR; the web build is KORVELIN_WEB (make test sets it),
# else SOURCE_DIR/build-web. Exits 77 (skipped) without Chromium, the driver or the site; with
# CI=true a skip is a failure.
set -uo pipefail
test_name="web page test"
# shellcheck source=tests/lib/testkit.sh
source "$(dirname "$0")/../../lib/testkit.sh"
build=$(cd "${1:?build folder}" && pwd)
src=$(cd "${2:?source folder}" && pwd)
web=${KORVELIN_WEB:-$src/build-web}
need_page "$src" "$web"

printf '0 on TitleMenu snap title\n' >"$work/title.script"
"$build/korvelin-sim" --script "$work/title.script" --start 12:00:00 --limit 8 --out "$work" >/dev/null ||
  fail "korvelin-sim did not run"
printf '1 key esc\n' >"$work/esc.script"
"$build/korvelin-sim" --script "$work/esc.script" --limit 20 --out "$work/esc" >/dev/null ||
  fail "korvelin-sim did not run"
cp "$work/esc/final.png" "$work/notice.png"
cd "$src/tests/hosts/web/page" && node page.test.mjs "$web/site" "$work"
