#!/usr/bin/env bash
# The logbook under a real X server (Xvfb): games flown in the window through the real pointer and
# keyboard, with scores known in advance: the attacker comes in on the sight when the mouse stays
# still, so guns held through its pass shoot it down (75 points), and guns held back let it shoot
# the player down, which ends the game at its rating.
#   run 1: game 1 two attackers shot down (150), rated; game 2 none (0), rated; Esc at the title.
#          Each game is in the logbook as it is rated, with its own score and rank; the closing
#          notice has the last game's rank and the best games under it (the window's own pixels,
#          as logbook1.png into KORVELIN_TEST_SHOTS when set).
#   run 2: one attacker (75), rated, and the window killed (SIGKILL) once the game is kept: the
#          game stays, its flight whole up to its result line.
# Then, without a display: --logbook lists the three games best first; korvelin-sim --script
# --verify replays every kept flight to its result lines and end line; --verify finds them all as
# stored; a damaged index is rebuilt; --replay best plays run 1, whose first game is the best, in
# the window (from the flight's start: the whole run is replayed) and ends as it did, and is not
# kept; --clear without a terminal wants --yes, and with it removes the three.
#   run 3: a game rated (0), then the X server ended in the next game's second sortie (75 so far):
#          the flight kept as a close keeps it, the rated game and the one under way ended early,
#          its end line written; then the one line of the lost display, status 1.
# Usage: window_logbook.test.sh BUILD_DIR SOURCE_DIR. Exits 77 (skipped) without Xvfb; with CI=true
# a skip is a failure.
set -uo pipefail

test_name="window logbook test"
display_base=240
# shellcheck source=tests/lib/x11.sh
source "$(dirname "$0")/../../lib/x11.sh"
# shellcheck source=tests/lib/window_games.sh
source "$(dirname "$0")/../../lib/window_games.sh"
logbook=$XDG_DATA_HOME/korvelin/flights

# ---- Run 1: two games, the better first ----------------------------------------------------------

start_game 1
rated_game 1 2 0 1 "150 points, 1st best of 1 game"
begin_after_rating 1 "$found"
rated_game 1 0 "$found" 2 "0 points, 2nd best of 2 games"
grep -c " rated [0-9.]*$" "$logbook/index" | grep -qx 2 || fail "the index does not hold both games: $(cat "$logbook/index")"
first_flight=$(find "$logbook" -name 'korvelin-*.flight')
[ "$(grep -c " game [12] from " "$first_flight")" -eq 2 ] ||
  fail "the run's flight does not hold both result lines: $first_flight"
begin_after_rating 1 "$found"
wait_for_panel 1
xdotool key Escape
wait_for_notice 1
window_png logbook1
[ "$(white_in_rows 0 121)" -eq 0 ] || fail "run 1: white over the closing notice"
# The lines drawn under the notice: white text rows from row 124 of the screen, one every 10 rows
# (the notice itself is grey and ends at 111): the rank and the two games.
lines=0
while [ "$lines" -lt 6 ] && [ "$(white_in_rows $((124 + 10 * lines)) $((130 + 10 * lines)))" -gt 0 ]; do
  lines=$((lines + 1))
done
[ "$lines" -eq 3 ] || fail "run 1: $lines lines under the closing notice, not 3"
xdotool key Return
wait_for_end 1
[ "$status" -eq 0 ] || fail "run 1: exit status $status"
keep_flight window-logbook-two-games "$first_flight"
grep -qF "korvelin: this flight's games are in the logbook: '$first_flight'" "$work/err1.txt" ||
  fail "run 1: the whole flight is not said to be kept: $(cat "$work/err1.txt")"
[ "$(grep -c " as-stored " "$logbook/index")" -eq 2 ] ||
  fail "run 1: its games were not checked by their replay: $(cat "$logbook/index")"
echo "run 1: 150 and then 0 points, each kept as it was rated with its own rank; 3 lines under the notice"

# ---- Run 2: killed after its rating --------------------------------------------------------------

