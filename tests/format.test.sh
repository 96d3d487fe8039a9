#!/usr/bin/env bash
# Every C++ file of the tree is formatted by .clang-format. Without clang-format this is a skip,
# which counts as a failure when CI=true.
# Usage: bash tests/format.test.sh BUILD_DIR SOURCE_DIR   (ctest runs it)
set -euo pipefail
cd "$2"
if ! command -v clang-format >/dev/null; then
  echo "clang-format is missing (Debian package clang-format)"
  [ "${CI:-}" = true ] && exit 1
  exit 77
fi
mapfile -t files < <(git ls-files -co --exclude-standard '*.cpp' '*.h' 2>/dev/null ||
  find src tests bench -name '*.cpp' -o -name '*.h')
[ ${#files[@]} -gt 0 ] || { echo "FAIL: no C++ files found"; exit 1; }
if ! clang-format --dry-run -Werror "${files[@]}" 2>"${TMPDIR:-/tmp}/format.$$"; then
  grep -E '^[^ ].*: (error|warning):' "${TMPDIR:-/tmp}/format.$$" | cut -d: -f1 | sort -u |
    sed 's/^/not formatted: /'
  echo "FAIL: run clang-format -i on the files above"
  rm -f "${TMPDIR:-/tmp}/format.$$"
  exit 1
fi
rm -f "${TMPDIR:-/tmp}/format.$$"
