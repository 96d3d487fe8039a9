#!/usr/bin/env bash
# Builds KORVELIN for 64-bit Windows on Debian (make windows), in BUILD_DIR:
#   sources/   Debian's source packages of SDL2 and libpng, fetched through apt (deb-src lines
#              added for them in a file of their own when the system has none)
#   prefix/    SDL2 and libpng cross-built from them with mingw-w64's posix-threads compilers
#   native/    korvelin-icon for this machine, which draws the icons as the cross build goes
#   game/      korvelin.exe and korvelin-sim.exe (windows/toolchain.cmake; zlib from Debian's
#              libz-mingw-w64-dev), and korvelin_windows_tests.exe for the tests
#   korvelin-VERSION-windows-x64.zip and korvelin-VERSION-setup.exe (nsis): the programs, the
#              DLLs, README and the licences
# Each step is skipped when what it makes is there from the same inputs.
# Usage: tools/build_windows.sh [BUILD_DIR]   (default build-windows)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
mkdir -p "${1:-build-windows}"
build=$(cd "${1:-build-windows}" && pwd)
jobs=${JOBS:-$(nproc)}
mingw=x86_64-w64-mingw32
prefix=$build/prefix
sources=$build/sources
toolchain=$root/windows/toolchain.cmake
packages=(libsdl2 libpng1.6) # Debian's source package names
sources_file=/etc/apt/sources.list.d/korvelin-windows-sources.sources

as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

# deb-src lines for the Debian archives the system installs from, in a file of their own.
add_source_lines() {
  local entries
  # shellcheck disable=SC2016  # apt's own $(FIELD) placeholders
  entries=$(apt-get indextargets --format '$(REPO_URI) $(RELEASE) $(COMPONENT)' \
    'Created-By: Packages' 'Origin: Debian' | sort -u)
  [ -n "$entries" ] || { echo "windows: apt lists no Debian archive to take sources from" >&2; exit 1; }
  echo "windows: adding Debian's source lines for SDL2 and libpng in $sources_file"
  local text="# Added by KORVELIN's make windows (tools/build_windows.sh) for apt-get source."
  local uri suite component
  while read -r uri suite component; do
    text+=$'\n\n'"Types: deb-src"$'\n'"URIs: $uri"$'\n'"Suites: $suite"$'\n'"Components: $component"
    if [ -f /usr/share/keyrings/debian-archive-keyring.gpg ]; then
      text+=$'\n'"Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg"
    fi
  done <<<"$entries"
  printf '%s\n' "$text" | as_root tee "$sources_file" >/dev/null
  as_root apt-get update -qq
}

