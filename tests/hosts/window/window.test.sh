#!/usr/bin/env bash
# The windowed game under a real X server (Xvfb), driven through the real pointer and keyboard.
#   run 1: the title panel shows (on a Ctrl+F5 screenshot and in the window's pixels), a click on
#          EXIT ends the program with status 0 and the closing notice on standard output
#   run 2: Esc with Num Lock on does nothing; the window's close button ends it with status 0
#   run 3: plain Esc ends it through the closing screen
#   run 4: the command line reaches the window and the machine: --window sets the size, and
#          --no-mouse (with --mute, --speed, --start) shows the no-mouse message and ends
#   run 5: the window's notices drawn over the picture's bottom: M shows one that goes again, P
#          one all through the pause; a screenshot meanwhile is the game's picture without them
#   run 6: --window larger than the desktop is shrunk to fit it, keeping its shape
#   run 7: minimised, the game pauses and says so; back, it stays paused until a click, which
#          only resumes it (the click on EXIT does not end the game)
#   run 8: minimised, Alt+Enter resumes and does not ask for fullscreen; the next one does
# Usage: window.test.sh BUILD_DIR SOURCE_DIR. Exits 77 (skipped) without Xvfb; with CI=true a
# skip is a failure.
set -uo pipefail

test_name="window test"
display_base=99
# shellcheck source=tests/lib/x11.sh
source "$(dirname "$0")/../../lib/x11.sh"

# ---- Run 1: the title panel, then EXIT through the pointer -------------------------------------

start_game 1
[ $((W * 3)) -eq $((H * 4)) ] || fail "run 1: the window is ${W}x${H}, not 4:3"
echo "run 1: window ${W}x${H}"
wait_for_panel 1
echo "run 1: the title panel shows, light green at its face, in the screenshot and the window"
# EXIT is x 328-391, y 96-111 of the screen; the cursor is held to x 215-420, y 90-99.
point_at 360 98
sleep 0.3
hold_click 1
wait_for_notice 1
xdotool click 1  # a click dismisses the notice
wait_for_end 1
[ "$status" -eq 0 ] || fail "run 1: exit status $status after EXIT"
echo "run 1: EXIT ended it with status 0 and the closing notice, shown until a click"

# ---- Run 2: Esc with Num Lock on does nothing; the close button ends it --------------------------

start_game 2
wait_for_panel 2
xdotool key Num_Lock
sleep 0.3
xdotool key Escape
sleep 1.5
kill -0 "$game" 2>/dev/null || fail "run 2: Esc with Num Lock on ended the program"
[ -s "$work/out2.txt" ] && fail "run 2: the closing notice came after Esc with Num Lock on"
wait_for_panel 2  # keys still reach it, and the panel is still open
echo "run 2: Esc with Num Lock on did nothing"
close_window "$wid" || fail "run 2: could not send the close message"
wait_for_end 2
[ "$status" -eq 0 ] || fail "run 2: exit status $status after closing the window"
check_notice 2
echo "run 2: closing the window ended it with status 0 and the closing notice"

# ---- Run 3: Esc alone ends it -------------------------------------------------------------------

xdotool key Num_Lock  # off again
start_game 3
wait_for_panel 3
xdotool key Escape
wait_for_notice 3
xdotool key Return  # a key dismisses the notice
wait_for_end 3
[ "$status" -eq 0 ] || fail "run 3: exit status $status after Esc"
echo "run 3: Esc ended it with status 0 and the closing notice, shown until a key"

# ---- Run 4: options ----------------------------------------------------------------------------

expect_notice --no-mouse --limit 5
start_game 4 --window 800x600 --no-mouse --mute --speed 150 --start 23:59:59
{ [ "$W" -eq 800 ] && [ "$H" -eq 600 ]; } || fail "run 4: --window 800x600 made a ${W}x${H} window"
wait_for_notice 4
xdotool key Return
wait_for_end 4
[ "$status" -eq 0 ] || fail "run 4: exit status $status after the no-mouse message"
echo "run 4: --window 800x600 --no-mouse: an 800x600 window, the no-mouse message, status 0"

# ---- Run 5: the notices over the picture ---------------------------------------------------------

