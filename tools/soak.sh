#!/usr/bin/env bash
# The long random-input soak: RUNS generated runs of the whole program, each repeated once to
# check it gives the same result, split over the test suite's soak shards side by side.
# Usage: tools/soak.sh BUILD_DIR [RUNS]   (make soak: 2000 runs)
# KORVELIN_SOAK_SEED picks the first seed; by default each soak starts from a new one, printed
# so that a failure can be run again.
set -euo pipefail
build=${1:-build}
runs=${2:-2000}
tests="$build/korvelin_tests"
[ -x "$tests" ] || { echo "soak: $tests is missing; build first" >&2; exit 1; }
seed=${KORVELIN_SOAK_SEED:-$(( $(date +%s) % 1000000 * 1000 ))}
shards=$("$tests" --gtest_list_tests --gtest_filter='Shards/SoakShard.*' | grep -c '^  ')
logs=$(mktemp -d)
trap 'rm -rf "$logs"' EXIT

echo "soak: $runs runs from seed $seed in $shards shards"
start=$EPOCHREALTIME
pids=()
for ((i = 0; i < shards; i++)); do
  KORVELIN_SOAK_RUNS=$runs KORVELIN_SOAK_SEED=$seed \
    "$tests" --gtest_filter="Shards/SoakShard.*/$i" >"$logs/$i" 2>&1 &
  pids+=($!)
done
failed=0
for ((i = 0; i < shards; i++)); do
  if ! wait "${pids[$i]}"; then
    failed=1
    echo "--- shard $i failed:"
    cat "$logs/$i"
  fi
done
grep -h '^soak shard' "$logs"/* || true
wall=$(awk -v a="$start" -v b="$EPOCHREALTIME" 'BEGIN { printf "%.1f", b - a }')
if [ $failed -ne 0 ]; then
  echo "soak: FAILED (seed $seed; run again with KORVELIN_SOAK_SEED=$seed)"
  exit 1
fi
echo "soak: $runs runs passed in $wall s (seed $seed)"
