#!/usr/bin/env bash
# A flight shared by a link (tests/hosts/web/page/link.test.mjs says what it checks): copied,
# opened and replayed to its closing line; damaged and oversized links refused in one line.
# Usage: web_link.test.sh BUILD_DIR SOURCE_DIR; the web build is KORVELIN_WEB (make test sets it),
# else SOURCE_DIR/build-web. Exits 77 (skipped) without Chromium, the driver or the site; with
# CI=true a skip is a failure.
set -uo pipefail
test_name="web link test"
# shellcheck source=tests/lib/testkit.sh
source "$(dirname "$0")/../../lib/testkit.sh"
src=$(cd "${2:?source folder}" && pwd)
web=${KORVELIN_WEB:-$src/build-web}
need_page "$src" "$web"
cd "$src/tests/hosts/web/page" || fail "no $src/tests/hosts/web/page"
node link.test.mjs "$web/site" || fault "the link's checks above"
finish
