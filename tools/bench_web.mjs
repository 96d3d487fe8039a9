// The web figures of make bench, one table row each (tools/bench.sh prints them after its own):
//   wasm speed   korvelin-sim --pilot 1 (and 10) under Node (BUILD/korvelin-sim, as it is run)
//                against the native one, 7 runs each taken in turns: the wasm program's run
//                from its instantiation to its exit, the whole process, and its start-up before
//                the instantiation; min, median and max of the runs' ratios, the median judged;
//                for scale, Node started with nothing to run
//   site size    every file of the site, gzipped at level 9
//   first picture  page load (navigation start) to the game's first picture, loopback, 5 loads
//   the page     tools/page_figures.mjs: CPU of all of Chromium's processes (headless, software
//                rendering) while the title panel waits, in a pass and in sorties flown with fire
//                held; the worklet's underruns; the worst input delay; the pacing (emulated
//                seconds per wall second over a minute at the title panel); and the floor that
//                Chromium itself sets here (sound alone, compositing alone)
// Usage: node tools/bench_web.mjs NATIVE_SIM WEB_BUILD [PACING_SECONDS]
import { spawnSync } from 'node:child_process';
import { mkdtempSync, readdirSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { gzipSync } from 'node:zlib';

import { openBrowser, openPage, until } from '../tests/web/browser.mjs';
import { measureFloor, measurePage } from './page_figures.mjs';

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
} finally {
  await session.close();
}
try {
  const f = await measurePage(site, { pacingSeconds });
  const pc = (x) => `${x.toFixed(1)}% of a core`;
  const perSecond = (w) => `${w.presents.toFixed(1)} pictures, ${w.wakes.toFixed(0)} wake-ups, ${w.posts.toFixed(0)} sound posts`;
  row('CPU, Chromium, title panel waiting (10 s)', pc(f.title.percent), '<= 4%', ok(f.title.percent <= 4));
  row('  a second', perSecond(f.title));
  row(`pacing, emulated s / wall s (${pacingSeconds} s)`, f.pacing.toFixed(4), '1 +- 0.01', ok(Math.abs(f.pacing - 1) <= 0.01));
  row('CPU, Chromium, a pass, the mouse steering', pc(f.pass.percent), '<= 18%', ok(f.pass.seconds > 0 && f.pass.percent <= 18));
  row(`  a second, ${f.pass.seconds} s of flight`, perSecond(f.pass));
  row('CPU, Chromium, sorties with fire held (20 s)', pc(f.sorties.percent), '<= 10%', ok(f.sorties.percent <= 10));
  row('  a second', perSecond(f.sorties));
  row('sound underruns over the session', String(f.underruns), '0', ok(f.underruns === 0));
  row('input delay, event to the machine, worst', `${f.worstDelay.toFixed(1)} ms`, '<= 8 ms', ok(f.worstDelay <= 8));
  row(`  median of ${f.titleDelays.length + f.flightDelays.length} (title; flight worst)`,
      `${f.medianDelay.toFixed(1)} ms (${f.worstTitleDelay.toFixed(1)}; ${f.worstFlightDelay.toFixed(1)} ms)`);
  const floor = await measureFloor(10);
  row('floor: Chromium, only an audio worklet', pc(floor.sound.percent));
  row('floor: Chromium, only a canvas, 56 a second', pc(floor.pictures.percent));
} finally {
  rmSync(work, { recursive: true, force: true });
}
