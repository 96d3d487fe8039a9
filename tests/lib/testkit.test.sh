#!/usr/bin/env bash
# The test kit's own tests (tests/lib/testkit_test.py): its PNG reader undoes every row filter and
# refuses broken files, and its picture comparison finds the one pixel that differs.
# Usage: bash tests/lib/testkit.test.sh BUILD_DIR SOURCE_DIR   (ctest runs it)
set -uo pipefail
test_name="testkit test"
# shellcheck source=tests/lib/testkit.sh
source "$(dirname "$0")/testkit.sh"
need python3
python3 "$kit/testkit_test.py" || fail "the test kit's own tests (above)"
finish
