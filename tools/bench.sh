#!/usr/bin/env bash
# The speed figures of a release build, each beside its goal, in one table.
# Usage: tools/bench.sh BUILD_DIR [WEB_BUILD]   (make bench builds BUILD_DIR=build-release and
# WEB_BUILD=build-web first; with WEB_BUILD the web figures follow, from tools/bench_web.mjs)
# Component goals come from the whole-game goal: at 2000 times real time, work the machine
# charges E nanoseconds of emulated time may cost the host at most E / 2000.
set -euo pipefail
build=${1:-build-release}
web=${2:-}
sim="$build/korvelin-sim"
bench="$build/korvelin_bench"
speedGoal=2000
for f in "$sim" "$bench"; do
  [ -x "$f" ] || { echo "bench: $f is missing (build with libbenchmark-dev)" >&2; exit 1; }
done
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# ---- The whole game: best of five runs, peak memory of that run -----------------------------
best_wall="" best_emulated="" best_kib="n/a"
for _ in 1 2 3 4 5; do
  start=$EPOCHREALTIME
  if [ -x /usr/bin/time ]; then
    /usr/bin/time -f '%M' -o "$tmp/rss" "$sim" --pilot 1 --out "$tmp/run" >"$tmp/summary"
  else
    "$sim" --pilot 1 --out "$tmp/run" >"$tmp/summary"
  fi
  end=$EPOCHREALTIME
  summary=$(tail -n 1 "$tmp/summary")
  case "$summary" in
    "ended=1 status=0 "*) ;;
    *) echo "bench: the pilot's game did not end cleanly: $summary" >&2; exit 1 ;;
  esac
  emulated=$(sed -E 's/.*seconds=([0-9.]+).*/\1/' <<<"$summary")
  wall=$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.6f", b - a }')
  if [ -z "$best_wall" ] || awk -v w="$wall" -v b="$best_wall" 'BEGIN { exit !(w < b) }'; then
    best_wall=$wall best_emulated=$emulated
    [ -f "$tmp/rss" ] && best_kib=$(tail -n 1 "$tmp/rss")
  fi
done

# ---- PollEvents in instructions: perf stat where the machine counts them, else callgrind -----
# Each tool counts the bare loop with and without the call; the difference over N is one call.
n=1000000
count_perf() {
  perf stat -x, -e instructions:u "$bench" "--$1-loop=$n" 2>&1 >/dev/null |
    awk -F, '/instructions/ && $1 ~ /^[0-9]+$/ { print $1 }'
}
count_callgrind() {
  valgrind --tool=callgrind --callgrind-out-file="$tmp/cg.$1" "$bench" "--$1-loop=$n" \
    >/dev/null 2>&1 && sed -n 's/^summary: *//p' "$tmp/cg.$1"
}
instr="n/a" counter="none"
if command -v perf >/dev/null 2>&1 && [ -n "$(count_perf poll || true)" ]; then
  counter="perf stat"
  instr=$(awk -v a="$(count_perf poll)" -v b="$(count_perf empty)" -v n=$n \
    'BEGIN { printf "%.2f", (a - b) / n }')
elif command -v valgrind >/dev/null 2>&1; then
  counter="callgrind"
  a=$(count_callgrind poll) b=$(count_callgrind empty)
  [ -n "$a" ] && [ -n "$b" ] && instr=$(awk -v a="$a" -v b="$b" -v n=$n \
    'BEGIN { printf "%.2f", (a - b) / n }')
fi

# ---- Google Benchmark: ns per iteration and the emulated time each iteration charges ---------
"$bench" --benchmark_format=csv --benchmark_min_time=0.5 >"$tmp/bench.csv" 2>"$tmp/bench.err" || {
  cat "$tmp/bench.err" >&2
  exit 1
}
# name -> "host_ns emulated_ns"
figure() {
  awk -F, -v name="\"$1\"" '
    $1 == name {
      scale = ($5 == "ns") ? 1 : ($5 == "us") ? 1e3 : ($5 == "ms") ? 1e6 : 1e9
      if ($9 != "") { print "error: " $10; exit }
      printf "%.6g %.6g\n", $3 * scale, $11
    }' "$tmp/bench.csv"
}
read -r poll_ns _ <<<"$(figure BM_PollEventsNothingPending)"
read -r frame_ns frame_emulated <<<"$(figure BM_PassFrameDrawing)"
read -r paint_ns paint_emulated <<<"$(figure BM_PaintCockpitBody)"
read -r synth_ns _ <<<"$(figure BM_SynthesisOneSecond)"

