// A flight shared by a link, in headless Chromium (web_link.test.sh runs this):
//   1. copied    - a game flown to its end (a sortie begun, Esc); Copy link puts on the clipboard a link of the site
//                  holding the flight after its '#'; the logbook's Copy link of that game, the same
//   2. opened    - the link opened in a new page replays the flight, the bar naming it, to the
//                  very closing line the game ended with
//   3. made apart - a stored flight of the window made into a link here (gzip, base64url) replays
//                  in the page to its end line's closing line
//   4. refused   - a damaged and an oversized link, opened with the page or given to it while a
//                  game runs: one line on the bar, the game goes on
// Usage: node link.test.mjs SITE_DIR
import { readFileSync } from 'node:fs';
import { gzipSync } from 'node:zlib';

import { canvasPoint, openBrowser, openPage, tally, until } from './browser.mjs';

const [site] = process.argv.slice(2);
const { check, fail, finish } = tally();

const click = async (page, button = 'left') => {
  await page.mouse.down({ button });
  await page.mouse.up({ button });
};
const textOf = (page, selector) => page.$eval(selector, (e) => (e.hidden ? '' : e.textContent));

/// Opens `link` in a new page and waits for its replay to end: { closing, verdict, said } (said:
/// the bar's line as the replay ran).
async function replayOf(session, link, what) {
  const page = await session.browser.newPage();
  page.errors = [];
  page.on('pageerror', (e) => page.errors.push(String(e)));
  await page.goto(link, { waitUntil: 'load' });
  await until(page, () => window.korvelin.replaying, null, `the replay of ${what}`);
  const said = await textOf(page, '#notice');
  for (let i = 0; i < 4; ++i) await page.keyboard.press('PageUp');  // at 200%
  await until(page, () => window.korvelin.ended, null, `the end of ${what}`, 180000);
  const got = await page.evaluate(() => ({ closing: window.korvelin.closingLine, verdict: window.korvelin.verdict }));
  check(page.errors.length === 0, `errors replaying ${what}: ${page.errors}`);
  await page.close();
  return { ...got, said };
}

