#!/usr/bin/env bash
# Every C++ file of the tree is formatted by .clang-format. Without clang-format this is a skip,
# which counts as a failure when CI=true.
# Usage: bash tests/checks/format.test.sh BUILD_DIR SOURCE_DIR   (ctest runs it)
set -euo pipefail
test_name="format test"
# shellcheck source=tests/lib/testkit.sh
source "$(dirname "$0")/../lib/testkit.sh"
need clang-format
cd "$2"
mapfile -t files < <(git ls-files -co --exclude-standard '*.cpp' '*.h' 2>/dev/null ||
  find src tests bench -name '*.cpp' -o -name '*.h')
[ ${#files[@]} -gt 0 ] || fail "no C++ files found"
if ! clang-format --dry-run -Werror "${files[@]}" 2>"$work/format.txt"; then
  grep -E '^[^ ].*: (error|warning):' "$work/format.txt" | cut -d: -f1 | sort -u |
    sed 's/^/not formatted: /'
  fail "run clang-format -i on the files above"
fi
finish "${#files[@]} files"
