#!/usr/bin/env bash
# Installs the Debian packages the build needs, when any are missing.
# Usage: tools/deps.sh build|test|bench|fuzz|deb
set -euo pipefail
need=(cmake ninja-build g++ make pkgconf libpng-dev libgtest-dev libgmock-dev libbenchmark-dev
      nlohmann-json3-dev libcli11-dev libsdl2-dev)
# Building the Debian package and checking it (make deb, and the deb test in make test).
deb=(build-essential debhelper dpkg-dev lintian appstream desktop-file-utils man-db)
case "${1:-build}" in
  test) need+=(xvfb xauth xdotool clang-format python3 "${deb[@]}") ;;
  deb) need+=("${deb[@]}") ;;
  bench) need+=(valgrind time) ;;  # perf stat is used too where linux-perf is installed
  fuzz) need+=(clang libclang-rt-dev) ;;
esac
missing=()
for p in "${need[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "Installing missing packages: ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then
  apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}" >/dev/null
elif command -v sudo >/dev/null 2>&1; then
  sudo apt-get update -qq && sudo DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}" >/dev/null
else
  echo "Please install these Debian packages: ${missing[*]}" >&2
  exit 1
fi
