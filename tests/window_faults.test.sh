#!/usr/bin/env bash
# The window's faults under Xvfb:
#   lost   - the X server goes away under a running game: one "korvelin:" line, status 1
# Usage: window_faults.test.sh BUILD_DIR SOURCE_DIR. Exits 77 (skipped) without Xvfb; with
# CI=true a skip is a failure.
set -uo pipefail

test_name="window faults test"
display_base=160
# shellcheck source=tests/window_lib.sh
source "$(dirname "$0")/window_lib.sh"

# ---- Lost: the X server ends under the game (the last run: it takes the server) ---------------

start_game lost
wait_for_panel lost
kill "$xvfb"
wait "$xvfb" 2>/dev/null
xvfb=""
wait_for_end lost
[ "$status" -eq 1 ] || fail "lost: exit status $status when the X server went away"
[ "$(cat "$work/errlost.txt")" = "korvelin: lost the connection to the display" ] ||
  fail "lost: standard error is not the one line: $(cat "$work/errlost.txt")"
echo "lost: the X server went away: one line, status 1"

echo "window faults test passed"
