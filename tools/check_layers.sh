#!/usr/bin/env bash
# The include rule of the layers: the platform includes nothing above it and only the C++
# standard library; the game folders include no host; a host includes the game only through
# flow/game.h. Prints one line for each include that breaks it and exits 1 if there is any.
# Usage: tools/check_layers.sh [SOURCE_DIR]
set -euo pipefail
cd "${1:-$(dirname "$0")/..}/src"
broken=0
say() { echo "$1: includes $2: $3"; broken=1; }
while IFS= read -r file; do
  layer=${file%%/*}
  while IFS= read -r line; do
    target=$(sed -E 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]([^>"]+)[>"].*/\1/' <<<"$line")
    quoted=0
    [[ $line =~ \#[[:space:]]*include[[:space:]]*\" ]] && quoted=1
    case $layer in
      platform)
        if ((quoted)); then
          [[ $target == platform/* ]] || say "$file" "$target" "the platform includes nothing above it"
        elif [[ $target == *.h || $target == */* ]]; then
          say "$file" "$target" "the platform uses the C++ standard library alone"
        fi ;;
      flow | scene | combat | mouse)
        if ((quoted)); then
          [[ $target == hosts/* ]] && say "$file" "$target" "the game includes no host"
        elif [[ $target == *.h || $target == */* ]]; then
          say "$file" "$target" "the game uses the C++ standard library alone"
        fi ;;
      hosts)
        if ((quoted)) && [[ $target =~ ^(flow|scene|combat|mouse)/ && $target != flow/game.h ]]; then
          say "$file" "$target" "a host meets the game through flow/game.h only"
        fi ;;
    esac
  done < <(grep -E '^[[:space:]]*#[[:space:]]*include' "$file" || true)
done < <(find . -type f \( -name '*.h' -o -name '*.cpp' -o -name '*.inc' \) | sed 's#^\./##' | sort)
exit $broken