start_game 2
rated_game 2 1 0 1 "75 points, 2nd best of 3 games"
kill -KILL "$game"
wait "$game" 2>/dev/null
game=""
second_flight=""
for flight in "$logbook"/korvelin-*.flight; do
  [ "$flight" = "$first_flight" ] || second_flight=$flight
done
[ -n "$second_flight" ] || fail "run 2: its flight is gone"
tail -1 "$second_flight" | grep -q " game 1 from [0-9.]* score 75 rated  # " ||
  fail "run 2: its flight does not stop after its result line: $(tail -2 "$second_flight")"
echo "run 2: killed after its rating, the game kept, its flight cut after its result line"

# ---- The logbook without a display ---------------------------------------------------------------

env -u DISPLAY "$korvelin" --logbook >"$work/logbook.txt" 2>"$work/err-logbook.txt" ||
  fail "--logbook: status $?: $(cat "$work/err-logbook.txt")"
[ -s "$work/err-logbook.txt" ] && fail "--logbook wrote to standard error: $(cat "$work/err-logbook.txt")"
mapfile -t listed < <(sed -n 's/^ *[0-9][0-9]*  [0-9-]* [0-9:]*  game [0-9]* *\([0-9]*\)  .*/\1/p' "$work/logbook.txt")
[ "${listed[*]}" = "150 75 0" ] ||
  fail "--logbook lists the scores '${listed[*]}', not '150 75 0': $(cat "$work/logbook.txt")"
grep -q "^    2  .*  game 1  *75  GET YOUR EYES CHECKED ROOKIE! (last)$" "$work/logbook.txt" ||
  fail "--logbook: the second best is not run 2's game, the last: $(cat "$work/logbook.txt")"
grep -q "3 games of 2 flights" "$work/logbook.txt" || fail "--logbook: $(head -1 "$work/logbook.txt")"
echo "--logbook: $(head -1 "$work/logbook.txt")"

# Every kept flight, replayed headless, goes as its result lines and its end line say.
count=0
for flight in "$logbook"/korvelin-*.flight; do
  "$sim" --script "$flight" --verify --limit 900 --out "$work/sim" >"$work/sim.txt" 2>"$work/err-sim.txt" ||
    fail "korvelin-sim --script --verify $flight: status $?: $(cat "$work/err-sim.txt")"
  [ -s "$work/err-sim.txt" ] && fail "korvelin-sim --script $flight: $(cat "$work/err-sim.txt")"
  stored=$(sed -n 's/^[0-9.]* end  # //p' "$flight")
  [ -z "$stored" ] || [ "$(cat "$work/sim.txt")" = "$stored" ] ||
    fail "$flight: korvelin-sim ended '$(cat "$work/sim.txt")', the flight '$stored'"
  count=$((count + 1))
done
[ "$count" -eq 2 ] || fail "$count flights kept, not 2"
echo "korvelin-sim --script --verify: every kept flight goes as its result lines say"

env -u DISPLAY "$korvelin" --logbook --verify >"$work/verify.txt" 2>"$work/err-verify.txt" ||
  fail "--logbook --verify: status $?: $(cat "$work/err-verify.txt")"
[ "$(grep -c " (replay as stored)" "$work/verify.txt")" -eq 3 ] ||
  fail "--verify did not find the three as stored: $(cat "$work/verify.txt")"
grep -c " as-stored " "$logbook/index" | grep -qx 3 || fail "the index does not keep the checks"
echo "--logbook --verify: the three replay as stored"

printf 'korvelin-logbook 2\nkorvelin-2025 nonsense\n' >"$logbook/index"
env -u DISPLAY "$korvelin" --logbook >"$work/rebuilt.txt" 2>"$work/err-rebuilt.txt" ||
  fail "--logbook over a damaged index: status $?"
grep -q "index '$logbook/index' was damaged: it is rebuilt from the flights" "$work/err-rebuilt.txt" ||
  fail "a damaged index: $(cat "$work/err-rebuilt.txt")"
cmp -s <(sed 's/ (replay as stored)//' "$work/verify.txt") "$work/rebuilt.txt" ||
  fail "the rebuilt logbook lists otherwise: $(cat "$work/rebuilt.txt")"
