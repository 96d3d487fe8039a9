// The player's rules of the page (korvelin-rules.js) as tables of cases: each a start and the
// events that follow, against the machine's input, what the page is told to do and the state.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { pageModule } from './page_modules.mjs';

const { Button, Input, Shift, kSpeeds } = await pageModule('korvelin-constants.js');
const { initialState, kLockEscapeMs, next, shiftState } = await pageModule('korvelin-rules.js');

const L = Button.Left;
const R = Button.Right;
const M = Button.Middle;
const down = (bit) => [Input.ButtonDown, bit, 0];
const up = (bit) => [Input.ButtonUp, bit, 0];
const pause = (on) => [Input.Pause, on ? 1 : 0, 0];

// Starts: a game running with the mouse followed, captured (locked), or released.
const running = () => next(initialState(), { type: 'begin', replaying: false, now: 0, locked: false }).state;
const captured = () => ({ ...running(), mode: 'captured' });
const released = () => ({ ...running(), mode: 'released' });
const withHelp = (s) => ({ ...s, helpReady: true });

/// Runs `events` (each with `now` 1000 and the pointer unlocked unless it says otherwise) from
/// `state`: all the input and effects, the last answer's consumed, and the state after.
function run(state, events) {
  const input = [];
  const effects = [];
  let consumed = false;
  for (const e of events) {
    const answer = next(state, { now: 1000, locked: false, ...e });
    input.push(...answer.input);
    effects.push(...answer.effects);
    ({ consumed, state } = answer);
  }
  return { input, effects, consumed, state };
}

