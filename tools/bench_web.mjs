// The web figures of make bench, one table row each (tools/bench.sh prints them after its own):
//   wasm speed   korvelin-sim --pilot 1 (and 10) under Node (BUILD/korvelin-sim, as it is run)
//                against the native one, 7 runs each taken in turns: the wasm program's run
//                from its instantiation to its exit, the whole process, and its start-up before
//                the instantiation; min, median and max of the runs' ratios, the median judged;
//                for scale, Node started with nothing to run
//   site size    every file of the site, gzipped at level 9
//   first picture  page load (navigation start) to the game's first picture, loopback, 5 loads
//   CPU          all of Chromium's processes (headless, software rendering) while the title
//                panel waits and during a pass (the seconds in which the jet flies, steered by
//                the mouse as the test pilot steers it), in % of one core
//   pacing       emulated seconds per wall second over a minute at the title panel
// Usage: node tools/bench_web.mjs NATIVE_SIM WEB_BUILD [PACING_SECONDS]
import { execFileSync, spawnSync } from 'node:child_process';
import { mkdtempSync, readdirSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { gzipSync } from 'node:zlib';

import { canvasPoint, flyLikeThePilot, openBrowser, openPage, tactic, until } from '../tests/web/browser.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const [nativeSim, web, pacingArg] = process.argv.slice(2);
const pacingSeconds = Number(pacingArg ?? 60);
const site = join(web, 'site');
const work = mkdtempSync(join(tmpdir(), 'korvelin-bench-web-'));
const row = (figure, measured, goal = '', verdict = '') =>
  console.log(`${figure.padEnd(44)} ${measured.padEnd(22)} ${goal.padEnd(18)} ${verdict}`.trimEnd());
const ok = (good) => (good ? 'ok' : 'MISSED');

// ---- The pilot's game under Node against the native one ---------------------------------------
const pilotRunCount = 7;
const clock = join(here, 'wasm_clock.cjs');
const now = () => performance.timeOrigin + performance.now();  // ms since the epoch
const sorted = (values) => [...values].sort((a, b) => a - b);
const median = (values) => sorted(values)[values.length >> 1];
// "median (min-max)" of a figure's runs.
const spread = (values, digits) => {
  const s = sorted(values);
  return `${s[s.length >> 1].toFixed(digits)} (${s[0].toFixed(digits)}-${s[s.length - 1].toFixed(digits)})`;
};
function pilotRuns(games) {
  const runs = [];
  for (let i = 0; i < pilotRunCount; ++i) {
    let start = now();
    const native = spawnSync(nativeSim, ['--pilot', String(games), '--out', join(work, 'native')], { encoding: 'utf8' });
    const nativeMs = now() - start;
    const timing = join(work, `wasm-${i}.txt`);
    const env = { ...process.env, KORVELIN_TIMING_FILE: timing,
                  NODE_OPTIONS: `${process.env.NODE_OPTIONS ?? ''} --require ${clock}`.trim() };
    start = now();
    const wasm = spawnSync(join(web, 'korvelin-sim'), ['--pilot', String(games), '--out', join(work, 'wasm')],
                           { encoding: 'utf8', env });
    const processMs = now() - start;
    for (const [side, run] of [['native', native], ['wasm', wasm]]) {
      if (!/^ended=1 status=0 /m.test(run.stdout ?? '')) throw new Error(`bench: the ${side} pilot's game did not end cleanly: ${run.stdout}${run.stderr}`);
    }
    const [instantiatedAt, ranMs] = readFileSync(timing, 'utf8').split(' ').map(Number);
    runs.push({ nativeMs, processMs, ranMs, startMs: instantiatedAt - start,
                emulated: Number(/seconds=([0-9.]+)/.exec(native.stdout)[1]) });
  }
  return runs;
}

// ---- Chromium's CPU: every process under the browser ------------------------------------------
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
function cpuSeconds(root) {
  let ticks = 0;
  for (const pid of processTree(root)) {
    try {
      const fields = readFileSync(`/proc/${pid}/stat`, 'utf8').split(') ')[1].split(' ');
      ticks += Number(fields[11]) + Number(fields[12]);  // utime, stime
    } catch { /* gone meanwhile */ }
  }
  return ticks / ticksPerSecond;
}
async function cpuOver(page, pid, seconds, during = async () => {}) {
  const before = await page.evaluate(() => [window.korvelin.presents, performance.now()]);
  const cpu = cpuSeconds(pid);
  const end = Date.now() + seconds * 1000;
  while (Date.now() < end) await during();
  const after = await page.evaluate(() => [window.korvelin.presents, performance.now()]);
  const wall = (after[1] - before[1]) / 1000;
  return { percent: ((cpuSeconds(pid) - cpu) / wall) * 100, presents: (after[0] - before[0]) / wall };
}

// Each figure: its runs' ratios (native time over the wasm time) or times, the median judged.
const goals = { 1: { ranMs: 0.5 }, 10: { processMs: 0.4 } };
const startUps = [];
row(`wasm figures: median (min-max) of ${pilotRunCount} runs`, '');
for (const games of [1, 10]) {
  const runs = pilotRuns(games);
  startUps.push(...runs.map((r) => r.startMs));
  for (const [what, key] of [['from instantiation', 'ranMs'], ['as a process', 'processMs']]) {
    const ratios = runs.map((r) => r.nativeMs / r[key]);
    const goal = goals[games][key];
    row(`wasm --pilot ${games} ${what} / native`, spread(ratios, 2), goal ? `>= ${goal}` : '',
        goal ? ok(median(ratios) >= goal) : '');
  }
  const ms = (key) => median(runs.map((r) => r[key])).toFixed(1);
  row('  wasm run, process / native ms', `${ms('ranMs')}, ${ms('processMs')} / ${ms('nativeMs')}`);
  row('  wasm emulated s / wall s of the run', `${Math.round(runs[0].emulated / (ms('ranMs') / 1000))}x real time`);
}
row(`wasm start-up before instantiation (${startUps.length})`, `${spread(startUps, 0)} ms`, '<= 60 ms',
    ok(median(startUps) <= 60));
// For scale: Node starting and ending with nothing to run, in the wrapper's environment.
const bareEnv = { ...process.env };
delete bareEnv.NODE_EXTRA_CA_CERTS;
const bare = [];
for (let i = 0; i < pilotRunCount; ++i) {
  const start = now();
  spawnSync('node', ['-e', '0'], { env: bareEnv });
  bare.push(now() - start);
}
row('  Node alone, start to exit (node -e 0)', `${spread(bare, 0)} ms`);

let gzipped = 0;
for (const f of readdirSync(site)) gzipped += gzipSync(readFileSync(join(site, f)), { level: 9 }).length;
row('site, gzipped (all files)', `${(gzipped / 1024).toFixed(1)} KiB`, '< 400 KiB', ok(gzipped < 400 * 1024));

const session = await openBrowser(site);
try {
  const firsts = [];
  for (let i = 0; i < 5; ++i) {
    const page = await openPage(session);
    firsts.push(await until(page, () => window.korvelin.firstPictureMs, null, 'the first picture'));
    await page.close();
  }
  firsts.sort((a, b) => a - b);
  row('page load to first picture (loopback)', `${firsts[2].toFixed(0)} ms median`, '< 1000 ms', ok(firsts[2] < 1000));
  row('  best, worst of 5', `${firsts[0].toFixed(0)}, ${firsts[4].toFixed(0)} ms`);

  const pid = session.browser.process().pid;
  const page = await openPage(session);
  await until(page, () => window.korvelin.phase === 'AwaitPanelChoice', null, 'the title panel');
  await page.evaluate(() => new Promise((r) => setTimeout(r, 1000)));
  const title = await cpuOver(page, pid, 10);
  row('CPU, Chromium, title panel waiting (10 s)', `${title.percent.toFixed(1)}% of a core`, '< 10%', ok(title.percent < 10));
  row('  pictures handed to the canvas', `${title.presents.toFixed(1)} a second`);

  const [e0, w0] = await page.evaluate(() => [window.korvelin.emulated, performance.now()]);
  await page.evaluate((s) => new Promise((r) => setTimeout(r, s * 1000)), pacingSeconds);
  const [e1, w1] = await page.evaluate(() => [window.korvelin.emulated, performance.now()]);
  const pace = (e1 - e0) / ((w1 - w0) / 1000);
  row(`pacing, emulated s / wall s (${pacingSeconds} s)`, pace.toFixed(4), '1 +- 0.01', ok(Math.abs(pace - 1) <= 0.01));

  await page.mouse.move(...(await canvasPoint(page, tactic.beginX, tactic.labelY)));
  await until(page, (x) => window.korvelin.mouse?.x === x, tactic.beginX, 'the mouse on BEGIN');
  await page.mouse.down();
  await page.mouse.up();
  await until(page, () => window.korvelin.phase === 'TakeOff', null, 'the take-off');
  await page.mouse.down({ button: 'right' });
  await page.mouse.up({ button: 'right' });
  await until(page, () => window.korvelin.phases.includes('EvaderPass'), null, 'a pass', 30000);
  // One-second windows while the test pilot's tactic steers the evader (sparing it, so that its
  // pass runs long); those in which the jet flies (pictures at the game's frame rate) count.
  const flight = flyLikeThePilot(page, 45);
  const flying = [];
  for (let i = 0; i < 40; ++i) {
    const w = await cpuOver(page, pid, 1);
    if (w.presents >= 15) flying.push(w);
  }
  await flight;
  const mean = (key) => flying.reduce((sum, w) => sum + w[key], 0) / Math.max(flying.length, 1);
  row('CPU, Chromium, a pass, the mouse steering', `${mean('percent').toFixed(1)}% of a core`,
      '< 15%', ok(flying.length > 0 && mean('percent') < 15));
  row('  pictures handed to the canvas', `${mean('presents').toFixed(1)} a second (${flying.length} s of flight)`);
  await page.close();
} finally {
  await session.close();
  rmSync(work, { recursive: true, force: true });
}
