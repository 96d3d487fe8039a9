// Flights in the page, in headless Chromium (web_flight.test.sh runs this):
//   1. flown     - BEGIN, the take-off and the sortie timeline of timeline.mjs at 200% (it ends
//                  with the mouse released; a click takes it back), saved half-way (the mouse
//                  released by Esc, the Save button) and after Esc: each download is
//                  korvelin-YYYYMMDD-120000.flight and the very text the page was handed; the
//                  whole one replays in korvelin-sim to the page's closing line, which its end line
//                  says, the page's end message its score; the half one is its beginning and replays to its last line;
//                  every picture the page drew in the busiest two seconds of a pass is korvelin-sim's
//                  scanned frame of the same refresh (--frames), none left out, none added; the
//                  buttons held through the pause and the release of the mouse go up at their own
//                  releases, the flight's last press, release and key lines those of the window's
//                  flight of the same timeline
//   2. by file   - the saved flight opened at the closing notice replays as it was flown, the mouse
//                  not passed on, speed, pause and mute working; the page says so in the window's
//                  words, and Save still gives the flight flown
//   3. ?flight=  - the same from a URL beside the site; with nothing flown, nothing to save
//   4. dropped   - the window's flight dropped on a paused game: the game stops (its flight kept,
//                  with its end line), and the replay ends as the window's flight did
//   5. Esc       - Esc in a replay stops it there, otherwise than the flight, and the page says so
//   6. refused   - bad files opened while a game runs: one line each with the reader's line number,
//                  the game goes on; a ?flight= that is bad, missing or of another site: one line,
//                  and a game to play
// Usage: node flight.test.mjs SITE_DIR WORK_DIR KORVELIN_SIM WINDOW_FLIGHT; KORVELIN_WEB_SHOTS=DIR
// keeps screenshots of the page there.
import { spawnSync } from 'node:child_process';
import { cpSync, mkdirSync, mkdtempSync, readdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';

import { canvasPoint, download as downloadInto, keepFlight, openBrowser, openPage, shotsFolder, tally, until } from './browser.mjs';
import { buttonLines, kHeldTail, playInPage } from './timeline.mjs';

const [siteBuilt, work, sim, windowFlightPath] = process.argv.slice(2);
const shots = shotsFolder();  // the pictures a person looks at, when asked for
const { check, fail, finish } = tally();

// The site as built, with flights beside it for ?flight=.
const site = join(work, 'site');
cpSync(siteBuilt, site, { recursive: true });
mkdirSync(join(site, 'flights'));
const windowFlight = readFileSync(windowFlightPath, 'utf8');
const endNote = (text) => /\n[0-9.]+ end {2}# (.*)\n$/.exec(text)?.[1] ?? null;
const windowClosing = endNote(windowFlight);

const korvelin = (page) => page.evaluate(() => window.korvelin);
const download = (page, start) => downloadInto(page, work, start);
const textOf = (page, selector) => page.$eval(selector, (e) => (e.hidden ? null : e.textContent));
const settle = (page, ms) => page.evaluate((t) => new Promise((r) => setTimeout(r, t)), ms);
const shot = async (page, name) => { if (shots) await page.screenshot({ path: join(shots, `${name}.png`) }); };
const click = async (page, button = 'left') => {
  await page.mouse.down({ button });
  await page.mouse.up({ button });
};
const fastest = async (page) => {
  for (let i = 0; i < 4; ++i) await page.keyboard.press('PageUp');
};

/// korvelin-sim --script on a flight file (its snapshots in a folder of its own); its closing line.
function replayHeadless(path, extra = []) {
  const out = mkdtempSync(join(work, 'sim-'));
  const run = spawnSync(sim, ['--script', path, '--out', out, ...extra], { encoding: 'utf8' });
  if (run.status !== 0) return `korvelin-sim failed (${run.status}): ${run.stderr}`;
  return run.stdout.trim();
}

/// The pictures korvelin-sim scans replaying the flight at `path` over refreshes `first` to
/// `last` (--frames), each [refresh, digest] as the page's ?frames keeps them: FNV-1a over the
/// RGBA pixels as 32-bit words, the colours from the PNG's palette.
function scannedFrames(path, first, last) {
  const out = mkdtempSync(join(work, 'frames-'));
  const run = spawnSync(sim, ['--script', path, '--out', out, '--frames', String(first / 60), String(last / 60), join(out, 'frames')],
                        { encoding: 'utf8' });
  if (run.status !== 0) throw new Error(`korvelin-sim --frames failed (${run.status}): ${run.stderr}`);
  const names = readdirSync(join(out, 'frames')).filter((n) => n.endsWith('.pix')).sort();
  const png = readFileSync(join(out, 'frames', names[0].replace(/\.pix$/, '.png')));
  let at = 8;
  while (png.toString('latin1', at + 4, at + 8) !== 'PLTE') at += 12 + png.readUInt32BE(at);
  const rgba = [];
  for (let c = 0; c < png.readUInt32BE(at) / 3; ++c) {
    const [r, g, b] = png.subarray(at + 8 + 3 * c, at + 11 + 3 * c);
    rgba.push((r | (g << 8) | (b << 16) | (0xff << 24)) >>> 0);
  }
  return names.map((name) => {
    const colours = readFileSync(join(out, 'frames', name), 'utf8').replace(/\n/g, '');
    let h = 2166136261;
    for (let i = 0; i < colours.length; ++i) h = Math.imul(h ^ rgba[parseInt(colours[i], 16)], 16777619) >>> 0;
    return [Number(/frame-(\d+)/.exec(name)[1]), h];
  });
}

/// Waits for the end of the program; its closing line, the replay's verdict and the status shown.
async function ending(page, what) {
  await until(page, () => window.korvelin.ended, null, what, 180000);
  const k = await korvelin(page);
  return { closing: k.closingLine, verdict: k.verdict, status: await textOf(page, '#status') };
}

/// Opens a file by the page's Open flight file input.
async function openByFile(page, path) {
  const input = await page.$('#flight-file');
  await input.uploadFile(path);
}

/// BEGIN chosen on the title panel: the page is playable.
async function begin(page, what) {
  await until(page, () => window.korvelin.phase === 'AwaitPanelChoice', null, `the title panel (${what})`);
  await page.mouse.move(...(await canvasPoint(page, 250, 97)));
  await until(page, () => window.korvelin.mouse?.x === 250, null, `the mouse on BEGIN (${what})`);
  await click(page);
  await until(page, () => window.korvelin.phase === 'TakeOff', null, `BEGIN chosen (${what})`);
}

const session = await openBrowser(site);
try {
  // ---- 1. A flight flown, saved half-way and at the end ----------------------------------------
  const page = await openPage(session, '?start=12:00:00&frames');
  await until(page, () => window.korvelin.phase === 'AwaitPanelChoice', null, 'the title panel');
  check(await page.$eval('#save', (b) => b.disabled === false), 'Save is not offered while the game runs');
  await fastest(page);
  check((await textOf(page, '#status')).includes('speed 200%'), 'the speed is not 200%');
  await begin(page, 'the flight');
  await until(page, () => window.korvelin.mode === 'captured', null, 'the mouse captured');
  await click(page, 'right');
  await until(page, () => window.korvelin.phases.includes('SortieLoop'), null, 'the take-off');
  await playInPage(page);
  await until(page, () => window.korvelin.mode === 'released', null, 'the timeline\'s middle click releasing the mouse');
  await click(page);  // captures it again, and only does that
  await until(page, () => window.korvelin.mode === 'captured', null, 'a click capturing the mouse again');
  await page.keyboard.press('Escape');
  await until(page, () => window.korvelin.mode === 'released', null, 'Esc releasing the mouse');
  const half = await download(page, () => page.click('#save'));
  check(/^korvelin-\d{8}-120000\.flight$/.test(half.name), `the flight saved as ${half.name}`);
  check(endNote(half.text) === null, 'the flight saved half-way has an end line');
  await shot(page, 'flown-released');
  await page.keyboard.press('Escape');
  const flown = await ending(page, 'the end of the flight');
  const drawn = await page.evaluate(() => ({ frames: window.korvelin.frames, phases: window.korvelin.phaseFrames }));
  const whole = await download(page, () => page.click('#save'));
  const handed = await page.evaluate(() => window.korvelin.flight());
  check(whole.name === half.name, `saved as ${whole.name}, half-way as ${half.name}`);
  check(whole.text === handed, 'the download is not the text the page was handed');
  check(whole.text.startsWith(half.text), 'the flight saved half-way is not the beginning of the whole');
  check(/^korvelin-script 3\nmade-by korvelin-page [!-~]+ [!-~]+\n/.test(whole.text) && whole.text.includes('\nstart 12:00:00\nmouse on\n'),
        `the flight's first lines: ${whole.text.slice(0, 160)}`);
  // BEGIN and six groups of clicks at least 300 ms apart (timeline.mjs): a kill, when the program
  // reads no mouse for a while, may merge some into one press, not all.
  const presses = (whole.text.match(/ press left\n/g) ?? []).length;
  check(presses >= 4, `the timeline's clicks made ${presses} presses in the flight`);
  const pageTail = buttonLines(whole.text).slice(-kHeldTail.length);
  const windowTail = buttonLines(windowFlight).slice(-kHeldTail.length);
  console.log(`the page's flight ends: ${pageTail.join(' / ')}`);
  check(pageTail.join() === kHeldTail.join(), `the page's flight ends ${JSON.stringify(pageTail)}, not ${JSON.stringify(kHeldTail)}`);
  check(pageTail.join() === windowTail.join(),
        `the page's flight ends ${JSON.stringify(pageTail)}, the window's ${JSON.stringify(windowTail)}`);
  check(/phase=ClosingScreen/.test(flown.closing ?? ''), `the flight ended ${flown.closing}`);
  check(endNote(whole.text) === flown.closing, `the end line says ${endNote(whole.text)}, the page ${flown.closing}`);
  const score = /score=(\d+)/.exec(flown.closing ?? '')?.[1];
  check(flown.status.includes(`score of ${score}`) && flown.status.includes('Fly again') && !/status=/.test(flown.status),
        `the page's end message: ${flown.status}`);
  const savedPath = join(work, 'saved.flight');
  writeFileSync(savedPath, whole.text);
  keepFlight('page-timeline', whole.text);
  check(replayHeadless(savedPath) === flown.closing,
        `korvelin-sim ended the page's flight '${replayHeadless(savedPath)}', the page '${flown.closing}'`);
  // The two seconds in which the page drew the most pictures: a jet flying.
  let busiest = null;
  for (const [refresh] of drawn.frames) {
    const count = drawn.frames.filter(([r]) => r >= refresh && r < refresh + 120).length;
    if (drawn.phases.some(([name, r]) => name === 'EvaderPass' && r <= refresh) && count > (busiest?.count ?? 0)) {
      busiest = { refresh, count };
    }
  }
  if (busiest === null) {
    fail(`the flight had no pass: ${drawn.phases.map(([name]) => name)}`);
  } else {
    const [first, last] = [busiest.refresh, busiest.refresh + 119];
    const scanned = scannedFrames(savedPath, first, last);
    const inWindow = drawn.frames.filter(([refresh]) => refresh >= first && refresh <= last);
    // korvelin-sim's first frame is the picture shown as the window opens, scanned before it.
    if (scanned.length > 0 && !inWindow.some(([refresh]) => refresh === first)) {
      const before = drawn.frames.filter(([refresh]) => refresh < first).at(-1);
      check(before?.[1] === scanned[0][1], `the picture before refresh ${first} is not korvelin-sim's`);
      scanned.shift();
    }
    check(inWindow.length >= 20, `${inWindow.length} pictures drawn in two seconds of a pass`);
    const differ = inWindow.findIndex(([refresh, d], i) => scanned[i]?.[0] !== refresh || scanned[i]?.[1] !== d);
    check(inWindow.length === scanned.length && differ === -1,
          `the page's pictures of refreshes ${first}-${last} (${inWindow.length}) are not korvelin-sim's ` +
          `(${scanned.length}), first differing: page ${inWindow[differ]}, korvelin-sim ${scanned[differ]}`);
  }
  const halfPath = join(work, 'half.flight');
  writeFileSync(halfPath, half.text);
  const lastAt = Number(half.text.trimEnd().split('\n').pop().split(' ')[0]);
  const reached = Number(/ seconds=([0-9.]+) /.exec(replayHeadless(halfPath, ['--limit', String(lastAt + 1)]))?.[1]);
  check(reached >= lastAt, `the flight saved half-way replays to ${reached}, its last line is at ${lastAt}`);
  await shot(page, 'flown-end');

  // ---- 2. The saved flight opened by file at the closing notice --------------------------------
  await openByFile(page, savedPath);
  await until(page, () => window.korvelin.replaying && window.korvelin.ended === null, null, 'the replay by file');
  await fastest(page);
  const status = await textOf(page, '#status');
  check(status.includes('replaying a flight') && status.includes('Esc ends the replay') && status.includes('speed 200%'),
        `the status in a replay: ${status}`);
  await until(page, () => window.korvelin.phase === 'AwaitPanelChoice', null, 'the replay at the title panel');
  await shot(page, 'replay-running');
  await page.mouse.move(...(await canvasPoint(page, 500, 20)));  // the player's mouse is not used
  await click(page);
  await click(page, 'right');
  await page.evaluate(() => document.dispatchEvent(new MouseEvent('mousemove', { movementX: 200, movementY: 50 })));
  check((await korvelin(page)).mode === 'following', 'a click captured the mouse in a replay');
  await page.keyboard.press('p');
  check((await textOf(page, '#status')).includes('paused'), 'P does not pause a replay');
  await settle(page, 200);  // the machine takes the pause at its next look at the input
  const pausedAt = (await korvelin(page)).emulated;
  await settle(page, 400);
  check((await korvelin(page)).emulated === pausedAt, 'the replay ran on while paused');
  await page.keyboard.press('p');
  await page.keyboard.press('m');
  check((await textOf(page, '#status')).includes('muted'), 'M does not mute a replay');
  await page.keyboard.press('m');
  const byFile = await ending(page, 'the end of the replay by file');
  check(byFile.verdict === `the replay ended as the flight did: ${flown.closing}`, `the replay by file: ${byFile.verdict}`);
  // The raw fields stay in the verdict; the status says it in plain words.
  const flownScore = Number(/score=(-?\d+)$/.exec(flown.closing)[1]);
  const plainly = `Replay matched the flight: ${flownScore} point${flownScore === 1 ? '' : 's'}.`;
  check(byFile.status.startsWith(plainly), `the status: ${byFile.status}`);
  check(await page.evaluate(() => window.korvelin.flight()) === handed, 'a replay took the place of the flight flown');
  await shot(page, 'replay-end');
  await page.close();

  // ---- 3. The saved flight by ?flight= ----------------------------------------------------------
  writeFileSync(join(site, 'flights', 'saved.flight'), whole.text);
  const byUrl = await openPage(session, '?flight=flights/saved.flight');
  await until(byUrl, () => window.korvelin.replaying, null, 'the replay by ?flight=');
  check(await byUrl.$eval('#save', (b) => b.disabled), 'Save offered with nothing flown');
  await fastest(byUrl);
  const fromUrl = await ending(byUrl, 'the end of the replay by ?flight=');
  check(fromUrl.verdict === `the replay ended as the flight did: ${flown.closing}`, `the replay by ?flight=: ${fromUrl.verdict}`);

  // ---- 4. The window's flight dropped on a paused game ---------------------------------------------
  await byUrl.click('#again');
  await until(byUrl, () => window.korvelin.phase === 'AwaitPanelChoice' && !window.korvelin.replaying, null, 'a game');
  await byUrl.keyboard.press('p');
  check((await textOf(byUrl, '#status')).includes('paused'), 'the game is not paused');
  await byUrl.evaluate((text) => {
    const carried = new DataTransfer();
    carried.items.add(new File([text], 'window.flight', { type: 'text/plain' }));
    for (const type of ['dragenter', 'dragover', 'drop']) {
      document.body.dispatchEvent(new DragEvent(type, { dataTransfer: carried, bubbles: true, cancelable: true }));
    }
  }, windowFlight);
  await until(byUrl, () => window.korvelin.replaying && window.korvelin.ended === null, null, 'the dropped replay');
  const stopped = await byUrl.evaluate(() => window.korvelin.flight());
  check(/\n[0-9.]+ end {2}# ended=0 status=0 seconds=[0-9.]+ phase=\w+ score=0\n$/.test(stopped),
        `the stopped game's flight ends ${stopped.slice(-120)}`);
  await fastest(byUrl);
  const dropped = await ending(byUrl, 'the end of the dropped replay');
  check(dropped.verdict === `the replay ended as the flight did: ${windowClosing}`,
        `the window's flight in the page: ${dropped.verdict} (the window: ${windowClosing})`);

  // ---- 5. Esc in a replay ----------------------------------------------------------------------------
  await openByFile(byUrl, windowFlightPath);
  await until(byUrl, () => window.korvelin.replaying && window.korvelin.phase === 'AwaitPanelChoice', null,
              'the replay at the title panel');
  // Esc is the player's, not the flight's: it stops the replay where it is, and says so.
  await byUrl.keyboard.press('Escape');
  const escaped = await ending(byUrl, 'the end of the replay by Esc');
  check(/^ended=0 .* phase=AwaitPanelChoice score=0$/.test(escaped.closing), `Esc ended ${escaped.closing}`);
  check(escaped.verdict === `the replay ended otherwise than the flight: ${escaped.closing} (the flight: ${windowClosing})`,
        `the replay ended by Esc: ${escaped.verdict}`);
  check(escaped.status.startsWith('Replay stopped at 0 points.'), `the status after Esc: ${escaped.status}`);
  await byUrl.close();

  // ---- 6. Refused -----------------------------------------------------------------------------------
  const game = await openPage(session, '?start=12:00:00');
  await until(game, () => window.korvelin.phase === 'AwaitPanelChoice', null, 'the title panel');
  const refusal = 'This flight cannot be replayed: ';
  const bad = [
    ['unknown.flight', 'korvelin-script 2\nstart 12:00:00\n3 x\n', "script line 3: unknown command 'x'"],
    ['future.flight', 'korvelin-script 9\nmade-by korvelin 7.0 0123456789ab\n1 quit\n',
     "script line 1: a flight of version 9, newer than this reader's 1 to 3, made by 'korvelin 7.0 0123456789ab': " +
     'replay it with that build or a later one'],
    ['empty.flight', '', 'it has no timed line'],
  ];
  for (const [name, text, why] of bad) {
    const path = join(work, name);
    writeFileSync(path, text);
    const before = (await korvelin(game)).refusals;
    await openByFile(game, path);
    await until(game, (n) => window.korvelin.refusals > n, before, `the refusal of ${name}`);
    check(await textOf(game, '#notice') === refusal + why, `${name}: ${await textOf(game, '#notice')}`);
    const k = await korvelin(game);
    check(!k.replaying && k.ended === null && k.phase === 'AwaitPanelChoice', `${name} stopped the game: ${k.phase}`);
  }
  await shot(game, 'refused-file');
  await begin(game, 'after the refusals');
  await game.close();

  writeFileSync(join(site, 'flights', 'bad.flight'), bad[0][1]);
  const refusedUrls = [
    ['flights/bad.flight', refusal + bad[0][2]],
    ['flights/none.flight', `${refusal}flights/none.flight: HTTP 404 Not Found`],
    ['https://example.com/a.flight',
     `${refusal}https://example.com/a.flight is not on this site (only a flight served beside the page is replayed)`],
  ];
  for (const [url, message] of refusedUrls) {
    const refused = await openPage(session, `?flight=${encodeURIComponent(url)}`);
    await until(refused, () => window.korvelin.refusals > 0 && window.korvelin.phase === 'AwaitPanelChoice', null,
                `the refusal of ${url}`);
    check(await textOf(refused, '#notice') === message, `?flight=${url}: ${await textOf(refused, '#notice')}`);
    check(!(await korvelin(refused)).replaying, `?flight=${url} replays`);
    await begin(refused, url);
    const errors = refused.errors.filter((e) => !e.includes('the server responded with a status of 404'));
    check(errors.length === 0, `errors in the page: ${errors}`);
    await refused.close();
  }

  // ---- The buttons and a message on a phone ---------------------------------------------------------
  const phone = await session.browser.newPage();
  await phone.setViewport({ width: 360, height: 740, hasTouch: true, isMobile: true });
  await phone.goto(`${session.url}?flight=flights/none.flight`, { waitUntil: 'load' });
  await until(phone, () => window.korvelin.refusals > 0 && window.korvelin.phase === 'AwaitPanelChoice', null, 'the phone');
  const unreachable = await phone.evaluate(() => ['save', 'open', 'notice'].filter((id) => {
    const r = document.getElementById(id).getBoundingClientRect();
    return r.width === 0 || r.right > innerWidth || r.bottom > innerHeight;
  }));
  check(unreachable.length === 0, `off the phone's screen: ${unreachable}`);
  await shot(phone, 'phone-refused');
  await phone.close();
} catch (e) {
  fail(e.message);
} finally {
  await session.close();
}
finish('web flight');
