#!/usr/bin/env bash
# The set-up on a machine without Ninja: make builds with make instead; a configure that failed
# is tried again at the next make, not left behind to break it; CMAKE_FLAGS of a later make are
# honoured. The game alone is built (no tests), so this also shows that needs no GoogleTest.
# Usage: bash tests/setup.test.sh BUILD_DIR SOURCE_DIR   (ctest runs it)
set -euo pipefail
src=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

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
command -v ninja >/dev/null && { echo "FAIL: ninja still on PATH"; exit 1; }

build="$work/build"
mk() { make -C "$src" --no-print-directory build BUILD="$build" JOBS="$(nproc)" "$@"; }
fail=0

# 1. A configure that fails (a required package disabled) leaves a cache behind but no stamp.
flags="-DKORVELIN_TESTS=OFF"
if mk CMAKE_FLAGS="$flags -DCMAKE_DISABLE_FIND_PACKAGE_SDL2=ON" >"$work/bad.log" 2>&1; then
  echo "FAIL: a configure without SDL2 succeeded"; fail=1
fi
[ -f "$build/CMakeCache.txt" ] || { echo "FAIL: the failed configure left no cache to test"; fail=1; }
[ -f "$build/korvelin-configured" ] && { echo "FAIL: a failed configure was stamped good"; fail=1; }

# 2. The next make, in the same folder, configures again and builds the game alone with make.
flags="$flags -DCMAKE_DISABLE_FIND_PACKAGE_SDL2=OFF"
if ! mk CMAKE_FLAGS="$flags" >"$work/build.log" 2>&1; then
  tail -20 "$work/build.log"; echo "FAIL: the make after a failed configure failed"; exit 1
fi
grep -qx 'CMAKE_GENERATOR:INTERNAL=Unix Makefiles' "$build/CMakeCache.txt" ||
  { echo "FAIL: the generator is not make"; fail=1; }
out=$("$build/korvelin-sim" --pilot 1 --out "$work/out")
[[ $out == "ended=1 status=0 "*"phase=ClosingScreen"* ]] ||
  { echo "FAIL: the game built without Ninja ended with: $out"; fail=1; }
[ -e "$build/korvelin_tests" ] && { echo "FAIL: tests were built with KORVELIN_TESTS=OFF"; fail=1; }

# 3. A later make with other flags configures again and keeps them.
mk CMAKE_FLAGS="$flags -DKORVELIN_WINDOW=OFF" >"$work/again.log" 2>&1 ||
  { tail -20 "$work/again.log"; echo "FAIL: a make with new flags failed"; fail=1; }
grep -qx 'KORVELIN_WINDOW:BOOL=OFF' "$build/CMakeCache.txt" ||
  { echo "FAIL: CMAKE_FLAGS of a later make were not honoured"; fail=1; }
exit $fail
