#!/usr/bin/env bash
# The page's sound device, its audio worklet, under Node (tests/hosts/web/page/worklet.test.mjs says what it
# checks): the samples it plays against those the machine posted.
# Usage: web_worklet.test.sh BUILD_DIR SOURCE_DIR. Exits 77 (skipped) without Node; with CI=true a
# skip is a failure.
set -uo pipefail
test_name="web worklet test"
# shellcheck source=tests/lib/testkit.sh
source "$(dirname "$0")/../../lib/testkit.sh"
src=$(cd "${2:?source folder}" && pwd)
need node
cd "$src/tests/hosts/web/page" && node worklet.test.mjs
