// The web figures of make bench, one table row each (tools/bench.sh prints them after its own):
//   wasm speed   korvelin-sim --pilot 1 (10, 100) under Node (BUILD/korvelin-sim, as it is run)
//                against the native one, 15 runs each taken in turns (KORVELIN_WASM_RUNS): the
//                wasm program's run from its instantiation to its exit against the native
//                program's run (its process less its own start and end, `--version` timed in the
//                same turns), the whole processes against each other (also at 100 games, where
//                Node's start and the module's compile weigh little), the wasm start-up before
//                the instantiation and its ending after the exit; min, median and max of the
//                runs' ratios, the median judged; for scale, Node started with nothing to run. KORVELIN_WASM_BASELINE=WEB_BUILD measures that build's korvelin-sim too,
//                in the same turns (another branch's, say), each of its rows marked "base".
//   site size    every file of the site, gzipped at level 9
//   first picture  page load (navigation start) to the game's first picture, loopback, 5 loads
//   the page     tools/page_figures.mjs: CPU of all of Chromium's processes (headless, software
//                rendering) while the title panel waits, in a pass and in sorties flown with fire
//                held; the worklet's underruns; the worst input delay; the pacing (emulated
//                seconds per wall second over a minute at the title panel); and the floor that
//                Chromium itself sets here (sound alone, compositing alone)
// KORVELIN_WASM_ONLY=1 stops after the wasm figures.
// Usage: node tools/bench_web.mjs NATIVE_SIM WEB_BUILD [PACING_SECONDS]
import { spawnSync } from 'node:child_process';
import { mkdtempSync, readdirSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { gzipSync } from 'node:zlib';

const here = dirname(fileURLToPath(import.meta.url));
const [nativeSim, web, pacingArg] = process.argv.slice(2);
const pacingSeconds = Number(pacingArg ?? 60);
const site = join(web, 'site');
const work = mkdtempSync(join(tmpdir(), 'korvelin-bench-web-'));
const row = (figure, measured, goal = '', verdict = '') =>
  console.log(`${figure.padEnd(44)} ${measured.padEnd(22)} ${goal.padEnd(18)} ${verdict}`.trimEnd());
const ok = (good) => (good ? 'ok' : 'MISSED');

// ---- The pilot's game under Node against the native one ---------------------------------------
const pilotRunCount = Number(process.env.KORVELIN_WASM_RUNS ?? 15);
const clock = join(here, 'wasm_clock.cjs');
const now = () => performance.timeOrigin + performance.now();  // ms since the epoch
const sorted = (values) => [...values].sort((a, b) => a - b);
const median = (values) => sorted(values)[values.length >> 1];
// "median (min-max)" of a figure's runs.
const spread = (values, digits) => {
  const s = sorted(values);
  return `${s[s.length >> 1].toFixed(digits)} (${s[0].toFixed(digits)}-${s[s.length - 1].toFixed(digits)})`;
};
// The builds measured: this one, and the baseline's when asked for.
const baseline = process.env.KORVELIN_WASM_BASELINE;
const builds = [{ name: '', web }, ...(baseline ? [{ name: 'base ', web: baseline }] : [])];
// One native run, then each build's, in turns; per build its runs.
function pilotRuns(games) {
  const runs = builds.map(() => []);
  const timing = join(work, 'wasm-timing.txt');
  const wasmEnv = { ...process.env, KORVELIN_TIMING_FILE: timing,
                    NODE_OPTIONS: `${process.env.NODE_OPTIONS ?? ''} --require ${clock}`.trim() };
  const run = (program, side, env = process.env) => {
    // An hour of emulated time is korvelin-sim's default bound; a pilot's game takes some minutes.
    const limit = String(Math.max(3600, games * 600));
    const result = spawnSync(program, ['--pilot', String(games), '--limit', limit, '--out', join(work, side)],
                             { encoding: 'utf8', env });
    if (!/^ended=1 status=0 /m.test(result.stdout ?? '')) throw new Error(`bench: the ${side} pilot's game did not end cleanly: ${result.stdout}${result.stderr}`);
    return result;
  };
  for (let i = 0; i < pilotRunCount; ++i) {
    let start = now();
    spawnSync(nativeSim, ['--version']);
    const nativeStartEndMs = now() - start;
    start = now();
    const native = run(nativeSim, 'native');
    const nativeMs = now() - start;
    // The native program's run alone: its process less what starting and ending one costs.
    const nativeRanMs = Math.max(nativeMs - nativeStartEndMs, 0.001);
    builds.forEach((build, b) => {
      start = now();
      run(join(build.web, 'korvelin-sim'), 'wasm', wasmEnv);
      const processMs = now() - start;
      const [instantiatedAt, ranMs] = readFileSync(timing, 'utf8').split(' ').map(Number);
      const startMs = instantiatedAt - start;
      runs[b].push({ nativeMs, nativeRanMs, processMs, ranMs, startMs, endMs: processMs - startMs - ranMs,
                     emulated: Number(/seconds=([0-9.]+)/.exec(native.stdout)[1]) });
    });
  }
  return runs;
}

// Each figure: its runs' ratios (native time over the wasm time) or times, the median judged.
const goals = { 1: { ranMs: 0.5 }, 10: { processMs: 0.4 }, 100: {} };
// Like for like: a run against a run, a process against a process.
const nativeOf = { ranMs: 'nativeRanMs', processMs: 'nativeMs' };
const startUps = builds.map(() => []);
row(`wasm figures: median (min-max) of ${pilotRunCount} runs`, '');
for (const games of [1, 10, 100]) {
  const all = pilotRuns(games);
  builds.forEach((build, b) => {
    const runs = all[b];
    startUps[b].push(...runs.map((r) => r.startMs));
    for (const [what, key] of [['from instantiation', 'ranMs'], ['as a process', 'processMs']]) {
      const ratios = runs.map((r) => r[nativeOf[key]] / r[key]);
      const goal = goals[games][key];
      row(`${build.name}wasm --pilot ${games} ${what} / native`, spread(ratios, 2), goal ? `>= ${goal}` : '',
          goal ? ok(median(ratios) >= goal) : '');
    }
    const ms = (key) => median(runs.map((r) => r[key])).toFixed(1);
    row(`  ${build.name}start, run, end; process; native run, process ms`,
        `${ms('startMs')}, ${ms('ranMs')}, ${ms('endMs')}; ${ms('processMs')}; ${ms('nativeRanMs')}, ${ms('nativeMs')}`);
    row(`  ${build.name}wasm emulated s / wall s of the run`, `${Math.round(runs[0].emulated / (ms('ranMs') / 1000))}x real time`);
  });
}
builds.forEach((build, b) => {
  row(`${build.name}wasm start-up before instantiation (${startUps[b].length})`, `${spread(startUps[b], 0)} ms`,
      '<= 60 ms', ok(median(startUps[b]) <= 60));
});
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
if (process.env.KORVELIN_WASM_ONLY) {
  rmSync(work, { recursive: true, force: true });
  process.exit(0);
}

let gzipped = 0;
for (const f of readdirSync(site)) gzipped += gzipSync(readFileSync(join(site, f)), { level: 9 }).length;
row('site, gzipped (all files)', `${(gzipped / 1024).toFixed(1)} KiB`, '< 400 KiB', ok(gzipped < 400 * 1024));

// The browser's driver is loaded only now, so that the wasm figures need none.
const { openBrowser, openPage, until } = await import('../tests/hosts/web/page/browser.mjs');
const { measureFloor, measurePage } = await import('./page_figures.mjs');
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
