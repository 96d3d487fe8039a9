#!/usr/bin/env bash
# Installs the Debian packages the build needs, when any are missing, and for the tests and the
# lint of the page's scripts the npm packages of tests/hosts/web/page from its lock file.
# Usage: tools/deps.sh build|test|lint|bench|fuzz|deb|web|windows   (lint: what make check adds to
# build; test with WINDOWS set: windows too)
set -euo pipefail
need=(cmake ninja-build g++ make pkgconf libpng-dev libgtest-dev libgmock-dev libbenchmark-dev
      nlohmann-json3-dev libcli11-dev libsdl2-dev)
# Building the Debian package and checking it (make deb, and the deb test in make test).
deb=(build-essential debhelper dpkg-dev lintian appstream desktop-file-utils man-db)
web=(emscripten binaryen nodejs)  # the page and korvelin-sim for Node (make web)
# The Windows build (make windows): mingw-w64's posix-threads compilers and its zlib, apt-get
# source's unpacker, nsis and zip for the installer and the zip; wine64, Xvfb and unzip for its
# tests.
windows=(g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix libz-mingw-w64-dev dpkg-dev nsis zip
         wine wine64 xvfb xauth xdotool python3 unzip)
case "${1:-build}" in
  # ccache: the tests' release builds share their objects (configure.sh uses it where installed).
  test) need+=(xvfb xauth xdotool clang-format python3 shellcheck ccache "${deb[@]}" "${web[@]}"
               chromium)
        if [ -n "${WINDOWS:-}" ]; then need+=("${windows[@]}"); fi ;;
  deb) need+=("${deb[@]}") ;;
  bench) need+=(valgrind time "${web[@]}" chromium) ;;  # perf stat too where linux-perf is installed
  fuzz) need+=(clang libclang-rt-dev) ;;
  web) need+=("${web[@]}") ;;
  lint) need+=(nodejs) ;;  # eslint and the page's unit tests (make check)
  windows) need+=("${windows[@]}") ;;
esac
missing=()
for p in "${need[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
# npm comes with some builds of nodejs and is a package of its own in Debian's.
case "${1:-build}" in test | bench | lint) command -v npm >/dev/null 2>&1 || missing+=(npm) ;; esac
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing missing packages: ${missing[*]}"
  if [ "$(id -u)" -eq 0 ]; then
    apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}" >/dev/null
  elif command -v sudo >/dev/null 2>&1; then
    sudo apt-get update -qq && sudo DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}" >/dev/null
  else
    echo "Please install these Debian packages: ${missing[*]}" >&2
    exit 1
  fi
fi

# The browser tests' driver and eslint, exactly as locked; no browser is downloaded (Debian's
# chromium runs).
case "${1:-build}" in
  test | bench | lint)
    modules=$(cd "$(dirname "$0")/../tests/hosts/web/page" && pwd)
    if ! cmp -s "$modules/package-lock.json" "$modules/node_modules/.korvelin-lock" 2>/dev/null; then
      echo "Installing the npm packages of tests/hosts/web/page (package-lock.json)"
      (cd "$modules" && npm ci --no-audit --no-fund --loglevel=error >/dev/null)
      cp "$modules/package-lock.json" "$modules/node_modules/.korvelin-lock"
    fi ;;
esac