start_game 5
wait_for_panel 5
wait_for_log 5 ' notice $'  # the title's hint has gone
[ "$(white_in_rows 184 199)" -lt 10 ] || fail "run 5: a notice over the picture before any key"
xdotool key m
wait_for_log 5 ' notice Sound off' "$found"
[ "$(white_in_rows 184 199)" -gt 50 ] || fail "run 5: no notice over the picture after M"
wait_for_log 5 ' notice $' "$found"
[ "$(white_in_rows 184 199)" -lt 10 ] || fail "run 5: the notice after M did not go"
xdotool key p
wait_for_log 5 ' notice Paused' "$found"
paused=$found
sleep 2.5
[ "$(white_in_rows 184 199)" -gt 50 ] || fail "run 5: the pause's notice went while paused"
awk -v after="$paused" 'NR > after && / notice /' "$work/log5.txt" | grep -q . &&
  fail "run 5: the pause's notice changed while paused"
shot=$(screenshot) || fail "run 5: no screenshot while paused"
[ "$(check_shot "$shot")" = panel ] || fail "run 5: the paused screenshot does not show the panel"
[ "$(shot_white "$shot")" -lt 10 ] || fail "run 5: the screenshot has the notice in it"
xdotool key p
wait_for_log 5 ' notice Resumed' "$paused"
wait_for_log 5 ' notice $' "$found"
[ "$(white_in_rows 184 199)" -lt 10 ] || fail "run 5: a notice stayed after the pause ended"
close_window "$wid"
wait_for_end 5
echo "run 5: M showed a notice for a while, P one all through the pause; screenshots are without them"

# ---- Run 6: a size larger than the desktop ---------------------------------------------------

start_game 6 --window 16384x12288
{ [ "$W" -le 1280 ] && [ "$H" -le 1024 ]; } || fail "run 6: --window 16384x12288 made a ${W}x${H} window"
[ $((W * 3)) -eq $((H * 4)) ] || fail "run 6: the shrunk window is ${W}x${H}, not 4:3"
close_window "$wid"
wait_for_end 6
echo "run 6: --window 16384x12288 on a 1280x1024 desktop: a ${W}x${H} window"

# ---- Run 7: minimised, paused until a click -----------------------------------------------------

start_game 7
wait_for_panel 7
point_at 360 98  # over EXIT
wait_for_log 7 ' notice $'  # the title's hint has gone
minimise_window "$wid" on
for _ in $(seq 50); do
  [[ $(xdotool getwindowname "$wid") == *"paused (a click or a key resumes)"* ]] && break
  sleep 0.1
done
[[ $(xdotool getwindowname "$wid") == *"paused (a click or a key resumes)"* ]] ||
  fail "run 7: minimised, the title does not say it paused: $(xdotool getwindowname "$wid")"
sleep 0.5
before=$(reads_of 7)
sleep 1.5
[ "$(reads_of 7)" -eq "$before" ] || fail "run 7: minimised, the game went on reading the mouse"
[ "$(white_in_rows 184 199)" -gt 50 ] || fail "run 7: no notice over the picture while minimised"
minimise_window "$wid" off
sleep 1.5
[ "$(reads_of 7)" -eq "$before" ] || fail "run 7: back from minimised, the game went on by itself"
xdotool click 1  # on EXIT: resumes, and does nothing else
wait_for_log 7 " read$" "$(wc -l <"$work/log7.txt")"
sleep 1.5
kill -0 "$game" 2>/dev/null || fail "run 7: the click that resumed the game reached the game"
[ -s "$work/out7.txt" ] && fail "run 7: the click that resumed the game chose EXIT"
[[ $(xdotool getwindowname "$wid") == *paused* ]] && fail "run 7: still paused after the click"
close_window "$wid"
wait_for_end 7
echo "run 7: minimised, the game paused and said so; back, it waited for a click, which only resumed it"

# ---- Run 8: minimised, Alt+Enter resumes and does nothing else ---------------------------------

start_game 8
wait_for_panel 8
wait_for_log 8 ' notice $'
minimise_window "$wid" on
wait_for_log 8 ' notice Paused while minimised' "$found"
minimise_window "$wid" off
xdotool key alt+Return  # Alt resumes; Enter, pressed while Alt is held, does nothing
wait_for_log 8 ' notice Resumed' "$found"
resumed=$found
xdotool key alt+Return  # Alt let go since: asks for fullscreen (which Xvfb does not grant)
wait_for_log 8 ' fullscreen asked$' "$resumed"
[ "$(grep -c ' fullscreen asked$' "$work/log8.txt")" -eq 1 ] ||
  fail "run 8: the Alt+Enter that resumed the game also asked for fullscreen"
close_window "$wid"
wait_for_end 8
echo "run 8: minimised, Alt+Enter only resumed; the next Alt+Enter asked for fullscreen"

finish
