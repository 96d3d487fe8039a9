#!/usr/bin/env bash
# A gamepad and the keys for the mouse as the page hands them to the player's rules inside its
# WebAssembly (player_rules_entry.cpp), run under Node from BUILD/player-rules.js as the page calls
# it, with the numbers of the site's korvelin-constants.js, which the build wrote from the C++
# the entry reads them by (the standard mapping, the pad's bits); a Poll before any pad is
# connected is nothing; plugged in with a notice; A and the trigger the left button, B the right;
# the stick crosses the screen in a second of polls; two pads in one poll (flag more) are one;
# Back held a second is Esc under the keyboard's locks; pulled out with a button held, it goes
# up; Space and Enter hold the buttons, an arrow key held for half a second steers as the D-pad;
# after a program, the buttons the page offers chosen by the D-pad and pressed by A.
# Usage: web_player_pad.test.sh BUILD_DIR SOURCE_DIR; the web build is KORVELIN_WEB (make test
# sets it), else SOURCE_DIR/build-web. Exits 77 (skipped) without it; with CI=true a skip is a
# failure.
set -uo pipefail
test_name="web player pad test"
# shellcheck source=tests/lib/testkit.sh
source "$(dirname "$0")/../../lib/testkit.sh"
web=${KORVELIN_WEB:-$2/build-web}
need node
[ -f "$web/player-rules.js" ] || skip "$web/player-rules.js was not built (make web)"
[ -f "$web/site/korvelin-constants.js" ] || skip "$web/site was not built (make web)"

# shellcheck disable=SC2016  # JavaScript, for node: its template strings are its own
node --input-type=module -e '
import { createRequire } from "node:module";
const M = createRequire(import.meta.url)(process.argv[1])();
const { Input: input, PlayerEvent: event, PlayerFlag: flag, PlayerGamepad: gamepad, PlayerKey: key,
  PlayerMod: mod, PlayerPad: pad, Shift } = await import(`${process.argv[2]}/korvelin-constants.js`);
const failures = [];
const check = (ok, what) => { if (!ok) failures.push(what); };
const send = (kind, code = 0, flags = 0, mods = 0, x = 0, y = 0, dx = 0, dy = 0, ms = 0) =>
  JSON.parse(M.UTF8ToString(M._korvelin_player_event(kind, code, flags, mods, x, y, dx, dy, ms)));
const kinds = Object.fromEntries(Object.entries(input).map(([name, n]) => [n, name]));
// The machine input of an answer as "KIND a b" words, the moves summed apart.
let across = 0, down = 0;
const words = (a) => {
  const out = [];
  for (let i = 0; i < a.input.length; i += 3) {
    if (kinds[a.input[i]] === "MoveBy") { across += a.input[i + 1]; down += a.input[i + 2]; continue; }
    out.push(`${kinds[a.input[i]]} ${a.input[i + 1]} ${a.input[i + 2]}`);
  }
  return out.join();
};
// A gamepad of the standard mapping, read as the page reads one.
const standard = ({ pressed = [], axes = [0, 0], trigger = 0 }) => {
  const buttons = Array.from({ length: 17 }, (_, i) => ({ pressed: pressed.includes(i), value: pressed.includes(i) ? 1 : 0 }));
  buttons[gamepad.trigger] = { pressed: trigger > 0.5, value: trigger };
  let code = 0;
  for (const [index, bit] of gamepad.buttons) if (buttons[index].pressed) code |= bit;
  return [code, axes[gamepad.stick[0]], axes[gamepad.stick[1]], buttons[gamepad.trigger].value];
};
const poll = (ms, pads, mods = 0) => {
  if (pads.length === 0) return words(send(event.Poll, 0, 0, mods, 0, 0, 0, 0, ms));  // no gamepad
  let all = "";
  pads.forEach((p, i) => {
    const [code, x, y, trigger] = standard(p);
    const a = send(event.Poll, code, i < pads.length - 1 ? flag.More : 0, mods, x, y, trigger, 0, ms);
    if (i < pads.length - 1) check(a.input.length === 0, `a Poll with more answered ${JSON.stringify(a)}`);
    all += words(a);
  });
  return all;
};

const A = 0, B = 1, BACK = 8;
check(gamepad.stick.join() === "0,1" && gamepad.trigger === 7 &&
      JSON.stringify(gamepad.buttons.slice(0, 2)) === JSON.stringify([[0, pad.A], [1, pad.B]]),
      `the standard mapping: ${JSON.stringify(gamepad)}`);
check(typeof key.Space === "number" && typeof key.Right === "number" && flag.More > 0,
      `the keys and flags: ${JSON.stringify(key)} ${JSON.stringify(flag)}`);

send(event.Begin);
check(poll(10, [{ pressed: [A] }]) === "", "a Poll before any pad was connected did something");
let a = send(event.PadAdded, 0, 0, 0, 0, 0, 0, 0, 20);
check(a.state.pads === 1 && a.notices[0].topic === "controller" &&
      a.notices[0].text === "Controller connected: Y shows how to fly with it", `plugged in: ${JSON.stringify(a)}`);