const session = await openBrowser(site);
try {
  const origin = new URL(session.url).origin;
  await session.browser.defaultBrowserContext().overridePermissions(origin, ['clipboard-read', 'clipboard-write',
    'clipboard-sanitized-write']);

  // ---- 1. A game flown, its link copied ------------------------------------------------------------
  const page = await openPage(session, '?start=12:00:00');
  await until(page, () => window.korvelin.phase === 'AwaitPanelChoice', null, 'the title panel');
  check(await page.$eval('#copy-link', (b) => !b.disabled && b.textContent === 'Copy link'),
        'Copy link is not offered beside Save flight while the game runs');
  await page.mouse.move(...(await canvasPoint(page, 250, 97)));
  await until(page, () => window.korvelin.mouse?.x === 250, null, 'the mouse on BEGIN');
  await click(page);
  await until(page, () => window.korvelin.mode === 'captured', null, 'the mouse captured');
  await click(page, 'right');
  await until(page, () => window.korvelin.phases.includes('SortieLoop'), null, 'the take-off');
  await page.keyboard.press('Escape');
  await until(page, () => window.korvelin.mode === 'released', null, 'Esc releasing the mouse');
  await page.keyboard.press('Escape');
  const flown = await until(page, () => window.korvelin.ended && window.korvelin.logbook.entries.length === 1 &&
                            window.korvelin.closingLine, null, 'the end of the game, kept');
  await page.click('#copy-link');
  const link = await until(page, () => window.korvelin.link, null, 'the link made');
  const copied = await until(page, () => document.getElementById('notice').textContent.startsWith('Copied') &&
                             navigator.clipboard.readText(), null, 'the link on the clipboard');
  const said = await textOf(page, '#notice');
  check(copied === link && link.startsWith(`${session.url}#name=korvelin-`) && link.includes('.flight&flight=') &&
        !link.includes('start=') && link.length <= 32000, `the link copied: ${copied.slice(0, 120)}`);
  check(said.includes('whoever opens it watches the flight') && !said.includes('\n'), `the bar: '${said}'`);
  await page.evaluate(() => { window.korvelin.link = null; });
  await page.click('#logbook-list tbody tr:nth-child(1) .actions button:nth-child(3)');
  const fromLogbook = await until(page, () => window.korvelin.link, null, "the logbook's link");
  check(fromLogbook === link, "the logbook's link of the game is not the one Copy link made");

  // ---- 2. The link opened replays the game to its closing line ------------------------------------------
  const replay = await replayOf(session, link, 'the link');
  check(replay.closing === flown && replay.verdict === `the replay ended as the flight did: ${flown}`,
        `the link's replay: ${replay.closing} / ${replay.verdict} (flown: ${flown})`);
  check(/^Watching korvelin-\d{8}-120000\.flight, shared by a link\.$/.test(replay.said), `the bar replaying: '${replay.said}'`);

  // ---- 3. A stored flight of the window, made into a link apart from the page --------------------------------
  const stored = readFileSync(new URL('../../../flights/v3-window-timeline.flight', import.meta.url));
  const ending = /^[\d.]+ end {2}# (.*)$/m.exec(stored.toString())[1];
  const made = `${session.url}#flight=${gzipSync(stored).toString('base64url')}`;
  const storedReplay = await replayOf(session, made, 'the stored flight');
  check(storedReplay.closing === ending && storedReplay.verdict.startsWith('the replay ended as the flight did'),
        `the stored flight by link: ${storedReplay.closing} / ${storedReplay.verdict} (its end line: ${ending})`);

  // ---- 4. Damaged and oversized links: one line, the game goes on -------------------------------------------------
  const at = link.indexOf('&flight=') + 8;
  const middle = at + Math.floor((link.length - at) / 2);
  const damaged = link.slice(0, middle) + (link[middle] === 'A' ? 'B' : 'A') + link.slice(middle + 1);
  const oversized = `${session.url}#flight=${'A'.repeat(32000)}`;
  const refusals = [
    ['damaged', damaged, 'This flight cannot be replayed: the link is damaged (cut short or changed): ask for the link again, or for the flight as a file'],
    ['cut short', link.slice(0, middle), 'This flight cannot be replayed: the link is damaged (cut short or changed): ask for the link again, or for the flight as a file'],
    ['oversized', oversized, "This flight cannot be replayed: the link is longer than 32,000 characters, more than a shared flight's"],
  ];
  for (const [what, bad, words] of refusals) {
    const opened = await session.browser.newPage();
    await opened.goto(bad, { waitUntil: 'load' });
    const line = await until(opened, () => window.korvelin.refusals === 1 && document.getElementById('notice').textContent,
                             null, `the ${what} link refused`);
    await until(opened, () => window.korvelin.phase === 'AwaitPanelChoice', null, `the title after the ${what} link`);
    check(line === words && !(await opened.evaluate(() => window.korvelin.replaying)), `the ${what} link at load: '${line}'`);
    await opened.close();
  }
  // Given while a game runs: the game flies on.
  await page.click('#again');
  await until(page, () => window.korvelin.phase === 'AwaitPanelChoice', null, 'a new game');
  await page.evaluate((bad) => { location.hash = new URL(bad).hash; }, damaged);
  const running = await until(page, () => window.korvelin.refusals === 1 && document.getElementById('notice').textContent,
                              null, 'the damaged link refused in a running game');
  const after = await page.evaluate(() => ({ replaying: window.korvelin.replaying, ended: window.korvelin.ended }));
  check(running === refusals[0][2] && !after.replaying && after.ended === null, `a damaged link in a game: '${running}' ${JSON.stringify(after)}`);
  check(page.errors.length === 0, `errors in the page: ${page.errors}`);
  await page.close();
} catch (e) {
  fail(e.message);
} finally {
  await session.close();
}
finish('web link');
