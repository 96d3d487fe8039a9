#!/usr/bin/env bash
# korvelin-sim built to WebAssembly, run under Node, against the native one: the pilot's whole
# game gives the same closing line, trace and final snapshot (the state, the colour numbers), byte
# for byte; so does a scripted run with snapshots at the title panel and in flight. The sound is
# the same within one step of 16 bits: the C libraries' sin, cos and log that build the synthesis
# step table differ in the last bit.
# Usage: web_sim.test.sh BUILD_DIR SOURCE_DIR; the web build is KORVELIN_WEB (make test sets it),
# else SOURCE_DIR/build-web. Exits 77 (skipped) without it; with CI=true a skip is a failure.
set -uo pipefail
build=$(cd "${1:?build folder}" && pwd)
web=${KORVELIN_WEB:-$2/build-web}
skip() {
  echo "web sim test skipped: $*"
  [ "${CI:-}" = true ] && { echo "web sim test: CI=true, so a skip is a failure"; exit 1; }
  exit 77
}
command -v node >/dev/null 2>&1 || skip "node is not installed (make test installs it)"
[ -x "$web/korvelin-sim" ] && [ -f "$web/korvelin-sim.wasm" ] || skip "$web/korvelin-sim was not built (make web)"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail=0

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
    { echo "FAIL: $name: the sound differs by more than one step"; fail=1; }
  for f in $(cd "$work/native/$name" && ls | grep -v -e '\.png$' -e '^sound\.wav$'); do
    if ! cmp -s "$work/native/$name/$f" "$work/wasm/$name/$f"; then
      echo "FAIL: $name: $f differs between the native and the WebAssembly korvelin-sim"
      diff "$work/native/$name/$f" "$work/wasm/$name/$f" 2>/dev/null | head -5
      fail=1
    fi
  done
  [ "$(ls "$work/native/$name" | wc -l)" = "$(ls "$work/wasm/$name" | wc -l)" ] ||
    { echo "FAIL: $name: the two wrote different files"; fail=1; }
}

run pilot --pilot 1
[ "$(cat "$work/wasm/pilot/status.txt")" = 0 ] || { echo "FAIL: the pilot's run exited non-zero"; fail=1; }
grep -q '^ended=1 status=0 .*phase=ClosingScreen' "$work/wasm/pilot/summary.txt" ||
  { echo "FAIL: the pilot's game did not end: $(cat "$work/wasm/pilot/summary.txt")"; fail=1; }
[ "$(wc -l <"$work/wasm/pilot/trace.txt")" -gt 1000 ] || { echo "FAIL: the trace is nearly empty"; fail=1; }
run script --script "$work/script" --limit 20
[ -f "$work/wasm/script/title-1.pix" ] && [ -f "$work/wasm/script/fired.json" ] ||
  { echo "FAIL: the scripted run took no snapshots"; fail=1; }
# A bad argument: the same one line and status.
run bad --start 25:00:00
[ "$fail" = 0 ] && echo "web sim: native and WebAssembly agree on 3 runs"
exit $fail
