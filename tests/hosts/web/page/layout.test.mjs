// The page's layout on a phone and a desktop, in headless Chromium (web_layout.test.sh runs
// this), each size on a first visit:
//   1. the card    - the first-visit card whole in the screen, its close in view
//   2. the picture - no touch button over the picture; held sideways (740x360) the picture takes
//                    the screen's height and the logbook is folded away behind the bar's Logbook
//                    button, which shows and hides it
//   3. the notice  - where the text screen's letters are under 12 CSS pixels high (a row of the
//                    picture's 25), the closing notice also as text of at least 12 CSS pixels over
//                    its picture, the very words of korvelin-sim's text screen; elsewhere not
//   4. Esc in fullscreen - with the Keyboard Lock API (stubbed: headless Chromium has no real
//                    fullscreen) Esc is locked as fullscreen begins and unlocked as it ends, and
//                    one Esc ends the game; without it, or refused, Esc only releases the mouse
// KORVELIN_WEB_SHOTS=DIR keeps each size's screenshots there (card, title, closing notice).
// Usage: node layout.test.mjs SITE_DIR TEXT_SCREEN (korvelin-sim --text-screen of the notice)
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';

import { canvasPoint, centreOf, openBrowser, shotsFolder, tally, until } from './browser.mjs';

const [site, textScreen] = process.argv.slice(2);
const shots = shotsFolder();
const { check, fail, finish } = tally();
const { screenLines, kSmallestLetters } = await import(pathToFileURL(join(site, 'korvelin-layout.js')).href);
const { kTextRows } = await import(pathToFileURL(join(site, 'korvelin-constants.js')).href);
const notice = screenLines(readFileSync(textScreen, 'utf8')).join('\n');

const boxOf = (page, selector) => page.$eval(selector, (e) => {
  const r = e.getBoundingClientRect();
  return { left: r.left, top: r.top, right: r.right, bottom: r.bottom, width: r.width, height: r.height,
           shown: getComputedStyle(e).display !== 'none' && r.width > 0 };
});
const inside = (a, b) => a.left >= b.left - 0.5 && a.top >= b.top - 0.5 && a.right <= b.right + 0.5 && a.bottom <= b.bottom + 0.5;
const overlap = (a, b) => a.left < b.right - 0.5 && b.left < a.right - 0.5 && a.top < b.bottom - 0.5 && b.top < a.bottom - 0.5;
const shot = async (page, name) => {
  if (shots) await page.screenshot({ path: join(shots, `${name}.png`) });
};

