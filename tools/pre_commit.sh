#!/usr/bin/env bash
# The pre-commit hook: the fast parts of make check, which need no build (the format, the layer
# rule, the shell scripts' lint, the test kit's tests, duplicates --change). make hooks installs
# it; git commit --no-verify passes it by.
# Usage: tools/pre_commit.sh   (git runs it from the top of the work tree)
set -uo pipefail
cd "$(git rev-parse --show-toplevel)" || exit 1
tools/check.sh --commit || {
  echo "pre-commit: fix the findings above, or commit with --no-verify to pass them by" >&2
  exit 1
}
