#!/usr/bin/env bash
# Recorded flights under a real X server (Xvfb), flown through the real pointer and keyboard.
#   flight 1: BEGIN, take-off, a minute of sorties with moves and firing (a speed change, a pause,
#             a minimised window and the click that resumes it, a Shift+Esc that does nothing and
#             two Ctrl+F5 screenshots on the way), then Esc,
#             recorded with --record. korvelin-sim --script on the recording ends with the very
#             closing line the flight ended with, and writes for each screenshot the picture the
#             window saved, scaled back to 640x200, pixel for pixel. korvelin --replay plays it
#             in the window and ends as the flight did.
#   flight 2: recorded and killed (SIGKILL) in the middle of a sortie: every line is whole, the
#             screenshot taken before the kill replays, and the replay gets to the last line.
#   --record with --replay is refused with status 2.
# Usage: window_record.test.sh BUILD_DIR SOURCE_DIR. Exits 77 (skipped) without Xvfb; with CI=true a
# skip is a failure.
set -uo pipefail

test_name="window record test"
display_base=180
# shellcheck source=tests/lib/x11.sh
source "$(dirname "$0")/../../lib/x11.sh"
export KORVELIN_STATS=1  # the phase, once a second, for the flights below to follow

# ---- Refused before any display is needed -----------------------------------------------------

env -u DISPLAY "$korvelin" --record "$work/r.script" --replay "$work/r.script" 2>"$work/both.txt"
[ $? -eq 2 ] || fail "--record with --replay did not end with status 2"
grep -q -- "--record and --replay do not go together" "$work/both.txt" ||
  fail "--record with --replay: $(cat "$work/both.txt")"
[ -e "$work/r.script" ] && fail "--record with --replay left a file"

# ---- Helpers -------------------------------------------------------------------------------------

# BEGIN on the title panel of run $2 once the game waits on it (some seconds after start), then
# the take-off; $1 is the recording.
begin_and_take_off() {
  # The panel's strip holds the cursor at y 90-99; BEGIN lies left of x 288.
  wait_for_log "$2" " phase AwaitPanelChoice$"
  point_at 250 95
  sleep 0.3
  hold_click 1 0.25
  wait_for_line "$1" "press left" 0 30
  sleep 1
  hold_click 3 0.25
  wait_for_line "$1" "press right" 0 30
}

# The phase of flight $1 as its last statistics line (KORVELIN_STATS, once a second) names it.
phase_of() {
  grep '^stats:' "$work/err$1.txt" | tail -1 | sed -n 's/.* phase \([A-Za-z]*\) .*/\1/p'
}

# $2 seconds of sorties of flight $1: strokes of the captured mouse, with a held press of the left
# button or a click too short for the program's mouse reads. When the attacker has shot the
# player down, BEGIN on the rating panel and on the title panel (far left of the strip), and a
# take-off, bring the next game.
fly() {
  local end=$((SECONDS + $2)) i=0
  while [ $SECONDS -lt "$end" ]; do
    kill -0 "$game" 2>/dev/null || fail "flight $1: korvelin ended during the sorties"
    case $(phase_of "$1") in
      AwaitPanelChoice)
        xdotool mousemove_relative -- -500 0
        sleep 0.2
        hold_click 1 0.25
        sleep 1
        continue
        ;;
      TakeOff)
        hold_click 3 0.25
        sleep 1
        continue
        ;;
      SortieLoop | RandomWait | EvaderPass | AttackerPass | GunFire | HitTest) ;;
      # Not EnemyBurst: a shot-down ends in bursts and flashes that the statistics may still
      # name EnemyBurst once the rating panel is open, where a click right of BEGIN is EXIT.
      *)  # the run-up, the bursts, a kill, a shot-down, a rating: nothing to do but wait
        sleep 0.2
        continue
        ;;
    esac
    i=$((i + 1))
    dx=$(((i * 37) % 61 - 30))
    dy=$(((i * 23) % 31 - 15))
    xdotool mousemove_relative -- "$dx" "$dy"
    sleep 0.05
    xdotool mousemove_relative -- "$((dx / 2))" "$((-dy / 3))"
    if [ $((i % 3)) -eq 0 ]; then
      hold_click 1
    elif [ $((i % 3)) -eq 1 ]; then
      xdotool click 1  # shorter than a frame: held until a mouse read has seen it
    fi
    sleep 0.1
  done
}

# Each window screenshot in the pictures folder against the picture of the snapshot of the same
# name in folder $1: every pixel of the 640x200 screen, through the palette, must be the same.
compare_shots() { python3 "$testkit_py" same-shots "$1" "$XDG_PICTURES_DIR"; }

# ---- Flight 1: a minute of sorties, recorded, replayed headless and in the window ---------------

