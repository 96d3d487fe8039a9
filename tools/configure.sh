#!/usr/bin/env bash
# Configures BUILD_DIR with CMake when it has never been configured, when the last configure
# failed, or when the flags or the generator changed since it last succeeded. Ninja is used
# where it is installed, make elsewhere.
# Usage: tools/configure.sh BUILD_DIR [CMAKE FLAGS...]
set -euo pipefail
build=$1
shift
if command -v ninja >/dev/null 2>&1; then generator=Ninja; else generator="Unix Makefiles"; fi
stamp="$build/korvelin-configured"
wanted="$generator|$*"
[ -f "$stamp" ] && [ -f "$build/CMakeCache.txt" ] && [ "$(cat "$stamp")" = "$wanted" ] && exit 0
rm -f "$stamp"
# CMake keeps the generator of its first run; a different one needs a fresh cache.
if [ -f "$build/CMakeCache.txt" ] &&
  ! grep -qx "CMAKE_GENERATOR:INTERNAL=$generator" "$build/CMakeCache.txt"; then
  rm -rf "$build/CMakeCache.txt" "$build/CMakeFiles"
fi
cmake -S "$(dirname "$0")/.." -B "$build" -G "$generator" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
printf '%s\n' "$wanted" >"$stamp"