poll(30, [{}]);
check(poll(40, [{ pressed: [A] }]) === "ButtonDown 1 0" && poll(50, [{}]) === "ButtonUp 1 0", "A");
check(poll(60, [{ pressed: [B] }]) === "ButtonDown 2 0" && poll(70, [{}]) === "ButtonUp 2 0", "B");
check(poll(80, [{ trigger: 0.8 }]) === "ButtonDown 1 0" && poll(90, [{}]) === "ButtonUp 1 0", "the trigger");
across = down = 0;
for (let ms = 100; ms <= 1100; ms += 16) poll(ms, [{ axes: [1, 0] }]);
poll(1100, [{}]);
check(Math.abs(across - 640) <= 2 && down === 0, `a second of a full push right went ${across},${down}`);
across = down = 0;
for (let ms = 1200; ms <= 1950; ms += 16) poll(ms, [{}, { axes: [0, 1] }]);
poll(1950, [{}]);
check(Math.abs(down - 200) <= 2 && across === 0, `0.75 s of a full push down on the second pad went ${across},${down}`);
check(poll(2000, [{ pressed: [A] }, { pressed: [B] }]) === "ButtonDown 1 0,ButtonDown 2 0" &&
      poll(2010, [{}, { pressed: [B] }]) === "ButtonUp 1 0" && poll(2020, [{}, {}]) === "ButtonUp 2 0",
      "two pads in one poll");
check(poll(3000, [{ pressed: [BACK] }]) === "" && poll(3999, [{ pressed: [BACK] }]) === "" &&
      poll(4000, [{ pressed: [BACK] }]) === "EscPress 0 0" && poll(5000, [{ pressed: [BACK] }]) === "",
      "Back held a second");
poll(5010, [{}]);
poll(6000, [{ pressed: [BACK] }], mod.NumLock);
a = send(event.Poll, pad.Back, 0, mod.NumLock, 0, 0, 0, 0, 7000);
check(words(a) === `EscPress ${Shift.NumLock} 0` && a.notices[0].text === "Esc is ignored while Num Lock is on",
      `Back held with Num Lock on: ${JSON.stringify(a)}`);
poll(7010, [{}]);
poll(7100, [{ pressed: [A] }]);
a = send(event.PadRemoved, 0, 0, 0, 0, 0, 0, 0, 7200);
check(words(a) === "ButtonUp 1 0" && a.state.pads === 0 && a.notices[0].text === "Controller removed",
      `pulled out with A held: ${JSON.stringify(a)}`);

const keyDown = (k, ms) => words(send(event.Key, k, flag.Down, 0, 0, 0, 0, 0, ms));
const keyUp = (k, ms) => words(send(event.Key, k, 0, 0, 0, 0, 0, 0, ms));
check(keyDown(key.Space, 8000) === "ButtonDown 1 0" && keyUp(key.Space, 8100) === "ButtonUp 1 0", "Space");
check(keyDown(key.Enter, 8200) === "ButtonDown 2 0" && keyUp(key.Enter, 8300) === "ButtonUp 2 0", "Enter");
across = down = 0;
keyDown(key.Left, 9000);
for (let ms = 9016; ms < 9500; ms += 16) poll(ms, []);
keyUp(key.Left, 9500);
check(Math.abs(across + 162) <= 1 && down === 0, `Left held for half a second went ${across},${down}`);

// Between two programs the page tells how many buttons it offers; the D-pad chooses, A presses.
send(event.PadAdded, 0, 0, 0, 0, 0, 0, 0, 10000);
poll(10010, [{}]);
a = send(event.End, 0, 0, 0, 0, 0, 0, 0, 10020);
check(a.state.running === 0 && a.state.choiceShown === 0, `ended, nothing offered: ${JSON.stringify(a.state)}`);
a = send(event.Choices, 3, 0, 0, 0, 0, 0, 0, 10030);
check(a.choice === 1 && a.state.choices === 3 && a.state.choice === 0 && a.state.choiceShown === 1,
      `three offered: ${JSON.stringify(a)}`);
a = send(event.Poll, pad.Down, 0, 0, 0, 0, 0, 0, 10040);
check(a.choice === 1 && a.state.choice === 1 && a.pressChoice === 0, `the D-pad down: ${JSON.stringify(a)}`);
poll(10050, [{}]);
a = send(event.Poll, pad.A, 0, 0, 0, 0, 0, 0, 10060);
check(a.pressChoice === 1 && a.state.choice === 1 && a.input.length === 0, `A: ${JSON.stringify(a)}`);
if (failures.length) {
  for (const f of failures) console.log(f);
  process.exit(1);
}
console.log("the entry took the gamepad and the keys for the mouse as the rules say");
' "$web/player-rules.js" "$web/site" >"$work/node.txt" 2>&1 || fail "$(cat "$work/node.txt")"
cat "$work/node.txt"
finish
