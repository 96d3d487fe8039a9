#!/usr/bin/env bash
# What a new player meets in the window under Xvfb, as the X server shows it:
#   card       - the title menu's hint "F1: how to fly" at the picture's bottom; F1 opens the
#                card over the picture and pauses the machine, a screenshot meanwhile is the
#                game's picture alone; a click on BEGIN closes it and does not choose BEGIN; Esc
#                closes it and does not end the game; F1 closes it too, and ? opens and closes it
#   esc        - Esc with Num Lock on, and with Shift held, is ignored and says why at the bottom,
#                clear of the top 40 rows; plain Esc ends the game
#   letterbox  - in a window taller than 4:3 the notice stands in the bar below the picture
#   scale      - --scale 2 draws each screen pixel as a block of 2x5 window pixels, --scale 1 as
#                1x2 in a window of 640x400; --scale 10 says it does not fit, and shows scale 1
#   fullscreen - Xvfb has no window manager to grant fullscreen: --fullscreen and Alt+Enter say
#                so, and the picture is whole in the window the server kept
# KORVELIN_TEST_SHOTS=DIR keeps the X server's pictures of the window (hint, card, esc,
# letterbox, scale2, fullscreen).
# Usage: window_help.test.sh BUILD_DIR SOURCE_DIR. Exits 77 (skipped) without Xvfb; with CI=true
# a skip is a failure.
set -uo pipefail

test_name="window help test"
display_base=200
# shellcheck source=tests/lib/x11.sh
source "$(dirname "$0")/../../lib/x11.sh"

# Lines of the game's log matching $2 after line $3 up to line $4.
count_log() {
  awk -v from="$3" -v to="$4" -v pat="$2" 'NR > from && NR < to && $0 ~ pat' "$work/log$1.txt" |
    wc -l
}

# ---- The help card ------------------------------------------------------------------------------

start_game card
wait_for_panel card
wait_for_log card ' notice F1: how to fly'
[ "$(white_in_rows 184 199)" -gt 50 ] || fail "card: no hint at the bottom of the title menu"
[ "$(white_in_rows 0 39)" -eq 0 ] || fail "card: white in the top 40 rows with the hint"
window_png hint
point_at 250 95  # over BEGIN
sleep 0.3
xdotool key F1
wait_for_log card 'card open'
opened=$found
sleep 0.5
# The machine runs up to the moment the card opened before it holds: the reads from then on.
held=$(wc -l <"$work/logcard.txt")
[ "$(white_in_rows 40 160)" -gt 2000 ] || fail "card: F1 showed no card over the picture"
window_png card
shot=$(screenshot) || fail "card: no screenshot while the card was open"
[ "$(check_shot "$shot")" = panel ] || fail "card: the screenshot is not the game's picture alone"
sleep 1
xdotool click 1
wait_for_log card 'card closed' "$opened"
closed=$found
reads=$(count_log card ' read$' "$held" "$closed")
[ "$reads" -le 2 ] || fail "card: the program read the mouse $reads times while the card was open"
sleep 1
grep -q "phase TakeOff" "$work/logcard.txt" && fail "card: the click that closed it chose BEGIN"
[ "$(check_window)" = panel ] || fail "card: the title panel is not back after the card"
echo "card: hint on the title, the card on F1 with the machine paused, closed by a click alone"
xdotool key F1
wait_for_log card 'card open' "$closed"
xdotool key Escape
wait_for_log card 'card closed' "$found"
sleep 1
kill -0 "$game" 2>/dev/null || fail "card: the Esc that closed the card ended the game"
[ -s "$work/outcard.txt" ] && fail "card: the Esc that closed the card led to the closing screen"
xdotool key F1
wait_for_log card 'card open' "$found"
xdotool key F1
wait_for_log card 'card closed' "$found"
[ "$(check_window)" = panel ] || fail "card: the title panel is not back after F1"
echo "card: Esc and F1 close it, the Esc not ending the game"
xdotool key question  # the key that types ?, with its Shift
wait_for_log card 'card open' "$found"
xdotool key question
wait_for_log card 'card closed' "$found"
echo "card: ? opens and closes it too"
close_window "$wid"
wait_for_end card

