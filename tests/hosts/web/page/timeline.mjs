// One timeline of the player's input in a sortie, for the window (played by xdotool under Xvfb)
// and the page (played by dispatched events in headless Chromium) alike: strokes of the captured
// mouse, short clicks, a burst of clicks and held fire; then fire held through a pause (P, P) and
// then through a release of the mouse (a middle click), and a Shift+Esc (which the game ignores)
// while it is still held: the game's in both hosts once the mouse is released, and a key line the
// flight has at once, where a button's line may wait for the game's next look at the mouse. The
// timeline ends with the mouse released. Both hosts' flights end with the same lines
// (kHeldTail).
// Usage, for the window: node timeline.mjs xdotool   (the window has the focus and the mouse)
import { spawnSync } from 'node:child_process';

/// [ms after the first step, what, dx, dy]: 'move' by dx, dy pixels of the window or the canvas;
/// 'click' a left click shorter than the game's gap between mouse reads; 'down' and 'up' the left
/// button; 'pause' the P key; 'release' a middle click, which releases the captured mouse;
/// 'shiftEsc' Esc with the left Shift held.
export const kTimeline = (() => {
  const steps = [];
  for (let i = 0; i < 12; ++i) steps.push([i * 120, 'move', ((i * 37) % 61) - 30, ((i * 23) % 31) - 15]);
  steps.push([300, 'click'], [700, 'click']);
  for (let i = 0; i < 10; ++i) steps.push([1500 + i * 40, 'click']);  // a burst
  steps.push([2200, 'down'], [2300, 'move', 20, 5], [2600, 'move', -25, -5], [3000, 'up']);  // held fire
  for (let i = 0; i < 8; ++i) steps.push([3200 + i * 150, 'move', i % 2 ? 30 : -30, i % 3 ? 8 : -8]);
  steps.push([3500, 'click'], [3900, 'down'], [4400, 'up']);
  // Held through a pause and a release of the mouse, 300 ms at least between two changes, as the
  // clicks above.
  steps.push([4700, 'down'], [5000, 'pause'], [5400, 'pause'], [5700, 'release'], [6000, 'shiftEsc'], [6500, 'up']);
  return steps.sort((a, b) => a[0] - b[0]);
})();

/// A flight's press, release, key and hold lines, their times left out ("press left", ...).
export const buttonLines = (flight) => flight.split('\n').map((l) => l.split(' ').slice(1).join(' '))
  .filter((l) => /^(press|release|key|hold) /.test(l));

/// The last of buttonLines of a flight of the timeline ended by a plain Esc right after it (the
/// page's click that captures the mouse again, and its Esc that releases it, are no lines): each
/// held button goes up at its own release, neither at the pause nor at the release of the mouse.
export const kHeldTail = [
  'press left', 'hold shift on', 'key esc', 'release left',  // through P, P and the middle click
  'hold shift off', 'key esc',  // the end
];

/// The timeline by xdotool, each step at its moment of the wall clock.
export function playByXdotool(timeline = kTimeline) {
  const start = Date.now();
  for (const [at, what, dx, dy] of timeline) {
    const wait = start + at - Date.now();
    if (wait > 0) Atomics.wait(new Int32Array(new SharedArrayBuffer(4)), 0, 0, wait);
    const args = {
      move: ['mousemove_relative', '--', String(dx), String(dy)],
      click: ['click', '1'],
      down: ['mousedown', '1'],
      up: ['mouseup', '1'],
      pause: ['key', 'p'],
      release: ['click', '2'],
      shiftEsc: ['key', 'shift+Escape'],
    }[what];
    const run = spawnSync('xdotool', args, { stdio: 'inherit' });
    if (run.status !== 0) throw new Error(`xdotool ${args.join(' ')} failed`);
  }
}

/// The timeline in the page, by events of its own making at their moments (run inside the page):
/// motion as the captured mouse's, the buttons on the canvas. Resolves when the last step is done.
export function playInPage(page, timeline = kTimeline) {
  return page.evaluate((steps) => new Promise((done) => {
    const canvas = document.getElementById('screen');
    const button = (type, which = 0) => canvas.dispatchEvent(new MouseEvent(type, { button: which, bubbles: true }));
    const key = (type, init) => document.dispatchEvent(new KeyboardEvent(type, { bubbles: true, ...init }));
    const act = {
      move: (dx, dy) => document.dispatchEvent(new MouseEvent('mousemove', { movementX: dx, movementY: dy })),
      click: () => { button('mousedown'); button('mouseup'); },
      down: () => button('mousedown'),
      up: () => button('mouseup'),
      pause: () => { key('keydown', { key: 'p', code: 'KeyP' }); key('keyup', { key: 'p', code: 'KeyP' }); },
      release: () => { button('mousedown', 1); button('mouseup', 1); },
      shiftEsc: () => {
        key('keydown', { key: 'Shift', code: 'ShiftLeft', shiftKey: true });
        key('keydown', { key: 'Escape', code: 'Escape', shiftKey: true });
        key('keyup', { key: 'Escape', code: 'Escape', shiftKey: true });
        key('keyup', { key: 'Shift', code: 'ShiftLeft' });
      },
    };
    const start = performance.now();
    let next = 0;
    const step = () => {
      while (next < steps.length && performance.now() - start >= steps[next][0]) {
        const [, what, dx, dy] = steps[next++];
        act[what](dx, dy);
      }
      if (next < steps.length) setTimeout(step, Math.max(0, steps[next][0] - (performance.now() - start)));
      else done();
    };
    step();
  }), timeline);
}

if (import.meta.url === `file://${process.argv[1]}` && process.argv[2] === 'xdotool') playByXdotool();