const cases = [
  // [what, start, events, { input, effects, state fields, consumed }]
  ['a left click over the followed mouse goes to the game and captures', running,
   [{ type: 'press', bit: L, at: [10, 20] }],
   { input: [[Input.MoveTo, 10, 20], down(L)], effects: ['capture'], consumed: true }],
  ['a middle click over the followed mouse goes to the game without capturing', running,
   [{ type: 'press', bit: M, at: [10, 20] }],
   { input: [[Input.MoveTo, 10, 20], down(M)], effects: [] }],
  ['a button the game has not does nothing', running, [{ type: 'press', bit: 0, at: [1, 1] }],
   { input: [], effects: [], consumed: true }],
  ['a click on the released mouse only captures', released, [{ type: 'press', bit: R, at: [1, 1] }],
   { input: [], effects: ['capture'] }],
  ['a middle click on the released mouse does nothing', released, [{ type: 'press', bit: M, at: [1, 1] }],
   { input: [], effects: [] }],
  ['a middle click on the captured mouse releases it, not the game\'s', captured,
   [{ type: 'press', bit: M, at: [1, 1] }], { input: [], effects: ['release'], state: { releasing: true } }],
  ['the button held is let go once', captured,
   [{ type: 'press', bit: L, at: [1, 1] }, { type: 'unpress', bit: L }, { type: 'unpress', bit: L }],
   { input: [down(L), up(L)], state: { held: 0 } }],
  ['a lock the browser ends lifts the buttons and releases the mouse', captured,
   [{ type: 'press', bit: L, at: [1, 1] }, { type: 'press', bit: R, at: [1, 1] }, { type: 'lock', locked: false }],
   { input: [down(L), down(R), up(L), up(R)], state: { mode: 'released', held: 0, lockEndedAt: 1000 } }],
  ['the lock the page ends leaves no Esc window', captured,
   [{ type: 'press', bit: M, at: [1, 1] }, { type: 'lock', locked: false }],
   { state: { mode: 'released', lockEndedAt: -Infinity, releasing: false } }],
  ['a lock gained captures, the motion carried so far dropped', () => ({ ...running(), carryX: 0.5 }),
   [{ type: 'lock', locked: true }], { state: { mode: 'captured', carryX: 0, carryY: 0 } }],
  ['the pointer over the followed mouse moves it', running, [{ type: 'hover', x: 5, y: 6 }],
   { input: [[Input.MoveTo, 5, 6]] }],
  ['the pointer over a released mouse moves nothing', released, [{ type: 'hover', x: 5, y: 6 }], { input: [] }],
  ['the pointer over a mouse locked before the page knows moves nothing', running,
   [{ type: 'hover', x: 5, y: 6, locked: true }], { input: [] }],
  ['relative motion is passed on in whole pixels, the fractions carried', captured,
   [{ type: 'motion', dx: 0.6, dy: 0.6 }, { type: 'motion', dx: 0.6, dy: 0.6 }, { type: 'motion', dx: 2, dy: 0 }],
   { input: [[Input.MoveBy, 1, 1], [Input.MoveBy, 2, 0]] }],
  ['relative motion of a mouse not captured is not applied', running, [{ type: 'motion', dx: 5, dy: 5 }], { input: [] }],
  ['a drag steers whether or not the mouse is captured', running, [{ type: 'drag', dx: 3, dy: 1 }],
   { input: [[Input.MoveBy, 3, 1]] }],
  ['nothing steers in a replay', () => ({ ...running(), replaying: true }),
   [{ type: 'press', bit: L, at: [1, 1] }, { type: 'drag', dx: 3, dy: 1 }, { type: 'hover', x: 1, y: 1 }],
   { input: [], effects: [] }],
  ['P pauses, lets go of the buttons held and resumes', captured,
   [{ type: 'press', bit: L, at: [1, 1] }, { type: 'key', key: 'p' }, { type: 'key', key: 'P' }],
   { input: [down(L), up(L), pause(true), pause(false)], effects: ['pause', 'resume'], consumed: true,
     state: { paused: false } }],
  ['a click while paused is not the game\'s', () => ({ ...captured(), paused: true }),
   [{ type: 'press', bit: L, at: [1, 1] }], { input: [], consumed: true }],
  ['a hidden page pauses; the click that resumes is not the game\'s', captured,
   [{ type: 'hidden' }, { type: 'press', bit: L, at: [1, 1] }],
   { input: [pause(true), pause(false)], effects: ['pause', 'resume'], state: { paused: false, pausedWhileHidden: false } }],
  ['a hidden page resumed by a key: the key is not the game\'s', captured,
   [{ type: 'hidden' }, { type: 'key', key: 'Escape' }],
   { input: [pause(true), pause(false)], consumed: true }],
  ['a page hidden while paused stays paused as it was', () => ({ ...captured(), paused: true }),
   [{ type: 'hidden' }], { input: [], state: { pausedWhileHidden: false } }],
  ['a touch that resumes a hidden page steers nothing', running,
   [{ type: 'hidden' }, { type: 'touch' }], { effects: ['pause', 'resume'], consumed: true }],
  ['a touch on the picture begins a drag', running, [{ type: 'touch' }], { effects: ['track-touch'] }],
  ['Esc while locked releases, not the game\'s', captured, [{ type: 'key', key: 'Escape', locked: true }],
   { input: [], effects: ['release'], consumed: false }],
  ['Esc while locked with the keys locked (fullscreen) is the game\'s, as in the window', captured,
   [{ type: 'key', key: 'Escape', locked: true, keysLocked: true }],
   { input: [[Input.EscPress, 0, 0]], effects: [], state: { mode: 'captured' } }],
  ['the Esc that ended the lock is not the game\'s, the next one is', captured,
   [{ type: 'lock', locked: false, now: 1000 }, { type: 'key', key: 'Escape', now: 1000 + kLockEscapeMs - 1 },
    { type: 'key', key: 'Escape', now: 1000 + kLockEscapeMs }],
   { input: [[Input.EscPress, 0, 0]] }],
  ['Esc with its modifiers and locks, repeated, goes to the game with the shift bits', running,
   [{ type: 'key', key: 'Escape', shift: true, numLock: true, capsLock: true, repeat: true }],
   { input: [[Input.EscPress, Shift.Left | Shift.NumLock | Shift.CapsLock, 0]], consumed: false }],
  ['Esc when no program runs is nobody\'s', initialState, [{ type: 'key', key: 'Escape' }], { input: [] }],
  ['Page Up and Down step the speed within its steps', running,
   [...Array(kSpeeds.length).fill({ type: 'key', key: 'PageUp' }), { type: 'key', key: 'PageDown' }],
   { input: [...kSpeeds.slice(kSpeeds.indexOf(100) + 1), ...Array(kSpeeds.indexOf(100) + 1).fill(kSpeeds.at(-1)),
     kSpeeds.at(-2)].map((s) => [Input.Speed, s, 0]) }],
  ['the page\'s keys with Ctrl, Alt or a repeat are not the page\'s', running,
   [{ type: 'key', key: 'p', ctrl: true }, { type: 'key', key: 'm', alt: true }, { type: 'key', key: 'f', repeat: true }],
   { input: [], effects: [], consumed: false }],
  ['M mutes, F asks for fullscreen', running, [{ type: 'key', key: 'M' }, { type: 'key', key: 'f' }],
   { effects: ['toggle-mute', 'toggle-fullscreen'], consumed: true }],
  ['a key the page has not is the browser\'s', running, [{ type: 'key', key: 'x' }], { input: [], consumed: false }],
  ['? opens the card and pauses; Esc closes it and resumes', () => withHelp(captured()),
   [{ type: 'key', key: '?', locked: true }, { type: 'key', key: 'Escape', locked: false }],
   { input: [pause(true), pause(false)], effects: ['show-help', 'pause', 'release', 'hide-help', 'resume'],
     consumed: true, state: { help: false, paused: false } }],
  ['a card opened while paused leaves the game paused when it closes', () => withHelp({ ...running(), paused: true }),
   [{ type: 'help-button' }, { type: 'help-button' }],
   { input: [], effects: ['show-help', 'hide-help'], state: { paused: true } }],
  ['a click on the card closes it and is not the game\'s', () => withHelp(running()),
   [{ type: 'help-button' }, { type: 'press', bit: L, at: [1, 1] }],
   { input: [pause(true), pause(false)], state: { help: false, held: 0 } }],
  ['a repeated ? neither opens nor closes the card', () => withHelp(running()),
   [{ type: 'key', key: '?', repeat: true }], { effects: [], consumed: true }],
  ['no card before its words have come', running, [{ type: 'help-button' }], { effects: [], state: { help: false } }],
  ['the card opens by itself on a first visit only', initialState,
   [{ type: 'help-ready', firstVisit: false }], { effects: [], state: { helpReady: true } }],
  ['the card of a first visit before any program pauses nothing', initialState,
   [{ type: 'help-ready', firstVisit: true }, { type: 'help-card' }],
   { input: [], effects: ['show-help', 'hide-help'], consumed: true }],
  ['FIRE holds the left button until it is let go', running,
   [{ type: 'touch-press', bit: L }, { type: 'touch-press', bit: L }, { type: 'touch-unpress', bit: L }],
   { input: [down(L), up(L)], effects: ['hold-pointer', 'hold-pointer'], state: { touchHeld: 0, held: 0 } }],
  ['a pause lets go of FIRE; its release after is nothing', running,
   [{ type: 'touch-press', bit: L }, { type: 'touch-key', key: 'pause' }, { type: 'touch-unpress', bit: L }],
   { input: [down(L), up(L), pause(true)], state: { touchHeld: 0, paused: true } }],
  ['SOUND mutes', running, [{ type: 'touch-key', key: 'sound' }], { effects: ['toggle-mute'], consumed: true }],
  ['the focus lost lets go of the buttons', captured,
   [{ type: 'press', bit: L, at: [1, 1] }, { type: 'blur' }], { input: [down(L), up(L)], state: { held: 0 } }],
  ['leaving fullscreen after the lock was lost takes the capture back', captured,
   [{ type: 'key', key: 'f' }, { type: 'fullscreen', full: true }, { type: 'key', key: 'f' },
    { type: 'lock', locked: false }, { type: 'fullscreen', full: false }],
   { effects: ['toggle-fullscreen', 'toggle-fullscreen', 'capture'], state: { lockEndedAt: -Infinity } }],
  ['leaving fullscreen before the lock is lost takes the capture back', captured,
   [{ type: 'key', key: 'f' }, { type: 'fullscreen', full: true, locked: true },
    { type: 'key', key: 'f', locked: true }, { type: 'fullscreen', full: false, locked: true },
    { type: 'lock', locked: false }],
   { effects: ['toggle-fullscreen', 'toggle-fullscreen', 'capture'], state: { mode: 'released' } }],
  ['a lock lost long after fullscreen was left stays lost', captured,
   [{ type: 'fullscreen-button' }, { type: 'fullscreen', full: false, locked: true },
    { type: 'lock', locked: false, now: 1000 + kLockEscapeMs }],
   { effects: ['toggle-fullscreen'], state: { mode: 'released' } }],
  ['leaving fullscreen with the mouse not captured captures nothing', running,
   [{ type: 'fullscreen-button' }, { type: 'fullscreen', full: false }], { effects: ['toggle-fullscreen'] }],
  ['the end lets go of the buttons and of the lock', captured,
   [{ type: 'press', bit: R, at: [1, 1] }, { type: 'end', locked: true }],
   { input: [down(R), up(R)], effects: ['release'], state: { running: false } }],
  ['a program begins at the start speed, the mouse followed and unpaused',
   () => ({ ...captured(), paused: true, pausedWhileHidden: true, held: L, speedIndex: 0 }),
   [{ type: 'begin', replaying: true, locked: true }],
   { effects: ['release'], state: { mode: 'following', paused: false, pausedWhileHidden: false, held: 0,
     replaying: true, speedIndex: kSpeeds.indexOf(100) } }],
];