const session = await openBrowser(site);
try {
  for (const [width, height, touch] of [[740, 360, true], [360, 740, true], [1280, 800, false], [1920, 1080, false]]) {
    const size = `${width}x${height}${touch ? ' touch' : ''}`;
    const context = await session.browser.createBrowserContext();  // a first visit
    const page = await context.newPage();
    page.errors = [];
    page.on('pageerror', (e) => page.errors.push(String(e)));
    await page.setViewport({ width, height, hasTouch: touch, isMobile: touch, deviceScaleFactor: touch ? 2 : 1 });
    await page.goto(`${session.url}?start=12:00:00`, { waitUntil: 'load' });

    // ---- 1. The card whole in the screen, its close in view ------------------------------------
    // The card holds the game while it is open, from wherever the game had come to.
    await until(page, () => window.korvelin.help !== null, null, `the first-visit card (${size})`);
    const screen = { left: 0, top: 0, right: width, bottom: height };
    const card = await boxOf(page, '#help');
    const close = await boxOf(page, '#help .close');
    check(inside(card, screen) && inside(close, card) && close.height > 0,
          `${size}: the card ${JSON.stringify(card)}, its close ${JSON.stringify(close)}`);
    await shot(page, `${width}x${height}-card`);
    if (touch) await page.touchscreen.tap(...(await centreOf(page, '#help')));
    else await page.mouse.click(...(await centreOf(page, '#help')));
    await until(page, () => window.korvelin.help === null, null, `the card closed (${size})`);
    await until(page, () => window.korvelin.phase === 'AwaitPanelChoice', null, `the title menu (${size})`);

    // ---- 2. The picture, the touch buttons beside or below it, the logbook ---------------------------
    const picture = await boxOf(page, '#screen');
    if (touch) {
      for (const button of ['#fire', '#choose', '#touch-pause', '#touch-sound']) {
        const b = await boxOf(page, button);
        check(b.shown && !overlap(b, picture) && b.left >= 0 && b.right <= width,
              `${size}: ${button} ${JSON.stringify(b)} over the picture ${JSON.stringify(picture)}`);
      }
    }
    if (width > height && touch) {
      check(Math.abs(picture.height - height) <= 1 && picture.top >= -0.5,
            `${size}: the picture ${JSON.stringify(picture)} does not take the screen's height`);
      const folded = () => page.evaluate(() => ({
        logbook: getComputedStyle(document.getElementById('logbook')).display,
        expanded: document.getElementById('logbook-fold').getAttribute('aria-expanded'),
      }));
      check(JSON.stringify(await folded()) === '{"logbook":"none","expanded":"false"}', `${size}: the logbook not folded away`);
      await page.click('#logbook-fold');
      const unfolded = await folded();
      check(unfolded.logbook !== 'none' && unfolded.expanded === 'true', `${size}: Logbook did not show it: ${JSON.stringify(unfolded)}`);
      await page.click('#logbook-fold');
      check((await folded()).logbook === 'none', `${size}: Logbook did not fold it again`);
      await page.evaluate(() => window.scrollTo(0, 0));
    } else {
      check(await page.$eval('#logbook-fold', (b) => getComputedStyle(b).display === 'none') &&
            await page.$eval('#logbook', (l) => getComputedStyle(l).display !== 'none'),
            `${size}: the logbook folded away, or its button shown`);
    }
    await shot(page, `${width}x${height}-title`);

    // ---- 3. The closing notice readable ----------------------------------------------------------------
    await page.keyboard.press('Escape');
    await until(page, () => window.korvelin.ended && window.korvelin.phase === 'ClosingScreen', null, `the closing notice (${size})`);
    const letters = (await boxOf(page, '#screen')).height / kTextRows;
    const text = await page.$eval('#closing-text', (e) => ({
      shown: !e.hidden && getComputedStyle(e).display !== 'none', text: e.textContent,
      px: parseFloat(getComputedStyle(e).fontSize),
    }));
    if (letters < kSmallestLetters) {
      const over = await boxOf(page, '#closing-text');
      check(text.shown && text.px >= kSmallestLetters && text.text === notice && inside(over, screen),
            `${size}: letters ${letters} px high, the notice as text ${JSON.stringify(text)} at ${JSON.stringify(over)}`);
    } else {
      check(!text.shown, `${size}: letters ${letters} px high, and the notice as text too`);
    }
    await page.evaluate(() => window.scrollTo(0, 0));
    await shot(page, `${width}x${height}-closing`);
    await page.click('#again');
    await until(page, () => window.korvelin.phase === 'AwaitPanelChoice', null, `a new game (${size})`);
    check(await page.$eval('#closing-text', (e) => e.hidden), `${size}: the notice's text stayed into the next game`);
    check(page.errors.length === 0, `${size}: errors in the page: ${page.errors}`);
    await context.close();
  }

  // ---- 4. Esc in fullscreen, through the Keyboard Lock API where there is one ---------------------------
  const keyboards = [
    ['a keyboard lock', 'granted', true],
    ['a keyboard lock refused', 'refused', false],
    ['no keyboard lock', 'none', false],
  ];
  for (const [what, kind, ends] of keyboards) {
    const page = await session.browser.newPage();
    await page.setViewport({ width: 1280, height: 800 });
    await page.evaluateOnNewDocument((k) => {
      window.keyboardCalls = [];
      const keyboard = {
        lock: (keys) => {
          window.keyboardCalls.push(`lock ${keys.join()}`);
          return k === 'granted' ? Promise.resolve() : Promise.reject(new Error('not allowed'));
        },
        unlock: () => window.keyboardCalls.push('unlock'),
      };
      Object.defineProperty(Navigator.prototype, 'keyboard', { configurable: true, get: () => (k === 'none' ? undefined : keyboard) });
    }, kind);
    await page.goto(`${session.url}?start=12:00:00`, { waitUntil: 'load' });
    await until(page, () => window.korvelin.phase === 'AwaitPanelChoice', null, `the title (${what})`);
    await page.mouse.move(...(await canvasPoint(page, 300, 97)));
    await page.mouse.down();
    await page.mouse.up();
    await until(page, () => window.korvelin.mode === 'captured', null, `captured (${what})`);
    await page.keyboard.press('f');
    await until(page, () => window.korvelin.fullscreen, null, `fullscreen (${what})`);
    if (kind === 'granted') await until(page, () => window.korvelin.keysLocked, null, 'the keys locked');
    else await until(page, () => window.keyboardCalls.length > 0 || !navigator.keyboard, null, `the lock asked for (${what})`);
    // The browser hands the page the Esc it keeps for itself only with the keys locked.
    await page.evaluate(() => document.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape', code: 'Escape', bubbles: true })));
    if (ends) {
      const ended = await until(page, () => window.korvelin.ended, null, 'one Esc ending the game');
      check(ended.ended && ended.status === 0, `${what}: the game ended ${JSON.stringify(ended)}`);
    } else {
      await until(page, () => window.korvelin.mode === 'released', null, `Esc releasing (${what})`);
      check((await page.evaluate(() => window.korvelin.ended)) === null, `${what}: one Esc ended the game`);
    }
    await page.evaluate(() => document.exitFullscreen());
    await until(page, () => window.korvelin.fullscreen === false, null, `fullscreen left (${what})`);
    const calls = await page.evaluate(() => window.keyboardCalls);
    const want = { granted: ['lock Escape', 'unlock'], refused: ['lock Escape', 'unlock'], none: [] }[kind];
    check(JSON.stringify(calls) === JSON.stringify(want) && !(await page.evaluate(() => window.korvelin.keysLocked)),
          `${what}: the keyboard was asked ${JSON.stringify(calls)}`);
    await page.close();
  }
} catch (e) {
  fail(e.message);
} finally {
  await session.close();
}
finish('web layout');
