#!/usr/bin/env bash
# The page in headless Chromium (tests/web/page.test.mjs says what it checks), against pictures
# of the native korvelin-sim: the title panel at 12:00:00 and the closing notice.
# Usage: web_page.test.sh BUILD_DIR SOURCE_DIR; the web build is KORVELIN_WEB (make test sets it),
# else SOURCE_DIR/build-web. Exits 77 (skipped) without Chromium, the driver or the site; with
# CI=true a skip is a failure.
set -uo pipefail
build=$(cd "${1:?build folder}" && pwd)
src=$(cd "${2:?source folder}" && pwd)
web=${KORVELIN_WEB:-$src/build-web}
skip() {
  echo "web page test skipped: $*"
  [ "${CI:-}" = true ] && { echo "web page test: CI=true, so a skip is a failure"; exit 1; }
  exit 77
}
command -v node >/dev/null 2>&1 || skip "node is not installed (make test installs it)"
[ -x /usr/bin/chromium ] || [ -n "${CHROMIUM:-}" ] || skip "chromium is not installed (make test installs it)"
[ -d "$src/tests/web/node_modules/puppeteer-core" ] || skip "puppeteer-core is not installed (make test installs it)"
[ -f "$web/site/index.html" ] && [ -f "$web/site/korvelin.wasm" ] || skip "$web/site was not built (make web)"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

printf '0 on TitleMenu snap title\n' >"$work/title.script"
"$build/korvelin-sim" --script "$work/title.script" --start 12:00:00 --limit 8 --out "$work" >/dev/null ||
  { echo "FAIL: korvelin-sim did not run"; exit 1; }
printf '1 key esc\n' >"$work/esc.script"
"$build/korvelin-sim" --script "$work/esc.script" --limit 20 --out "$work/esc" >/dev/null ||
  { echo "FAIL: korvelin-sim did not run"; exit 1; }
cp "$work/esc/final.png" "$work/notice.png"
cd "$src/tests/web" && node page.test.mjs "$web/site" "$work"
