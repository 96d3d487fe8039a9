// What the page costs as a player meets it, in headless Chromium (tools/bench_web.mjs prints it;
// it can measure any built site, so that two builds can be measured in turns):
//   CPU          the user and system time of every process under the browser's, from /proc, in
//                % of one core: the title panel waiting; a pass, the seconds in which the jet
//                flies (pictures at the game's frame rate), steered as the test pilot steers it;
//                sorties (waits and passes) flown with fire held, the pilot shooting too
//   underruns    the audio worklet's count over the session, from the first click on
//   input delay  from an input event the page is sent (a mouse move over the canvas at the title,
//                a button of the pilot's in the flight) to the machine taking it from the page's
//                queue, which applies it to the driver at once; the worst and the median
//   floor        what Chromium costs here with the game's own work left out: an empty page with
//                only an audio worklet running (sound alone), and one that only draws a changing
//                640x200 canvas 56 times a second (compositing alone)
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

import { canvasPoint, flyLikeThePilot, openBrowser, openPage, tactic, until } from '../tests/web/browser.mjs';

const ticksPerSecond = Number(execFileSync('getconf', ['CLK_TCK'], { encoding: 'utf8' }));

function processTree(root) {
  const children = new Map();
  for (const pid of readdirSync('/proc').filter((d) => /^\d+$/.test(d))) {
    try {
      const stat = readFileSync(`/proc/${pid}/stat`, 'utf8');
      const ppid = Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]);
      if (!children.has(ppid)) children.set(ppid, []);
      children.get(ppid).push(Number(pid));
    } catch { /* gone meanwhile */ }
  }
  const all = [];
  const walk = (pid) => { all.push(pid); for (const c of children.get(pid) ?? []) walk(c); };
  walk(root);
  return all;
}

/// Seconds of CPU every process under `root` has used.
export function cpuSeconds(root) {
  let ticks = 0;
  for (const pid of processTree(root)) {
    try {
      const fields = readFileSync(`/proc/${pid}/stat`, 'utf8').split(') ')[1].split(' ');
      ticks += Number(fields[11]) + Number(fields[12]);  // utime, stime
    } catch { /* gone meanwhile */ }
  }
  return ticks / ticksPerSecond;
}

/// % of a core the browser used over `seconds` of the page's clock, and a second: its pictures,
/// the machine's wake-ups and the sound's posts.
export async function cpuOver(page, pid, seconds, during = async () => {}) {
  const counts = () => page.evaluate(() => {
    const k = window.korvelin ?? {};
    return [performance.now(), k.presents ?? 0, k.wakes ?? NaN, k.posts ?? NaN];
  });
  const before = await counts();
  const cpu = cpuSeconds(pid);
  const end = Date.now() + seconds * 1000;
  while (Date.now() < end) await during();
  const after = await counts();
  const wall = (after[0] - before[0]) / 1000;
  const rate = (i) => (after[i] - before[i]) / wall;
  return { percent: ((cpuSeconds(pid) - cpu) / wall) * 100, presents: rate(1), wakes: rate(2), posts: rate(3) };
}

// Installed before the page's scripts: each input event of the kinds the page always passes on is
// stamped as it is dispatched, and the page's queue handing input to the machine (takeInput)
// closes the stamps waiting. Measures any build of the page without a change to it.
function watchInput() {
  const waiting = [];
  const delays = [];
  window.inputDelays = delays;
  const stamp = (e) => {
    const title = e.type === 'mousemove' && e.target?.id === 'screen' && !document.pointerLockElement;
    if (title || e.type === 'mousedown' || e.type === 'mouseup') waiting.push(performance.now());
  };
  for (const type of ['mousemove', 'mousedown', 'mouseup']) window.addEventListener(type, stamp, true);
  let made;
  Object.defineProperty(window, 'createKorvelin', {
    configurable: true,
    get: () => made && ((options) => {
      const take = options.page.takeInput;
      options.page.takeInput = (into) => {
        const n = take.call(options.page, into);
        if (n > 0 && waiting.length > 0) {
          const now = performance.now();
          for (const at of waiting.splice(0)) delays.push(now - at);
        }
        return n;
      };
      return made(options);
    }),
    set: (f) => { made = f; },
  });
}

const sorted = (values) => [...values].sort((a, b) => a - b);
const median = (values) => (values.length ? sorted(values)[values.length >> 1] : NaN);

