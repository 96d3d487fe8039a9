#!/usr/bin/env bash
# The Windows installer under wine, as a player's silent install would run it: the game where it
# was told to go with its DLLs, README and licences, a Start menu entry for it and the entry in
# Windows' list of apps; the game starts from there (its --version, a whole game of the pilot's);
# then the uninstaller removes every file it put there, the entries and the folder, and keeps
# the player's logbook in %APPDATA%\korvelin. The zip holds the same files as the installer put
# there.
# Usage: windows_install.test.sh BUILD_DIR SOURCE_DIR; the Windows build is KORVELIN_WINDOWS (make
# test sets it). Exits 77 (skipped) without it; with CI=true a skip is a failure.
set -uo pipefail
test_name="windows install test"
# shellcheck source=tests/lib/wine.sh
source "$(dirname "$0")/../lib/wine.sh"
need unzip
setup=$(first_file "$windows" 'korvelin-*-setup.exe')
zip=$(first_file "$windows" 'korvelin-*-windows-x64.zip')
{ [ -n "$setup" ] && [ -n "$zip" ]; } || fail "no installer or zip in $windows (make windows)"

target='C:\Games\KORVELIN'
folder=$(unix_path "$target")
rm -rf "$folder"
appdata=$(readlink -f "$(unix_path "$(wine cmd /c 'echo %APPDATA%' | tr -d '\r')")")
[ -d "$appdata" ] || fail "no %APPDATA% folder in the wine prefix"
# A flight the player kept, which the uninstaller must leave.
mkdir -p "$appdata/korvelin/flights"
echo "kept" >"$appdata/korvelin/flights/player.flight"

wine "$setup" /S "/D=$target" || fail "the silent install ended with status $?"
[ -f "$folder/korvelin.exe" ] || fail "nothing installed in $folder"
unzip -q "$zip" -d "$work/zip"
(cd "$work/zip/KORVELIN" && find . -type f | sort) >"$work/zipped.txt"
(cd "$folder" && find . -type f ! -name uninstall.exe | sort) >"$work/installed.txt"
diff "$work/zipped.txt" "$work/installed.txt" >"$work/diff.txt" ||
  fault "the installer put other files than the zip holds: $(cat "$work/diff.txt")"
for file in SDL2.dll libpng16.dll zlib1.dll libwinpthread-1.dll README.txt LICENSE.txt \
  licences/SDL2.txt licences/libpng.txt licences/zlib.txt licences/winpthreads.txt; do
  [ -s "$folder/$file" ] || fault "the install has no $file"
done
menu=$(unix_path 'C:\ProgramData\Microsoft\Windows\Start Menu\Programs')
[ -f "$menu/KORVELIN.lnk" ] || fault "no Start menu entry in $menu"
key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\KORVELIN'
wine reg query "$key" /v UninstallString >"$work/reg.txt" 2>&1 ||
  fault "no entry in the list of apps: $(cat "$work/reg.txt")"

wine "$folder/korvelin.exe" --version >"$work/version.txt" 2>&1 || fault "the installed korvelin.exe --version: status $?"
grep -qx 'korvelin [0-9.]*' "$work/version.txt" || fault "the installed korvelin.exe wrote: $(cat "$work/version.txt")"
(cd "$work" && wine "$folder/korvelin-sim.exe" --pilot 1 >pilot.txt 2>&1) ||
  fault "the installed korvelin-sim.exe's game: status $?"
grep -q '^ended=1 status=0 .*phase=ClosingScreen' "$work/pilot.txt" ||
  fault "the installed korvelin-sim.exe's game did not end: $(cat "$work/pilot.txt")"

# The uninstaller copies itself away and runs from there: wait for the folder to go, its last
# step (60 s at most).
wine "$folder/uninstall.exe" /S || fault "the silent uninstall ended with status $?"
for _ in $(seq 600); do [ -e "$folder" ] || break; sleep 0.1; done
[ -e "$folder" ] && fail "the uninstaller left $(cd "$folder" && find . | head -5 | tr '\n' ' ')"
[ -f "$menu/KORVELIN.lnk" ] && fault "the uninstaller left the Start menu entry"
wine reg query "$key" >/dev/null 2>&1 && fault "the uninstaller left the entry in the list of apps"
[ "$(cat "$appdata/korvelin/flights/player.flight" 2>/dev/null)" = kept ] ||
  fault "the uninstaller did not keep the player's logbook"
rm -rf "$appdata/korvelin"
finish "installed silently, played from there, uninstalled with the logbook kept"
