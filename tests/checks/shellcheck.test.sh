#!/usr/bin/env bash
# No finding of shellcheck, of any level, in the project's shell scripts: tools/*.sh, every
# tests/**/*.sh (the page's npm packages aside) and .ci/run. Where the code is right as it stands, the line
# carries a disable with its reason.
# Usage: bash tests/checks/shellcheck.test.sh BUILD_DIR SOURCE_DIR   (ctest runs it)
set -uo pipefail
test_name="shellcheck test"
# shellcheck source=tests/lib/testkit.sh
source "$(dirname "$0")/../lib/testkit.sh"
need shellcheck
cd "${2:?source folder}" || fail "no source folder $2"
mapfile -t tests < <(find tests -name node_modules -prune -o -name '*.sh' -print | sort)
files=(tools/*.sh "${tests[@]}" .ci/run)
for f in "${files[@]}"; do [ -f "$f" ] || fail "no scripts found: $f"; done
# --external-sources: the sourced libraries are checked as the scripts that source them use them.
shellcheck --external-sources "${files[@]}" || fail "shellcheck's findings above"
finish "${#files[@]} scripts"
