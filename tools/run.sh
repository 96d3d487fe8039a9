#!/usr/bin/env bash
# Starts the game: the window when there is a display, else a short headless demo.
set -euo pipefail
build=${1:-build}
if [ -x "$build/korvelin" ] && { [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; }; then
  exec "$build/korvelin"
fi
out=out/demo
mkdir -p "$out"
echo "No display here: playing one game on the headless machine instead."
"$build/korvelin-sim" --pilot 1 --out "$out" --trace "$out/trace.txt" --wav "$out/sound.wav" \
  --script tools/demo.script
echo "Snapshots, trace and sound are in $out/"
