#!/usr/bin/env bash
# korvelin-sim.exe, cross-built for Windows and run under wine, against the native korvelin-sim:
# the same closing line, trace, snapshots (JSON, colour numbers, text screen, PNG), messages and
# status, byte for byte, for the pilot's whole game, a scripted flight with snapshots on the
# title panel and in flight, each seed script of the fuzzer (a recorded flight among them), each
# stored real flight (tests/flights, replayed to the very end line it was flown to), a script
# read from standard input, and bad options. The sound is the same header and length with
# no sample more than one 16-bit step apart: mingw-w64's sin, cos and log, which build the
# synthesis's tables, differ from glibc's in the last bit.
# Usage: windows_sim.test.sh BUILD_DIR SOURCE_DIR; the Windows build is KORVELIN_WINDOWS (make
# test sets it). Exits 77 (skipped) without it; with CI=true a skip is a failure.
set -uo pipefail
test_name="windows sim test"
# shellcheck source=tests/lib/wine.sh
source "$(dirname "$0")/../lib/wine.sh"
# shellcheck source=tests/lib/sim_sides.sh
source "$(dirname "$0")/../lib/sim_sides.sh"
src=$(cd "$2" && pwd)
need python3

sample_flight "$work/flight.script"

# run NAME ARGS...: both programs with the same arguments, in folders of their own; standard
# input is $work/NAME.in where there is one.
run() {
  local name=$1 side sim input
  shift
  input=/dev/null
  [ -f "$work/$name.in" ] && input=$work/$name.in
  for side in native windows; do
    mkdir -p "$work/$side/$name"
    sim=("$build/korvelin-sim")
    [ $side = windows ] && sim=(wine "$package/korvelin-sim.exe")
    (cd "$work/$side/$name" && "${sim[@]}" "$@" --out . --trace trace.txt --wav sound.wav \
      <"$input" >summary.txt 2>err.txt; echo $? >status.txt)
  done
  same_outputs "$name" windows "the Windows korvelin-sim"
}

run pilot --pilot 1
[ "$(cat "$work/windows/pilot/status.txt")" = 0 ] || fault "the pilot's run exited non-zero"
grep -q '^ended=1 status=0 .*phase=ClosingScreen' "$work/windows/pilot/summary.txt" ||
  fault "the pilot's game did not end: $(cat "$work/windows/pilot/summary.txt")"
[ "$(wc -l <"$work/windows/pilot/trace.txt")" -gt 1000 ] || fault "the trace is nearly empty"
run flight --script "$work/flight.script" --limit 20
{ [ -f "$work/windows/flight/title-1.pix" ] && [ -f "$work/windows/flight/fired.json" ]; } ||
  fault "the scripted run took no snapshots"
runs=2
seeds=("$src"/tests/hosts/flight/fuzz/seeds/*.script)
[ -f "${seeds[0]}" ] || fail "no seed scripts in $src/tests/hosts/flight/fuzz/seeds"
for seed in "${seeds[@]}"; do
  name=seed-$(basename "$seed" .script)
  cp "$seed" "$work/$name.script"
  run "$name" --script "$work/$name.script" --limit 30
  runs=$((runs + 1))
done
# The stored real flights, each of which must end as it was flown (--verify).
flights=("$src"/tests/flights/*.flight)
[ -f "${flights[0]}" ] || fail "no stored flights in $src/tests/flights"
for flight in "${flights[@]}"; do
  name=stored-$(basename "$flight" .flight)
  run "$name" --script "$flight" --verify
  [ "$(cat "$work/windows/$name/status.txt")" = 0 ] ||
    fault "$name: status $(cat "$work/windows/$name/status.txt"): $(cat "$work/windows/$name/err.txt")"
  runs=$((runs + 1))
done
cp "$work/flight.script" "$work/stdin.in"
run stdin --script - --limit 20
run bad-start --start 25:00:00
run bad-option --no-such-option
for name in bad-start bad-option; do
  [ "$(cat "$work/windows/$name/status.txt")" = 2 ] || fault "$name: status $(cat "$work/windows/$name/status.txt"), not 2"
  [ "$(wc -l <"$work/windows/$name/err.txt")" = 1 ] || fault "$name: not one line: $(cat "$work/windows/$name/err.txt")"
done
finish "native and Windows agree on $((runs + 3)) runs"