for (const [what, start, events, want] of cases) {
  test(what, () => {
    const got = run(start(), events);
    if (want.input) assert.deepEqual(got.input, want.input, 'input');
    if (want.effects) assert.deepEqual(got.effects, want.effects, 'effects');
    if (want.consumed !== undefined) assert.equal(got.consumed, want.consumed, 'consumed');
    for (const [field, value] of Object.entries(want.state ?? {})) assert.equal(got.state[field], value, field);
  });
}

test('every pair of a state and an event gives a state of the same fields and input the machine takes', () => {
  const starts = [initialState, running, captured, released, () => withHelp({ ...captured(), help: true, paused: true }),
    () => ({ ...running(), paused: true, pausedWhileHidden: true }), () => ({ ...running(), replaying: true })];
  const events = [
    { type: 'press', bit: L, at: [0, 0] }, { type: 'press', bit: M, at: [0, 0] }, { type: 'unpress', bit: L },
    { type: 'hover', x: 1, y: 1 }, { type: 'motion', dx: 1, dy: 1 }, { type: 'drag', dx: 1, dy: 1 }, { type: 'touch' },
    { type: 'touch-press', bit: R }, { type: 'touch-unpress', bit: R }, { type: 'touch-key', key: 'pause' },
    { type: 'key', key: 'Escape' }, { type: 'key', key: '?' }, { type: 'key', key: 'p' }, { type: 'key', key: 'PageUp' },
    { type: 'lock', locked: true }, { type: 'lock', locked: false }, { type: 'blur' }, { type: 'hidden' },
    { type: 'fullscreen-button' }, { type: 'fullscreen', full: false }, { type: 'help-button' }, { type: 'help-card' },
    { type: 'help-ready', firstVisit: true }, { type: 'begin', replaying: false }, { type: 'end' },
  ];
  const fields = Object.keys(initialState()).sort();
  const kinds = new Set(Object.values(Input));
  for (const start of starts) {
    for (const e of events) {
      const before = start();
      const { state, input } = next(before, { now: 1000, locked: false, ...e });
      assert.deepEqual(Object.keys(state).sort(), fields, `${e.type}: the state's fields`);
      assert.ok(input.every(([kind, a, b]) => kinds.has(kind) && Number.isInteger(a) && Number.isInteger(b)),
                `${e.type}: input ${JSON.stringify(input)}`);
      assert.ok(state.mode === 'following' || state.mode === 'captured' || state.mode === 'released', e.type);
      if (!state.running) assert.ok(!input.some(([kind]) => kind === Input.Pause), `${e.type}: a pause with no program`);
      if (e.type !== 'begin') assert.deepEqual(before, start(), `${e.type}: the state given was changed`);
    }
  }
});

test('the shift bits: Shift, Ctrl, Alt and the locks each their own', () => {
  assert.equal(shiftState({}), 0);
  assert.equal(shiftState({ shift: true, ctrl: true, alt: true, scrollLock: true, numLock: true, capsLock: true }),
               Shift.Left | Shift.Ctrl | Shift.Alt | Shift.ScrollLock | Shift.NumLock | Shift.CapsLock);
});

test('an event the rules do not know is an error, not ignored', () => {
  assert.throws(() => next(initialState(), { type: 'wheel', now: 0, locked: false }), /no such event/);
});
