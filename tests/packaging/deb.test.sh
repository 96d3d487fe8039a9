#!/usr/bin/env bash
# The Debian package: built as make deb builds it, its file list, the programs run from the
# unpacked package (the test pilot's game the same as the build's own korvelin-sim plays;
# korvelin --help and --version without a display), the icon sizes, and lintian, appstreamcli,
# desktop-file-validate and man without a complaint.
# Usage: deb.test.sh BUILD_DIR SOURCE_DIR. Exits 77 (skipped) where dpkg-buildpackage or a
# checker cannot run; with CI=true a skip is a failure.
set -uo pipefail
test_name="deb test"
# shellcheck source=tests/lib/testkit.sh
source "$(dirname "$0")/../lib/testkit.sh"

build=$(cd "${1:?build folder}" && pwd)
src=$(cd "${2:?source folder}" && pwd)

need dpkg-buildpackage dpkg-checkbuilddeps dpkg-deb lintian appstreamcli desktop-file-validate man
(cd "$src" && dpkg-checkbuilddeps 2>&1) || skip "the build dependencies are missing"

# ---- The package, as make deb builds it ---------------------------------------------------------

# Where ccache is installed the package's compiler goes through it (CMake takes the launcher from
# the environment), with the user's cache (debhelper gives the build a home of its own) and the
# paths in the copied tree taken relative: the same sources built before, in any folder, are
# taken from the cache. The objects are the compiler's own either way.
if command -v ccache >/dev/null 2>&1; then
  CCACHE_DIR=${CCACHE_DIR:-$(ccache -k cache_dir)}
  export CMAKE_CXX_COMPILER_LAUNCHER=ccache CCACHE_DIR CCACHE_BASEDIR=$work/out
fi

if ! "$src/tools/deb.sh" "$work/out" >"$work/build.log" 2>&1; then
  tail -40 "$work/build.log"
  fail "the package did not build"
fi
deb=$(first_file "$work/out" 'korvelin_*_*.deb')
changes=$(first_file "$work/out" 'korvelin_*.changes')
{ [ -n "$deb" ] && [ -n "$changes" ]; } || fail "no korvelin .deb or .changes in $(ls "$work/out")"
echo "built $(basename "$deb")"

# ---- What it installs ---------------------------------------------------------------------------

dpkg-deb -c "$deb" | awk '{print $6}' | sed 's|^\./|/|' >"$work/files.txt"
expected=(
  /usr/games/korvelin
  /usr/games/korvelin-sim
  /usr/share/applications/korvelin.desktop
  /usr/share/metainfo/org.example.korvelin.metainfo.xml
  /usr/share/man/man6/korvelin.6.gz
  /usr/share/man/man6/korvelin-sim.6.gz
  /usr/share/doc/korvelin/copyright
  /usr/share/doc/korvelin/changelog.gz
)
sizes=(16 22 24 32 48 64 128 256)
for n in "${sizes[@]}"; do expected+=("/usr/share/icons/hicolor/${n}x${n}/apps/korvelin.png"); done
for f in "${expected[@]}"; do
  grep -qx -- "$f" "$work/files.txt" || fail "the package has no $f"
done
grep -E '^/usr/(bin|local)/' "$work/files.txt" && fail "programs outside /usr/games"
echo "the package holds the programs in /usr/games, the desktop entry, metainfo, pages, icons"

dpkg-deb -x "$deb" "$work/root" || fail "dpkg-deb -x failed"
root=$work/root

# Each icon is a PNG of its folder's size (the width and height stand at bytes 16-23).
for n in "${sizes[@]}"; do
  icon=$root/usr/share/icons/hicolor/${n}x${n}/apps/korvelin.png
  read -ra ihdr < <(od -An -tu1 -j16 -N8 "$icon")
  w=$(((ihdr[2] << 8) + ihdr[3]))
  h=$(((ihdr[6] << 8) + ihdr[7]))
  { [ "$w" = "$n" ] && [ "$h" = "$n" ]; } || fail "the ${n}x${n} icon is ${w}x${h}"
done
echo "the icons have the sizes of their folders"

# ---- The programs, run from the unpacked package ------------------------------------------------

sim_line=$("$root/usr/games/korvelin-sim" --pilot 1 --out "$work/sim") ||
  fail "the packaged korvelin-sim --pilot 1 failed: $sim_line"
[[ $sim_line == "ended=1 status=0 "*"phase=ClosingScreen"* ]] ||
  fail "the packaged korvelin-sim --pilot 1 ended with: $sim_line"
if [ -x "$build/korvelin-sim" ]; then
  own_line=$("$build/korvelin-sim" --pilot 1 --out "$work/own")
  [ "$sim_line" = "$own_line" ] ||
    fail "the packaged game played differently: '$sim_line', the build's: '$own_line'"
fi
echo "packaged korvelin-sim --pilot 1: $sim_line"

# Without a display: --help and --version need none.
help=$(env -u DISPLAY -u WAYLAND_DISPLAY timeout 30 "$root/usr/games/korvelin" --help 2>&1) ||
  fail "the packaged korvelin --help failed: $help"
[[ $help == *"Usage: korvelin"*--fullscreen* ]] ||
  fail "the packaged korvelin --help printed no usage: $help"
version=$(env -u DISPLAY -u WAYLAND_DISPLAY timeout 30 "$root/usr/games/korvelin" --version 2>&1)
package_version=$(dpkg-deb -f "$deb" Version)
[ "$version" = "korvelin ${package_version%%-*}" ] ||
  fail "the packaged korvelin --version says '$version', the package is $package_version"
echo "packaged korvelin --help: $(head -1 <<<"$help"); --version: $version"

# ---- The checkers -------------------------------------------------------------------------------

lintian --info --display-level '>=pedantic' "$changes" >"$work/lintian.txt" 2>&1
status=$?
grep -v 'running with root privileges' "$work/lintian.txt"
grep -qE '^[EW]: ' "$work/lintian.txt" && fail "lintian reported errors or warnings"
[ $status -eq 0 ] || fail "lintian ended with status $status"
echo "lintian: no error and no warning"

appstreamcli validate --no-net --explain "$root"/usr/share/metainfo/*.xml ||
  fail "appstreamcli validate found faults in the metainfo"
{ desktop-file-validate "$root/usr/share/applications/korvelin.desktop" >"$work/desktop.txt" 2>&1 &&
  [ ! -s "$work/desktop.txt" ]; } || fail "desktop-file-validate: $(cat "$work/desktop.txt")"
for page in "$root"/usr/share/man/man6/*.6.gz; do
  MANWIDTH=80 man --warnings -l "$page" 2>"$work/man.txt" >/dev/null ||
    fail "man cannot show $(basename "$page")"
  [ -s "$work/man.txt" ] && fail "man warns on $(basename "$page"): $(cat "$work/man.txt")"
done
echo "appstreamcli, desktop-file-validate and man: no complaint"
finish
