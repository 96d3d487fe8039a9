# shellcheck shell=bash
# What the Windows build's tests share: the build (KORVELIN_WINDOWS, which make test sets, else
# SOURCE_DIR/build-windows), its programs as the zip holds them, and wine64 set up to run them
# offline in the build's own prefix (wine_prefix.sh makes it, the fixture windows_wine), with no
# Mono or Gecko to fetch. The tests take turns in it (ctest's lock wine), so each ends every
# Windows program of the prefix at exit. Sourced by tests/packaging/windows_*.test.sh after they
# set test_name, with BUILD_DIR SOURCE_DIR as their arguments; it sources testkit.sh.
# Leaves: build (the native build), windows (the Windows build), package (its folder of programs),
# wine_home (the home folder wine's prefix was made with), and in the environment WINEPREFIX and
# what wine reads.
# shellcheck source=tests/lib/testkit.sh
source "$(dirname "${BASH_SOURCE[0]}")/testkit.sh"

# shellcheck disable=SC2034  # used by the tests that source this
build=$(cd "${1:?build folder}" && pwd)
windows=$(cd "${KORVELIN_WINDOWS:-${2:?source folder}/build-windows}" 2>/dev/null && pwd) ||
  skip "no Windows build in ${KORVELIN_WINDOWS:-$2/build-windows} (make windows)"
package=$windows/package/KORVELIN
need wine
[ -f "$package/korvelin-sim.exe" ] || skip "$package/korvelin-sim.exe was not built (make windows)"
# shellcheck source=tests/lib/wine_environment.sh
source "$(dirname "${BASH_SOURCE[0]}")/wine_environment.sh"
[ -f "$WINEPREFIX/system.reg" ] || fail "no wine prefix in $WINEPREFIX (the fixture windows_wine makes it)"
at_exit "wineserver -k 2>/dev/null"

# The unix path of the Windows path $1 in the prefix.
unix_path() { wine winepath -u "$1" 2>/dev/null; }