start_game 1 --record "$work/flight.script"
begin_and_take_off "$work/flight.script" 1
xdotool key Prior  # Page Up: 125%; speed does not enter the recording
fly 1 25
screenshot >/dev/null || fail "flight 1: no screenshot"
xdotool key Next  # Page Down: back to 100%
fly 1 15
xdotool key p  # a pause does not enter it either
sleep 1.5
screenshot >/dev/null || fail "flight 1: no screenshot while paused"
xdotool key p
minimise_window "$wid" on  # a pause of its own, which does not enter the recording either
sleep 1
minimise_window "$wid" off
sleep 0.5
xdotool click 1  # resumes the game, and does nothing else
xdotool key shift+Escape  # Esc with Shift held is not the trap's key: the flight goes on
fly 1 25
kill -0 "$game" 2>/dev/null || fail "flight 1: Shift+Esc or the sorties ended the game"
xdotool key Escape
wait_for_end 1 60 dismiss
[ "$status" -eq 0 ] || fail "flight 1: exit status $status after Esc"
rec=$work/flight.script
[ "$(head -1 "$rec")" = "korvelin-script 3" ] || fail "flight 1: the recording's first line is $(head -1 "$rec")"
sed -n 2p "$rec" | grep -qE '^made-by korvelin [!-~]+ [!-~]+$' || fail "flight 1: the second line is $(sed -n 2p "$rec")"
for line in "^start [0-9][0-9]:[0-9][0-9]:[0-9][0-9]" "^mouse on$" " move " " press left" \
  " press right" " hold shift on$" " key esc$" " shot korvelin-"; do
  grep -q -- "$line" "$rec" || fail "flight 1: no '$line' in the recording"
done
[ "$(grep -c " shot korvelin-" "$rec")" -eq 2 ] || fail "flight 1: not two snapshot lines"
[ "$(count_files "$XDG_PICTURES_DIR" "*")" -eq 2 ] || fail "flight 1: not two screenshots"
flown=$(sed -n 's/^[0-9.]* end  # //p' "$rec")
[ -n "$flown" ] || fail "flight 1: no end line: $(tail -1 "$rec")"
keep_flight window-record "$rec"
echo "flight 1: recorded $(wc -l <"$rec") lines, ended $flown"

"$sim" --script "$rec" --out "$work/replay" >"$work/sim1.txt" 2>"$work/err-sim1.txt" ||
  fail "flight 1: korvelin-sim --script did not run the recording"
[ "$(cat "$work/sim1.txt")" = "$flown" ] ||
  fail "flight 1: korvelin-sim ended '$(cat "$work/sim1.txt")', the flight '$flown'"
case $flown in *phase=ClosingScreen*) ;; *) fail "flight 1: it did not end through Esc: $flown" ;; esac
echo "flight 1: korvelin-sim --script ended as the flight did"
compare_shots "$work/replay" || fail "flight 1: a replayed snapshot is not the window's screenshot"

start_game 2 --replay "$rec" --speed 200
wait_for_end 2 60 dismiss
[ "$status" -eq 0 ] || fail "flight 1 replayed: exit status $status"
grep -qxF "korvelin: the replay ended as the flight did: $flown" "$work/err2.txt" ||
  fail "flight 1 replayed in the window: $(cat "$work/err2.txt")"
cmp -s "$work/out1.txt" "$work/out2.txt" || fail "flight 1 replayed: not the same closing notice"
echo "flight 1: korvelin --replay ended as the flight did"

# ---- Flight 2: killed in the middle of a sortie -------------------------------------------------

rm -f "$XDG_PICTURES_DIR"/*.png
start_game 3 --record "$work/killed.script"
begin_and_take_off "$work/killed.script" 3
fly 3 18
screenshot >/dev/null || fail "flight 2: no screenshot"
fly 3 3
kill -9 "$game"
wait "$game" 2>/dev/null
game=""
cut=$work/killed.script
grep -q " end" "$cut" && fail "flight 2: a killed flight has an end line"
[ "$(tail -c 1 "$cut" | od -An -c | tr -d ' ')" = '\n' ] || fail "flight 2: the last line is cut"
grep -q " shot korvelin-" "$cut" || fail "flight 2: the screenshot before the kill is not recorded"
last=$(tail -1 "$cut" | cut -d' ' -f1)
"$sim" --script "$cut" --out "$work/replay2" --limit "$(python3 -c "print($last + 1)")" \
  >"$work/sim2.txt" 2>"$work/err-sim2.txt" || fail "flight 2: korvelin-sim did not run it"
reached=$(sed -n 's/.* seconds=\([0-9.]*\) .*/\1/p' "$work/sim2.txt")
python3 -c "import sys; sys.exit(0 if $reached >= $last else 1)" ||
  fail "flight 2: the replay stopped at $reached, before the last line at $last"
compare_shots "$work/replay2" || fail "flight 2: the replayed snapshot is not the window's screenshot"
echo "flight 2: killed after $(wc -l <"$cut") lines; it replays to its last line at $last s"

finish
