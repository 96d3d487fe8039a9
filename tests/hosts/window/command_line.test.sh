#!/usr/bin/env bash
# korvelin's command line without a display: --help and --version answer on standard output with
# status 0; every bad option or value gets exactly one line on standard error, naming what was
# wrong, and status 2 (numbers are decimal: no hexadecimal, octal or binary forms); good options
# get as far as looking for the display (status 1).
# Usage: bash tests/hosts/window/command_line.test.sh BUILD_DIR SOURCE_DIR   (ctest runs it)
set -uo pipefail
test_name="command line test"
# shellcheck source=tests/lib/testkit.sh
source "$(dirname "$0")/../../lib/testkit.sh"
korvelin="$1/korvelin"
[ -x "$korvelin" ] || skip "$korvelin was not built"

run() {  # ARGS...: runs korvelin with no display; sets status, out, err, errLines
  env -u DISPLAY -u WAYLAND_DISPLAY "$korvelin" "$@" >"$work/out" 2>"$work/err" </dev/null
  status=$?
  out=$(cat "$work/out")
  err=$(cat "$work/err")
  errLines=$(wc -l <"$work/err")
}

run --help
[ "$status" -eq 0 ] || fault "--help ended with status $status"
for option in --fullscreen "--window WxH" "--scale N" "--speed PERCENT" --mute "--start HH:MM:SS" \
  --no-mouse --version "the left button fires" "the right button takes off" "F1 shows how to fly"; do
  grep -q -- "$option" "$work/out" || fault "--help does not list $option"
done
[ -s "$work/err" ] && fault "--help wrote to standard error: $err"

run --version
{ [ "$status" -eq 0 ] && [[ $out =~ ^korvelin\ [0-9]+\.[0-9]+ ]]; } ||
  fault "--version gave status $status and '$out'"

# arguments | what the one line must contain
while IFS='|' read -r args says; do
  # shellcheck disable=SC2086
  run $args
  if [ "$status" -ne 2 ] || [ "$errLines" -ne 1 ] || [[ $err != korvelin:*"$says"* ]] ||
    [ -n "$out" ]; then
    fault "'$args' gave status $status, stdout '$out', stderr ($errLines lines) '$err'"
    echo "      wanted status 2 and one line containing '$says'"
  fi
done <<'CASES'
--bogus|--bogus
extra|extra
--speed 49|--speed wants a percent from 50 to 200, not '49'
--speed 201|--speed wants a percent from 50 to 200, not '201'
--speed 0x64|--speed wants a percent from 50 to 200, not '0x64'
--speed 0b1100100|not '0b1100100'
--speed 1e2|not '1e2'
--scale 0x2|--scale wants a whole number from 1 to 10, not '0x2'
--scale 0|--scale wants a whole number from 1 to 10, not '0'
--replay /nonexistent|cannot read the recording '/nonexistent': No such file or directory
--replay /dev/null|'/dev/null': it has no timed line
--speed fast|--speed
--speed 1.5|--speed
--speed|--speed
--window 1280|--window wants WIDTHxHEIGHT
--window 319x240|not '319x240'
--window 320x239|not '320x239'
--window 16385x2000|not '16385x2000'
--window x600|not 'x600'
--window 800x|not '800x'
--window -800x600|--window
--window 800x600x2|not '800x600x2'
--window 99999999999x600|not '99999999999x600'
--start 24:00:00|--start wants a time of day HH:MM:SS, not '24:00:00'
--start 12:60:00|not '12:60:00'
--start 12:00|not '12:00'
--start noon|not 'noon'
--mute=maybe|--mute
CASES

# Good options are taken, and the run gets as far as the display, which is missing.
while IFS= read -r args; do
  # shellcheck disable=SC2086
  run $args
  if [ "$status" -ne 1 ] || [ "$errLines" -ne 1 ] || [[ $err != "korvelin: no display"* ]]; then
    fault "'$args' without a display gave status $status and '$err'"
  fi
done <<'CASES'
--fullscreen --mute --no-mouse
--window 320x240 --speed 50
--window=16384x16384 --speed=200 --start 0:00:00
--start 23:59:59 --speed 125
--speed 0100 --window 01280x0960
--scale 02 --speed 100
CASES

finish
