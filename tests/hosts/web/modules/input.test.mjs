// The page's translation of the browser's events into the player's rules' events
// (korvelin-input.js), and its calls of the rules' entry (korvelin-player.js) against an entry
// that keeps what it is called with: events in, entry calls out. What the rules then decide is
// the C++ table test's (tests/hosts/realtime/player_rules_test.cpp).
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { pageModule } from './page_modules.mjs';

const {
  Button, PlayerEvent, PlayerFlag, PlayerGamepad, PlayerKey, PlayerMod, PlayerMouse, PlayerPad,
} = await pageModule('korvelin-constants.js');
const { buttonOf, keyEvent, modsOf, padPoll, padPolls } = await pageModule('korvelin-input.js');
const { createPlayer } = await pageModule('korvelin-player.js');

/// A KeyboardEvent's fields, with getModifierState for the locks named in `locks`.
const keyboard = (fields, locks = []) => ({ key: '', code: '', ...fields, getModifierState: (name) => locks.includes(name) });

test('each key the rules know by its browser name, the Shift keys by their side, any other as Other', () => {
  for (const [fields, code] of [
    [{ key: 'Escape', code: 'Escape' }, PlayerKey.Esc],
    [{ key: 'F1', code: 'F1' }, PlayerKey.F1],
    [{ key: '?', code: 'Slash' }, PlayerKey.Question],
    [{ key: '?', code: 'Minus' }, PlayerKey.Question],  // another layout's ?
    [{ key: 'p', code: 'KeyP' }, PlayerKey.P],
    [{ key: 'P', code: 'KeyP' }, PlayerKey.P],
    [{ key: 'Pause', code: 'Pause' }, PlayerKey.Pause],
    [{ key: 'M', code: 'KeyM' }, PlayerKey.M],
    [{ key: 'f', code: 'KeyF' }, PlayerKey.F],
    [{ key: 'PageUp', code: 'PageUp' }, PlayerKey.PageUp],
    [{ key: 'PageDown', code: 'PageDown' }, PlayerKey.PageDown],
    [{ key: 'Shift', code: 'ShiftLeft' }, PlayerKey.LeftShift],
    [{ key: 'Shift', code: 'ShiftRight' }, PlayerKey.RightShift],
    // The keys for the mouse by their place, on any layout; Enter by its name where no place is told.
    [{ key: ' ', code: 'Space' }, PlayerKey.Space],
    [{ key: 'Enter', code: 'Enter' }, PlayerKey.Enter],
    [{ key: 'Enter', code: 'NumpadEnter' }, PlayerKey.Enter],
    [{ key: 'Enter', code: '' }, PlayerKey.Enter],
    [{ key: 'ArrowUp', code: 'ArrowUp' }, PlayerKey.Up],
    [{ key: 'ArrowDown', code: 'ArrowDown' }, PlayerKey.Down],
    [{ key: 'ArrowLeft', code: 'ArrowLeft' }, PlayerKey.Left],
    [{ key: 'ArrowRight', code: 'ArrowRight' }, PlayerKey.Right],
    [{ key: '8', code: 'Numpad8' }, PlayerKey.Other],  // Num Lock on: a digit, not an arrow
    [{ key: 'x', code: 'KeyX' }, PlayerKey.Other],
    [{ key: 'Unidentified', code: '' }, PlayerKey.Other],
  ]) {
    assert.equal(keyEvent(keyboard(fields), true).code, code, JSON.stringify(fields));
  }
});

test('a key down, repeated or up, as the entry\'s flags', () => {
  const esc = { key: 'Escape', code: 'Escape' };
  assert.deepEqual(keyEvent(keyboard(esc), true), { kind: PlayerEvent.Key, code: PlayerKey.Esc, mods: 0, flags: PlayerFlag.Down });
  assert.equal(keyEvent(keyboard({ ...esc, repeat: true }), true).flags, PlayerFlag.Down | PlayerFlag.Repeat);
  assert.equal(keyEvent(keyboard(esc), false).flags, 0);
});

test('the modifiers and locks each their own bit; a Shift held without its side', () => {
  assert.equal(modsOf(keyboard({})), 0);
  for (const [fields, locks, mods] of [
    [{ shiftKey: true }, [], PlayerMod.Shift],
    [{ ctrlKey: true }, [], PlayerMod.Ctrl],
    [{ altKey: true }, [], PlayerMod.Alt],
    [{ metaKey: true }, [], PlayerMod.Meta],
    [{}, ['ScrollLock'], PlayerMod.ScrollLock],
    [{}, ['NumLock'], PlayerMod.NumLock],
    [{}, ['CapsLock'], PlayerMod.CapsLock],
    [{ shiftKey: true, ctrlKey: true, altKey: true }, ['NumLock', 'CapsLock'],
     PlayerMod.Shift | PlayerMod.Ctrl | PlayerMod.Alt | PlayerMod.NumLock | PlayerMod.CapsLock],
  ]) assert.equal(modsOf(keyboard(fields, locks)), mods, JSON.stringify([fields, locks]));
  // A browser without getModifierState tells no lock.
  assert.equal(modsOf({ shiftKey: true }), PlayerMod.Shift);
});

