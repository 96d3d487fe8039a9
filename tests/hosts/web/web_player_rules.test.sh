#!/usr/bin/env bash
# The player's rules as the page calls them inside its WebAssembly (player_rules_entry.cpp), run
# under Node from BUILD/player-rules.js: the numbers the page shares with them come from the
# entry, every event answers in JSON with the machine's input, the host's tasks, the notices and
# the status; a button held through P, P and through a middle click that releases the mouse goes
# up at its own release; a right Shift told only as "a Shift" keeps the right one's bit; a kind or
# key the entry does not know is nothing.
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

# shellcheck disable=SC2016  # JavaScript, for node: its template strings are its own
node -e '
const M = require(process.argv[1])();
const values = JSON.parse(M.UTF8ToString(M._korvelin_player_values()));
const { event, key, button, flag, mod, input } = values;
const failures = [];
const check = (ok, what) => { if (!ok) failures.push(what); };
const send = (kind, code = 0, flags = 0, mods = 0, x = 0, y = 0, dx = 0, dy = 0, ms = 0) =>
  JSON.parse(M.UTF8ToString(M._korvelin_player_event(kind, code, flags, mods, x, y, dx, dy, ms)));
// The machine input of a run of events, as "KIND a b" words.
const kinds = Object.fromEntries(Object.entries(input).map(([name, n]) => [n, name]));
const played = [];
const play = (...args) => {
  const a = send(...args);
  for (let i = 0; i < a.input.length; i += 3) played.push(`${kinds[a.input[i]]} ${a.input[i + 1]} ${a.input[i + 2]}`);
  return a;
};

check(button.left === 1 && button.right === 2 && button.middle === 4, `buttons ${JSON.stringify(button)}`);
check(values.shift.rightShift === 1 && values.shift.leftShift === 2, `shift bits ${JSON.stringify(values.shift)}`);
check(values.speeds.join() === "50,75,100,125,150,175,200", `speeds ${values.speeds}`);

let a = play(event.Begin);
check(a.status[0] === "speed 100%" && a.statusHostAt === 1, `status at begin: ${JSON.stringify(a)}`);
a = play(event.Press, button.left, 0, 0, 100.5, 50.2);
check(a.capture === 1 && a.state.held === 1, `the first click: ${JSON.stringify(a)}`);
a = play(event.CaptureGranted);
check(a.state.mouse === "captured" && a.notices[0].text === "Esc or a middle click releases the mouse",
      `captured: ${JSON.stringify(a)}`);
a = play(event.Key, key.p, flag.down);
check(a.clock === 1 && a.state.paused === 1 && a.notices[0].ms === 0, `P: ${JSON.stringify(a)}`);
play(event.Key, key.p, 0);  // its keyup
a = play(event.Key, key.p, flag.down);
check(a.clock === 1 && a.state.paused === 0, `P again: ${JSON.stringify(a)}`);
play(event.Release, button.left);
play(event.Press, button.left);
a = play(event.Press, button.middle);
check(a.release === 1 && a.state.mouse === "released" && a.state.held === 1, `middle: ${JSON.stringify(a)}`);
play(event.Release, button.left);
play(event.Key, key.rightShift, flag.down, mod.shift);
play(event.Key, key.esc, flag.down, mod.shift, 0, 0, 0, 0, 1000);
a = play(event.Key, key.question, flag.down, mod.shift);
check(a.card === 1 && a.state.card === 1 && a.status.includes("how to fly (? closes it)"), `?: ${JSON.stringify(a)}`);
a = play(999);
check(a.input.length === 0 && a.state.card === 1, `an unknown kind: ${JSON.stringify(a)}`);
a = play(event.Key, 999, flag.down);
check(a.state.card === 1, `an unknown key: ${JSON.stringify(a)}`);
const want = ["MoveTo 100 50", "ButtonDown 1 0", "Pause 1 0", "Pause 0 0", "ButtonUp 1 0",
              "ButtonDown 1 0", "ButtonUp 1 0", "EscPress 1 0", "Pause 1 0"];
check(played.join() === want.join(), `the machine got ${JSON.stringify(played)}, not ${JSON.stringify(want)}`);
if (failures.length) {
  for (const f of failures) console.log(f);
  process.exit(1);
}
console.log(`the entry answered ${played.length} inputs as the rules say`);
' "$web/player-rules.js" >"$work/node.txt" 2>&1 || fail "$(cat "$work/node.txt")"
cat "$work/node.txt"
finish
