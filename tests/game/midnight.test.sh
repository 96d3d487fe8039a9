#!/usr/bin/env bash
# korvelin-sim --pilot 1 through midnight: started at 23:59:00 the pilot's game crosses midnight
# in its fourth sortie and must play out as the same game started at noon: the same phases in
# the same order, the same number of sorties, every stretch between them as long to within 0.3 s
# (one turn of a wait's counted pause), and the same score.
# Usage: bash tests/game/midnight.test.sh BUILD_DIR SOURCE_DIR   (ctest runs it)
set -euo pipefail
test_name="midnight test"
# shellcheck source=tests/lib/testkit.sh
source "$(dirname "$0")/../lib/testkit.sh"
build=$1
sim="$build/korvelin-sim"

play() {  # START NAME: one game, its closing line in NAME.out, its main phases in NAME.phases
  "$sim" --pilot 1 --start "$1" --out "$work/$2" --trace "$work/$2.trace" >"$work/$2.out"
  awk '$2 == "phase" && $3 !~ /^(GunFire|HitTest|EnemyBurst)$/ { print $3, $1 }' \
    "$work/$2.trace" >"$work/$2.phases"
}
play 12:00:00 noon
play 23:59:00 midnight

for run in noon midnight; do
  summary=$(tail -n 1 "$work/$run.out")
  case "$summary" in
    "ended=1 status=0 "*"phase=ClosingScreen "*) ;;
    *) fault "the $run game did not end on the closing screen: $summary" ;;
  esac
done
seconds=$(sed -E 's/.*seconds=([0-9.]+).*/\1/' "$work/midnight.out")
awk -v s="$seconds" 'BEGIN { exit !(s > 60) }' ||
  fault "the midnight game ended after $seconds s, before midnight"
score() { sed -E 's/.*score=([0-9]+).*/\1/' "$work/$1.out"; }
[ "$(score noon)" = "$(score midnight)" ] ||
  fault "score $(score midnight) after midnight, $(score noon) at noon"

sorties() { grep -c '^EndOfSortie ' "$work/$1.phases" || true; }
[ "$(sorties noon)" -ge 1 ] || fault "no sortie at noon"
[ "$(sorties noon)" = "$(sorties midnight)" ] ||
  fault "$(sorties midnight) sorties after midnight, $(sorties noon) at noon"

if ! diff <(cut -d' ' -f1 "$work/noon.phases") <(cut -d' ' -f1 "$work/midnight.phases") \
  >"$work/order.diff"; then
  fault "the phases differ in order (< noon, > midnight):"
  head -n 20 "$work/order.diff"
else
  # The length of every stretch from one phase to the next, side by side.
  paste -d' ' "$work/noon.phases" "$work/midnight.phases" | awk '
    NR > 1 {
      d = ($4 - t4) - ($2 - t2); if (d < 0) d = -d
      if (d > worst) { worst = d; at = prev " to " $1 " (entry " NR ")" }
    }
    { prev = $1; t2 = $2; t4 = $4 }
    END {
      printf "longest difference in a stretch: %.6f s, %s\n", worst, at
      exit !(worst <= 0.3)
    }' || fault "a stretch of the game lasts longer or shorter after midnight"
fi

echo "noon:     $(tail -n 1 "$work/noon.out"), $(sorties noon) sorties"
echo "midnight: $(tail -n 1 "$work/midnight.out"), $(sorties midnight) sorties"
finish
