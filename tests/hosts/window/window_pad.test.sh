#!/usr/bin/env bash
# The window flown with a controller alone, and with the keys for the mouse, under Xvfb. The
# controller is one of SDL's virtual joysticks inside korvelin (KORVELIN_VIRTUAL_PAD, a FIFO this
# test writes its hands into; SDL_JOYSTICK_ALLOW_BACKGROUND_EVENTS=1, so that a window without
# the focus still hears it), going through SDL's GameController API as a real one does.
#   pad    - plugged in while the title menu waits: its notice; the stick takes the menu's cursor
#            onto BEGIN and A chooses it, B takes off; a sortie flown with the stick and fire
#            held on the trigger; pulled out with the trigger held: the left button goes up; in
#            again, Back held for a second is Esc and the closing notice, where the D-pad opens
#            the logbook and B closes it; A then dismisses the closing notice. The
#            flight, recorded, replays in korvelin-sim to the very closing line
#   card   - Y opens the card at the controller's page, Y again turns to the keys', A closes it
#            and does not choose; pictures of both pages (KORVELIN_TEST_SHOTS=DIR keeps them)
#   keys   - Space held fires, Enter takes off, the arrow keys move the menu's cursor, with the
#            mouse released
# Usage: window_pad.test.sh BUILD_DIR SOURCE_DIR. Exits 77 (skipped) without Xvfb; with CI=true a
# skip is a failure.
set -uo pipefail

test_name="window pad test"
display_base=280
# shellcheck source=tests/lib/x11.sh
source "$(dirname "$0")/../../lib/x11.sh"
export KORVELIN_STATS=1 SDL_JOYSTICK_ALLOW_BACKGROUND_EVENTS=1
mkfifo "$work/pad" || fail "cannot make the controller's FIFO"
export KORVELIN_VIRTUAL_PAD=$work/pad
exec 7<>"$work/pad"  # held open both ways: a write never waits for the game to read

# The controller's hands: lines for the virtual pad (virtual_pad.h).
pad() { printf '%s\n' "$@" >&7; }

# The phase of run $1 as its last statistics line (KORVELIN_STATS, once a second) names it.
phase_of() {
  grep '^stats:' "$work/err$1.txt" | tail -1 | sed -n 's/.* phase \([A-Za-z]*\) .*/\1/p'
}

# Where the menu's cursor stands in the last picture run $1 presented ("X Y", -1 for none).
cursor_of() {
  grep ' present cursor ' "$work/log$1.txt" | tail -1 | sed -n 's/.* present cursor \(-*[0-9]*\) \(-*[0-9]*\) .*/\1 \2/p'
}

# Pushes the stick ($2: leftx or lefty, $3 its value) until the cursor of run $1 stands where the
# awk condition $4 on x and y holds (20 s at most), then lets it go.
steer_until() {
  pad "axis $2 $3"
  for _ in $(seq 200); do
    if cursor_of "$1" | awk "{ exit !($4) }"; then
      pad "axis $2 0"
      return 0
    fi
    sleep 0.1
  done
  pad "axis $2 0"
  fail "run $1: the stick did not bring the cursor to $4 (it is at $(cursor_of "$1"))"
}

# A press of button $1, held $2 seconds (default 0.3).
press() {
  pad "button $1 1"
  sleep "${2:-0.3}"
  pad "button $1 0"
}

# ---- The controller alone ------------------------------------------------------------------------

rec=$work/pad.flight
start_game pad --record "$rec"
wait_for_log pad ' phase AwaitPanelChoice$'
pad attach
wait_for_log pad ' notice Controller connected: Y shows how to fly with it$'
echo "pad: plugged in, with its notice"
# shellcheck disable=SC2016  # awk's own fields
steer_until pad leftx -20000 '$1 >= 0 && $1 < 250'
sleep 0.5
echo "pad: the stick brought the cursor to $(cursor_of pad)"
press a
wait_for_line "$rec" ' press left$' 0 30
wait_for_log pad ' phase TakeOff$'
sleep 1
press b
wait_for_line "$rec" ' press right$' 0 30
echo "pad: A chose BEGIN, B took off"
for _ in $(seq 200); do
  case $(phase_of pad) in SortieLoop | RandomWait | EvaderPass | AttackerPass | GunFire | HitTest) break ;; esac
  sleep 0.1
done
pad "axis righttrigger 32767"
wait_for_line "$rec" ' press left$' "$found" 30
fired=$found
for i in $(seq 12); do
  pad "axis leftx $(((i % 4 - 1) * 16000))" "axis lefty $(((i % 3 - 1) * 20000))"
  sleep 0.5
