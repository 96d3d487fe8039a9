# shellcheck shell=bash
# What every shell test shares: the skip rule, failures that stop the test and failures that let
# it go on, the tools it needs, and a work folder removed at exit. A test sets test_name (for its
# messages), then sources this file:
#   test_name="deb test"
#   source "$(dirname "$0")/lib/testkit.sh"
# Leaves: kit (this folder), testkit_py (the Python side, testkit.py), work, faults.

: "${test_name:?set test_name before sourcing testkit.sh}"
kit=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck disable=SC2034  # used by the tests that source this
testkit_py=$kit/testkit.py
faults=0

# A test that cannot run here says why and exits 77, which ctest counts as skipped; where CI=true,
# a skip is a failure, so that CI never passes on a test it did not run.
skip() {
  echo "$test_name skipped: $*"
  if [ "${CI:-}" = true ]; then
    echo "$test_name: CI=true, so a skip is a failure"
    exit 1
  fi
  exit 77
}

# Stops the test as failed. A test may define on_fail to print more (its programs' errors).
fail() {
  echo "$test_name FAILED: $*"
  if declare -F on_fail >/dev/null; then on_fail; fi
  exit 1
}

# A failure that lets the test go on to its next case; finish reports it.
fault() {
  echo "FAIL: $*"
  faults=$((faults + 1))
}

# Ends the test: passed (with what $1 says), or failed when any fault was found.
# shellcheck disable=SC2120  # $1 is optional
finish() {
  if [ "$faults" -gt 0 ]; then
    echo "$test_name FAILED: $faults failures (lines above)"
    exit 1
  fi
  echo "$test_name passed${1:+: $1}"
  exit 0
}

# How many entries of folder $1 match the pattern $2 (default *.png); none when it is missing.
count_files() { find "$1" -mindepth 1 -maxdepth 1 -name "${2:-*.png}" 2>/dev/null | wc -l; }
# The first entry of folder $1 matching the pattern $2, by name; nothing when none does.
first_file() { find "$1" -mindepth 1 -maxdepth 1 -name "$2" 2>/dev/null | sort | head -1; }

# Skips unless every program named is on PATH.
need() {
  local tool
  for tool; do
    command -v "$tool" >/dev/null 2>&1 || skip "$tool is not installed (make test installs it)"
  done
}

# What a page test needs: node, Chromium, puppeteer-core installed in SRC/tests/hosts/web/page, and the site
# built in WEB/site. Usage: need_page SRC WEB
need_page() {
  need node
  [ -x /usr/bin/chromium ] || [ -n "${CHROMIUM:-}" ] || skip "chromium is not installed (make test installs it)"
  [ -d "$1/tests/hosts/web/page/node_modules/puppeteer-core" ] ||
    skip "puppeteer-core is not installed (make test installs it)"
  { [ -f "$2/site/index.html" ] && [ -f "$2/site/korvelin.wasm" ]; } || skip "$2/site was not built (make web)"
}

# Keeps flight file $2 as KORVELIN_KEEP_FLIGHTS/$1.flight when that folder is set: the real
# flights the tests fly, for the stored flights in tests/flights/ (README.md there).
keep_flight() {
  [ -n "${KORVELIN_KEEP_FLIGHTS:-}" ] || return 0
  mkdir -p "$KORVELIN_KEEP_FLIGHTS" && cp "$2" "$KORVELIN_KEEP_FLIGHTS/$1.flight"
}

# Commands run at exit, last added first, before the work folder goes.
kit_at_exit=()
at_exit() { kit_at_exit=("$1" "${kit_at_exit[@]}"); }
kit_exit() {
  local command
  for command in "${kit_at_exit[@]}"; do eval "$command"; done
  rm -rf "$work"
}
work=$(mktemp -d)
trap kit_exit EXIT
