#!/usr/bin/env bash
# Flights in the page and in the window, in the one format:
#   the window - under Xvfb, BEGIN, the take-off and the sortie timeline of tests/hosts/web/page/timeline.mjs
#                played by xdotool, then Esc, recorded with --record; korvelin-sim --script ends
#                it with the very closing line its end line says; the buttons held through its
#                pause and its release of the mouse go up at their own releases (kHeldTail)
#   the page   - tests/hosts/web/page/flight.test.mjs in headless Chromium (it says what it checks): the same
#                timeline flown and saved, saved flights and the window's opened and replayed,
#                bad and missing flights refused with the page still playable; the same press,
#                release and key lines at the timeline's end as the window's flight
# Usage: web_flight.test.sh BUILD_DIR SOURCE_DIR; the web build is KORVELIN_WEB (make test sets
# it), else SOURCE_DIR/build-web. KORVELIN_WEB_SHOTS=DIR keeps the page's screenshots there.
# Exits 77 (skipped) without Xvfb, Chromium, the driver or the site; with CI=true a skip is a
# failure.
set -uo pipefail

test_name="web flight test"
display_base=220
# shellcheck source=tests/lib/x11.sh
source "$(dirname "$0")/../../lib/x11.sh"
src=$(cd "${2:?source folder}" && pwd)
web=${KORVELIN_WEB:-$src/build-web}
need_page "$src" "$web"

# ---- The window's flight -------------------------------------------------------------------------

flight=$work/window.flight
start_game 1 --record "$flight" --speed 200
wait_for_log 1 " phase AwaitPanelChoice$"
point_at 250 95
sleep 0.3
xdotool mousedown 1
sleep 0.2
xdotool mouseup 1
wait_for_log 1 " phase TakeOff$"
sleep 0.3
xdotool mousedown 3
sleep 0.2
xdotool mouseup 3
wait_for_log 1 " phase SortieLoop$"
node "$src/tests/hosts/web/page/timeline.mjs" xdotool || fail "the timeline was not played in the window"
xdotool key Escape
for _ in $(seq 300); do
  kill -0 "$game" 2>/dev/null || break
  [ -s "$work/out1.txt" ] && xdotool key Return 2>/dev/null  # the closing notice stays until a key
  sleep 0.1
done
wait_for_end 1
[ "$status" -eq 0 ] || fail "the window's flight ended with status $status"
flown=$(sed -n 's/^[0-9.]* end  # //p' "$flight")
case $flown in *phase=ClosingScreen*) ;; *) fail "the window's flight did not end by Esc: $(tail -1 "$flight")" ;; esac
# BEGIN and six groups of clicks at least 300 ms apart: a kill may merge some into one press.
presses=$(grep -c ' press left$' "$flight")
[ "$presses" -ge 4 ] || fail "the timeline's clicks made $presses presses in the window's flight"
tail_said=$(node --input-type=module -e '
import { readFileSync } from "node:fs";
const { buttonLines, kHeldTail } = await import(process.argv[2]);
const tail = buttonLines(readFileSync(process.argv[1], "utf8")).slice(-kHeldTail.length);
console.log(tail.join(" / "));
process.exit(tail.join() === kHeldTail.join() ? 0 : 1);
' "$flight" "$src/tests/hosts/web/page/timeline.mjs") ||
  fail "the window's flight ends $tail_said, not as held buttons go up: $(grep -Ev ' move ' "$flight" | tail -12 | tr '\n' '/')"
echo "the window's flight ends: $tail_said"
replayed=$("$sim" --script "$flight" --out "$work/sim" 2>"$work/err-sim.txt") || fail "korvelin-sim did not replay the window's flight"
[ "$replayed" = "$flown" ] || fail "korvelin-sim ended the window's flight '$replayed', the window '$flown'"
keep_flight window-timeline "$flight"
echo "the window's flight: $(wc -l <"$flight") lines, replayed by korvelin-sim to its closing line"

# ---- The page ------------------------------------------------------------------------------------

cd "$src/tests/hosts/web/page" || fail "no folder $src/tests/hosts/web/page"
node flight.test.mjs "$web/site" "$work" "$sim" "$flight" || fail "the page's flights"
echo "web flight test passed"
