// Whole games in the page, flown by the test pilot's tactic through the page's own mouse, with
// screenshots of the title, the take-off, a kill, the attacker, the rating and the closing notice:
// for a person to look at; the flight of them all in OUT_DIR/pilot.flight. GAMES (default 1)
// games are flown in one run, BEGIN on each rating panel but the last's, EXIT there.
// Usage: node play-by-hand.mjs SITE_DIR OUT_DIR [GAMES]
import { mkdirSync, writeFileSync } from 'node:fs';

import { canvasPoint, flyLikeThePilot, openBrowser, openPage, tactic, until } from './browser.mjs';

const [site, out, gamesText = '1'] = process.argv.slice(2);
const games = Number(gamesText);
mkdirSync(out, { recursive: true });
const s = await openBrowser(site);
const shot = (page, name) => page.screenshot({ path: `${out}/${name}.png` });
const k = (page) => page.evaluate(() => window.korvelin);
try {
  const page = await openPage(s);
  await until(page, () => window.korvelin.phase === 'AwaitPanelChoice', null, 'title');
  await shot(page, '1-title');
  await page.mouse.move(...await canvasPoint(page, tactic.beginX, tactic.labelY));
  await until(page, (x) => window.korvelin.mouse?.x === x, tactic.beginX, 'm');
  await page.mouse.down(); await page.mouse.up();
  await until(page, () => window.korvelin.phase === 'TakeOff', null, 't');
  await shot(page, '2-takeoff');
  await page.mouse.down({ button: 'right' });
  await page.mouse.up({ button: 'right' });
  await until(page, () => window.korvelin.phases.includes('SortieLoop'), null, 'the take-off');
  for (let played = 1; played <= games; ++played) {
    if (played === 1) {
      const flight = flyLikeThePilot(page, 30, true);
      await until(page, () => window.korvelin.phases.includes('KillSequence'), null, 'a kill', 60000);
      await new Promise((r) => setTimeout(r, 120));
      await shot(page, '3-kill');
      await flight;
    }
    for (let i = 0; i < 4; ++i) await page.keyboard.press('PageUp');  // 200% for the rest
    let attackerShot = false;
    const rated = (n) => window.korvelin.phases.filter((p) => p === 'Rating').length >= n;
    const t0 = Date.now();
    while (Date.now() - t0 < 400000) {
      await flyLikeThePilot(page, 0.3, true);
      const now = await k(page);
      if (!attackerShot && now.phase === 'EnemyBurst') {
        if (played === 1) await shot(page, '4-attacker');
        attackerShot = true;
      }
      if (await page.evaluate(rated, played)) break;
    }
    await until(page, (n) => window.korvelin.phase === 'AwaitPanelChoice' && window.korvelin.phases.filter((p) => p === 'Rating').length >= n,
                played, 'rating panel', 60000);
    for (let i = 0; i < 4; ++i) await page.keyboard.press('PageDown');
    await new Promise(r => setTimeout(r, 500));
    if (played === 1) await shot(page, '5-rating');
    console.log('rating', JSON.stringify((await k(page)).game), (await page.$eval('#status', e => e.textContent)));
    if (played === games) break;
    // BEGIN on the rating panel and then on the title panel: the captured mouse moved onto it,
    // then a click, until the next take-off
    const tookOff = (n) => window.korvelin.phases.filter((p) => p === 'TakeOff').length > n;
    for (const t1 = Date.now(); !(await page.evaluate(tookOff, played)); ) {
      if (Date.now() - t1 > 60000) throw new Error('no take-off after BEGIN');
      if ((await k(page)).phase === 'AwaitPanelChoice') {
        await page.evaluate((beginX) => {
          const r = document.getElementById('screen').getBoundingClientRect();
          document.dispatchEvent(new MouseEvent('mousemove', { movementX: Math.round(((beginX - window.korvelin.mouse.x) * r.width) / 640), movementY: 0 }));
        }, tactic.beginX);
        await until(page, (x) => Math.abs(window.korvelin.mouse.x - x) < 20, tactic.beginX, 'on BEGIN');
        await page.mouse.down(); await page.mouse.up();
      }
      await new Promise(r => setTimeout(r, 1000));
    }
    await new Promise(r => setTimeout(r, 300));
    await page.mouse.down({ button: 'right' });
    await page.mouse.up({ button: 'right' });
    await until(page, () => window.korvelin.phases.filter((p) => p === 'SortieLoop').length > 0 &&
                window.korvelin.phases.lastIndexOf('SortieLoop') > window.korvelin.phases.lastIndexOf('TakeOff'), played, 'the next sorties', 60000);
  }
  // EXIT on the rating panel: the captured mouse moved right onto EXIT, then a click
  await page.evaluate((exitX) => {
    const r = document.getElementById('screen').getBoundingClientRect();
    document.dispatchEvent(new MouseEvent('mousemove', { movementX: Math.round(((exitX - window.korvelin.mouse.x) * r.width) / 640), movementY: 0 }));
  }, tactic.exitX);
  await until(page, () => window.korvelin.mouse.x > 330, null, 'on EXIT');
  await page.mouse.down(); await page.mouse.up();
  await until(page, () => window.korvelin.ended, null, 'end');
  await new Promise(r => setTimeout(r, 500));
  await shot(page, '6-closing');
  console.log('ended', JSON.stringify((await k(page)).ended), await page.$eval('#status', e => e.textContent));
  writeFileSync(`${out}/pilot.flight`, await page.evaluate(() => window.korvelin.flight()));
} finally { await s.close(); }
