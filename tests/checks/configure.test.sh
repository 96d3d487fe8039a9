#!/usr/bin/env bash
# tools/configure.sh configures a build folder again when CI comes or goes, so that a folder
# first built without it does not pass CI's build without -Werror, nor keep -Werror after.
# Usage: bash tests/checks/configure.test.sh BUILD_DIR SOURCE_DIR   (ctest runs it)
set -euo pipefail
src=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail=0
# CI set or not | whether the build's commands treat warnings as errors
while IFS='|' read -r ci wanted; do
  if [ "$ci" = set ]; then with=(env CI=true); else with=(env -u CI); fi
  "${with[@]}" "$src/tools/configure.sh" "$work/build" -DKORVELIN_TESTS=OFF -DKORVELIN_WINDOW=OFF \
    >/dev/null
  got=no
  grep -qs -- '-Werror' "$work/build/build.ninja" "$work/build/Makefile" && got=yes
  [ "$got" = "$wanted" ] || { echo "FAIL: CI $ci: -Werror $got, not $wanted"; fail=1; }
done <<'CASES'
unset|no
set|yes
set|yes
unset|no
CASES
[ "$fail" -eq 0 ] && echo "configure: -Werror follows CI across reconfigures"
exit "$fail"
