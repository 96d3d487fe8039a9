#!/usr/bin/env bash
# Builds the WebAssembly side with Debian's emscripten: the site (BUILD/site) and korvelin-sim for
# Node (BUILD/korvelin-sim). Configures again when the last configure failed.
# Usage: tools/build_web.sh [BUILD_DIR]   (make web; default build-web)
set -euo pipefail
build=${1:-build-web}
root=$(cd "$(dirname "$0")/.." && pwd)
command -v emcc >/dev/null || { echo "web: emcc is missing (Debian package emscripten)" >&2; exit 1; }
emroot=$(em-config EMSCRIPTEN_ROOT)
# The compiler's own JavaScript tools need the modules of Debian's Node packages (acorn).
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
# emcc is no compiler ccache knows: no launcher here.
"$root/tools/configure.sh" "$build" -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$emroot/cmake/Modules/Platform/Emscripten.cmake" \
  -DCMAKE_CXX_COMPILER_LAUNCHER=
cmake --build "$build" -j "${JOBS:-$(nproc)}"
# The favicon is the game's icon, drawn by the native build's korvelin-icon (NATIVE_BUILD, default
# build): made there when that build is configured, copied beside the page; without it the page
# has no favicon and says so here.
native=${NATIVE_BUILD:-$root/build}
icon=$native/icon/64/korvelin.png
if [ ! -f "$icon" ] && [ -f "$native/CMakeCache.txt" ]; then
  cmake --build "$native" --target korvelin_icon >/dev/null || true
fi
if [ -f "$icon" ]; then
  cp "$icon" "$build/site/korvelin.png"
else
  echo "web: no favicon ($icon is drawn by make build)" >&2
fi
