#!/usr/bin/env bash
# The tests of the calls on the system (tests/hosts/common), built for Windows and run under wine
# with the package's DLLs: a rename over a file replaces it, a new file refuses a taken name, a
# file written whole over an old one, the logbook kept and its index replaced.
# Usage: windows_units.test.sh BUILD_DIR SOURCE_DIR; the Windows build is KORVELIN_WINDOWS (make
# test sets it). Exits 77 (skipped) without it; with CI=true a skip is a failure.
set -uo pipefail
test_name="windows units test"
# shellcheck source=tests/lib/wine.sh
source "$(dirname "$0")/../lib/wine.sh"
tests=$windows/game/korvelin_windows_tests.exe
[ -f "$tests" ] || fail "$tests was not built (make windows)"
(cd "$work" && WINEPATH=$package wine "$tests" >"$work/out.txt" 2>&1)
status=$?
cat "$work/out.txt"
[ $status -eq 0 ] || fail "the Windows unit tests ended with status $status"
grep -q '^\[  PASSED  \] [1-9]' "$work/out.txt" || fail "no test passed"
finish