# ---- The ignored Esc ----------------------------------------------------------------------------

start_game esc
wait_for_panel esc
xdotool key Num_Lock
sleep 0.3
xdotool key Escape
wait_for_log esc ' notice Esc is ignored while Num Lock is on'
[ "$(white_in_rows 184 199)" -gt 50 ] || fail "esc: no notice at the bottom after Esc with Num Lock"
[ "$(white_in_rows 0 39)" -eq 0 ] || fail "esc: the notice reaches into the top 40 rows"
window_png esc
xdotool key Num_Lock
sleep 0.3
xdotool keydown Shift_L key Escape keyup Shift_L
wait_for_log esc ' notice Esc is ignored while Shift is held' "$found"
kill -0 "$game" 2>/dev/null || fail "esc: an ignored Esc ended the game"
[ -s "$work/outesc.txt" ] && fail "esc: an ignored Esc led to the closing screen"
xdotool key Escape
wait_for_notice esc
xdotool key Return
wait_for_end esc
[ "$status" -eq 0 ] || fail "esc: exit status $status after Esc"
echo "esc: ignored under Num Lock and Shift with the reason shown; plain Esc ended the game"

# ---- The notice in the letterbox ----------------------------------------------------------------

start_game letterbox --window 800x1000  # the picture 800x600 at y 200, a bar of 200 below
wait_for_panel letterbox
wait_for_log letterbox ' notice $'
xdotool key m
wait_for_log letterbox ' notice Sound off' "$found"
[ "$(white_in_box 0 800 800 200)" -gt 50 ] || fail "letterbox: no notice in the bar below"
[ "$(white_in_rows 150 199)" -eq 0 ] || fail "letterbox: the notice is over the picture"
window_png letterbox
echo "letterbox: the notice stands in the bar below the picture"
close_window "$wid"
wait_for_end letterbox

# ---- Whole-pixel scales -------------------------------------------------------------------------

start_game scale2 --scale 2 --window 1280x1000
wait_for_log scale2 ' notice $'  # the title's hint has come and gone
verdict=$(even_blocks 2 5)
[ "$verdict" = even ] || fail "scale2: the picture is not in blocks of 2x5: $verdict"
window_png scale2
close_window "$wid"
wait_for_end scale2
start_game scale1 --scale 1
if [ "$W" -ne 640 ] || [ "$H" -ne 400 ]; then fail "scale1: --scale 1 made a ${W}x${H} window"; fi
wait_for_log scale1 ' notice $'
verdict=$(even_blocks 1 2)
[ "$verdict" = even ] || fail "scale1: the picture is not in blocks of 1x2: $verdict"
close_window "$wid"
wait_for_end scale1
echo "scale: --scale 2 in blocks of 2x5 pixels, --scale 1 a 640x400 window in blocks of 1x2"
start_game scale10 --scale 10  # 6400x4800 on a 1280x1024 desktop
wait_for_log scale10 ' notice Scale 10 does not fit: the picture is at scale 1, the largest the window holds$'
verdict=$(even_blocks 1 2)
[ "$verdict" = even ] || fail "scale10: the picture is not in blocks of 1x2: $verdict"
close_window "$wid"
wait_for_end scale10
echo "scale: --scale 10 on a smaller desktop says it does not fit, and shows scale 1"

# ---- Fullscreen that is not granted -------------------------------------------------------------

start_game fullscreen --fullscreen
wait_for_log fullscreen ' notice The window system did not grant fullscreen'
refused=$found
eval "$(xdotool getwindowgeometry --shell "$wid")"
W=$WIDTH
H=$HEIGHT
wait_for_panel fullscreen  # the whole panel where the window is, not a part of a larger picture
xdotool key alt+Return
wait_for_log fullscreen ' notice The window system did not grant fullscreen' "$refused"
sleep 0.5
[ "$(check_window)" = panel ] || fail "fullscreen: the picture is not whole after Alt+Enter"
window_png fullscreen
echo "fullscreen: --fullscreen and Alt+Enter not granted, said so, the picture whole"
close_window "$wid"
wait_for_end fullscreen

finish
