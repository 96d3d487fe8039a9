#!/usr/bin/env bash
# korvelin.exe, the Windows build, under wine on Xvfb (SDL's own Windows video driver, wine
# drawing it on the X server):
#   - a window program, yet --version, --help and --logbook write to the console (here the
#     shell's standard output), and a bad option is its one line and status 2
#   - the flight recorded with --record: the window shows the title panel, Ctrl+F5 saves it in
#     the Pictures folder, the close button ends the game; the native korvelin-sim plays the
#     recording to the very end line the flight wrote, and its snapshot of the screenshot's
#     moment is the window's screenshot, pixel for pixel
# The window as the X server shows it is left as window.png in KORVELIN_TEST_SHOTS when set.
# Usage: windows_window.test.sh BUILD_DIR SOURCE_DIR; the Windows build is KORVELIN_WINDOWS (make
# test sets it). Exits 77 (skipped) without it; with CI=true a skip is a failure.
set -uo pipefail
test_name="windows window test"
# shellcheck source=tests/lib/wine.sh
source "$(dirname "$0")/../lib/wine.sh"
need Xvfb xauth xdotool python3
korvelin=$package/korvelin.exe

# ---- The X server, before any wine program: its desktop opens on the display there is then --

server=$(python3 "$testkit_py" xvfb 230 "$work/Xauthority" "$work/xvfb.txt") ||
  skip "Xvfb did not start: $(tail -1 "$work/xvfb.txt" 2>/dev/null)"
read -r display xvfb <<<"$server"
at_exit "kill $xvfb 2>/dev/null"
export DISPLAY=:$display XAUTHORITY=$work/Xauthority SDL_AUDIODRIVER=dummy

# ---- The console -------------------------------------------------------------------------------

wine "$korvelin" --version >"$work/version.txt" 2>&1 || fault "--version: status $?"
grep -qx 'korvelin [0-9.]*' "$work/version.txt" || fault "--version wrote: $(cat "$work/version.txt")"
wine "$korvelin" --help >"$work/help.txt" 2>&1 || fault "--help: status $?"
grep -q '^Usage: korvelin' "$work/help.txt" || fault "--help wrote: $(head -3 "$work/help.txt")"
wine "$korvelin" --logbook >"$work/logbook.txt" 2>&1 || fault "--logbook: status $?"
[ -s "$work/logbook.txt" ] || fault "--logbook wrote nothing"
wine "$korvelin" --no-such-option >"$work/bad.txt" 2>&1
bad=$?
[ $bad -eq 2 ] || fault "a bad option ended with status $bad, not 2"
if [ "$(wc -l <"$work/bad.txt")" -ne 1 ] || ! grep -q 'korvelin --help lists the' "$work/bad.txt"; then
  fault "a bad option wrote: $(cat "$work/bad.txt")"
fi

# ---- The window --------------------------------------------------------------------------------

# A link to the home folder the prefix was made with, where wine puts it.
pictures=$(readlink -f "$(unix_path "$(wine cmd /c 'echo %USERPROFILE%' | tr -d '\r')\\Pictures")")
[ -d "$pictures" ] || fail "no Pictures folder in the wine prefix"
rm -f "$pictures"/korvelin-*.png

on_fail() { cat "$work/err.txt" 2>/dev/null; }
wine "$korvelin" --record "$work/flight.script" >"$work/out.txt" 2>"$work/err.txt" &
game=$!
wid=$(python3 "$testkit_py" find-window "$game" 2>&1) || fail "$wid"

# Ctrl+F5 until a screenshot shows the title panel (60 s at most).
shot=""
for _ in $(seq 120); do
  rm -f "$pictures"/korvelin-*.png
  xdotool key --window "$wid" ctrl+F5 2>/dev/null
  for _ in $(seq 50); do
    shot=$(first_file "$pictures" 'korvelin-*.png')
    [ -n "$shot" ] && break
    sleep 0.1
  done
  [ -n "$shot" ] && [ "$(python3 "$testkit_py" shot "$shot")" = panel ] && break
  shot=""
  kill -0 "$game" 2>/dev/null || fail "korvelin.exe ended before the title panel showed"
  sleep 0.4
done
[ -n "$shot" ] || fail "no screenshot showed the title panel within 60 s"
shown=""
for _ in $(seq 30); do
  shown=$(python3 "$testkit_py" window "$wid") && [ "$shown" = panel ] && break
  sleep 0.1
done
[ "$shown" = panel ] || fault "the screenshot has the title panel, the window not within 3 s"
eval "$(xdotool getwindowgeometry --shell "$wid" | grep -E '^(WIDTH|HEIGHT)=[0-9]+$')"
python3 "$kit/window_pixels.py" "$wid" "$WIDTH" "$HEIGHT" png "$work/window.png" ||
  fault "cannot read the window"
if [ -n "${KORVELIN_TEST_SHOTS:-}" ]; then
  mkdir -p "$KORVELIN_TEST_SHOTS" && cp "$work/window.png" "$KORVELIN_TEST_SHOTS/"
fi

python3 "$testkit_py" close-window "$wid" || fail "cannot press the close button"
for _ in $(seq 300); do kill -0 "$game" 2>/dev/null || break; sleep 0.1; done
kill -0 "$game" 2>/dev/null && fail "korvelin.exe did not end after the close button"
wait "$game"
status=$?
game=""
[ $status -eq 0 ] || fault "korvelin.exe ended with status $status"

# ---- The recording, replayed natively ----------------------------------------------------------

rec=$work/flight.script
flown=$(sed -n 's/^[0-9.]* end  # //p' "$rec")
[ -n "$flown" ] || fail "the recording has no end line: $(tail -2 "$rec")"
grep -q " shot korvelin-" "$rec" || fail "the recording names no screenshot"
"$build/korvelin-sim" --script "$rec" --out "$work/replay" >"$work/sim.txt" 2>"$work/sim-err.txt" ||
  fail "korvelin-sim --script did not run the recording: $(cat "$work/sim-err.txt")"
[ "$(cat "$work/sim.txt")" = "$flown" ] ||
  fault "korvelin-sim ended '$(cat "$work/sim.txt")', the flight '$flown'"
mkdir -p "$work/shots" && cp "$shot" "$work/shots/"
# The screenshot's line in the recording names it as the window saved it.
python3 "$testkit_py" same-shots "$work/replay" "$work/shots" ||
  fault "the replayed snapshot is not the window's screenshot"
finish "the console, the title in the window, and its flight replayed natively"
