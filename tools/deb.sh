#!/usr/bin/env bash
# Builds the Debian package korvelin, unsigned, from a clean copy of the source tree, so the
# checkout gets no build files. The package, its source and the .changes land in OUT_DIR.
# Usage: tools/deb.sh OUT_DIR   (make deb: OUT_DIR is build-deb)
set -euo pipefail
src=$(cd "$(dirname "$0")/.." && pwd)
mkdir -p "${1:?usage: tools/deb.sh OUT_DIR}"
out=$(cd "$1" && pwd)
version=$(dpkg-parsechangelog -l "$src/debian/changelog" -S Version)
tree=$out/korvelin-$version
rm -rf "$tree" "$out"/korvelin_* "$out"/korvelin-dbgsym_*
mkdir "$tree"

# The checkout's files (tracked ones, and new ones git does not ignore); outside a git checkout,
# everything but build folders.
if git -C "$src" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  (cd "$src" && git ls-files -z --cached --others --exclude-standard |
    tar --null --files-from=- --ignore-failed-read -cf -) | tar -xf - -C "$tree"
else
  tar -C "$src" --exclude='./build*' --exclude=./.git -cf - . | tar -xf - -C "$tree"
fi

cd "$tree"
dpkg-buildpackage -us -uc -jauto
cd "$out"
rm -rf "$tree"
echo "Built in $out:"
ls -1 korvelin_* korvelin-dbgsym_* 2>/dev/null
