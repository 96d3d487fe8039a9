// The page in headless Chromium, as a player meets it (web_page.test.sh runs this):
//   1. title     - the canvas at the title panel equals korvelin-sim's snapshot of that moment
//   2. flight    - BEGIN clicked through the page's mouse captures it; the right button takes off
//                  and a sortie is reached; sound runs and is not silent; status, speed, pause
//   3. the end   - Esc while captured only releases; Esc again ends with status 0 and the closing
//                  notice of korvelin-sim on the canvas; fly again starts a new program
//   4. capture   - motion while released is not applied, the click that captures again is not
//                  passed on, relative motion moves at the picture's scale
//   5. touch     - a drag moves the menu cursor onto BEGIN, CHOOSE chooses it, TAKE OFF takes off;
//                  a status without keys or mouse capture; PAUSE and SOUND
//   6. no sound  - with sound unable to start (no Web Audio, a throwing AudioContext, no
//                  AudioWorklet, the worklet's file missing) the first click still chooses BEGIN
//                  and the status says why there is no sound
//   7. hidden    - a hidden page pauses and stays paused when shown again; a click resumes and
//                  is not passed on; the pause is not in the flight
//   8. no start  - korvelin.wasm missing, refused or corrupt, korvelin.js or a module missing, the
//                  page opened from the disk: a player's message over the picture and in the status
//   9. loading   - on a 50 KB/s link a bar with the bytes so far and of all
//  10. help card - shown on the first visit only, holding the first game until it closes, its
//                  closing click not BEGIN; F1 and ? open it (F1 kept from the browser), F1, ?
//                  and Esc close it; the touch version at 360x740 with a storage that throws
//  11. ignored Esc - Num Lock, Caps Lock, Ctrl, Shift: the machine's words below the top 40 rows,
//                  for a while; a plain Esc ends the game
//  12. fullscreen - the status over the picture; leaving it keeps the mouse captured, the page as
//                  slow as on a busy machine, and the next Esc only releases
//  13. sharp    - fit by default, the first picture at the settled fit (no jump as the page
//                  loads); Sharp: the largest whole multiple of 640 device pixels wide, and where
//                  not even 640x480 device pixels fit (a stage narrower than 640), fitted
//  14. serving  - a folder without its slash redirected to it (the query kept); files and 404s
//  15. test mode - ?hold=, ?start= and ?frames honoured on the suite's server only: a page served
//                  otherwise runs on, at the local time, and keeps no frames
// KORVELIN_WEB_SHOTS=DIR keeps screenshots of these states for a person to look at.
// Usage: node page.test.mjs SITE_DIR REFERENCE_DIR (title-1.png and notice.png of korvelin-sim)
import { mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

import {
  canvasPoint, centreOf, openBrowser, openPage, rememberHelpSeen, shotsFolder, tally, until,
} from './browser.mjs';
import { serve } from '../../../../tools/serve_web.mjs';

const [site, reference] = process.argv.slice(2);
const shots = shotsFolder();  // the pictures a person looks at, when asked for
const { check, fail, finish } = tally();

const korvelin = (page) => page.evaluate(() => window.korvelin);
const settle = (page, ms) => page.evaluate((t) => new Promise((r) => setTimeout(r, t)), ms);
const click = async (page, button = 'left') => {
  await page.mouse.down({ button });
  await page.mouse.up({ button });
};

/// Pixels of the canvas that differ from a PNG of korvelin-sim (640x200), and the first one.
async function canvasAgainst(page, pngFile) {
  const png = readFileSync(join(reference, pngFile)).toString('base64');
  return page.evaluate(async (data) => {
    const bytes = Uint8Array.from(atob(data), (c) => c.charCodeAt(0));
    const bitmap = await createImageBitmap(new Blob([bytes], { type: 'image/png' }));
    const off = new OffscreenCanvas(640, 200);
    off.getContext('2d').drawImage(bitmap, 0, 0);
    const want = off.getContext('2d').getImageData(0, 0, 640, 200).data;
    const canvas = document.getElementById('screen');
    const got = window.korvelin.pixels();  // what the canvas holds
    let differ = 0;
    let first = null;
    for (let i = 0; i < want.length; i += 4) {
      if (got[i] !== want[i] || got[i + 1] !== want[i + 1] || got[i + 2] !== want[i + 2]) {
        differ += 1;
        first ??= { x: (i / 4) % 640, y: Math.floor(i / 4 / 640) };
      }
    }
    return { size: [bitmap.width, bitmap.height, canvas.width, canvas.height], differ, first };
  }, png);
}

const session = await openBrowser(site);
try {
  // ---- 1. The title panel, held at the moment korvelin-sim took its snapshot -------------------
  const page = await openPage(session, '?start=12:00:00&hold=TitleMenu');
  await until(page, () => window.korvelin.held, null, 'the picture held at the title panel');
  const title = await canvasAgainst(page, 'title-1.png');
  check(title.size.join() === '640,200,640,200', `picture sizes ${title.size}`);
  check(title.differ === 0,
        `the title panel differs from korvelin-sim's in ${title.differ} pixels, first ${JSON.stringify(title.first)}`);
  const shape = await page.evaluate(() => {
    const r = document.getElementById('screen').getBoundingClientRect();
    return { ratio: r.width / r.height, rendering: getComputedStyle(document.getElementById('screen')).imageRendering };
  });
  check(Math.abs(shape.ratio - 4 / 3) < 0.01, `the canvas is shown at ${shape.ratio}, not 4:3`);
  check(shape.rendering === 'pixelated', `the canvas is scaled '${shape.rendering}', not crisp`);
  await page.evaluate(() => window.korvelin.resume());
  await until(page, () => window.korvelin.phase === 'AwaitPanelChoice', null, 'the panel waiting');
  check(page.errors.length === 0,
        `errors in the page: ${page.errors}`);

  // ---- 2. BEGIN, take-off, a sortie ---------------------------------------------------------------
  await page.mouse.move(...(await canvasPoint(page, 250, 97)));
  await until(page, () => window.korvelin.mouse?.x === 250, null, 'the mouse followed onto BEGIN');
  check((await korvelin(page)).mode === 'following', 'the mouse was not followed before a click');
  await click(page);
  await until(page, () => window.korvelin.phase === 'TakeOff', null, 'BEGIN chosen');
  await until(page, () => window.korvelin.mode === 'captured', null, 'the mouse captured');
  check(await page.evaluate(() => document.pointerLockElement?.id === 'screen'), 'no pointer lock');
  check((await page.$eval('#status', (e) => e.textContent)).includes('Esc or a middle click releases the mouse'),
        'the status does not say how to release the mouse');
  await click(page, 'right');
  await until(page, () => window.korvelin.phases.includes('SortieLoop'), null, 'the take-off');
  await until(page, () => ['RandomWait', 'EvaderPass'].includes(window.korvelin.phase), null, 'a sortie');
  await until(page, () => window.korvelin.audio.peak > 0.01, null, 'sound played');
  const audio = (await korvelin(page)).audio;
  check(audio.state === 'running' && audio.rate > 0, `audio ${JSON.stringify(audio)}`);

  await page.keyboard.press('PageUp');
  check((await page.$eval('#status', (e) => e.textContent)).includes('speed 125%'), 'speed key');
  await page.keyboard.press('PageDown');
  await page.keyboard.press('p');
  check((await page.$eval('#status', (e) => e.textContent)).includes('paused'), 'pause key');
  await page.keyboard.press('p');
  await page.keyboard.press('m');
  check((await page.$eval('#status', (e) => e.textContent)).includes('muted'), 'mute key');
  await page.keyboard.press('m');

  // ---- 3. Esc releases, Esc ends; the closing notice; fly again -----------------------------------
  await page.keyboard.press('Escape');
  await until(page, () => window.korvelin.mode === 'released', null, 'Esc releasing the mouse');
  await page.mouse.move(...(await canvasPoint(page, 100, 50)));
  check((await korvelin(page)).ended === null, 'the Esc that released the mouse ended the game');
  await page.click('#mute');
  check((await page.$eval('#status', (e) => e.textContent)).includes('muted'), 'mute button');
  await page.click('#mute');
  await page.keyboard.down('Shift');
  await page.keyboard.press('Escape');
  await page.keyboard.up('Shift');
  await settle(page, 300);
  check((await korvelin(page)).ended === null, 'Shift+Esc ended the game');
  await page.keyboard.press('Escape');
  const ended = await until(page, () => window.korvelin.ended, null, 'the end');
  check(ended.ended && ended.status === 0, `ended ${JSON.stringify(ended)}`);
  await until(page, () => window.korvelin.phase === 'ClosingScreen', null, 'the closing screen');
  const notice = await canvasAgainst(page, 'notice.png');
  check(notice.differ === 0, `the closing notice differs from korvelin-sim's in ${notice.differ} pixels`);
  check(await page.$eval('#again', (e) => !e.hidden), 'no fly-again button');
  const endLine = await page.$eval('#status', (e) => e.textContent);
  check(endLine.includes('Fly again') && !/status|ended=/.test(endLine), `the end message '${endLine}'`);
  await settle(page, 300);
  check((await canvasAgainst(page, 'notice.png')).differ === 0, 'the closing notice did not stay');
  await page.click('#again');
  await until(page, () => window.korvelin.phases[0] === 'StartUp' && window.korvelin.ended === null,
              null, 'a new program');
  await until(page, () => window.korvelin.phase === 'AwaitPanelChoice', null, 'the new title panel');

  // ---- 4. Capture rules ---------------------------------------------------------------------------
  await page.mouse.move(...(await canvasPoint(page, 300, 97)));
  await until(page, () => window.korvelin.mouse?.x === 300, null, 'the mouse between BEGIN and EXIT');
  await click(page);
  await until(page, () => window.korvelin.mode === 'captured', null, 'captured by a click');
  await click(page, 'middle');
  await until(page, () => window.korvelin.mode === 'released', null, 'released by a middle click');
  await page.mouse.move(...(await canvasPoint(page, 250, 97)), { steps: 5 });
  await click(page);  // over BEGIN on the page, but only captures again
  await until(page, () => window.korvelin.mode === 'captured', null, 'captured again');
  await settle(page, 500);
  const k = await korvelin(page);
  check(k.mouse.x === 300, `motion while released reached the game: x ${k.mouse.x}`);
  check(k.phase === 'AwaitPanelChoice', `the click that captured again was passed on: ${k.phase}`);
  await page.mouse.move(...(await canvasPoint(page, 190, 97)), { steps: 4 });  // 60 pixels left
  await until(page, () => Math.abs(window.korvelin.mouse?.x - 240) <= 2, null, 'relative motion of 60 pixels');
  await click(page);
  await until(page, () => window.korvelin.phase === 'TakeOff', null, 'BEGIN by the captured mouse');
  await page.close();

  // ---- 5. Touch -------------------------------------------------------------------------------------
  const touch = await session.browser.newPage();
  await touch.setViewport({ width: 1000, height: 800, hasTouch: true });
  await touch.goto(`${session.url}?start=12:00:00`, { waitUntil: 'load' });
  await until(touch, () => window.korvelin.phase === 'AwaitPanelChoice', null, 'the panel (touch)');
  check(await touch.$eval('#touch', (e) => getComputedStyle(e).display !== 'none'), 'no touch buttons');
  const tbox = await (await touch.$('#screen')).boundingBox();
  const [tx, ty] = [tbox.x + tbox.width / 2, tbox.y + tbox.height / 3];
  await touch.touchscreen.touchStart(tx, ty);
  for (let i = 1; i <= 6; ++i) await touch.touchscreen.touchMove(tx - (i * 10 * tbox.width) / 640, ty);
  await touch.touchscreen.touchEnd();
  await until(touch, () => Math.abs(window.korvelin.mouse?.x - 250) <= 2, null, 'the drag moving the cursor');
  const touchLine = await touch.$eval('#status', (e) => e.textContent);
  check(touchLine.includes('drag') && !/PgUp|click|capture|Esc|\bP\b/.test(touchLine), `the touch status '${touchLine}'`);
  check(await touch.$eval('#choose', (e) => e.textContent) === 'CHOOSE', 'the right button is not CHOOSE on the panel');
  await touch.touchscreen.tap(...(await centreOf(touch, '#choose')));
  await until(touch, () => window.korvelin.phase === 'TakeOff', null, 'TAKE OFF choosing BEGIN');
  check(await touch.$eval('#choose', (e) => e.textContent) === 'TAKE OFF', 'the right button is not TAKE OFF on the run-up');
  for (const [button, want] of [['#touch-pause', 'paused (PAUSE resumes)'], ['#touch-sound', 'sound off (SOUND)']]) {
    await touch.touchscreen.tap(...(await centreOf(touch, button)));
    const said = await touch.$eval('#status', (e) => e.textContent);
    await touch.touchscreen.tap(...(await centreOf(touch, button)));
    const after = await touch.$eval('#status', (e) => e.textContent);
    check(said.includes(want) && !after.includes(want), `${button}: '${said}' then '${after}'`);
  }
  check(!(await korvelin(touch)).paused, 'PAUSE twice left the game paused');
  await touch.touchscreen.tap(...(await centreOf(touch, '#choose')));
  await until(touch, () => window.korvelin.phases.includes('EngineRunUp'), null, 'TAKE OFF');
  await touch.close();

  // ---- 6. Sound that cannot start takes no click ----------------------------------------------------
  const noSound = [
    ['no Web Audio', () => { delete window.AudioContext; }, 'no Web Audio'],
    ['a constructor that throws', () => {
      window.AudioContext = class { constructor() { throw new Error('no sound device here'); } };
    }, 'no sound device here'],
    ['no AudioWorklet', () => {
      const Real = window.AudioContext;
      window.AudioContext = class extends Real { get audioWorklet() { return undefined; } };
    }, 'AudioWorklet'],
    ['the worklet file missing', null, 'korvelin-audio.js could not be loaded'],
  ];
  for (const [what, breakSound, why] of noSound) {
    const quiet = await session.browser.newPage();
    if (breakSound) await quiet.evaluateOnNewDocument(breakSound);
    else {
      await quiet.setRequestInterception(true);
      quiet.on('request', (r) => (r.url().endsWith('/korvelin-audio.js')
        ? r.respond({ status: 404, body: '' }) : r.continue()));
    }
    await quiet.goto(`${session.url}?start=12:00:00`, { waitUntil: 'load' });
    await until(quiet, () => window.korvelin.phase === 'AwaitPanelChoice', null, `the panel (${what})`);
    await quiet.mouse.move(...(await canvasPoint(quiet, 250, 97)));
    await until(quiet, () => window.korvelin.mouse?.x === 250, null, `onto BEGIN (${what})`);
    await click(quiet);
    await until(quiet, () => window.korvelin.phase === 'TakeOff', null, `BEGIN chosen by the first click (${what})`);
    const line = await until(quiet, () => window.korvelin.audio.state === 'unavailable' &&
                             document.getElementById('status').textContent, null, `sound unavailable (${what})`);
    check(line.includes('sound unavailable: ') && line.includes(why) && !line.includes('first click'),
          `with ${what} the status says '${line}'`);
    await quiet.close();
  }

  // ---- 7. A hidden page pauses; the player's click resumes --------------------------------------------
  const away = await openPage(session, '?start=12:00:00');
  await until(away, () => window.korvelin.phase === 'AwaitPanelChoice', null, 'the panel (hidden page)');
  await away.mouse.move(...(await canvasPoint(away, 250, 97)));
  await until(away, () => window.korvelin.mouse?.x === 250, null, 'onto BEGIN (hidden page)');
  await click(away);
  await until(away, () => window.korvelin.phase === 'TakeOff', null, 'BEGIN (hidden page)');
  await click(away, 'right');
  await until(away, () => window.korvelin.phases.includes('SortieLoop'), null, 'the take-off (hidden page)');
  const hide = (state) => away.evaluate((s) => {
    Object.defineProperty(document, 'visibilityState', { value: s, configurable: true });
    Object.defineProperty(document, 'hidden', { value: s === 'hidden', configurable: true });
    document.dispatchEvent(new Event('visibilitychange'));
  }, state);
  await hide('hidden');
  check((await korvelin(away)).paused, 'a hidden page did not pause');
  const pausedAt = (await korvelin(away)).emulated;
  await hide('visible');
  await settle(away, 400);
  let back = await korvelin(away);
  check(back.paused && back.emulated === pausedAt, `the page came back unpaused: ${back.paused}, ${pausedAt} -> ${back.emulated}`);
  const line = await away.$eval('#status', (e) => e.textContent);
  check(line.includes('paused while the page was hidden: a click or key resumes'), `status while away: '${line}'`);
  const buttons = back.mouse.buttons;
  await away.mouse.down();
  await settle(away, 200);
  back = await korvelin(away);
  check(!back.paused, 'a click did not resume');
  check(back.mouse.buttons === buttons, 'the click that resumed was passed on to the game');
  await away.mouse.up();
  await until(away, (t) => window.korvelin.emulated > t, pausedAt, 'the game running again');
  check(!/pause/i.test(await away.evaluate(() => window.korvelin.flight())), 'the pause entered the flight');
  await away.close();

  // ---- 8. A game that cannot start says so in a player's words ----------------------------------------
  const broken = [
    ['korvelin.wasm missing', '/korvelin.wasm', { status: 404, body: 'not found' }, 'korvelin.wasm is missing'],
    ['korvelin.wasm refused', '/korvelin.wasm', { status: 403, body: 'no' }, 'the server refused korvelin.wasm (HTTP 403'],
    ['korvelin.wasm corrupt', '/korvelin.wasm', { status: 200, contentType: 'application/wasm', body: 'garbage, not a program' },
     'korvelin.wasm is damaged'],
    ['korvelin.js missing', '/korvelin.js', { status: 404, body: 'not found' }, 'korvelin.js is missing'],
    ['a module missing', '/korvelin-constants.js', { status: 404, body: 'not found' }, "the page's scripts did not load"],
  ];
  for (const [what, file, answer, words] of broken) {
    const sick = await session.browser.newPage();
    await sick.setRequestInterception(true);
    sick.on('request', (r) => (new URL(r.url()).pathname === file ? r.respond(answer) : r.continue()));
    await sick.goto(session.url, { waitUntil: 'load' });
    const said = await until(sick, () => window.korvelin.cannotStart, null, `a message (${what})`);
    const shown = await sick.$eval('#message', (e) => (e.hidden ? '' : e.textContent));
    const inStatus = await sick.$eval('#status', (e) => e.textContent);
    check(said.includes(words) && shown === said && inStatus === said, `${what}: '${said}' / '${shown}' / '${inStatus}'`);
    check(!/CompileError|Aborted|RuntimeError|magic|\bat\b.*:\d+/.test(said), `${what}: the compiler's words: '${said}'`);
    if (shots) await sick.screenshot({ path: join(shots, `cannot-start-${file.slice(1).replace('.', '-')}-${answer.status}.png`) });
    await sick.close();
  }
  const disk = await session.browser.newPage();
  await disk.goto(`file://${join(site, 'index.html')}`, { waitUntil: 'load' });
  const fromDisk = await until(disk, () => window.korvelin.cannotStart, null, 'the message from the disk');
  check(fromDisk.includes('make web-serve') && fromDisk.includes('web server'), `from the disk: '${fromDisk}'`);
  check(await disk.$eval('#message', (e) => !e.hidden), 'from the disk: no message over the picture');
  if (shots) await disk.screenshot({ path: join(shots, 'file-url.png') });
  await disk.close();

  // ---- 9. The loading bar on a slow link; the end message --------------------------------------------
  const slow = await session.browser.newPage();
  const cdp = await slow.createCDPSession();
  await cdp.send('Network.enable');
  await cdp.send('Network.emulateNetworkConditions',
                 { offline: false, latency: 20, downloadThroughput: 50 * 1024, uploadThroughput: 50 * 1024 });
  slow.goto(session.url).catch(() => {});
  const loaded = await until(slow, () => window.korvelin?.loaded?.got > 100 * 1024 && window.korvelin.loaded, null,
                             'the loading bar moving');
  const bar = await slow.evaluate(() => ({
    shown: !document.getElementById('loading').hidden,
    value: document.getElementById('loading-bar').value,
    max: document.getElementById('loading-bar').max,
    text: document.getElementById('loading-text').textContent,
  }));
  check(bar.shown && loaded.total > loaded.got && bar.max === loaded.total && bar.value > 0 &&
        /Loading KORVELIN: [\d,]+ KB of [\d,]+ KB/.test(bar.text), `the loading bar ${JSON.stringify(bar)}`);
  if (shots) await slow.screenshot({ path: join(shots, 'loading-50kbs.png') });
  await slow.close();

  // ---- 10. The help card: once on the first visit, its closing click not the game's -----------------
  await rememberHelpSeen(session.browser, session.url, false);
  const first = await openPage(session, '?start=12:00:00');
  await until(first, () => window.korvelin.help === 'desktop', null, 'the card on the first visit');
  const card = await first.$eval('#help', (e) => e.textContent);
  for (const words of ['HOW TO FLY', 'steers the enemy jet', 'hold it down and lead', 'takes off',
                       'Num Lock', 'KEYS', 'pause and resume']) {
    check(card.includes(words), `the card lacks '${words}'`);
  }
  if (shots) await first.screenshot({ path: join(shots, 'help-desktop.png') });
  // The card holds the game from its start: nothing runs behind it.
  await until(first, () => window.korvelin.paused, null, 'the game paused behind the card');
  await settle(first, 300);
  const held = await korvelin(first);
  await settle(first, 500);
  const behind = await korvelin(first);
  check(behind.emulated === held.emulated && !behind.phases.includes('TitleMenu'),
        `the game ran behind the first visit's card: ${JSON.stringify([held.emulated, behind.emulated, behind.phases])}`);
  await first.mouse.move(...(await canvasPoint(first, 250, 97)));
  await click(first);  // over BEGIN, but on the card
  await until(first, () => window.korvelin.help === null, null, 'the click closing the card');
  await until(first, () => window.korvelin.phase === 'AwaitPanelChoice', null, 'the panel once the card closed');
  await settle(first, 300);
  check((await korvelin(first)).phase === 'AwaitPanelChoice', 'the click that closed the card chose BEGIN');
  await first.evaluate(() => window.addEventListener('keydown', (e) => { window.keptFromBrowser = e.defaultPrevented; }));
  for (const [open, close] of [['?', '?'], ['?', 'Escape'], ['F1', 'F1'], ['F1', '?'], ['?', 'F1']]) {
    await first.keyboard.press(open);
    check((await korvelin(first)).help === 'desktop', `${open} did not open the card (to close by ${close})`);
    check(await first.evaluate(() => window.keptFromBrowser), `${open} was left to the browser`);
    await first.keyboard.press(close);
    check((await korvelin(first)).help === null, `${close} did not close the card opened by ${open}`);
  }
  await first.keyboard.press('x');
  check(!(await first.evaluate(() => window.keptFromBrowser)), 'a key the game has not was kept from the browser');
  await settle(first, 300);
  check((await korvelin(first)).ended === null, 'the Esc that closed the card ended the game');
  await first.reload({ waitUntil: 'load' });
  await until(first, () => window.korvelin.phase === 'AwaitPanelChoice', null, 'the panel on a second visit');
  check((await korvelin(first)).help === null, 'the card was shown again on the second visit');
  check(first.errors.length === 0, `errors with the card: ${first.errors}`);
  await first.close();

  const phone = await session.browser.newPage();
  await phone.evaluateOnNewDocument(() => {
    Object.defineProperty(window, 'localStorage', { get() { throw new Error('storage refused'); } });
  });
  await phone.setViewport({ width: 360, height: 740, hasTouch: true, isMobile: true });
  phone.errors = [];
  phone.on('pageerror', (e) => phone.errors.push(String(e)));
  await phone.goto(`${session.url}?start=12:00:00`, { waitUntil: 'load' });
  await until(phone, () => window.korvelin.help === 'touch', null, 'the touch card (storage refused)');
  const touchCard = await phone.$eval('#help', (e) => e.textContent);
  check(['Drag', 'FIRE', 'TAKE OFF / CHOOSE', 'steers the enemy jet'].every((w) => touchCard.includes(w)) &&
        !touchCard.includes('Page Up'), `the touch card: '${touchCard}'`);
  if (shots) await phone.screenshot({ path: join(shots, 'help-touch-360x740.png') });
  await phone.touchscreen.tap(...(await centreOf(phone, '#help')));
  await until(phone, () => window.korvelin.help === null, null, 'a tap closing the touch card');
  await until(phone, () => window.korvelin.phase === 'AwaitPanelChoice', null, 'the panel (storage refused)');
  check(phone.errors.length === 0, `errors with storage refused: ${phone.errors}`);
  await phone.close();

  // ---- 11. An ignored Esc says why, below the top of the picture ------------------------------------
  const esc = await openPage(session, '?start=12:00:00');
  await until(esc, () => window.korvelin.phase === 'AwaitPanelChoice', null, 'the panel (Esc)');
  const locks = [
    ['Num Lock', { modifierNumLock: true }, 'Esc is ignored while Num Lock is on'],
    ['Caps Lock', { modifierCapsLock: true }, 'Esc is ignored while Caps Lock is on'],
    ['Ctrl', { ctrlKey: true }, 'Esc is ignored while Ctrl is held'],
  ];
  for (const [what, state, words] of locks) {
    await esc.evaluate((init) => document.dispatchEvent(
      new KeyboardEvent('keydown', { key: 'Escape', code: 'Escape', bubbles: true, ...init })), state);
    const shown = await until(esc, (w) => window.korvelin.flash === w && window.korvelin.flash, words, `the notice for ${what}`);
    const place = await esc.evaluate(() => {
      const f = document.getElementById('flash').getBoundingClientRect();
      const c = document.getElementById('screen').getBoundingClientRect();
      return { top: f.top, limit: c.top + (40 * c.height) / 200, count: document.querySelectorAll('#flash:not([hidden])').length };
    });
    check(shown === words && place.top >= place.limit && place.count === 1, `${what}: '${shown}' at ${JSON.stringify(place)}`);
  }
  await esc.keyboard.down('Shift');
  await esc.keyboard.press('Escape');
  await esc.keyboard.up('Shift');
  await until(esc, () => window.korvelin.flash === 'Esc is ignored while Shift is held', null, 'the notice for Shift');
  if (shots) await esc.screenshot({ path: join(shots, 'esc-notice.png') });
  await until(esc, () => window.korvelin.flash === null && document.getElementById('flash').hidden, null, 'the notice going');
  check((await korvelin(esc)).ended === null, 'an ignored Esc ended the game');
  await esc.keyboard.press('Escape');
  await until(esc, () => window.korvelin.ended, null, 'a plain Esc ending the game');
  check((await korvelin(esc)).flash === null, 'a plain Esc got a notice');
  await esc.close();

  // ---- 12. Fullscreen: the status over the picture; leaving keeps the capture -------------------------
  // The page as slow as on a busy machine: each change of fullscreen keeps it busy for 400 ms
  // after the page's own handlers, so that the end of the lock the browser tells of with it comes
  // that much later.
  const full = await session.browser.newPage();
  await full.evaluateOnNewDocument(() => {
    window.addEventListener('fullscreenchange', () => {
      for (const end = performance.now() + 400; performance.now() < end;);
    });
  });
  await full.goto(`${session.url}?start=12:00:00`, { waitUntil: 'load' });
  await until(full, () => window.korvelin.phase === 'AwaitPanelChoice', null, 'the panel (fullscreen)');
  await full.mouse.move(...(await canvasPoint(full, 300, 97)));
  await click(full);
  await until(full, () => window.korvelin.mode === 'captured', null, 'captured (fullscreen)');
  await full.keyboard.press('f');
  await until(full, () => window.korvelin.fullscreen, null, 'fullscreen');
  const over = await full.$eval('#over-status', (e) => (e.hidden ? '' : e.textContent));
  check(over.includes('Esc or a middle click releases the mouse') && over.includes('speed 100%'),
        `the status over the picture in fullscreen: '${over}'`);
  if (shots) await full.screenshot({ path: join(shots, 'fullscreen-status.png') });
  await full.keyboard.press('f');
  await until(full, () => window.korvelin.fullscreen === false, null, 'fullscreen left');
  // The browser ends the lock as fullscreen ends, before or after it says so, however late.
  await until(full, () => window.korvelin.mode === 'captured' && document.pointerLockElement?.id === 'screen',
              null, 'the mouse still captured after fullscreen');
  check(await full.$eval('#over-status', (e) => e.hidden), 'the status over the picture outside fullscreen');
  await full.keyboard.press('Escape');
  await until(full, () => window.korvelin.mode === 'released', null, 'the next Esc releasing');
  await settle(full, 300);
  check((await korvelin(full)).ended === null, 'the Esc after fullscreen ended the game');
  await full.close();

  // ---- 13. Sharp and fit ---------------------------------------------------------------------------------
  // the window's size | whether one whole device pixel a screen pixel fits its stage
  for (const [width, height, wholeFits] of [[1280, 1000, true], [800, 600, false]]) {
    const sizes = await session.browser.newPage();
    await sizes.setViewport({ width, height });
    await sizes.goto(`${session.url}?start=12:00:00`, { waitUntil: 'load' });
    const box = () => sizes.evaluate(() => {
      const c = document.getElementById('screen');
      const r = c.getBoundingClientRect();
      const s = document.getElementById('stage');
      return { w: r.width * devicePixelRatio, h: r.height * devicePixelRatio, sw: s.clientWidth, sh: s.clientHeight,
               dpr: devicePixelRatio, scale: window.korvelin.scale,
               first: window.korvelin.firstPictureSize, now: [c.style.width, c.style.height] };
    });
    const isFit = (b) => b.scale === 'fit' && Math.abs(b.w / b.dpr - Math.min(b.sw, (b.sh * 4) / 3)) <= 1;
    // The first picture, then the title panel: the layout has settled, and the picture did not jump.
    await until(sizes, () => window.korvelin.phase === 'AwaitPanelChoice', null, `the title panel at ${width}x${height}`);
    const fitted = await box();
    check(isFit(fitted) && fitted.first?.join() === fitted.now.join(),
          `fit by default at ${width}x${height}, the first picture as big: ${JSON.stringify(fitted)}`);
    await sizes.click('#sharp');
    const sharpened = await box();
    const n = sharpened.scale;
    check(wholeFits ? Number.isInteger(n) && n >= 1 && sharpened.w === 640 * n && sharpened.h === Math.round(480 * n) &&
            sharpened.w <= fitted.sw * fitted.dpr && 640 * (n + 1) > Math.min(fitted.sw * fitted.dpr, (fitted.sh * fitted.dpr * 4) / 3)
      : isFit(sharpened), `sharp at ${width}x${height}: ${JSON.stringify(sharpened)}`);
    await sizes.click('#sharp');
    check(isFit(await box()), `Sharp pressed again at ${width}x${height} did not fit`);
    await sizes.close();
  }

  // ---- 14. The server: a folder without its slash is redirected to it -----------------------------------
  const folder = mkdtempSync(join(tmpdir(), 'korvelin-serve-'));
  mkdirSync(join(folder, 'sub', 'path'), { recursive: true });
  writeFileSync(join(folder, 'sub', 'path', 'index.html'), 'the page\n');
  const server = await serve(folder, 0);
  const base = `http://127.0.0.1:${server.address().port}`;
  const asked = [
    ['/sub/path', 301, '/sub/path/', ''],
    ['/sub/path?start=12:00:00', 301, '/sub/path/?start=12:00:00', ''],
    ['/sub/path/', 200, null, 'the page\n'],
    ['/sub/path/index.html', 200, null, 'the page\n'],
    ['/sub/nothing', 404, null, 'not found\n'],
    ['/..%2f..%2fetc', 404, null, 'not found\n'],
  ];
  for (const [path, want, location, body] of asked) {
    const r = await fetch(base + path, { redirect: 'manual' });
    const text = await r.text();
    check(r.status === want && r.headers.get('location') === location && (want === 301 || text === body),
          `${path}: ${r.status} ${r.headers.get('location')} '${text}'`);
  }
  server.close();
  rmSync(folder, { recursive: true, force: true });

  // ---- 15. The test mode on the suite's server only -----------------------------------------------------
  const plain = await serve(site, 0);  // as make web-serve serves the site
  const plainUrl = `http://127.0.0.1:${plain.address().port}/`;
  await rememberHelpSeen(session.browser, plainUrl, true);
  const later = new Date(Date.now() + 12 * 3600 * 1000);  // a start the local time is not
  const start = [later.getHours(), later.getMinutes(), later.getSeconds()].map((n) => String(n).padStart(2, '0')).join(':');
  // the server | whether it grants the test mode
  for (const [served, grants] of [[session.url, true], [plainUrl, false]]) {
    const linked = await session.browser.newPage();
    linked.errors = [];
    linked.on('pageerror', (e) => linked.errors.push(String(e)));
    await linked.goto(`${served}?hold=AwaitPanelChoice&start=${start}&frames`, { waitUntil: 'load' });
    const what = grants ? "the suite's server" : 'a server without the test mode';
    await until(linked, () => window.korvelin.phase === 'AwaitPanelChoice' && window.korvelin.presents > 0, null,
                `the title panel (${what})`);
    if (grants) {
      await until(linked, () => window.korvelin.held, null, `the hold (${what})`);
      await linked.evaluate(() => window.korvelin.resume());
    }
    await linked.mouse.move(...(await canvasPoint(linked, 250, 97)));
    await until(linked, () => window.korvelin.mouse?.x === 250, null, `the mouse on BEGIN (${what})`);
    await click(linked);
    await until(linked, () => window.korvelin.phase === 'TakeOff', null, `BEGIN chosen (${what})`);
    const { frames } = await korvelin(linked);
    const started = /\nstart (\S+)\n/.exec(await linked.evaluate(() => window.korvelin.flight()))?.[1];
    check((started === start) === grants && (frames.length > 0) === grants,
          `${what}: the flight starts at ${started} (asked ${start}), ${frames.length} frames kept`);
    check(linked.errors.length === 0, `errors in the page (${what}): ${linked.errors}`);
    await linked.close();
  }
  plain.close();
} catch (e) {
  fail(e.message);
} finally {
  await session.close();
}
finish('web page');
