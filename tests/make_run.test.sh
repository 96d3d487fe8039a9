#!/usr/bin/env bash
# make run in a fresh tree builds the programs alone: korvelin and korvelin-sim, none of the test
# suite, the benchmarks or the fuzzer, and then plays (without a display, the short headless game).
# The tree is the tracked files as they are on the disk, so it checks what is about to be
# committed, as a fresh clone of it would have it.
# Usage: bash tests/make_run.test.sh BUILD_DIR SOURCE_DIR   (ctest runs it)
set -euo pipefail
src=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
command -v git >/dev/null && [ -e "$src/.git" ] || {
  echo "make run test skipped: $src is no git checkout"
  [ "${CI:-}" = true ] && exit 1
  exit 77
}
mkdir "$work/tree"
git -C "$src" ls-files -z | (cd "$src" && xargs -0 cp --parents -t "$work/tree")
fail=0
if ! env -u DISPLAY -u WAYLAND_DISPLAY make -C "$work/tree" --no-print-directory run JOBS=4 \
  >"$work/run.log" 2>&1; then
  tail -20 "$work/run.log"
  echo "FAIL: make run failed"
  exit 1
fi
build=$work/tree/build
for program in korvelin korvelin-sim; do
  [ -x "$build/$program" ] || { echo "FAIL: make run did not build $program"; fail=1; }
done
for test_target in korvelin_tests korvelin_bench script_fuzzer; do
  if [ -e "$build/$test_target" ] || [ -n "$(find "$build" -path "*/$test_target.dir/*.o")" ]; then
    echo "FAIL: make run built $test_target"
    fail=1
  fi
done
grep -q "playing one game on the headless machine" "$work/run.log" ||
  { echo "FAIL: make run did not play: $(tail -3 "$work/run.log")"; fail=1; }
[ $fail -eq 0 ] && echo "make run test passed: korvelin and korvelin-sim, no test target"
exit $fail