test('the mouse buttons as the driver\'s bits; a button the game has not is 0', () => {
  assert.deepEqual([0, 1, 2, 3, 4].map(buttonOf), [Button.Left, Button.Middle, Button.Right, 0, 0]);
});

/// A gamepad of the standard mapping as the Gamepad API gives one: `pressed` the buttons' indexes.
const gamepad = ({ pressed = [], axes = [0, 0, 0, 0], trigger = 0, buttons = 17 } = {}) => ({
  axes,
  buttons: Array.from({ length: buttons }, (_, i) => (i === PlayerGamepad.trigger
    ? { pressed: trigger > 0.5, value: trigger } : { pressed: pressed.includes(i), value: pressed.includes(i) ? 1 : 0 })),
});

test('a gamepad of the standard mapping as a Poll: its buttons by their index, the left stick, the trigger', () => {
  assert.deepEqual(padPoll(gamepad()), { code: 0, x: 0, y: 0, dx: 0 });
  for (const [index, bit] of [[0, PlayerPad.A], [1, PlayerPad.B], [3, PlayerPad.Y], [8, PlayerPad.Back],
    [9, PlayerPad.Start], [12, PlayerPad.Up], [13, PlayerPad.Down], [14, PlayerPad.Left], [15, PlayerPad.Right]]) {
    assert.equal(padPoll(gamepad({ pressed: [index] })).code, bit, `button ${index}`);
  }
  // X, the shoulders, the left trigger, the sticks' presses and the home button are none of the game's.
  assert.equal(padPoll(gamepad({ pressed: [2, 4, 5, 6, 10, 11, 16] })).code, 0);
  assert.equal(padPoll(gamepad({ pressed: [0, 1, 13] })).code, PlayerPad.A | PlayerPad.B | PlayerPad.Down);
  assert.deepEqual(padPoll(gamepad({ axes: [-0.5, 0.25, 1, 1], trigger: 0.7 })), { code: 0, x: -0.5, y: 0.25, dx: 0.7 });
  // A gamepad with fewer buttons and axes: the missing ones at rest.
  assert.deepEqual(padPoll({ axes: [], buttons: [{ pressed: true, value: 1 }] }), { code: PlayerPad.A, x: 0, y: 0, dx: 0 });
});

test('the Polls of a refresh: one a gamepad, More on all but the last; one of none without any', () => {
  assert.deepEqual(padPolls([], PlayerMod.NumLock), [{ kind: PlayerEvent.Poll, mods: PlayerMod.NumLock }]);
  const [first, second] = padPolls([gamepad({ pressed: [0] }), gamepad({ axes: [0, 1] })], 0);
  assert.equal(first.flags, PlayerFlag.More);
  assert.equal(first.code, PlayerPad.A);
  assert.equal(second.flags, 0);
  assert.equal(second.y, 1);
});

/// An entry that keeps its calls and answers each with `answers` in turn (else nothing changed).
function fakeEntry(answers = []) {
  const calls = [];
  return {
    calls,
    UTF8ToString: (text) => text,
    _korvelin_player_event: (...args) => {
      calls.push(args);
      return JSON.stringify(answers.shift() ?? { input: [], notices: [], state: { mouse: PlayerMouse.Captured } });
    },
  };
}

test('each event is one call of the entry, its missing numbers 0, its moment the page clock\'s', () => {
  const carried = [];
  const player = createPlayer((a) => carried.push(a));
  const entry = fakeEntry([{ input: [2, 1, 0], notices: [], state: { mouse: PlayerMouse.Captured, paused: 1 }, lights: { fire: 1 } }]);
  player.attach(entry);
  const before = performance.now();
  const answer = player.send({ kind: PlayerEvent.Press, code: Button.Left, x: 10, y: 20 });
  const [kind, code, flags, mods, x, y, dx, dy, ms] = entry.calls[0];
  assert.deepEqual([kind, code, flags, mods, x, y, dx, dy], [PlayerEvent.Press, Button.Left, 0, 0, 10, 20, 0, 0]);
  assert.ok(ms >= before && ms <= performance.now(), `ms ${ms}`);
  assert.deepEqual(answer.input, [2, 1, 0]);
  assert.deepEqual(carried, [answer]);
  assert.equal(player.state().paused, 1);
  assert.equal(player.lights().fire, 1);
});

test('events before the machine has started are handed over in order at its start, with their own moments', () => {
  const carried = [];
  const player = createPlayer((a) => carried.push(a));
  assert.equal(player.state().mouse, PlayerMouse.Following);
  assert.equal(player.state().running, 0);
  assert.equal(player.send({ kind: PlayerEvent.TouchSeen }), null);
  assert.equal(player.send({ kind: PlayerEvent.Key, code: PlayerKey.P, flags: PlayerFlag.Down }), null);
  const entry = fakeEntry();
  const early = performance.now();
  player.attach(entry);
  assert.deepEqual(entry.calls.map((c) => c.slice(0, 3)), [[PlayerEvent.TouchSeen, 0, 0], [PlayerEvent.Key, PlayerKey.P, PlayerFlag.Down]]);
  assert.ok(entry.calls.every((c) => c[8] <= early), 'a kept event took the moment of its handing over');
  assert.equal(carried.length, 2);
  player.send({ kind: PlayerEvent.Release, code: Button.Left });
  assert.equal(entry.calls.length, 3);
});
