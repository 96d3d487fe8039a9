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
//   sound latency  in a pass, once a second: the samples waiting in the worklet's ring and the
//                browser's own latency (the context's base and output latency), the median
//   floor        what Chromium costs here with the game's own work left out: an empty page with
//                only an audio worklet running (sound alone), and one that only draws a changing
//                640x200 canvas 56 times a second (compositing alone); FLOOR_KINDS tries their
//                parts and other ways of playing and showing, one at a time (kFloorPage)
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

import { canvasPoint, flyLikeThePilot, openBrowser, openPage, tactic, until } from '../tests/hosts/web/page/browser.mjs';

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
  // The sound device the page opens, for its latency.
  const Context = window.AudioContext;
  if (Context) {
    window.AudioContext = function AudioContext(...args) {
      const context = new Context(...args);
      window.soundDevice = context;
      return context;
    };
    window.AudioContext.prototype = Context.prototype;
  }
}

// The sound's latency now, in ms: the samples waiting in the worklet's ring (its last report)
// and the browser's own (the context's base and output latency); null before the sound runs.
const soundLatencyNow = (page) => page.evaluate(() => {
  const context = window.soundDevice;
  const waiting = window.korvelin?.audio?.waiting;
  if (!context || context.state !== 'running' || waiting === undefined) return null;
  return (waiting / 48000 + context.baseLatency + (context.outputLatency || 0)) * 1000;
});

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
    const latencies = [];
    for (let i = 0; i < passSeconds; ++i) {
      const w = await cpuOver(page, pid, 1);
      if (w.presents >= 15) flying.push(w);
      const latency = await soundLatencyNow(page);
      if (latency !== null) latencies.push(latency);
    }
    figures.soundLatency = median(latencies);
    figures.soundLatencies = latencies;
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
  constructor(options) { super(); this.tone = options.processorOptions.tone; this.n = 0; }
  process(inputs, outputs) {
    const out = outputs[0][0];
    if (!this.tone) out.fill(0);
    else for (let i = 0; i < out.length; ++i) out[i] = ((this.n++ >> 5) & 1) ? 0.1 : -0.1;
    return true;
  }
}
registerProcessor('quiet', Quiet);
`;
// The floor's page: `#sound` or `#pictures`, each with options after a `+` to try one way of
// showing or playing at a time (FLOOR_KINDS=pictures,pictures+desync ...):
//   pictures: main (the canvas drawn on the page's thread, not an OffscreenCanvas), desync (a
//             `desynchronized` context), smooth (no `image-rendering: pixelated`), willchange
//             (`will-change: transform`), small (shown at 640x200, unscaled), whole (the whole
//             picture put, not its rectangle), bitmap (drawImage of an ImageBitmap), a number (so
//             many pictures a second, 56 else)
//   sound:    native (the context at the output's own rate, not 48000 Hz), balanced, playback
//             or a number (the context's latencyHint, 'interactive' else), postsN (the worklet
//             sent its samples N times a second from a timer, 60 as the page does), unsent
//             (postsN's timer and samples, none posted), page (the page's own worklet,
//             korvelin-audio.js, not one that plays silence), tone (the silent worklet playing a
//             square wave instead)
const kFloorPage = `<!doctype html><html><body style="margin:0;background:#000">
<canvas id="screen" width="640" height="200" style="width:1162px;height:871px;image-rendering:pixelated"></canvas>
<script>
const [what, ...options] = location.hash.slice(1).split('+');
const has = (o) => options.includes(o);
window.korvelin = { presents: 0 };
if (what === 'sound') {
  const start = async () => {
    const named = ['native', 'page', 'tone', 'unsent'];
    const hint = options.find((o) => !o.startsWith('posts') && !named.includes(o)) ?? 'interactive';
    const context = new AudioContext({ ...(has('native') ? {} : { sampleRate: 48000 }),
                                       latencyHint: isNaN(Number(hint)) ? hint : Number(hint) });
    window.korvelin.rate = context.sampleRate;
    const [module, processor] = has('page') ? ['korvelin-audio.js', 'korvelin-sound'] : ['quiet.js', 'quiet'];
    await context.audioWorklet.addModule(module);
    const node = new AudioWorkletNode(context, processor, { numberOfInputs: 0, outputChannelCount: [1],
                                                           processorOptions: { tone: has('tone') } });
    node.connect(context.destination);
    await context.resume();
    window.korvelin.sound = context.state;
    window.korvelin.latency = context.baseLatency + (context.outputLatency || 0);
    const posts = options.find((o) => o.startsWith('posts'));
    if (posts) {
      const perSecond = Number(posts.slice(5)) || 60;
      setInterval(() => {
        const samples = new Int16Array(48000 / perSecond).map((v, i) => ((i >> 4) & 1 ? 3000 : -3000));
        if (!has('unsent')) node.port.postMessage({ samples, speed: 100 }, [samples.buffer]);
      }, 1000 / perSecond);
    }
  };
  document.addEventListener('mousedown', start, { once: true });
} else if (what === 'pictures') {
  const canvas = document.getElementById('screen');
  if (has('smooth')) canvas.style.imageRendering = 'auto';
  if (has('willchange')) canvas.style.willChange = 'transform';
  if (has('small')) Object.assign(canvas.style, { width: '640px', height: '200px' });
  const surface = has('main') ? canvas : canvas.transferControlToOffscreen();
  const draw = surface.getContext('2d', { alpha: false, desynchronized: has('desync') });
  const image = draw.createImageData(640, 200);
  let frame = 0;
  setInterval(() => {
    frame += 1;
    const x = (frame * 7) % 560;
    for (let y = 60; y < 100; ++y) {
      for (let i = 0; i < 80; ++i) image.data.set([255 * (frame & 1), 170, 0, 255], ((y * 640) + x + i) * 4);
    }
    if (has('bitmap')) createImageBitmap(image, x, 60, 80, 40).then((b) => { draw.drawImage(b, x, 60); b.close(); });
    else if (has('whole')) draw.putImageData(image, 0, 0);
    else draw.putImageData(image, 0, 0, x, 60, 80, 40);
    window.korvelin.presents += 1;
  }, 1000 / (Number(options.find((o) => Number(o) > 0)) || 56));
}
</script></body></html>`;

