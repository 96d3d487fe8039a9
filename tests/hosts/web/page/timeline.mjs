// One timeline of the player's input in a sortie, for the window (played by xdotool under Xvfb)
// and the page (played by dispatched events in headless Chromium) alike: strokes of the captured
// mouse, short clicks, a burst of clicks and held fire.
// Usage, for the window: node timeline.mjs xdotool   (the window has the focus and the mouse)
import { spawnSync } from 'node:child_process';

/// [ms after the first step, what, dx, dy]: 'move' by dx, dy pixels of the window or the canvas;
/// 'click' a left click shorter than the game's gap between mouse reads; 'down' and 'up' the left
/// button.
export const kTimeline = (() => {
  const steps = [];
  for (let i = 0; i < 12; ++i) steps.push([i * 120, 'move', ((i * 37) % 61) - 30, ((i * 23) % 31) - 15]);
  steps.push([300, 'click'], [700, 'click']);
  for (let i = 0; i < 10; ++i) steps.push([1500 + i * 40, 'click']);  // a burst
  steps.push([2200, 'down'], [2300, 'move', 20, 5], [2600, 'move', -25, -5], [3000, 'up']);  // held fire
  for (let i = 0; i < 8; ++i) steps.push([3200 + i * 150, 'move', i % 2 ? 30 : -30, i % 3 ? 8 : -8]);
  steps.push([3500, 'click'], [3900, 'down'], [4400, 'up']);
  return steps.sort((a, b) => a[0] - b[0]);
})();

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
    const button = (type) => canvas.dispatchEvent(new MouseEvent(type, { button: 0, bubbles: true }));
    const act = {
      move: (dx, dy) => document.dispatchEvent(new MouseEvent('mousemove', { movementX: dx, movementY: dy })),
      click: () => { button('mousedown'); button('mouseup'); },
      down: () => button('mousedown'),
      up: () => button('mouseup'),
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
