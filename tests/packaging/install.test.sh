#!/usr/bin/env bash
# make install: the release build of the game alone, stripped, and nothing of the tests: under the
# prefix only the two programs, their manual pages, the desktop entry, metainfo and icons. The
# build is BUILD_DIR/release, which the fixture release_game made as make install makes it (make
# install builds it again where its flags changed).
# Usage: bash tests/packaging/install.test.sh BUILD_DIR SOURCE_DIR   (ctest runs it)
set -uo pipefail
test_name="install test"
# shellcheck source=tests/lib/testkit.sh
source "$(dirname "$0")/../lib/testkit.sh"
build=$1/release
src=$2

make -C "$src" --no-print-directory install PREFIX="$work/prefix" INSTALL_BUILD="$build" \
  JOBS="$(nproc)" >"$work/make.log" 2>&1 || { tail -20 "$work/make.log"; fail "make install failed"; }
grep -qx 'CMAKE_BUILD_TYPE:STRING=Release' "$build/CMakeCache.txt" ||
  fail "the installed build is not the release build"
[ ! -e "$build/korvelin_tests" ] || fail "the install build made the test suite"

bindir=$(find "$work/prefix" -name korvelin -type f -perm -u+x | head -1 | xargs -r dirname)
[ -n "$bindir" ] || fail "no korvelin installed: $(cd "$work/prefix" && find . -type f | head)"
for program in korvelin korvelin-sim; do
  [ -x "$bindir/$program" ] || fail "$program is not installed beside korvelin"
  if readelf -S "$bindir/$program" | grep -q '\.symtab'; then
    fail "$program is installed with its symbol table (not stripped)"
  fi
done
"$bindir/korvelin" --version | grep -q '^korvelin ' || fail "the installed korvelin --version"
"$bindir/korvelin-sim" --help >/dev/null || fail "the installed korvelin-sim --help"

# Everything installed, by kind: programs, manual pages, desktop entry, metainfo, icons.
unexpected=$(cd "$work/prefix" && find . -type f | grep -Ev \
  '^\./[^/]+/(korvelin|korvelin-sim)$|^\./share/man/man6/korvelin(-sim)?\.6(\.gz)?$|^\./share/applications/korvelin\.desktop$|^\./share/metainfo/[^/]+\.metainfo\.xml$|^\./share/icons/hicolor/[0-9x]+/apps/korvelin\.png$')
[ -z "$unexpected" ] || fail "installed beyond the game: $unexpected"
finish "$(cd "$work/prefix" && find . -type f | wc -l) files, the programs stripped"