/// One session of the page in `site`: the title for `titleSeconds`, mouse moves over it, BEGIN,
/// the take-off, a pass flown for up to `passSeconds`, then sorties with fire held for
/// `sortieSeconds`. `pacingSeconds` > 0 also measures the pacing at the title.
export async function measurePage(site, { titleSeconds = 10, passSeconds = 40, sortieSeconds = 20, pacingSeconds = 0 } = {}) {
  const session = await openBrowser(site);
  try {
    const pid = session.browser.process().pid;
    const page = await session.browser.newPage();
    await page.evaluateOnNewDocument(watchInput);
    await page.goto(session.url, { waitUntil: 'load' });
    await until(page, () => window.korvelin.phase === 'AwaitPanelChoice', null, 'the title panel');
    await page.evaluate(() => new Promise((r) => setTimeout(r, 3000)));  // the title's tune dies away
    const figures = {};
    figures.title = await cpuOver(page, pid, titleSeconds);
    if (pacingSeconds > 0) {
      const [e0, w0] = await page.evaluate(() => [window.korvelin.emulated, performance.now()]);
      await page.evaluate((s) => new Promise((r) => setTimeout(r, s * 1000)), pacingSeconds);
      const [e1, w1] = await page.evaluate(() => [window.korvelin.emulated, performance.now()]);
      figures.pacing = (e1 - e0) / ((w1 - w0) / 1000);
    }
    // Mouse moves over the title, 60 of them at an odd spacing against the refresh.
    await page.evaluate(() => new Promise((done) => {
      const canvas = document.getElementById('screen');
      const r = canvas.getBoundingClientRect();
      let i = 0;
      const timer = setInterval(() => {
        const x = r.left + (r.width * (200 + (i % 2) * 20)) / 640;
        canvas.dispatchEvent(new MouseEvent('mousemove', { clientX: x, clientY: r.top + (r.height * 97) / 200, bubbles: true }));
        if (++i === 60) {
          clearInterval(timer);
          done();
        }
      }, 97);
    }));
    await page.evaluate(() => new Promise((r) => setTimeout(r, 200)));
    figures.titleDelays = await page.evaluate(() => window.inputDelays.splice(0));

    await page.mouse.move(...(await canvasPoint(page, tactic.beginX, tactic.labelY)));
    await until(page, (x) => window.korvelin.mouse?.x === x, tactic.beginX, 'the mouse on BEGIN');
    await page.mouse.down();
    await page.mouse.up();
    await until(page, () => window.korvelin.phase === 'TakeOff', null, 'the take-off');
    await page.mouse.down({ button: 'right' });
    await page.mouse.up({ button: 'right' });
    await until(page, () => window.korvelin.phases.includes('EvaderPass'), null, 'a pass', 30000);
    await page.evaluate(() => window.inputDelays.splice(0));
    const flight = flyLikeThePilot(page, passSeconds + 5);
    const flying = [];
    for (let i = 0; i < passSeconds; ++i) {
      const w = await cpuOver(page, pid, 1);
      if (w.presents >= 15) flying.push(w);
    }
    await flight;
    const mean = (key) => flying.reduce((sum, w) => sum + w[key], 0) / Math.max(flying.length, 1);
    figures.pass = { percent: mean('percent'), presents: mean('presents'), wakes: mean('wakes'),
                     posts: mean('posts'), seconds: flying.length };
    const sorties = flyLikeThePilot(page, sortieSeconds + 1, true);
    figures.sorties = await cpuOver(page, pid, sortieSeconds);
    await sorties;
    figures.flightDelays = await page.evaluate(() => window.inputDelays.splice(0));
    figures.stillFlying = await page.evaluate(() => window.korvelin.ended === null);
    figures.underruns = await page.evaluate(() => window.korvelin.audio.underruns);
    figures.audioState = await page.evaluate(() => window.korvelin.audio.state);
    await page.close();
    const delays = [...figures.titleDelays, ...figures.flightDelays];
    figures.worstDelay = delays.length ? Math.max(...delays) : NaN;
    figures.medianDelay = median(delays);
    figures.worstTitleDelay = figures.titleDelays.length ? Math.max(...figures.titleDelays) : NaN;
    figures.worstFlightDelay = figures.flightDelays.length ? Math.max(...figures.flightDelays) : NaN;
    return figures;
  } finally {
    await session.close();
  }
}

const kFloorAudio = `class Quiet extends AudioWorkletProcessor {
  process(inputs, outputs) { outputs[0][0].fill(0); return true; }
}
registerProcessor('quiet', Quiet);
`;
const kFloorPage = `<!doctype html><html><body style="margin:0;background:#000">
<canvas id="screen" width="640" height="200" style="width:1162px;height:871px;image-rendering:pixelated"></canvas>
<script>
const what = location.hash.slice(1);
window.korvelin = { presents: 0 };
if (what === 'sound') {
  const start = async () => {
    const context = new AudioContext({ sampleRate: 48000, latencyHint: 'interactive' });
    await context.audioWorklet.addModule('quiet.js');
    new AudioWorkletNode(context, 'quiet', { numberOfInputs: 0, outputChannelCount: [1] }).connect(context.destination);
    await context.resume();
    window.korvelin.sound = context.state;
  };
  document.addEventListener('mousedown', start, { once: true });
} else if (what.startsWith('pictures')) {
  const canvas = document.getElementById('screen');
  const draw = (what === 'pictures' ? canvas.transferControlToOffscreen() : canvas).getContext('2d', { alpha: false });
  const image = draw.createImageData(640, 200);
  let frame = 0;
  setInterval(() => {
    frame += 1;
    const x = (frame * 7) % 560;
    for (let y = 60; y < 100; ++y) {
      for (let i = 0; i < 80; ++i) image.data.set([255 * (frame & 1), 170, 0, 255], ((y * 640) + x + i) * 4);
    }
    draw.putImageData(image, 0, 0, x, 60, 80, 40);
    window.korvelin.presents += 1;
  }, 1000 / 56);
}
</script></body></html>`;

/// The floor of this machine's headless Chromium: % of a core with only an audio worklet running
/// (`sound`), and with only a canvas drawn 56 times a second (`pictures`), over `seconds`.
export async function measureFloor(seconds = 10) {
  const site = mkdtempSync(join(tmpdir(), 'korvelin-floor-'));
  writeFileSync(join(site, 'index.html'), kFloorPage);
  writeFileSync(join(site, 'quiet.js'), kFloorAudio);
  const session = await openBrowser(site);
  try {
    const pid = session.browser.process().pid;
    const floor = {};
    for (const what of (process.env.FLOOR_KINDS ?? 'empty,sound,pictures').split(',')) {
      const page = await openPage(session, `#${what}`);
      if (what === 'sound') {
        await page.mouse.click(10, 10);
        await until(page, () => window.korvelin.sound === 'running', null, 'the worklet running');
      }
      await page.evaluate(() => new Promise((r) => setTimeout(r, 1000)));
      floor[what] = await cpuOver(page, pid, seconds);
      await page.close();
    }
    return floor;
  } finally {
    await session.close();
    rmSync(site, { recursive: true, force: true });
  }
}
