#!/usr/bin/env bash
# The software centres' screenshot, data/screenshots/title.png, is the title panel as the game
# draws it now: when the picture changes, tools/screenshot.py makes the file again.
# Usage: screenshot.test.sh BUILD_DIR SOURCE_DIR. Exits 77 (skipped) without python3; with
# CI=true a skip is a failure.
set -uo pipefail
test_name="screenshot test"
# shellcheck source=tests/lib/testkit.sh
source "$(dirname "$0")/../lib/testkit.sh"
build=${1:?build folder}
src=${2:?source folder}
need python3
python3 "$src/tools/screenshot.py" --check "$build/korvelin-sim" "$src/data/screenshots/title.png"
