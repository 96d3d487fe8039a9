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
build=$(cd "${1:?build folder}" && pwd)
web=${KORVELIN_WEB:-$2/build-web}
need node
{ [ -x "$web/korvelin-sim" ] && [ -f "$web/korvelin-sim.wasm" ]; } || skip "$web/korvelin-sim was not built (make web)"

cat >"$work/script" <<'EOS'
0 on TitleMenu snap title
5 move 250 95
5.1 press left
5.2 release left
6 press right
6.1 release right
14 snap flight
15 move 400 120
15.5 press left
16 release left
18 snap fired
EOS

# sound_within_one A.wav B.wav: same header and length, no sample more than 1 apart.
sound_within_one() {
  [ -f "$1" ] || [ -f "$2" ] || return 0
  # shellcheck disable=SC2016  # JavaScript, for node: its template strings are its own
  node -e '
    const fs = require("fs");
    const [a, b] = process.argv.slice(1).map((f) => fs.readFileSync(f));
    if (a.length !== b.length || !a.subarray(0, 44).equals(b.subarray(0, 44))) process.exit(1);
    let apart = 0;
    for (let i = 44; i + 1 < a.length; i += 2) {
      const d = Math.abs(a.readInt16LE(i) - b.readInt16LE(i));
      if (d > 1) process.exit(1);
      apart += d;
    }
    console.log(`sound: ${apart} of ${(a.length - 44) / 2} samples one step apart`);' "$1" "$2"
}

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
  sound_within_one "$work/native/$name/sound.wav" "$work/wasm/$name/sound.wav" ||
    fault "$name: the sound differs by more than one step"
  local f
  for f in "$work/native/$name"/*; do
    f=${f##*/}
    [[ $f == *.png || $f == sound.wav ]] && continue
    if ! cmp -s "$work/native/$name/$f" "$work/wasm/$name/$f"; then
      fault "$name: $f differs between the native and the WebAssembly korvelin-sim"
      diff "$work/native/$name/$f" "$work/wasm/$name/$f" 2>/dev/null | head -5
    fi
  done
  [ "$(count_files "$work/native/$name" "*")" = "$(count_files "$work/wasm/$name" "*")" ] ||
    fault "$name: the two wrote different files"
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
