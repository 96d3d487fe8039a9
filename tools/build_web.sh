#!/usr/bin/env bash
# Builds the WebAssembly side with Debian's emscripten: the site (BUILD/site) and korvelin-sim for
# Node (BUILD/korvelin-sim). Configures again when the last configure failed or the flags changed.
# The site's icons, which its app manifest names, are drawn by the native korvelin-icon; its
# files are listed last of all (tools/site_files.mjs), for its service worker and for checking.
# Usage: tools/build_web.sh [BUILD_DIR [CMAKE FLAGS...]]   (make web; default build-web)
set -euo pipefail
build=${1:-build-web}
shift || true
root=$(cd "$(dirname "$0")/.." && pwd)
command -v emcc >/dev/null || { echo "web: emcc is missing (Debian package emscripten)" >&2; exit 1; }
emroot=$(em-config EMSCRIPTEN_ROOT)
# The compiler's own JavaScript tools need the modules of Debian's Node packages (acorn).
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
# emcc is no compiler ccache knows: no launcher here.
"$root/tools/configure.sh" "$build" -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$emroot/cmake/Modules/Platform/Emscripten.cmake" \
  -DCMAKE_CXX_COMPILER_LAUNCHER= "$@"
cmake --build "$build" -j "${JOBS:-$(nproc)}"
# The icons are the game's, drawn by the native build's korvelin-icon (NATIVE_BUILD, default
# build) where that build is configured, else by one of the program alone configured for it here
# (BUILD/native), each at the size the manifest gives it.
native=${NATIVE_BUILD:-$root/build}
if [ ! -f "$native/CMakeCache.txt" ]; then
  native=$build/native
  "$root/tools/configure.sh" "$native" -DCMAKE_BUILD_TYPE=Release -DKORVELIN_TESTS=OFF \
    -DKORVELIN_WINDOW=OFF >/dev/null
fi
cmake --build "$native" --target korvelin-icon >/dev/null
site=$build/site
node -e '
  const { icons } = JSON.parse(require("fs").readFileSync(process.argv[1], "utf8"));
  for (const { src, sizes } of icons) console.log(src, sizes.split("x")[0]);
' "$site/korvelin.webmanifest" | while read -r name size; do
  "$native/korvelin-icon" "$site/$name" "$size"
done
node "$root/tools/site_files.mjs" "$site"
