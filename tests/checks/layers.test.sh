#!/usr/bin/env bash
# The layer rule holds on the tree, and the check catches each kind of include that breaks it.
# Usage: bash tests/checks/layers.test.sh BUILD_DIR SOURCE_DIR   (ctest runs it)
set -euo pipefail
src=$2
check="$src/tools/check_layers.sh"
"$check" "$src" || { echo "FAIL: the tree breaks the layer rule (lines above)"; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail=0
# file, include line, the reason the check must give
while IFS='|' read -r file include reason; do
  rm -rf "$work/src" && mkdir -p "$work/src/$(dirname "$file")"
  printf '%s\n' "$include" >"$work/src/$file"
  if out=$("$check" "$work"); then
    echo "FAIL: $file with '$include' passed the check"; fail=1
  elif [[ $out != *"$reason"* ]]; then
    echo "FAIL: $file with '$include' said '$out', not '$reason'"; fail=1
  fi
done <<'CASES'
platform/display.cpp|#include "game/flow/game_state.h"|the platform includes nothing above it
platform/display.cpp|#include "hosts/common/png_writer.h"|the platform includes nothing above it
platform/sound.cpp|#include <png.h>|the platform uses the C++ standard library alone
platform/sound.cpp|#include <SDL2/SDL.h>|the platform uses the C++ standard library alone
game/combat/sortie.cpp|#include "hosts/sim/pilot.h"|the game includes no host
game/scene/sprites.cpp|#include <SDL.h>|the game uses the C++ standard library alone
hosts/window/main.cpp|#include "game/scene/sprites.h"|a host meets the game through game/flow/game.h only
hosts/sim/pilot.cpp|#  include "game/flow/game_state.h"|a host meets the game through game/flow/game.h only
hosts/flight/reader.cpp|#include "game/flow/phases.h"|a host meets the game through game/flow/game.h only
hosts/window/main.cpp|#include "hosts/sim/sim_host.h"|a host includes no other host
hosts/web/web_host.cpp|#include "hosts/window/pacer.h"|a host includes no other host
hosts/sim/sim_host.cpp|#include "hosts/window/replay_feed.h"|a host includes no other host
hosts/flight/reader.cpp|#include "hosts/sim/snapshot.h"|a host includes no other host
hosts/window/icon/make_icon.cpp|#include "hosts/web/page.h"|a host includes no other host
hosts/common/output_file.cpp|#include <unistd.h>|the system is called through hosts/common/operating_system.h
hosts/window/logbook_store.cpp|#include <sys/stat.h>|the system is called through hosts/common/operating_system.h
hosts/window/main.cpp|#include <windows.h>|the system is called through hosts/common/operating_system.h
hosts/window/x11_window.cpp|#include <dlfcn.h>|the system is called through hosts/common/operating_system.h
CASES
# What the rule allows.
mkdir -p "$work/ok/src/hosts/web" "$work/ok/src/hosts/window/icon" "$work/ok/src/game/combat" \
  "$work/ok/src/platform"
printf '#include "game/flow/game.h"\n#include "platform/machine.h"\n#include <emscripten.h>\n' \
  >"$work/ok/src/hosts/web/web_host.cpp"
printf '#include "hosts/%s.h"\n' flight/reader realtime/pacer common/png_writer window/window \
  >"$work/ok/src/hosts/window/main.cpp"
printf '#include "hosts/window/icon/icon_art.h"\n' >"$work/ok/src/hosts/window/icon/make_icon.cpp"
printf '#include "game/flow/phases.h"\n#include "platform/display.h"\n#include <cstdint>\n' \
  >"$work/ok/src/game/combat/sortie.cpp"
printf '#include "platform/machine.h"\n#include <vector>\n' >"$work/ok/src/platform/sound.cpp"
mkdir -p "$work/ok/src/hosts/common"
printf '#include <unistd.h>\n#include <windows.h>\n#include <sys/stat.h>\n' \
  >"$work/ok/src/hosts/common/operating_system.cpp"
"$check" "$work/ok" || { echo "FAIL: allowed includes were refused"; fail=1; }
exit $fail
