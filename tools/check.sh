#!/usr/bin/env bash
# The everyday check, well under a minute after a build: the format, the layer rule, shellcheck,
# the test kit's own tests, the lint of the page's scripts (eslint) and the unit tests (the
# GoogleTest suites, the soak's shards left to make test; the page's modules under Node); then,
# where the command is installed, duplicates --change lists what the uncommitted change writes
# again (a list to look at, never a failure). --commit, as the pre-commit hook runs it, leaves out
# the lint and the unit tests, so it needs no build.
# Usage: tools/check.sh [--commit] [BUILD_DIR]   (make check: BUILD_DIR is build, JOBS jobs)
set -uo pipefail
commit=0
if [ "${1:-}" = --commit ]; then
  commit=1
  shift
fi
src=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-build}
passed=0 failed=0 skipped=0

# step NAME COMMAND...: runs one part; its output only when it did not pass.
step() {
  local name=$1 out status line
  shift
  out=$("$@" 2>&1)
  status=$?
  case $status in
    0) passed=$((passed + 1)); echo "ok      $name" ;;
    77) skipped=$((skipped + 1)); echo "skipped $name: $(tail -1 <<<"$out")" ;;
    *)
      failed=$((failed + 1))
      echo "FAILED  $name"
      while IFS= read -r line; do echo "    $line"; done <<<"$out"
      ;;
  esac
}

step format bash "$src/tests/checks/format.test.sh" "$build" "$src"
step layers "$src/tools/check_layers.sh" "$src"
step shellcheck bash "$src/tests/checks/shellcheck.test.sh" "$build" "$src"
step testkit bash "$src/tests/lib/testkit.test.sh" "$build" "$src"
if [ "$commit" -eq 0 ]; then
  step "page lint" bash "$src/tests/hosts/web/page_lint.test.sh" "$build" "$src"
  if [ -x "$build/korvelin_tests" ]; then
    step "unit tests" ctest --test-dir "$build" -L unit -E '^Shards/' -j "${JOBS:-$(nproc)}" \
      --output-on-failure --no-tests=error
    step "page modules" bash "$src/tests/hosts/web/page_modules.test.sh" "$build" "$src"
  else
    failed=$((failed + 1))
    echo "FAILED  unit tests: $build/korvelin_tests is not built (make build)"
  fi
fi
if command -v duplicates >/dev/null 2>&1; then
  echo "duplicates --change (what the change writes again; rows to look at):"
  (cd "$src" && duplicates --change) | sed 's/^/    /'
fi
if [ "$skipped" -gt 0 ]; then
  echo "check: $passed passed, $failed failed, $skipped skipped"
else
  echo "check: $passed passed, $failed failed"
fi
[ "$failed" -eq 0 ]
