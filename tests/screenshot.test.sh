#!/usr/bin/env bash
# The software centres' screenshot, data/screenshots/title.png, is the title panel as the game
# draws it now: when the picture changes, tools/screenshot.py makes the file again.
# Usage: screenshot.test.sh BUILD_DIR SOURCE_DIR. Exits 77 (skipped) without python3; with
# CI=true a skip is a failure.
set -uo pipefail
build=${1:?build folder}
src=${2:?source folder}
if ! command -v python3 >/dev/null 2>&1; then
  echo "screenshot test skipped: python3 is not installed (make test installs it)"
  [ "${CI:-}" = true ] && exit 1
  exit 77
fi
python3 "$src/tools/screenshot.py" --check "$build/korvelin-sim" "$src/data/screenshots/title.png"
