// The page as an app that installs and plays offline (web_app.test.sh runs this), on the site as
// tools/site.sh packs it, served from a sub-path of the suite's server (/games/korvelin/), in
// headless Chromium on a fresh profile with the page's service worker:
//   1. installable - the app manifest's name, display, colour and icons, each drawn at its size;
//                    the browser's installability errors (Page.getInstallabilityErrors) none
//   2. cached      - the worker's scope the site's folder; one cache, named by the build, holding
//                    every listed file
//   3. offline     - the server stopped: the page loaded again starts from the cache and plays
//                    (BEGIN, the take-off, a sortie, its sound)
//   4. new build   - a new build served and found while a game is flown: the bar says so, the game
//                    flies on in the same page, which still gets its own build's files; Fly again
//                    loads the new version, whose cache alone is left
//   5. next load   - another build, found: the page loaded again starts it before its machine
//   6. damaged     - a build whose file is not the one listed is not taken; the old one plays on
// Usage: node app.test.mjs SITE_DIR (a packed site: tools/site.sh --pack)
import { appendFileSync, cpSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

import { canvasPoint, openBrowser, openPage, shotsFolder, tally, until } from './browser.mjs';
import { listSite } from '../../../../tools/site_files.mjs';

const [packed] = process.argv.slice(2);
const shots = shotsFolder();
const { check, fail, finish } = tally();

const root = mkdtempSync(join(tmpdir(), 'korvelin-app-'));
const under = 'games/korvelin/';
const folder = join(root, under);
mkdirSync(folder, { recursive: true });
cpSync(packed, folder, { recursive: true });
// Every listed file but the worker's own list, which the browser keeps with the worker.
const cachedFiles = readFileSync(join(folder, 'korvelin-files.txt'), 'utf8').trim().split('\n')
  .filter((line) => !line.endsWith('  korvelin-site.js')).length;

const click = async (page, button = 'left') => {
  await page.mouse.down({ button });
  await page.mouse.up({ button });
};

/// A new build of the site in its folder: index.html marked `mark`, the lists made again; with
/// `damage`, korvelin-help.js changed after it was listed.
async function newBuild(mark, damage = false) {
  const index = join(folder, 'index.html');
  const text = readFileSync(index, 'utf8').replace(/<meta name="test-build"[^>]*>\n|(?=<title>)/,
                                                   `<meta name="test-build" content="${mark}">\n`);
  writeFileSync(index, text);
  await listSite(folder);
  if (damage) appendFileSync(join(folder, 'korvelin-help.js'), '// not the listed file\n');
}

const buildOf = (page) => page.evaluate(() => document.querySelector('meta[name="test-build"]')?.content ?? 'first');
const cacheNames = (page) => page.evaluate(() => caches.keys());

/// Has the browser look for a new build; the state the worker it found ends in ('installed',
/// 'redundant'), or 'none'.
const lookForBuild = (page) => page.evaluate(async () => {
  const r = await navigator.serviceWorker.getRegistration();
  await r.update();
  const coming = r.installing;
  if (!coming) return r.waiting ? 'installed' : 'none';
  return new Promise((done) => {
    const settled = () => ['installed', 'redundant', 'activated'].includes(coming.state);
    coming.addEventListener('statechange', () => settled() && done(coming.state));
    if (settled()) done(coming.state);
  });
});

/// Waits until the page, however often it loads meanwhile, is of build `mark` and at the title.
async function untilBuild(page, mark, what) {
  for (let tries = 0; tries < 600; ++tries) {
    try {
      if (await buildOf(page) === mark &&
          await page.evaluate(() => window.korvelin?.phase === 'AwaitPanelChoice')) return;
    } catch {
      // the page was loading again
    }
    await new Promise((r) => setTimeout(r, 100));
  }
  throw new Error(`waited in vain for ${what}`);
}

/// BEGIN, the take-off, a sortie with its sound.
async function flyToSortie(page, what) {
  await page.mouse.move(...(await canvasPoint(page, 250, 97)));
  await until(page, () => window.korvelin.mouse?.x === 250, null, `onto BEGIN (${what})`);
  await click(page);
  await until(page, () => window.korvelin.phase === 'TakeOff', null, `BEGIN chosen (${what})`);
  await until(page, () => window.korvelin.mode === 'captured', null, `the mouse captured (${what})`);
  await click(page, 'right');
  await until(page, () => ['RandomWait', 'EvaderPass'].includes(window.korvelin.phase), null, `a sortie (${what})`);
  await until(page, () => window.korvelin.audio.peak > 0.01, null, `sound (${what})`);
}

const session = await openBrowser(root, [], { worker: true, under });
try {
  // ---- 1. Installable ------------------------------------------------------------------------------
  const page = await openPage(session, '?start=12:00:00');
  await until(page, () => window.korvelin.phase === 'AwaitPanelChoice', null, 'the title panel');
  const active = await page.evaluate(async () => {
    const r = await navigator.serviceWorker.ready;
    return { scope: r.scope, state: r.active?.state };
  });
  check(active.scope === session.url, `the worker's scope ${active.scope}, not ${session.url}`);
  await until(page, () => navigator.serviceWorker.getRegistration().then((r) => r.active?.state === 'activated'),
              null, 'the worker activated');
  const cdp = await page.createCDPSession();
  const { installabilityErrors } = await cdp.send('Page.getInstallabilityErrors');
  check(installabilityErrors.length === 0, `installability errors ${JSON.stringify(installabilityErrors)}`);
  const { errors, data, url: manifestUrl } = await cdp.send('Page.getAppManifest');
  const manifest = JSON.parse(data);
  check(errors.length === 0 && manifestUrl === `${session.url}korvelin.webmanifest`,
        `the manifest ${manifestUrl}: ${JSON.stringify(errors)}`);
  check(manifest.name === 'KORVELIN' && manifest.display === 'standalone' && /^#[0-9a-f]{6}$/.test(manifest.theme_color) &&
        manifest.start_url === './', `the manifest's fields ${data}`);
  const icons = await page.evaluate(async (list) => Promise.all(list.map(async ({ src, sizes }) => {
    const bitmap = await createImageBitmap(await (await fetch(src)).blob());
    return [sizes, `${bitmap.width}x${bitmap.height}`];
  })), manifest.icons);
  check(icons.length >= 2 && icons.every(([want, got]) => want === got) && icons.some(([s]) => s === '512x512'),
        `the icons as drawn ${JSON.stringify(icons)}`);
  await cdp.detach();

  // ---- 2. One cache of the build, every listed file in it -------------------------------------------
  const names = await cacheNames(page);
  const held = await page.evaluate(async (name) => (await (await caches.open(name)).keys()).length, names[0]);
  check(names.length === 1 && names[0].includes(session.url) && names[0].includes(' test ') && held === cachedFiles,
        `the caches ${JSON.stringify(names)}, ${held} files of ${cachedFiles}`);

  // ---- 3. Offline: the page loaded again plays ---------------------------------------------------------
  session.stop();
  await page.reload({ waitUntil: 'load' });
  await until(page, () => window.korvelin.phase === 'AwaitPanelChoice', null, 'the title panel offline');
  check(await page.evaluate(() => Boolean(navigator.serviceWorker.controller)), 'the page offline not served by its worker');
  await flyToSortie(page, 'offline');
  if (shots) await page.screenshot({ path: join(shots, 'offline-sortie.png') });
  check(page.errors.length === 0, `errors offline: ${page.errors}`);

  // ---- 4. A new build found while a game is flown starts at Fly again -----------------------------------
  await session.restart();
  await newBuild('second');
  await page.evaluate(() => { window.sameLoad = true; });
  check(await lookForBuild(page) === 'installed', 'the second build was not installed');
  const ready = await until(page, () => window.korvelin.update === 'ready' && document.getElementById('update').textContent,
                            null, 'the bar saying the new version is ready');
  check(ready.includes('new version') && ready.includes('Fly again'), `the bar: '${ready}'`);
  const flying = await page.evaluate(() => ({ same: window.sameLoad, phase: window.korvelin.phase, ended: window.korvelin.ended }));
  check(flying.same && flying.ended === null && ['RandomWait', 'EvaderPass', 'EnemyBurst'].includes(flying.phase),
        `the game in progress was not left alone: ${JSON.stringify(flying)}`);
  const stillOld = await page.evaluate(async () => (await (await fetch('index.html')).text()).includes('test-build'));
  check(!stillOld, "the old page was handed the new build's index.html");
  if (shots) await page.screenshot({ path: join(shots, 'new-version-ready.png') });
  await page.keyboard.press('Escape');
  await until(page, () => window.korvelin.mode === 'released', null, 'Esc releasing the mouse');
  await page.keyboard.press('Escape');
  await until(page, () => window.korvelin.ended && !document.getElementById('again').hidden, null, 'the end');
  await page.click('#again');
  await untilBuild(page, 'second', 'the second build after Fly again');
  const second = await cacheNames(page);
  check(second.length === 1 && second[0] !== names[0], `the caches after the second build ${JSON.stringify(second)}`);
  check(await page.evaluate(() => window.sameLoad === undefined), 'Fly again did not load the new version');

  // ---- 5. Another build starts with the next page load --------------------------------------------------
  await newBuild('third');
  check(await lookForBuild(page) === 'installed', 'the third build was not installed');
  await until(page, () => window.korvelin.update === 'ready', null, 'the third build ready');
  await page.reload({ waitUntil: 'load' });
  await untilBuild(page, 'third', 'the third build at the next load');
  const third = await cacheNames(page);
  check(third.length === 1 && !second.includes(third[0]), `the caches after the third build ${JSON.stringify(third)}`);
  await flyToSortie(page, 'third build');

  // ---- 6. A damaged build is not taken ----------------------------------------------------------------
  await newBuild('damaged', true);
  check(await lookForBuild(page) === 'redundant', 'a damaged build was installed');
  check(JSON.stringify(await cacheNames(page)) === JSON.stringify(third), 'a damaged build changed the caches');
  await page.reload({ waitUntil: 'load' });
  await until(page, () => window.korvelin.phase === 'AwaitPanelChoice', null, 'the title after a damaged build');
  check(await buildOf(page) === 'third', 'the damaged build was loaded');
  check(page.errors.length === 0, `errors in the page: ${page.errors}`);
  await page.close();
} catch (e) {
  fail(e.message);
} finally {
  await session.close();
  rmSync(root, { recursive: true, force: true });
}
finish('web app');