# sources/NAME: each source package unpacked with Debian's patches applied.
fetch_sources() {
  mkdir -p "$sources"
  if ! apt-get source --print-uris "${packages[@]}" >/dev/null 2>&1; then add_source_lines; fi
  local wanted
  # Each line: 'URI' FILE SIZE HASH; the .dsc files name the versions.
  wanted=$(apt-get source --print-uris "${packages[@]}" 2>/dev/null | awk '$2 ~ /\.dsc$/ { print $2 }' |
    sort)
  [ "$(cat "$sources/fetched" 2>/dev/null)" = "$wanted" ] && return
  echo "windows: fetching the source packages ${packages[*]}"
  rm -rf "${sources:?}"/*
  # apt's download user cannot write into a root's build folder; the files are checked all the same.
  (cd "$sources" && apt-get source --download-only -qq -o APT::Sandbox::User=root "${packages[@]}")
  local dsc
  for dsc in $wanted; do
    dpkg-source --no-check -x "$sources/$dsc" "$sources/${dsc%%_*}" >/dev/null
  done
  printf '%s\n' "$wanted" >"$sources/fetched"
}

# prefix/: SDL2 and libpng (over mingw-w64's zlib) as DLLs, with their headers and .pc files.
build_libraries() {
  local stamp=$prefix/korvelin-built
  local wanted
  wanted="$(cat "$sources/fetched")|$(sha1sum "$toolchain" | cut -c1-40)"
  [ "$(cat "$stamp" 2>/dev/null)" = "$wanted" ] && return
  rm -rf "$prefix" "$build/libraries"
  local common=(-G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DKORVELIN_WINDOWS_PREFIX="$prefix"
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix")
  echo "windows: building SDL2 for Windows"
  cmake -S "$sources/libsdl2" -B "$build/libraries/sdl2" "${common[@]}" -DSDL_STATIC=OFF \
    -DSDL_TEST=OFF >"$build/libraries-sdl2.log"
  cmake --build "$build/libraries/sdl2" -j "$jobs" >>"$build/libraries-sdl2.log"
  cmake --install "$build/libraries/sdl2" >>"$build/libraries-sdl2.log"
  echo "windows: building libpng for Windows"
  cmake -S "$sources/libpng1.6" -B "$build/libraries/png" "${common[@]}" -DPNG_STATIC=OFF \
    -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF >"$build/libraries-png.log" 2>&1
  cmake --build "$build/libraries/png" -j "$jobs" >>"$build/libraries-png.log"
  cmake --install "$build/libraries/png" >>"$build/libraries-png.log"
  printf '%s\n' "$wanted" >"$stamp"
}

# native/korvelin-icon, then game/: the two programs.
build_game() {
  "$root/tools/configure.sh" "$build/native" -DKORVELIN_TESTS=OFF -DKORVELIN_WINDOW=OFF >/dev/null
  cmake --build "$build/native" -j "$jobs" --target korvelin-icon
  "$root/tools/configure.sh" "$build/game" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DKORVELIN_WINDOWS_PREFIX="$prefix" \
    -DKORVELIN_ICON_TOOL="$build/native/korvelin-icon" -DKORVELIN_TESTS=ON >/dev/null
  cmake --build "$build/game" -j "$jobs"
  # The tests of the calls on the system, which the Windows build's tests run under wine.
  cmake --build "$build/game" -j "$jobs" --target korvelin_windows_tests
}

# Every DLL a program or DLL in DIR imports is there beside it or is one of Windows' own.
check_imports() {
  local dir=$1 file dll missing=0
  local own='^(kernel32|user32|gdi32|shell32|ole32|oleaut32|advapi32|imm32|setupapi|version|winmm|msvcrt|cfgmgr32|hid|dinput8|xinput.*|api-ms-win-.*)\.dll$'
  for file in "$dir"/*.exe "$dir"/*.dll; do
    for dll in $($mingw-objdump -p "$file" | sed -n 's/^\tDLL Name: //p'); do
      [ -f "$dir/$dll" ] && continue
      echo "${dll,,}" | grep -Eq "$own" && continue
      echo "windows: $(basename "$file") needs $dll, which is neither packaged nor Windows' own" >&2
      missing=1
    done
  done
  return $missing
}

# A text file as Windows' own editors show it: CRLF line ends.
windows_text() {
  sed 's/\r$//; s/$/\r/' "$1" >"$2"
}

# package/KORVELIN: what a player gets; then the zip and the installer made of it.
package() {
  local version dir=$build/package/KORVELIN
  version=$(sed -n 's/^project(korvelin VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")
  rm -rf "$build/package"
  mkdir -p "$dir/licences"
  local exe
  for exe in korvelin korvelin-sim; do
    $mingw-strip -o "$dir/$exe.exe" "$build/game/$exe.exe"
  done
  local dll
  for dll in SDL2.dll libpng16.dll; do
    $mingw-strip --strip-unneeded -o "$dir/$dll" "$prefix/bin/$dll"
  done
  cp "/usr/$mingw/lib/zlib1.dll" "/usr/$mingw/lib/libwinpthread-1.dll" "$dir/"
  windows_text "$root/README.md" "$dir/README.txt"
  windows_text "$root/LICENSE" "$dir/LICENSE.txt"
  windows_text "$sources/libsdl2/debian/copyright" "$dir/licences/SDL2.txt"
  windows_text "$sources/libpng1.6/debian/copyright" "$dir/licences/libpng.txt"
  windows_text /usr/share/doc/libz-mingw-w64/copyright "$dir/licences/zlib.txt"
  windows_text /usr/share/doc/mingw-w64-x86-64-dev/copyright "$dir/licences/winpthreads.txt"
  check_imports "$dir"
  # What the uninstaller removes: the files installed, named one by one.
  # shellcheck disable=SC2016  # $INSTDIR is the installer's own
  (cd "$dir" && find . -type f | sed 's#^\./##; s#/#\\#g' | sort |
    sed 's#.*#  Delete "$INSTDIR\\&"#') >"$build/package/installed-files.nsh"
  local zip=$build/korvelin-$version-windows-x64.zip
  rm -f "$zip"
  (cd "$build/package" && TZ=UTC zip -qrX "$zip" KORVELIN)
  makensis -V2 -DVERSION="$version" -DSOURCE="$dir" -DICON="$build/game/icon/korvelin.ico" \
    -DOUTFILE="$build/korvelin-$version-setup.exe" "$root/windows/korvelin.nsi"
  echo "windows: $(du -k "$zip" | cut -f1) KiB $zip"
  echo "windows: $(du -k "$build/korvelin-$version-setup.exe" | cut -f1) KiB $build/korvelin-$version-setup.exe"
}

fetch_sources
build_libraries
build_game
package
