#!/usr/bin/env bash
# The window's faults under Xvfb:
#   shot    - Ctrl+F5 with no pictures folder, from a current folder that was removed: ~/Pictures
#             is made and the PNG is there, whole; a pictures folder that cannot be made: the
#             title says why, the game goes on; a home that a run without screenshots leaves
#             as empty as it was (the renderer probe writes nothing there)
#   silent  - no sound device (ALSA without a configuration): one line says so, none of the
#             library's own, and the game runs
#   hangup  - SIGHUP ends it through the closing screen, as SIGTERM does: status 0, the notice
#   lost    - the X server goes away under a running game: one "korvelin:" line, status 1
# Usage: window_faults.test.sh BUILD_DIR SOURCE_DIR. Exits 77 (skipped) without Xvfb; with
# CI=true a skip is a failure.
set -uo pipefail

test_name="window faults test"
display_base=160
# shellcheck source=tests/lib/x11.sh
source "$(dirname "$0")/../../lib/x11.sh"

# ---- Shot: the pictures folder ----------------------------------------------------------------

home=$work/home
mkdir -p "$home" "$work/gone"
pictures=$XDG_PICTURES_DIR
unset XDG_PICTURES_DIR
cd "$work/gone" || fail "shot: no folder to start in"
HOME=$home XDG_CONFIG_HOME=$home/.config XDG_CACHE_HOME=$home/.cache start_game shot
cd "$work" || fail "shot: cannot leave the folder"
rmdir "$work/gone"
sleep 2
shot=$(screenshot "$home/Pictures") || fail "shot: no screenshot in the ~/Pictures made for it"
check_shot "$shot" >/dev/null || fail "shot: $shot is no whole PNG"
[ "$(count_files "$home/Pictures" '*')" -eq 1 ] ||
  fail "shot: more than the PNG in the pictures folder: $(ls -A "$home/Pictures")"
kill -0 "$game" 2>/dev/null || fail "shot: korvelin ended after the screenshot"
close_window "$wid"
wait_for_end shot
[ "$status" -eq 0 ] || fail "shot: exit status $status"
rm -rf "$home/Pictures"
[ -z "$(ls -A "$home")" ] || fail "shot: the run left $(cd "$home" && find . -mindepth 1 | head -3) in the home folder"
echo "shot: no pictures folder and the current folder gone: ~/Pictures made, the PNG whole; nothing else left in the home folder"

touch "$work/file"
XDG_PICTURES_DIR=$work/file/pictures start_game unwritable
sleep 2
xdotool key --window "$wid" ctrl+F5 2>/dev/null || xdotool key ctrl+F5
sleep 1
title=$(xdotool getwindowname "$wid")
[[ $title == *"screenshot not saved: cannot make $work/file/pictures"* ]] ||
  fail "unwritable: the title does not say why: $title"
kill -0 "$game" 2>/dev/null || fail "unwritable: korvelin ended after the failed screenshot"
close_window "$wid"
wait_for_end unwritable
echo "unwritable: the title said why the screenshot was not saved; the game went on"

# ---- Silent: no sound device ------------------------------------------------------------------

: >"$work/no-alsa.conf"
cp "$work/notice.txt" "$work/closing-notice.txt"
expect_notice --no-mouse --limit 5
SDL_AUDIODRIVER=alsa ALSA_CONFIG_PATH=$work/no-alsa.conf start_game silent --no-mouse
wait_for_notice silent
xdotool key Return
wait_for_end silent
[ "$status" -eq 0 ] || fail "silent: exit status $status"
[ "$(cat "$work/errsilent.txt")" = "korvelin: no sound device, so the game plays silently" ] ||
  fail "silent: standard error is not the one line: $(head -5 "$work/errsilent.txt")"
echo "silent: no sound device, one line about it and nothing of the library's"
mv "$work/closing-notice.txt" "$work/notice.txt"

# ---- Hangup: SIGHUP as SIGTERM ---------------------------------------------------------------

export XDG_PICTURES_DIR=$pictures  # wait_for_panel's screenshots

start_game hangup
wait_for_panel hangup
kill -HUP "$game"
wait_for_end hangup
[ "$status" -eq 0 ] || fail "hangup: exit status $status after SIGHUP"
check_notice hangup
echo "hangup: SIGHUP ended it through the closing screen with status 0"

# ---- Lost: the X server ends under the game (the last run: it takes the server) ---------------

start_game lost
wait_for_panel lost
stop_xvfb
wait_for_end lost
[ "$status" -eq 1 ] || fail "lost: exit status $status when the X server went away"
[ "$(cat "$work/errlost.txt")" = "korvelin: lost the connection to the display" ] ||
  fail "lost: standard error is not the one line: $(cat "$work/errlost.txt")"
echo "lost: the X server went away: one line, status 1"

finish
