#!/usr/bin/env bash
# korvelin-sim built to WebAssembly, run under Node, against the native one: the pilot's whole
# game gives the same closing line, trace and final snapshot (the state, the colour numbers), byte
# for byte; so does a scripted run with snapshots at the title panel and in flight. The sound is
# the same within one step of 16 bits: the C libraries' sin, cos and log that build the synthesis
# step table differ in the last bit.
# Usage: web_sim.test.sh BUILD_DIR SOURCE_DIR; the web build is KORVELIN_WEB (make test sets it),
# else SOURCE_DIR/build-web. Exits 77 (skipped) without it; with CI=true a skip is a failure.
set -uo pipefail
test_name="web sim test"
# shellcheck source=tests/lib/testkit.sh
source "$(dirname "$0")/../../lib/testkit.sh"
# shellcheck source=tests/lib/sim_sides.sh
source "$(dirname "$0")/../../lib/sim_sides.sh"
build=$(cd "${1:?build folder}" && pwd)
web=${KORVELIN_WEB:-$2/build-web}
need node python3
{ [ -x "$web/korvelin-sim" ] && [ -f "$web/korvelin-sim.wasm" ]; } || skip "$web/korvelin-sim was not built (make web)"

sample_flight "$work/script"

# run NAME ARGS...: both machines, same arguments; their outputs side by side.
run() {
  local name=$1
  shift
  for side in native wasm; do
    local sim=$build/korvelin-sim
    [ $side = wasm ] && sim=$web/korvelin-sim
    mkdir -p "$work/$side/$name"
    (cd "$work/$side/$name" && "$sim" "$@" --out . --trace trace.txt --wav sound.wav \
      >summary.txt 2>err.txt; echo $? >status.txt)
  done
  same_outputs "$name" wasm "the WebAssembly korvelin-sim" "*.png"
}

run pilot --pilot 1
[ "$(cat "$work/wasm/pilot/status.txt")" = 0 ] || fault "the pilot's run exited non-zero"
grep -q '^ended=1 status=0 .*phase=ClosingScreen' "$work/wasm/pilot/summary.txt" ||
  fault "the pilot's game did not end: $(cat "$work/wasm/pilot/summary.txt")"
[ "$(wc -l <"$work/wasm/pilot/trace.txt")" -gt 1000 ] || fault "the trace is nearly empty"
run script --script "$work/script" --limit 20
{ [ -f "$work/wasm/script/title-1.pix" ] && [ -f "$work/wasm/script/fired.json" ]; } ||
  fault "the scripted run took no snapshots"
# A bad argument: the same one line and status.
run bad --start 25:00:00
finish "native and WebAssembly agree on 3 runs"
