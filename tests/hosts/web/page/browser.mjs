// Debian's Chromium, headless, driven by puppeteer-core, with the site served from 127.0.0.1:
// what the page's tests, the benchmarks and a hand-played game share.
import { existsSync, mkdirSync, mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import puppeteer from 'puppeteer-core';

import { serve } from '../../../../tools/serve_web.mjs';

/// The test pilot's numbers, read from the pilot's own header (one `constexpr int kName = N;` a
/// line), so that the page's pilot cannot fly other numbers than korvelin-sim's: beginX, exitX,
/// labelY (the panel labels), windowMidX, windowMidY (the hit window's middle), stepX, stepY (the
/// evader's step a frame), lead (how far from the jet the mouse steers it), in screen pixels.
export const tactic = readTactic(new URL('../../../../src/hosts/sim/pilot_tactic.h', import.meta.url));

function readTactic(file) {
  const text = readFileSync(file, 'utf8');
  const numbers = {};
  for (const [, name, value] of text.matchAll(/^constexpr int k(\w+) = (-?\d+);/gm)) {
    numbers[name[0].toLowerCase() + name.slice(1)] = Number(value);
  }
  for (const name of ['beginX', 'exitX', 'labelY', 'windowMidX', 'windowMidY', 'stepX', 'stepY', 'lead']) {
    if (!(name in numbers)) throw new Error(`${file.pathname} has no line constexpr int k${name[0].toUpperCase()}${name.slice(1)} = N;`);
  }
  return numbers;
}

/// The browser, or null when none is installed.
export function chromiumPath() {
  for (const p of [process.env.CHROMIUM, '/usr/bin/chromium', '/usr/bin/chromium-browser']) {
    if (p && existsSync(p)) return p;
  }
  return null;
}

/// Whether the site's origin remembers the help card as seen (the page shows it on a first visit).
export async function rememberHelpSeen(browser, url, seen) {
  const tab = await browser.newPage();
  await tab.goto(`${url}no-page-here`);  // the site's origin without starting the game
  await tab.evaluate((s) => (s ? localStorage.setItem('korvelin.help-seen', '1') : localStorage.clear()), seen);
  await tab.close();
}

/// What a test file tallies: `check(ok, what)` counts a check and prints a failure; `fail(what)`
/// counts one that could not be made; `finish(name)` prints "NAME: N passed, N failed" and exits.
export function tally() {
  const t = { passes: 0, failures: 0 };
  t.fail = (what) => {
    t.failures += 1;
    console.log(`FAIL: ${what}`);
  };
  t.check = (ok, what) => {
    if (ok) t.passes += 1;
    else t.fail(what);
  };
  t.finish = (name) => {
    console.log(`${name}: ${t.passes} passed, ${t.failures} failed`);
    process.exit(t.failures === 0 ? 0 : 1);
  };
  return t;
}

/// The folder KORVELIN_WEB_SHOTS names, made, for the screenshots a person looks at; else null.
export function shotsFolder() {
  const folder = process.env.KORVELIN_WEB_SHOTS;
  if (!folder) return null;
  mkdirSync(folder, { recursive: true });
  return folder;
}

/// Keeps a flight's `text` as KORVELIN_KEEP_FLIGHTS/NAME.flight when that folder is set: the real
/// flights the tests fly, for the stored flights in tests/flights/ (README.md there).
export function keepFlight(name, text) {
  const folder = process.env.KORVELIN_KEEP_FLIGHTS;
  if (!folder) return;
  mkdirSync(folder, { recursive: true });
  writeFileSync(join(folder, `${name}.flight`), text);
}

/// Starts the server (granting the page's test mode; `routes` answers some paths by the test's
/// own handlers, tools/serve_web.mjs) and the browser. `extraFlags` are added to Chromium's
/// command line; the player has seen the help card before unless `firstVisit`. The site is
/// `siteDir` itself, or its folder `under` ('games/korvelin/'). The page's service worker serves
/// only the pages of a session with `worker`: elsewhere every request goes to the server, where a
/// test can answer it instead (a file missing, a slow link).
export async function openBrowser(siteDir, extraFlags = [], { firstVisit = false, worker = false, under = '', routes = {} } = {}) {
  const served = { testMode: true, routes };
  const server = await serve(siteDir, 0, served);
  const profile = mkdtempSync(join(tmpdir(), 'korvelin-chromium-'));
  const args = [
    '--headless', '--disable-gpu', '--disable-quic', '--no-first-run',
    '--disable-background-networking', '--disable-component-update', '--disable-sync',
    '--autoplay-policy=no-user-gesture-required', `--user-data-dir=${profile}`,
    '--window-size=1280,1000', ...extraFlags,
  ];
  if (process.getuid?.() === 0) args.push('--no-sandbox');  // Chromium's sandbox refuses root
  const browser = await puppeteer.launch({
    executablePath: chromiumPath(), headless: true, args, defaultViewport: null,
    ignoreDefaultArgs: ['--enable-automation'], userDataDir: profile,
  });
  if (!worker) {
    const newPage = browser.newPage.bind(browser);
    browser.newPage = async (...options) => {
      const page = await newPage(...options);
      await page.setBypassServiceWorker(true);
      return page;
    };
  }
  const port = server.address().port;
  const url = `http://127.0.0.1:${port}/${under}`;
  if (!firstVisit) await rememberHelpSeen(browser, url, true);
  const session = {
    browser, server, url,
    /// The server stopped, its connections too: the page is offline.
    stop() {
      session.server.closeAllConnections();
      session.server.close();
    },
    /// The server started again on its port (an origin is its port too).
    async restart() {
      session.server = await serve(siteDir, port, served);
    },
    async close() {
      await browser.close().catch(() => {});
      session.server.close();
      rmSync(profile, { recursive: true, force: true });
    },
  };
  return session;
}

/// The download a click of the page starts (`start`), into a new folder under `work`: its file
/// name and its text.
export async function download(page, work, start) {
  const folder = mkdtempSync(join(work, 'download-'));
  const cdp = await page.browser().target().createCDPSession();
  await cdp.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: folder, eventsEnabled: true });
  const done = new Promise((resolve) => {
    cdp.on('Browser.downloadProgress', (e) => { if (e.state !== 'inProgress') resolve(e.state); });
  });
  const guard = new Promise((resolve) => setTimeout(() => resolve('not finished within 30 s'), 30000));
  await start();
  const state = await Promise.race([done, guard]);
  await cdp.detach();
  if (state !== 'completed') throw new Error(`the download: ${state}`);
  const [name, ...more] = readdirSync(folder);
  if (more.length > 0) throw new Error(`more than one download: ${[name, ...more]}`);
  return { name, text: readFileSync(join(folder, name), 'utf8') };
}

