#!/usr/bin/env bash
# Watching the logbook's games inside the window, under a real X server (Xvfb):
#   title    - one run, two games rated (none shot down: 0 points; then one attacker: 75). At
#              the title L opens the logbook screen over the picture (the best game's row lit); the
#              arrow keys move its choice and the game waits meanwhile. Enter watches the best, the
#              run's second game: the title's program ends through its closing screen, the flight
#              runs unseen up to that game's take-off (nothing presented before it), the replay is
#              marked at the picture's bottom, + makes it faster (to 800%), and it ends "Replay
#              matched the flight: 75 points" with the logbook open again; Esc goes back to the
#              title in a new game
#   closing  - Esc at that title: at the closing notice L opens the logbook, a click on the other
#              game watches it, N in its sortie skips ahead unseen to the next sortie or game
#              (nothing presented on the way), it ends "matched: 0 points", the logbook opens
#              again, Esc closes it and the closing notice is back; a key closes the window,
#              status 0. Nothing watched is kept.
# KORVELIN_TEST_SHOTS=DIR keeps the X server's pictures of the window (logbook-screen,
# replay-mark).
# Usage: window_watch.test.sh BUILD_DIR SOURCE_DIR. Exits 77 (skipped) without Xvfb; with CI=true
# a skip is a failure.
set -uo pipefail

test_name="window watch test"
display_base=260
# shellcheck source=tests/lib/x11.sh
source "$(dirname "$0")/../../lib/x11.sh"
# shellcheck source=tests/lib/window_games.sh
source "$(dirname "$0")/../../lib/window_games.sh"
logbook=$XDG_DATA_HOME/korvelin/flights
log=$work/logrun.txt

# ---- One run of two games, the second watched from the title ---------------------------------------

start_game run
rated_game run 0 0 1 "0 points, 1st best of 1 game"
begin_after_rating run "$found"
rated_game run 1 "$found" 2 "75 points, 1st best of 2 games"
begin_after_rating run "$found"
wait_for_panel run
xdotool key l
wait_for_log run "logbook open 0" "$found"
opened=$found
reads=$(grep -c ' read$' "$log")
# The arrows are the logbook's alone, and the game waits while it is open.
xdotool key Down
wait_for_log run "logbook open 1" "$opened"
xdotool key Up
wait_for_log run "logbook open 0" "$found"
sleep 0.5
[ "$(grep -c ' read$' "$log")" -le $((reads + 2)) ] || fail "title: the game ran on under the logbook"
[ "$(white_in_rows 51 58)" -gt 1000 ] || fail "title: the logbook's first row is not lit"
[ "$(white_in_rows 26 45)" -gt 50 ] || fail "title: no heading on the logbook screen"
window_png logbook-screen
xdotool key Return
wait_for_log run "phase ClosingScreen" "$opened"
wait_for_log run "begin replay" "$found"
begun=$found
wait_for_log run "notice Replay: \+ and - change the speed" "$begun"
# Unseen up to the second game's take-off: its first picture comes after the second TakeOff.
wait_for_log run "phase TakeOff" "$begun" 30
wait_for_log run "phase TakeOff" "$found" 30
second=$found
wait_for_log run "present " "$begun" 30
[ "$found" -gt "$second" ] || fail "title: a picture was presented before the second game's take-off"
sleep 0.5
[ "$(white_in_rows 184 199)" -gt 50 ] || fail "title: the replay is not marked at the bottom"
window_png replay-mark
for _ in 1 2 3 4 5 6 7 8; do
  xdotool key plus
  sleep 0.1
done
wait_for_log run "notice Speed 800%" "$begun"
wait_for_log run "replay ended: Replay matched the flight: 75 points" "$begun" 120
ended=$found
wait_for_log run "logbook open 0" "$ended"
wait_for_log run "notice Replay matched the flight: 75 points" "$begun"
grep -q "^korvelin: the replay ended as the flight did: " "$work/errrun.txt" ||
  fail "title: standard error does not keep the replay's raw fields"
xdotool key Escape
wait_for_log run "begin game" "$ended"
wait_for_log run "phase TitleMenu" "$found" 30
echo "title: L at the title, Enter watched game 2 from its take-off at up to 800%; matched, back"

# ---- The other game, watched from the closing notice ------------------------------------------------

wait_for_panel run
xdotool key Escape
wait_for_log run "notice L: the logbook; a key or a click closes the window" "$found" 30
xdotool key l
wait_for_log run "logbook open 0" "$found"
point_at 320 65  # the second row
sleep 0.3
hold_click 1 0.1
wait_for_log run "begin replay" "$found"
begun=$found
# N in game 1's sortie: on unseen to the next sortie or game, nothing presented on the way once
# the machine has taken it but the picture it had already handed over (and its redraw).
wait_for_log run "phase SortieLoop" "$begun" 30
wait_for_log run "present " "$found" 30
xdotool key n
wait_for_log run "skip ahead$" "$found"
taken=$found
wait_for_log run "phase (EvaderPass|TakeOff)$" "$taken" 60
shown=$(awk -v a="$taken" -v b="$found" 'NR > a && NR < b && / present /' "$log" | wc -l)
[ "$shown" -le 2 ] || fail "closing: N did not skip ahead unseen ($shown pictures on the way)"
wait_for_log run "present " "$found" 30
wait_for_log run "replay ended: Replay matched the flight: 0 points" "$begun" 180
wait_for_log run "logbook open 1" "$found"
xdotool key Escape
wait_for_log run "logbook closed" "$found"
wait_for_log run "notice L: the logbook; a key or a click closes the window" "$found"
sleep 0.5
xdotool key Return
wait_for_end run
[ "$status" -eq 0 ] || fail "closing: exit status $status"
[ "$(count_files "$logbook" 'korvelin-*.flight')" -eq 1 ] ||
  fail "a game without a sortie, or a replay, was kept"
echo "closing: L at the closing notice, a click watched game 1, N skipped ahead; matched, back to the notice"

finish
