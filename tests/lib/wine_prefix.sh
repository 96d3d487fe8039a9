#!/usr/bin/env bash
# The wine prefix the Windows build's tests run in (wine.sh), made anew once for a test run: the
# fixture windows_wine. Usage: wine_prefix.sh BUILD_DIR SOURCE_DIR   (ctest runs it)
set -euo pipefail
windows=$(cd "${KORVELIN_WINDOWS:-${2:?source folder}/build-windows}" && pwd)
[ -d "$windows/package/KORVELIN" ] || { echo "no Windows build in $windows (make windows)"; exit 1; }
# shellcheck source=tests/lib/wine_environment.sh
source "$(dirname "$0")/wine_environment.sh"
rm -rf "$WINEPREFIX" "$wine_home"
mkdir -p "$wine_home"
wine wineboot --init
wineserver --wait
echo "wine prefix made in $WINEPREFIX"