# ---- The table --------------------------------------------------------------------------------
verdict() { awk -v v="$1" -v g="$2" -v op="$3" 'BEGIN {
  if (v == "n/a" || v == "") { print "-"; exit }
  ok = (op == ">=") ? (v + 0 >= g + 0) : (v + 0 <= g + 0); print ok ? "ok" : "MISSED" }'; }
row() { printf '%-44s %-22s %-18s %s\n' "$1" "$2" "$3" "$4" | sed 's/ *$//'; }
ratio=$(awk -v e="$best_emulated" -v w="$best_wall" 'BEGIN { printf "%.0f", e / w }')
mib=n/a
[ "$best_kib" != "n/a" ] && mib=$(awk -v k="$best_kib" 'BEGIN { printf "%.1f", k / 1024 }')
frame_goal=$(awk -v e="$frame_emulated" -v g=$speedGoal 'BEGIN { printf "%.0f", e / g }')
paint_goal=$(awk -v e="$paint_emulated" -v g=$speedGoal 'BEGIN { printf "%.0f", e / g }')
synth_ms=$(awk -v s="$synth_ns" 'BEGIN { printf "%.3f", s / 1e6 }')
cpu=$(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo 2>/dev/null | head -n 1)

echo "KORVELIN speed: $(basename "$build"), $(nproc) cores${cpu:+, $cpu}"
row "figure" "measured" "goal" ""
row "korvelin-sim --pilot 1 (whole game)" "${ratio}x real time" ">= ${speedGoal}x" \
  "$(verdict "$ratio" $speedGoal '>=')"
row "  emulated s / wall s, best of 5" "$best_emulated / $best_wall" "" ""
row "  peak memory (max RSS)" "$mib MiB" "" ""
row "PollEvents, nothing pending ($counter)" "$instr instructions" "<= 10 instructions" \
  "$(verdict "$instr" 10 '<=')"
row "PollEvents, nothing pending" "$(printf '%.2f' "$poll_ns") ns" "at once" ""
row "pass frame drawing (3 image puts)" "$(printf '%.0f' "$frame_ns") ns" "<= $frame_goal ns" \
  "$(verdict "$frame_ns" "$frame_goal" '<=')"
row "Paint of the cockpit body" "$(printf '%.0f' "$paint_ns") ns" "<= $paint_goal ns" \
  "$(verdict "$paint_ns" "$paint_goal" '<=')"
row "synthesis, one second of sound" "$synth_ms ms" "<= 10 ms" "$(verdict "$synth_ms" 10 '<=')"
echo
echo "Frame and Paint goals: their emulated time ($(printf '%.0f' "$frame_emulated") ns and" \
  "$(printf '%.0f' "$paint_emulated") ns) divided by $speedGoal. Synthesis goal: 1% of one" \
  "core while a window plays in real time."

# ---- The window at the waiting title: without sound under Xvfb always, with it where a sound
# server answers (tools/window_cpu.py: three windows of 15 s after loading) -------------------------
if [ -x "$build/korvelin" ] && command -v Xvfb >/dev/null 2>&1; then
  echo
  echo "KORVELIN's window on Xvfb, the title panel waiting; CPU of one core, min/median/max of 3 x 15 s"
  row "figure" "measured" "goal" ""
  windowGoal=4
  window_row() {  # name, window_cpu.py's line
    local median
    median=$(awk '{ print $4 }' <<<"$2")
    row "$1" "$(awk '{ printf "%s / %s / %s %%", $2, $4, $6 }' <<<"$2")" "<= $windowGoal%" \
      "$(verdict "$median" $windowGoal '<=')"
  }
  tools=$(dirname "$0")
  window_row "window, title, no sound" "$("$tools/window_cpu.py" "$build/korvelin")"
  status=0
  line=$("$tools/window_cpu.py" "$build/korvelin" --sound) || status=$?
  if [ "$status" -eq 0 ]; then
    window_row "window, title, with sound" "$line"
    row "  underruns, resyncs, margin kept" \
      "$(awk '{ print $13 ", " $15 ", " $19 }' <<<"$line")" "" ""
  elif [ "$status" -eq 2 ]; then
    row "window, title, with sound" "not measured: no sound server answered" "<= $windowGoal%" "-"
  else
    exit "$status"
  fi
fi
if [ -n "$web" ]; then
  echo
  echo "KORVELIN in the browser: $web, Chromium $(chromium --version 2>/dev/null | awk '{print $2}'), headless, software rendering"
  row "figure" "measured" "goal" ""
  node "$(dirname "$0")/bench_web.mjs" "$sim" "$web" "${KORVELIN_PACING_SECONDS:-60}"
fi
