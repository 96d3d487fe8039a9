#!/usr/bin/env bash
# Configures BUILD_DIR with CMake when it has never been configured, when the last configure
# failed, or when the flags, the generator, the compiler cache or CI (whose builds treat warnings
# as errors) changed since it last succeeded.
# Ninja is used where it is installed, make elsewhere; ccache where it is installed, with paths
# under the source tree taken relative, so that two builds of the same flags in two folders
# (the tests' release builds) share their objects.
# Usage: tools/configure.sh BUILD_DIR [CMAKE FLAGS...]
set -euo pipefail
build=$1
shift
root=$(cd "$(dirname "$0")/.." && pwd)
if command -v ninja >/dev/null 2>&1; then generator=Ninja; else generator="Unix Makefiles"; fi
launcher=""
command -v ccache >/dev/null 2>&1 && launcher="env;CCACHE_BASEDIR=$root;ccache"
stamp="$build/korvelin-configured"
wanted="$generator|$launcher|ci=${CI+set}|$*"
[ -f "$stamp" ] && [ -f "$build/CMakeCache.txt" ] && [ "$(cat "$stamp")" = "$wanted" ] && exit 0
rm -f "$stamp"
# CMake keeps the generator of its first run; a different one needs a fresh cache.
if [ -f "$build/CMakeCache.txt" ] &&
  ! grep -qx "CMAKE_GENERATOR:INTERNAL=$generator" "$build/CMakeCache.txt"; then
  rm -rf "$build/CMakeCache.txt" "$build/CMakeFiles"
fi
# Given always, empty without ccache, so that a cache that went away is dropped from the build.
cmake -S "$root" -B "$build" -G "$generator" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_COMPILER_LAUNCHER="$launcher" "$@"
printf '%s\n' "$wanted" >"$stamp"
