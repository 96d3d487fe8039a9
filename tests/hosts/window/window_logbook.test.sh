#!/usr/bin/env bash
# The logbook under a real X server (Xvfb): three games flown in the window through the real
# pointer and keyboard, each ended by Esc, with scores known in advance: the attacker comes in on
# the sight when the mouse stays still, so guns held through its pass shoot it down (75 points),
# and guns held back score nothing.
#   game 1: one attacker shot down (75); game 2: none (0); game 3: two (150).
# After each, the closing notice with the logbook's lines under it (the window's own pixels, as
# logbookN.png into KORVELIN_TEST_SHOTS when set). Then, without a display: --logbook lists
# them best first; korvelin-sim --script on every kept flight ends with its stored closing line;
# --verify finds them all as stored; a damaged index is rebuilt; --replay best plays game 3 in the
# window and ends as it did, and is not kept.
# Usage: window_logbook.test.sh BUILD_DIR SOURCE_DIR. Exits 77 (skipped) without Xvfb; with CI=true
# a skip is a failure.
set -uo pipefail

test_name="window logbook test"
display_base=240
# shellcheck source=tests/lib/x11.sh
source "$(dirname "$0")/../../lib/x11.sh"
logbook=$XDG_DATA_HOME/korvelin/flights

# ---- Helpers -------------------------------------------------------------------------------------

# BEGIN on the title panel and the take-off of run $1; returns once the first sortie has begun.
take_off() {
  wait_for_panel "$1"
  point_at 250 95
  sleep 0.3
  hold_click 1 0.25
  wait_for_log "$1" "phase TakeOff"
  sleep 0.5
  hold_click 3 0.25
  wait_for_log "$1" "phase SortieLoop"
}

# The next attacker of run $1 (after its log's line $2) shot down: the guns held from the start of
# its pass until the sortie ends, the mouse still. Sets found to the log line of that end.
shoot_down_attacker() {
  wait_for_log "$1" "phase AttackerPass" "$2" 60
  xdotool mousedown 1
  wait_for_log "$1" "phase KillSequence" "$found" 60
  wait_for_log "$1" "phase EndOfSortie" "$found" 30
  xdotool mouseup 1
}

# Esc in the middle of the next sortie of run $1 (after its log's line $2), the closing notice
# checked, the window as logbook$1.png; sets lines to the lines drawn under the notice: white text
# rows from row 124 of the screen, one every 10 rows (the notice itself is grey and ends at 111).
end_with_esc() {
  wait_for_log "$1" "phase RandomWait" "$2" 60
  xdotool key Escape
  wait_for_notice "$1"
  window_png "logbook$1"
  [ "$(white_in_rows 0 121)" -eq 0 ] || fail "run $1: white over the closing notice"
  lines=0
  while [ "$lines" -lt 6 ] && [ "$(white_in_rows $((124 + 10 * lines)) $((130 + 10 * lines)))" -gt 0 ]; do
    lines=$((lines + 1))
  done
}

# The score of a closing line.
score_of() { sed -n 's/.* score=\(-\{0,1\}[0-9]*\)$/\1/p' <<<"$1"; }

# ---- Three games -------------------------------------------------------------------------------

# game | attackers shot down | the rank of the flight, as the window says it on standard error
games=("1|1|1st best of 1 flight" "2|0|2nd best of 2 flights" "3|2|1st best of 3 flights")
for game_row in "${games[@]}"; do
  IFS='|' read -r run kills rank <<<"$game_row"
  start_game "$run"
  take_off "$run"
  line=$found
  for _ in $(seq "$kills"); do
    shoot_down_attacker "$run" "$line"
    line=$found
  done
  end_with_esc "$run" "$line"
  # The rank and the best flights (fewer than five so far).
  [ "$lines" -eq $((run + 1)) ] ||
    fail "game $run: $lines lines under the closing notice, not $((run + 1))"
  xdotool key Return
  wait_for_end "$run"
  [ "$status" -eq 0 ] || fail "game $run: exit status $status"
  grep -qF "korvelin: this flight is in the logbook, $rank: '$logbook/korvelin-" "$work/err$run.txt" ||
    fail "game $run: standard error does not say '$rank': $(cat "$work/err$run.txt")"
  keep_flight "window-logbook-$kills-kills" \
    "$(sed -n "s/^korvelin: this flight is in the logbook, [^:]*: '\([^']*\)' .*$/\1/p" "$work/err$run.txt")"
  echo "game $run: $kills attackers shot down; $rank; $lines lines under the closing notice"
