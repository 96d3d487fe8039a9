#!/usr/bin/env bash
# korvelin's command line without a display: --help and --version answer on standard output with
# status 0; every bad option or value gets exactly one line on standard error, naming what was
# wrong, and status 2 (numbers are decimal: no hexadecimal, octal or binary forms); good options
# get as far as looking for the display (status 1).
# Usage: bash tests/command_line.test.sh BUILD_DIR SOURCE_DIR   (ctest runs it)
set -uo pipefail
korvelin="$1/korvelin"
if [ ! -x "$korvelin" ]; then
  echo "command line test skipped: $korvelin was not built"
  [ "${CI:-}" = true ] && exit 1
  exit 77
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail=0

run() {  # ARGS...: runs korvelin with no display; sets status, out, err, errLines
  env -u DISPLAY -u WAYLAND_DISPLAY "$korvelin" "$@" >"$work/out" 2>"$work/err" </dev/null
  status=$?
  out=$(cat "$work/out")
  err=$(cat "$work/err")
  errLines=$(wc -l <"$work/err")
}

run --help
[ "$status" -eq 0 ] || { echo "FAIL: --help ended with status $status"; fail=1; }
for option in --fullscreen "--window WxH" "--speed PERCENT" --mute "--start HH:MM:SS" \
  --no-mouse --version; do
  grep -q -- "$option" "$work/out" || { echo "FAIL: --help does not list $option"; fail=1; }
done
[ -s "$work/err" ] && { echo "FAIL: --help wrote to standard error: $err"; fail=1; }

run --version
[ "$status" -eq 0 ] && [[ $out =~ ^korvelin\ [0-9]+\.[0-9]+ ]] ||
  { echo "FAIL: --version gave status $status and '$out'"; fail=1; }

# arguments | what the one line must contain
while IFS='|' read -r args says; do
  # shellcheck disable=SC2086
  run $args
  if [ "$status" -ne 2 ] || [ "$errLines" -ne 1 ] || [[ $err != korvelin:*"$says"* ]] ||
    [ -n "$out" ]; then
    echo "FAIL: '$args' gave status $status, stdout '$out', stderr ($errLines lines) '$err'"
    echo "      wanted status 2 and one line containing '$says'"
    fail=1
  fi
done <<'CASES'
--bogus|--bogus
extra|extra
--speed 49|--speed wants a percent from 50 to 200, not '49'
--speed 201|--speed wants a percent from 50 to 200, not '201'
--speed 0x64|--speed wants a percent from 50 to 200, not '0x64'
--speed 0b1100100|not '0b1100100'
--speed 1e2|not '1e2'
--replay /nonexistent|cannot read the recording '/nonexistent': No such file or directory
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
    echo "FAIL: '$args' without a display gave status $status and '$err'"
    fail=1
  fi
done <<'CASES'
--fullscreen --mute --no-mouse
--window 320x240 --speed 50
--window=16384x16384 --speed=200 --start 0:00:00
--start 23:59:59 --speed 125
--speed 0100 --window 01280x0960
CASES

[ "$fail" -eq 0 ] && echo "command line test passed"
exit "$fail"