/// Opens the page (with a query such as '?start=12:00:00') and collects its console errors.
export async function openPage(session, query = '') {
  const page = await session.browser.newPage();
  page.errors = [];
  page.on('pageerror', (e) => page.errors.push(String(e)));
  page.on('console', (m) => { if (m.type() === 'error') page.errors.push(m.text()); });
  await page.goto(session.url + query, { waitUntil: 'load' });
  return page;
}

/// Waits until `test` (a function run in the page) returns a true value; returns that value.
export async function until(page, test, arg, what, timeout = 60000) {
  try {
    const handle = await page.waitForFunction(test, { timeout, polling: 50 }, arg);
    return await handle.jsonValue();
  } catch (e) {
    const state = await page.evaluate(() => JSON.stringify({
      phase: window.korvelin?.phase, mode: window.korvelin?.mode, ended: window.korvelin?.ended,
      mouse: window.korvelin?.mouse,
      status: document.getElementById('status')?.textContent,
    })).catch(() => '?');
    throw new Error(`waited in vain for ${what}: ${state} (${e.message})`);
  }
}

/// The centre of an element in page coordinates.
export async function centreOf(page, selector) {
  const box = await (await page.$(selector)).boundingBox();
  return [box.x + box.width / 2, box.y + box.height / 2];
}

/// The page point over screen pixel (x, y) of the canvas.
export async function canvasPoint(page, x, y) {
  const box = await (await page.$('#screen')).boundingBox();
  return [box.x + ((x + 0.5) * box.width) / 640, box.y + ((y + 0.5) * box.height) / 200];
}

/// Flies the page's game for `seconds` of wall time as the test pilot of korvelin-sim does, by its
/// `tactic`: the evader steered towards the hit window (its top-left corner to the window's
/// middle), the left button held against the attacker and, with `shoot`, against the evader too.
/// The pilot runs inside the page, 25 times a second, and moves the captured mouse by mouse events
/// of its own making (no traffic with the browser meanwhile, so that it costs the page next to
/// nothing). Returns the score.
export async function flyLikeThePilot(page, seconds, shoot = false) {
  return page.evaluate((ms, shootEvaders, t) => new Promise((done) => {
    const canvas = document.getElementById('screen');
    const k = window.korvelin;
    let fireHeld = false;
    const button = (type) => canvas.dispatchEvent(new MouseEvent(type, { button: 0, bubbles: true }));
    const toward = (at, mid, step) => (Math.abs(at + step - mid) <= Math.abs(at - step - mid) ? step : -step);
    const end = performance.now() + ms;
    const timer = setInterval(() => {
      if (performance.now() >= end || k.ended || !k.game) {
        clearInterval(timer);
        if (fireHeld) button('mouseup');
        done(k.game?.score ?? 0);
        return;
      }
      const attacking = k.phases.lastIndexOf('EnemyBurst') > k.phases.lastIndexOf('RandomWait');
      const wantFire = attacking || shootEvaders;
      if (wantFire !== fireHeld) {
        fireHeld = wantFire;
        button(fireHeld ? 'mousedown' : 'mouseup');
      }
      if (attacking) return;
      const right = toward(k.game.enemyX, t.windowMidX, t.stepX) > 0;
      const down = toward(k.game.enemyY, t.windowMidY, t.stepY) > 0;
      const r = canvas.getBoundingClientRect();
      const dx = ((right ? k.game.enemyX - t.lead : k.game.enemyX + t.lead) - k.mouse.x) * (r.width / 640);
      const dy = ((down ? k.game.enemyY + t.lead : k.game.enemyY - t.lead) - k.mouse.y) * (r.height / 200);
      if (Math.abs(dx) >= 1 || Math.abs(dy) >= 1) {
        document.dispatchEvent(new MouseEvent('mousemove', { movementX: Math.round(dx), movementY: Math.round(dy) }));
      }
    }, 40);
  }), seconds * 1000, shoot, tactic);
}
