#!/usr/bin/env bash
# make run in a fresh tree builds the programs alone: korvelin and korvelin-sim, none of the test
# suite, the benchmarks or the fuzzer, and then plays (without a display, the short headless game).
# The tree is the tracked files as they are on the disk, so it checks what is about to be
# committed, as a fresh clone of it would have it.
# Usage: bash tests/packaging/make_run.test.sh BUILD_DIR SOURCE_DIR   (ctest runs it)
set -uo pipefail

test_name="make run test"
# shellcheck source=tests/lib/testkit.sh
source "$(dirname "$0")/../lib/testkit.sh"
src=${2:?source folder}
need git
[ -e "$src/.git" ] || skip "$src is no git checkout"

mkdir "$work/tree"
git -C "$src" ls-files -z | (cd "$src" && xargs -0 cp --parents -t "$work/tree")
if ! env -u DISPLAY -u WAYLAND_DISPLAY make -C "$work/tree" --no-print-directory run JOBS=4 \
  >"$work/run.log" 2>&1; then
  tail -20 "$work/run.log"
  fail "make run failed"
fi
build=$work/tree/build
for program in korvelin korvelin-sim; do
  [ -x "$build/$program" ] || fault "make run did not build $program"
done
for test_target in korvelin_tests korvelin_bench script_fuzzer; do
  if [ -e "$build/$test_target" ] || [ -n "$(find "$build" -path "*/$test_target.dir/*.o")" ]; then
    fault "make run built $test_target"
  fi
done
grep -q "playing one game on the headless machine" "$work/run.log" ||
  fault "make run did not play: $(tail -3 "$work/run.log")"
finish "korvelin and korvelin-sim, no test target"