done
pad "axis leftx 0" "axis lefty 0"
grep -q ' release left$' <(tail -n +"$fired" "$rec") && fail "pad: fire held on the trigger went up"
moves=$(tail -n +"$fired" "$rec" | grep -c ' move ')
[ "$moves" -gt 20 ] || fail "pad: only $moves moves while the stick was pushed"
echo "pad: a sortie flown with the stick ($moves moves) and fire held on the trigger"
pad detach
wait_for_log pad ' notice Controller removed$'
wait_for_line "$rec" ' release left$' "$fired" 30
echo "pad: pulled out with the trigger held, the left button went up"
pad attach "axis righttrigger -32768"
wait_for_log pad ' notice Controller connected'
sleep 0.5
press back 1.5
wait_for_notice pad
echo "pad: Back held for a second was Esc: the closing notice"
wait_for_log pad ' notice L or the D-pad: the logbook; a key, a click or another button closes the window$' 0 30
press dpdown
wait_for_log pad ' logbook open 0$'
press b
wait_for_log pad ' logbook closed$'
echo "pad: at the closing notice the D-pad opened the logbook and B closed it"
sleep 0.5
press a
wait_for_end pad 30
[ "$status" -eq 0 ] || fail "pad: exit status $status"
flown=$(sed -n 's/^[0-9.]* end  # //p' "$rec")
[ -n "$flown" ] || fail "pad: no end line: $(tail -1 "$rec")"
case $flown in *phase=ClosingScreen*) ;; *) fail "pad: it did not end through Esc: $flown" ;; esac
"$sim" --script "$rec" --out "$work/replay" >"$work/sim.txt" 2>"$work/err-sim.txt" ||
  fail "pad: korvelin-sim --script did not run the recording"
[ "$(cat "$work/sim.txt")" = "$flown" ] ||
  fail "pad: korvelin-sim ended '$(cat "$work/sim.txt")', the flight '$flown'"
echo "pad: A closed the window; korvelin-sim --script ended as the flight did: $flown"

# ---- The card with a controller ----------------------------------------------------------------

start_game card
pad attach
wait_for_log card ' phase AwaitPanelChoice$'
wait_for_log card ' notice Controller connected'
sleep 0.5
press y
wait_for_log card "card open at the controller's page"
opened=$found
sleep 0.5
[ "$(white_in_rows 40 160)" -gt 1000 ] || fail "card: Y showed no card over the picture"
window_png card-controller
press y
wait_for_log card '^[0-9.]* card open$' "$opened"
turned=$found
sleep 0.5
window_png card-keys
press a
wait_for_log card 'card closed' "$turned"
sleep 1
grep -q "phase TakeOff" "$work/logcard.txt" && fail "card: the A that closed it chose BEGIN"
[ "$(check_window)" = panel ] || fail "card: the title panel is not back after the card"
echo "card: Y opened it at the controller's page, Y turned to the keys', A closed it alone"
close_window "$wid"
wait_for_end card

# ---- The keys for the mouse --------------------------------------------------------------------

rec=$work/keys.flight
start_game keys --record "$rec"
wait_for_log keys ' phase AwaitPanelChoice$'
sleep 0.5
xdotool keydown Left
for _ in $(seq 200); do
  cursor_of keys | awk '{ exit !($1 >= 0 && $1 < 250) }' && break
  sleep 0.1
done
xdotool keyup Left
cursor_of keys | awk '{ exit !($1 >= 0 && $1 < 250) }' ||
  fail "keys: Left did not bring the cursor onto BEGIN (it is at $(cursor_of keys))"
sleep 0.5
xdotool key space
wait_for_line "$rec" ' press left$' 0 30
wait_for_log keys ' phase TakeOff$'
sleep 1
xdotool key Return
wait_for_line "$rec" ' press right$' 0 30
for _ in $(seq 200); do
  case $(phase_of keys) in SortieLoop | RandomWait | EvaderPass | AttackerPass | GunFire | HitTest) break ;; esac
  sleep 0.1
done
xdotool keydown space
wait_for_line "$rec" ' press left$' "$found" 30
pressed=$found
sleep 1
grep -q ' release left$' <(tail -n +"$pressed" "$rec") && fail "keys: Space held went up"
xdotool keyup space
wait_for_line "$rec" ' release left$' "$pressed" 30
echo "keys: Left moved the cursor onto BEGIN, Space chose it, Enter took off, Space held fired"
xdotool key Escape
wait_for_end keys 60 dismiss
[ "$status" -eq 0 ] || fail "keys: exit status $status"

finish
