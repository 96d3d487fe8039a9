#!/usr/bin/env bash
# The include rule of the layers: the platform includes nothing above it and only the C++
# standard library; the game (game/: flow, scene, combat, mouse) includes no host; a host
# includes the game only through game/flow/game.h, and of src/hosts/ only its own folder and
# the shared ones (common/, flight/, realtime/); a system's own header (POSIX's, Windows') only in
# hosts/common/operating_system.cpp, the one place the two differ. Prints one line for each
# include that breaks it and exits 1 if there is any.
# Usage: tools/check_layers.sh [SOURCE_DIR]
set -euo pipefail
cd "${1:-$(dirname "$0")/..}/src"
mapfile -t files < <(find . -type f \( -name '*.h' -o -name '*.cpp' -o -name '*.inc' \) |
  sed 's#^\./##' | sort)
((${#files[@]} > 0)) || exit 0
# One pass over every file: each include line, its target, and the folder of the file.
awk '
  function say(why) { print FILENAME ": includes " target ": " why; broken = 1 }
  /^[[:space:]]*#[[:space:]]*include/ {
    target = $0
    if (match($0, /^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"][^>"]+[>"]/)) {
      target = substr($0, 1, RLENGTH - 1)
      sub(/^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]/, "", target)
    }
    quoted = $0 ~ /#[[:space:]]*include[[:space:]]*"/
    library = target ~ /\.h$/ || target ~ /\//
    split(FILENAME, folders, "/")
    layer = folders[1]
    if (layer == "platform") {
      if (quoted) {
        if (target !~ /^platform\//) say("the platform includes nothing above it")
      } else if (library) {
        say("the platform uses the C++ standard library alone")
      }
    } else if (layer == "game") {
      if (quoted) {
        if (target ~ /^hosts\//) say("the game includes no host")
      } else if (library) {
        say("the game uses the C++ standard library alone")
      }
    } else if (layer == "hosts" && !quoted) {
      if (target ~ /^(unistd|fcntl|poll|dlfcn|signal|io|process|windows|shlobj|knownfolders)\.h$/ ||
          target ~ /^sys\//) {
        if (FILENAME != "hosts/common/operating_system.cpp")
          say("the system is called through hosts/common/operating_system.h")
      }
    } else if (layer == "hosts" && quoted) {
      if (target ~ /^game\// && target != "game/flow/game.h") {
        say("a host meets the game through game/flow/game.h only")
      } else if (target ~ /^hosts\//) {
        split(target, wanted, "/")
        if (wanted[2] != folders[2] && wanted[2] !~ /^(common|flight|realtime)$/)
          say("a host includes no other host (common/, flight/, realtime/ are shared)")
      }
    }
  }
  END { exit broken }
  ' "${files[@]}"
