#!/usr/bin/env bash
# The window's mouse under Xvfb, as a player uses it:
#   recapture - the game's cursor on EXIT, the mouse released (Ctrl+F10), a click over BEGIN
#               takes it back and nothing else: the game goes on; the next click chooses EXIT
#   burst     - 200 quick clicks while the guns are live: the firing ends at the first of the
#               program's mouse reads after the last click, not clicks later
#   letterbox - in a wide window (black bars left and right) the pointer over BEGIN is over
#               BEGIN: the click there starts the take-off
#   held      - the left button held through P, P and then through a middle click that releases
#               the mouse: each time the recording has its release only when the button comes up
# Usage: window_mouse.test.sh BUILD_DIR SOURCE_DIR. Exits 77 (skipped) without Xvfb; with
# CI=true a skip is a failure.
set -uo pipefail

test_name="window mouse test"
display_base=130
# shellcheck source=tests/lib/x11.sh
source "$(dirname "$0")/../../lib/x11.sh"

# ---- Recapture: the click that takes the mouse back is not the game's ---------------------------

start_game recapture
wait_for_panel recapture
# The gap between the labels (x 288-330) chooses nothing: the first click there captures the mouse.
point_at 309 95
sleep 0.3
xdotool click 1
sleep 0.5
# Captured: relative motion, 2 window pixels a screen pixel across; onto EXIT (x 328-391).
for _ in 1 2 3 4 5 6; do xdotool mousemove_relative -- 17 0; sleep 0.1; done
sleep 0.3
xdotool key ctrl+F10
sleep 0.5
point_at 250 95  # the desktop's pointer over BEGIN
sleep 0.3
xdotool click 1
sleep 1.5
kill -0 "$game" 2>/dev/null || fail "recapture: the click that took the mouse back ended the game"
[ -s "$work/outrecapture.txt" ] && fail "recapture: the closing notice came after the recapture"
grep -q "phase TakeOff" "$work/logrecapture.txt" && fail "recapture: the click chose BEGIN"
echo "recapture: the click over BEGIN took the mouse back and did nothing else"
xdotool click 1  # captured again, the game's cursor still on EXIT
wait_for_notice recapture
xdotool click 1
wait_for_end recapture
[ "$status" -eq 0 ] || fail "recapture: exit status $status after EXIT"
echo "recapture: the next click chose EXIT, where the game's cursor had stayed"

# ---- Burst: 200 quick clicks, and the firing stops with them ------------------------------------

start_game burst
wait_for_panel burst
point_at 250 95
sleep 0.3
xdotool click 1  # BEGIN, and the mouse is captured
wait_for_log burst "phase TakeOff"
sleep 0.5
xdotool click 3  # take-off
wait_for_log burst "phase RandomWait"  # the guns are live for the whole wait (4 s here)
sleep 0.3
xdotool click --repeat 200 --delay 4 1
last=$(date +%s.%N)
sleep 1.5
kill -0 "$game" 2>/dev/null || fail "burst: korvelin ended during the burst"
# The reads and bursts after the last click: a click held for the program's next read may fire
# once there, at the first read after the last click; nothing may fire after the second.
verdict=$(awk -v last="$last" '
  $1 > last && $2 == "read" { reads++; if (reads == 1) first = $1; if (reads == 2) second = $1 }
  $1 > last && $2 == "phase" && $3 == "GunFire" { fired = $1; if (reads >= 2) late++ }
  $1 <= last && $2 == "phase" && $3 == "GunFire" { before++ }
  END {
    if (reads < 2) { print "too few reads"; exit }
    printf "%d %d %.3f %.3f\n", before, late, fired ? fired - last : 0, first - last
  }' "$work/logburst.txt")
read -r before late after firstRead <<<"$verdict"
[ "$before" -ge 2 ] 2>/dev/null || fail "burst: the clicks fired too few bursts ($verdict)"
[ "$late" -eq 0 ] || fail "burst: $late bursts after the second read that followed the last click"
awk -v a="$after" -v r="$firstRead" 'BEGIN { exit !(a <= r + 0.05) }' ||
  fail "burst: the last burst came $after s after the last click, the first read $firstRead s"
echo "burst: $before bursts fired during the clicks; the last one $after s after the last click (the next read came at $firstRead s)"
close_window "$wid"
wait_for_end burst

# ---- Letterbox: a wide window, the pointer over BEGIN --------------------------------------------

start_game letterbox --window 1200x500
{ [ "$W" -eq 1200 ] && [ "$H" -eq 500 ]; } || fail "letterbox: a ${W}x${H} window"
wait_for_panel letterbox
# x 280 is BEGIN's (left of 288); across the whole window the same pointer would be x 300, the gap.
point_at 280 95
sleep 0.3
xdotool click 1
wait_for_log letterbox "phase TakeOff"
echo "letterbox: the click over BEGIN in a 1200x500 window chose BEGIN"
close_window "$wid"
wait_for_end letterbox
[ "$status" -eq 0 ] || fail "letterbox: exit status $status after closing the window"

# ---- Held: a button held through a pause and through a release of the mouse ------------------------

# How many lines of the recording of run held match $1.
recorded() { grep -c -- "$1" "$work/held.flight" 2>/dev/null; }
# Waits until the recording of run held has $2 lines matching $1 (30 s at most).
wait_recorded() {
  for _ in $(seq 300); do
    [ "$(recorded "$1")" -ge "$2" ] && return 0
    kill -0 "$game" 2>/dev/null || fail "held: korvelin ended while waiting for '$1'"
    sleep 0.1
  done
  fail "held: not $2 lines '$1' in the recording within 30 s"
}
# Waits for a mouse read of run held after the log's line $1: the machine took what came before.
wait_for_read_after() { wait_for_log held ' read$' "$1"; }

start_game held --record "$work/held.flight"
wait_for_panel held
point_at 309 95  # between the labels: a press there chooses nothing
sleep 0.3
xdotool mousedown 1
wait_recorded " press left$" 1
xdotool key p
wait_for_log held ' notice Paused: P resumes'
xdotool key p
wait_for_log held ' notice Resumed' "$found"
wait_for_read_after "$found"
[ "$(recorded " release left$")" -eq 0 ] || fail "held: P, P let the left button go up"
xdotool mouseup 1
wait_recorded " release left$" 1
echo "held: the left button stayed down through P, P and went up at its own release"
xdotool mousedown 1
wait_recorded " press left$" 2
xdotool click 2  # the middle click releases the mouse
wait_for_log held ' notice Mouse released' "$found"
wait_for_read_after "$found"
[ "$(recorded " release left$")" -eq 1 ] || fail "held: the release of the mouse let the button go up"
xdotool mouseup 1
wait_recorded " release left$" 2
close_window "$wid"
wait_for_end held
[ "$(grep -cE " (press|release) " "$work/held.flight")" -eq 4 ] ||
  fail "held: not only two presses and releases of the left button: $(grep -E " (press|release) " "$work/held.flight")"
echo "held: the left button stayed down through a release of the mouse and went up at its own release"

finish