/// The floor of this machine's headless Chromium: % of a core with only an audio worklet running
/// (`sound`), and with only a canvas drawn 56 times a second (`pictures`), over `seconds`; the kinds
/// FLOOR_KINDS names, `sound+page` with the worklet FLOOR_WORKLET names (this tree's by default).
export async function measureFloor(seconds = 10) {
  const site = mkdtempSync(join(tmpdir(), 'korvelin-floor-'));
  writeFileSync(join(site, 'index.html'), kFloorPage);
  writeFileSync(join(site, 'quiet.js'), kFloorAudio);
  const worklet = process.env.FLOOR_WORKLET ?? new URL('../src/hosts/web/page/korvelin-audio.js', import.meta.url);
  writeFileSync(join(site, 'korvelin-audio.js'), readFileSync(worklet));
  const session = await openBrowser(site);
  try {
    const pid = session.browser.process().pid;
    const floor = {};
    for (const what of (process.env.FLOOR_KINDS ?? 'empty,sound,pictures').split(',')) {
      const page = await openPage(session, `#${what}`);
      if (what.startsWith('sound')) {
        await page.mouse.click(10, 10);
        await until(page, () => window.korvelin.sound === 'running', null, 'the worklet running');
      }
      await page.evaluate(() => new Promise((r) => setTimeout(r, 1000)));
      floor[what] = await cpuOver(page, pid, seconds);
      Object.assign(floor[what], await page.evaluate(() => ({ latency: window.korvelin.latency, rate: window.korvelin.rate })));
      await page.close();
    }
    return floor;
  } finally {
    await session.close();
    rmSync(site, { recursive: true, force: true });
  }
}
