#!/usr/bin/env bash
# The release build of the game alone, as make install makes it, in BUILD_DIR/release: made once
# for the tests that install it (install) and that build it again with make (setup).
# Usage: release_build.sh BUILD_DIR SOURCE_DIR   (ctest runs it, the fixture release_game)
set -euo pipefail
make -C "${2:?source folder}" --no-print-directory install-build \
  INSTALL_BUILD="${1:?build folder}/release" JOBS="$(nproc)"
