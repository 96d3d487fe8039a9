#!/usr/bin/env bash
# The page as an app (tests/hosts/web/page/app.test.mjs says what it checks): the site packed as
# make site packs it (tools/site.sh --pack), served from a sub-path, installable, offline, a new
# build replacing the cached one.
# Usage: web_app.test.sh BUILD_DIR SOURCE_DIR; the web build is KORVELIN_WEB (make test sets it),
# else SOURCE_DIR/build-web. Exits 77 (skipped) without Chromium, the driver or the site; with
# CI=true a skip is a failure.
set -uo pipefail
test_name="web app test"
# shellcheck source=tests/lib/testkit.sh
source "$(dirname "$0")/../../lib/testkit.sh"
src=$(cd "${2:?source folder}" && pwd)
web=${KORVELIN_WEB:-$src/build-web}
need_page "$src" "$web"
"$src/tools/site.sh" --pack "$web/site" "$work/pack" || fail "the site could not be packed"
cd "$src/tests/hosts/web/page" || fail "no $src/tests/hosts/web/page"
node app.test.mjs "$work/pack/korvelin" || fault "the app's checks above"
finish