echo "a damaged index: one line, and the same logbook rebuilt from the flights"

# ---- The best game's flight replayed in the window -------------------------------------------------

best=$(sed -n 's/^[0-9.]* end  # //p' "$first_flight")
start_game replay --replay best --speed 200
wait_for_end replay 240 dismiss
[ "$status" -eq 0 ] || fail "--replay best: exit status $status"
grep -qxF "korvelin: game 1 of '$first_flight', 150 points: replayed from its take-off" "$work/errreplay.txt" ||
  fail "--replay best did not name run 1's first game: $(cat "$work/errreplay.txt")"
grep -qxF "korvelin: the replay ended as the flight did: $best" "$work/errreplay.txt" ||
  fail "--replay best: $(cat "$work/errreplay.txt")"
[ "$(count_files "$logbook" 'korvelin-*.flight')" -eq 2 ] || fail "the replay was kept"
echo "--replay best: the window played run 1 from its first game's take-off, the best, and ended as it did; not kept"

# ---- Clear --------------------------------------------------------------------------------------

env -u DISPLAY "$korvelin" --logbook --clear </dev/null >"$work/clear.txt" 2>"$work/err-clear.txt"
clear_status=$?
[ "$clear_status" -eq 2 ] || fail "--clear without a terminal: status $clear_status"
grep -q "with no terminal to ask on, it needs --yes" "$work/err-clear.txt" ||
  fail "--clear without a terminal: $(cat "$work/err-clear.txt")"
[ "$(count_files "$logbook" 'korvelin-*.flight')" -eq 2 ] || fail "--clear without --yes removed flights"
env -u DISPLAY "$korvelin" --logbook --clear --yes </dev/null >"$work/clear.txt" 2>"$work/err-clear.txt" ||
  fail "--clear --yes: status $?: $(cat "$work/err-clear.txt")"
grep -qxF "The logbook is cleared: 3 games removed from '$logbook'." "$work/clear.txt" ||
  fail "--clear --yes: $(cat "$work/clear.txt")"
[ "$(count_files "$logbook" 'korvelin-*.flight')" -eq 0 ] || fail "--clear --yes left flights"
echo "--clear: wants --yes without a terminal; with it, the three games removed"

# ---- Run 3: the display lost mid-sortie (the last run: it takes the server) -----------------------

start_game 3
rated_game 3 0 0 1 "0 points, 1st best of 1 game"
begin_after_rating 3 "$found"
take_off 3 "$found"
shoot_down_attacker 3 "$found"
wait_for_log 3 "phase AttackerPass" "$found" 60
stop_xvfb
wait_for_end 3
[ "$status" -eq 1 ] || fail "run 3: exit status $status when the X server went away"
[ "$(tail -1 "$work/err3.txt")" = "korvelin: lost the connection to the display" ] ||
  fail "run 3: standard error does not end with the lost display: $(cat "$work/err3.txt")"
grep -qF "korvelin: this flight's games are in the logbook: '$logbook/korvelin-" "$work/err3.txt" ||
  fail "run 3: the flight is not said to be kept before the line: $(cat "$work/err3.txt")"
env -u DISPLAY "$korvelin" --logbook >"$work/lost.txt" 2>"$work/err-lost.txt" ||
  fail "--logbook after the lost display: status $?: $(cat "$work/err-lost.txt")"
grep -q "^    1  .*  game 2  *75  ended early (last)$" "$work/lost.txt" ||
  fail "run 3: the game under way is not kept as ended early: $(cat "$work/lost.txt")"
grep -q "^    2  .*  game 1  *0  " "$work/lost.txt" ||
  fail "run 3: the rated game is not kept: $(cat "$work/lost.txt")"
lost_flight=$(find "$logbook" -name 'korvelin-*.flight')
grep -q "^[0-9.]* end  # ended=1 " "$lost_flight" || fail "run 3: its flight has no end line: $(tail -2 "$lost_flight")"
echo "run 3: the display lost mid-sortie: the rated game and the one under way (ended early) kept, then the line, status 1"

finish
