// The page in headless Chromium, as a player meets it (web_page.test.sh runs this):
//   1. title     - the canvas at the title panel equals korvelin-sim's snapshot of that moment
//   2. flight    - BEGIN clicked through the page's mouse captures it; the right button takes off
//                  and a sortie is reached; sound runs and is not silent; status, speed, pause
//   3. the end   - Esc while captured only releases; Esc again ends with status 0 and the closing
//                  notice of korvelin-sim on the canvas; fly again starts a new program
//   4. capture   - motion while released is not applied, the click that captures again is not
//                  passed on, relative motion moves at the picture's scale
//   5. touch     - a drag moves the menu cursor onto BEGIN, TAKE OFF chooses it and takes off
// Usage: node page.test.mjs SITE_DIR REFERENCE_DIR (title-1.png and notice.png of korvelin-sim)
import { readFileSync } from 'node:fs';
import { join } from 'node:path';

import { canvasPoint, centreOf, openBrowser, openPage, until } from './browser.mjs';

const [site, reference] = process.argv.slice(2);
let failures = 0;
let passes = 0;
function check(ok, what) {
  if (ok) {
    passes += 1;
  } else {
    failures += 1;
    console.log(`FAIL: ${what}`);
  }
}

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
  let k = await korvelin(page);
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
  await touch.touchscreen.tap(...(await centreOf(touch, '#choose')));
  await until(touch, () => window.korvelin.phase === 'TakeOff', null, 'TAKE OFF choosing BEGIN');
  await touch.touchscreen.tap(...(await centreOf(touch, '#choose')));
  await until(touch, () => window.korvelin.phases.includes('EngineRunUp'), null, 'TAKE OFF');
  await touch.close();
} catch (e) {
  failures += 1;
  console.log(`FAIL: ${e.message}`);
} finally {
  await session.close();
}
console.log(`web page: ${passes} passed, ${failures} failed`);
process.exit(failures === 0 ? 0 : 1);
