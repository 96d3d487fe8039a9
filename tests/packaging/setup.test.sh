#!/usr/bin/env bash
# The set-up on a machine without Ninja: make builds with make instead; a configure that failed
# is tried again at the next make, not left behind to break it; CMAKE_FLAGS of a later make are
# honoured. The game alone is built (no tests), so this also shows that needs no GoogleTest. It
# is built as make install builds it, in BUILD_DIR/setup beside the fixture's BUILD_DIR/release,
# so that where ccache is installed the objects come from that build.
# Usage: bash tests/packaging/setup.test.sh BUILD_DIR SOURCE_DIR   (ctest runs it)
set -euo pipefail
test_name="setup test"
# shellcheck source=tests/lib/testkit.sh
source "$(dirname "$0")/../lib/testkit.sh"
src=$2

# A PATH with every program of this machine but Ninja.
mkdir "$work/bin"
IFS=: read -ra dirs <<<"$PATH"
for d in "${dirs[@]}"; do
  [ -d "$d" ] || continue
  for f in "$d"/*; do
    name=${f##*/}
    [ "$name" = ninja ] || [ -e "$work/bin/$name" ] || ln -s "$f" "$work/bin/$name"
  done
done
export PATH="$work/bin"
command -v ninja >/dev/null && fail "ninja still on PATH"

build="$1/setup"
rm -rf "$build"
# shellcheck disable=SC2317  # run at exit, through at_exit
remove_build() { rm -rf "$build"; }
at_exit remove_build
mk() { make -C "$src" --no-print-directory build BUILD="$build" JOBS="$(nproc)" "$@"; }

# 1. A configure that fails (a required package disabled) leaves a cache behind but no stamp.
flags="-DCMAKE_BUILD_TYPE=Release -DKORVELIN_TESTS=OFF"
if mk CMAKE_FLAGS="$flags -DCMAKE_DISABLE_FIND_PACKAGE_SDL2=ON" >"$work/bad.log" 2>&1; then
  fault "a configure without SDL2 succeeded"
fi
[ -f "$build/CMakeCache.txt" ] || fault "the failed configure left no cache to test"
[ -f "$build/korvelin-configured" ] && fault "a failed configure was stamped good"

# 2. The next make, in the same folder, configures again and builds the game alone with make.
flags="$flags -DCMAKE_DISABLE_FIND_PACKAGE_SDL2=OFF"
if ! mk CMAKE_FLAGS="$flags" >"$work/build.log" 2>&1; then
  tail -20 "$work/build.log"; fail "the make after a failed configure failed"
fi
grep -qx 'CMAKE_GENERATOR:INTERNAL=Unix Makefiles' "$build/CMakeCache.txt" ||
  fault "the generator is not make"
out=$("$build/korvelin-sim" --pilot 1 --out "$work/out")
[[ $out == "ended=1 status=0 "*"phase=ClosingScreen"* ]] ||
  fault "the game built without Ninja ended with: $out"
[ -e "$build/korvelin_tests" ] && fault "tests were built with KORVELIN_TESTS=OFF"

# 3. A later make with other flags configures again and keeps them.
mk CMAKE_FLAGS="$flags -DKORVELIN_WINDOW=OFF" >"$work/again.log" 2>&1 ||
  { tail -20 "$work/again.log"; fault "a make with new flags failed"; }
grep -qx 'KORVELIN_WINDOW:BOOL=OFF' "$build/CMakeCache.txt" ||
  fault "CMAKE_FLAGS of a later make were not honoured"
finish