done

# ---- The logbook without a display ---------------------------------------------------------------

env -u DISPLAY "$korvelin" --logbook >"$work/logbook.txt" 2>"$work/err-logbook.txt" ||
  fail "--logbook: status $?: $(cat "$work/err-logbook.txt")"
[ -s "$work/err-logbook.txt" ] && fail "--logbook wrote to standard error: $(cat "$work/err-logbook.txt")"
mapfile -t listed < <(sed -n 's/^ *[0-9][0-9]*  [0-9-]* [0-9:]* *\([0-9]*\)  .*/\1/p' "$work/logbook.txt")
[ "${listed[*]}" = "150 75 0" ] ||
  fail "--logbook lists the scores '${listed[*]}', not '150 75 0': $(cat "$work/logbook.txt")"
grep -q "^    1  .*  150  NOT BAD ROOKIE (last)$" "$work/logbook.txt" ||
  fail "--logbook: the best is not game 3, the last, with its verdict: $(cat "$work/logbook.txt")"
echo "--logbook: $(head -1 "$work/logbook.txt")"

# Every kept flight, replayed headless, ends with the closing line it was kept with.
count=0
for flight in "$logbook"/korvelin-*.flight; do
  stored=$(sed -n 's/^[0-9.]* end  # //p' "$flight")
  [ -n "$stored" ] || fail "$flight has no closing line"
  "$sim" --script "$flight" --out "$work/sim" >"$work/sim.txt" 2>"$work/err-sim.txt" ||
    fail "korvelin-sim --script $flight: $(cat "$work/err-sim.txt")"
  [ "$(cat "$work/sim.txt")" = "$stored" ] ||
    fail "$flight: korvelin-sim ended '$(cat "$work/sim.txt")', the flight '$stored'"
  grep -qF " $stored" "$logbook/index" || fail "$flight: the index has not '$stored'"
  count=$((count + 1))
done
[ "$count" -eq 3 ] || fail "$count flights kept, not 3"
echo "korvelin-sim --script ends every kept flight with its stored closing line"

env -u DISPLAY "$korvelin" --logbook --verify >"$work/verify.txt" 2>"$work/err-verify.txt" ||
  fail "--logbook --verify: status $?: $(cat "$work/err-verify.txt")"
[ "$(grep -c " (replay as stored)" "$work/verify.txt")" -eq 3 ] ||
  fail "--verify did not find the three as stored: $(cat "$work/verify.txt")"
grep -c " as-stored " "$logbook/index" | grep -qx 3 || fail "the index does not keep the checks"
echo "--logbook --verify: the three replay as stored"

printf 'korvelin-logbook 1\nkorvelin-2025 nonsense\n' >"$logbook/index"
env -u DISPLAY "$korvelin" --logbook >"$work/rebuilt.txt" 2>"$work/err-rebuilt.txt" ||
  fail "--logbook over a damaged index: status $?"
grep -q "index '$logbook/index' was damaged: it is rebuilt from the flights" "$work/err-rebuilt.txt" ||
  fail "a damaged index: $(cat "$work/err-rebuilt.txt")"
cmp -s <(sed 's/ (replay as stored)//' "$work/verify.txt") "$work/rebuilt.txt" ||
  fail "the rebuilt logbook lists otherwise: $(cat "$work/rebuilt.txt")"
echo "a damaged index: one line, and the same logbook rebuilt from the flights"

# ---- The best flight replayed in the window --------------------------------------------------------

best=$(sed -n 's/^[0-9.]* end  # //p' "$(grep -l "score=150$" "$logbook"/korvelin-*.flight)")
[ "$(score_of "$best")" = 150 ] || fail "no flight of 150 points: $best"
start_game replay --replay best --speed 200
wait_for_end replay 120 dismiss
[ "$status" -eq 0 ] || fail "--replay best: exit status $status"
grep -qxF "korvelin: the replay ended as the flight did: $best" "$work/errreplay.txt" ||
  fail "--replay best: $(cat "$work/errreplay.txt")"
[ "$(count_files "$logbook" 'korvelin-*.flight')" -eq 3 ] || fail "the replay was kept"
echo "--replay best: the window played game 3 and ended as it did; it was not kept"

finish
