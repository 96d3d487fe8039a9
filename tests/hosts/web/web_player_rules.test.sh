#!/usr/bin/env bash
# The player's rules as the page calls them inside its WebAssembly (player_rules_entry.cpp), run
# under Node from BUILD/player-rules.js through the page's own modules as the site serves them:
# korvelin-input.js's translation of browser events, korvelin-player.js's calls of the entry, the
# numbers of korvelin-constants.js. The constants the build wrote from the C++ are the numbers
# the entry reads (an event, a key, a flag, a mod bit of another value would do another thing);
# every event answers in JSON with the machine's input, the host's tasks, the notices and the
# status; a button held through P, P and through a middle click that releases the mouse goes up
# at its own release; a right Shift told only as "a Shift" keeps the right one's bit; F1 is taken
# from the browser; a kind or key the entry does not know is nothing.
# Usage: web_player_rules.test.sh BUILD_DIR SOURCE_DIR; the web build is KORVELIN_WEB (make test
# sets it), else SOURCE_DIR/build-web. Exits 77 (skipped) without it; with CI=true a skip is a
# failure.
set -uo pipefail
test_name="web player rules test"
# shellcheck source=tests/lib/testkit.sh
source "$(dirname "$0")/../../lib/testkit.sh"
web=${KORVELIN_WEB:-$2/build-web}
need node
[ -f "$web/player-rules.js" ] || skip "$web/player-rules.js was not built (make web)"
[ -f "$web/site/korvelin-constants.js" ] || skip "$web/site was not built (make web)"

# shellcheck disable=SC2016  # JavaScript, for node: its template strings are its own
node --input-type=module -e '
import { createRequire } from "node:module";
const [entryFile, site] = process.argv.slice(1);
const M = createRequire(import.meta.url)(entryFile)();
const { Button, Input, PlayerEvent: E, PlayerKey: K, PlayerFlag: F, PlayerMod, PlayerMouse } =
  await import(`${site}/korvelin-constants.js`);
const { keyEvent } = await import(`${site}/korvelin-input.js`);
const { createPlayer } = await import(`${site}/korvelin-player.js`);
const failures = [];
const check = (ok, what) => { if (!ok) failures.push(what); };
// The machine input of every answer, as "KIND a b" words.
const kinds = Object.fromEntries(Object.entries(Input).map(([name, n]) => [n, name]));
const played = [];
const player = createPlayer((a) => {
  for (let i = 0; i < a.input.length; i += 3) played.push(`${kinds[a.input[i]]} ${a.input[i + 1]} ${a.input[i + 2]}`);
});
player.attach(M);
const send = (event) => player.send(event);
// A KeyboardEvent as the browser makes it.
const key = (down, fields) => keyEvent({ code: "", repeat: false, getModifierState: () => false, ...fields }, down);

let a = send({ kind: E.Begin });
check(a.status[0] === "speed 100%" && a.statusHostAt === 1 && a.state.running === 1, `status at begin: ${JSON.stringify(a)}`);
a = send({ kind: E.Press, code: Button.Left, x: 100.5, y: 50.2 });
check(a.capture === 1 && a.state.held === Button.Left && a.lights.fire === 1, `the first click: ${JSON.stringify(a)}`);
a = send({ kind: E.CaptureGranted });
check(a.state.mouse === PlayerMouse.Captured && a.notices[0].text === "Esc or a middle click releases the mouse",
      `captured: ${JSON.stringify(a)}`);
a = send(key(true, { key: "p" }));
check(a.clock === 1 && a.state.paused === 1 && a.taken === 1 && a.notices[0].ms === 0, `P: ${JSON.stringify(a)}`);
send(key(false, { key: "p" }));
a = send(key(true, { key: "p" }));
check(a.clock === 1 && a.state.paused === 0, `P again: ${JSON.stringify(a)}`);
a = send(key(true, { key: "p", ctrlKey: true }));
check(a.taken === 0 && a.state.paused === 0, `Ctrl+P is the browser'"'"'s: ${JSON.stringify(a)}`);
send({ kind: E.Release, code: Button.Left });
send({ kind: E.Press, code: Button.Left });
a = send({ kind: E.Press, code: Button.Middle });
check(a.release === 1 && a.state.mouse === PlayerMouse.Released && a.state.held === Button.Left, `middle: ${JSON.stringify(a)}`);
send({ kind: E.Release, code: Button.Left });
send(key(true, { key: "Shift", code: "ShiftRight", shiftKey: true }));
a = send(key(true, { key: "Escape", shiftKey: true }));
check(a.notices[0]?.text === "Esc is ignored while Shift is held", `right Shift+Esc: ${JSON.stringify(a)}`);
a = send(key(true, { key: "F1" }));
check(a.card === 1 && a.state.card === 1 && a.taken === 1 && a.status.includes("how to fly (F1 or ? closes it)"),
      `F1: ${JSON.stringify(a)}`);
a = send({ kind: 999 });
check(a.input.length === 0 && a.state.card === 1, `an unknown kind: ${JSON.stringify(a)}`);
a = send({ kind: E.Key, code: 999, flags: F.Down });
check(a.state.card === 1 && a.taken === 0, `an unknown key: ${JSON.stringify(a)}`);
a = send(key(true, { key: "?", shiftKey: true }));
check(a.state.card === 0 && a.taken === 1, `? closing the card: ${JSON.stringify(a)}`);
a = send({ kind: E.Key, code: K.Esc, flags: F.Down, mods: PlayerMod.Ctrl });
check(a.notices[0]?.text === "Esc is ignored while Ctrl is held", `Ctrl+Esc: ${JSON.stringify(a)}`);
const want = ["MoveTo 100 50", "ButtonDown 1 0", "Pause 1 0", "Pause 0 0", "ButtonUp 1 0",
              "ButtonDown 1 0", "ButtonUp 1 0", "EscPress 1 0", "Pause 1 0", "Pause 0 0", "EscPress 4 0"];
check(played.join() === want.join(), `the machine got ${JSON.stringify(played)}, not ${JSON.stringify(want)}`);
if (failures.length) {
  for (const f of failures) console.log(f);
  process.exit(1);
}
console.log(`the entry answered ${played.length} inputs as the rules say`);
' "$web/player-rules.js" "$web/site" >"$work/node.txt" 2>&1 || fail "$(cat "$work/node.txt")"
cat "$work/node.txt"
finish
