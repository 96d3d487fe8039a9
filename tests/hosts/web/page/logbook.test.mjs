// The page's logbook in headless Chromium (web_logbook.test.sh runs this):
//   1. three games - flown in the page with known scores (an attacker comes in on the sight when
//                    the mouse stays still, so guns held through its pass shoot it down: 75
//                    points): one attacker, none, two. After each the rank ("2nd best of 2
//                    flights") and the best lines beside the picture, the list best first
//   2. the files   - each kept flight's Save downloads its kept name and the very text the page
//                    was handed; native korvelin-sim replays each to its stored closing line
//   3. Watch       - from a sortie: that game stops unfinished; the best replays and ends as
//                    the flight did; neither the stopped game nor the replay is kept
//   4. Clear       - asks once (a No keeps them), then empties the logbook, and a reload finds it
//                    empty
//   5. the limits  - 25 flights stored (a real flight, its end line's score edited; these are
//                    not replayed), then one real game on a phone: the 10 best and the 20 most
//                    recent kept, the one flight that is neither removed from the storage
//   6. refused     - no IndexedDB, an open that throws, fails or is blocked, a full storage: one
//                    message in the logbook (a full storage said so in words, though the browser
//                    gives it no message), the game played to its end, Save flight still saves
//                    it, no error in the page
// Usage: node logbook.test.mjs SITE_DIR WORK_DIR KORVELIN_SIM; KORVELIN_WEB_SHOTS=DIR keeps the
// screenshots there (the desktop's and the phone's logbook after a game).
import { spawnSync } from 'node:child_process';
import { mkdtempSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';

import { canvasPoint, download, keepFlight, openBrowser, openPage, shotsFolder, tally, until } from './browser.mjs';

const [site, work, sim] = process.argv.slice(2);
const shots = shotsFolder();
const { check, fail, finish } = tally();

const korvelin = (page) => page.evaluate(() => window.korvelin);
const logbook = (page) => page.evaluate(() => window.korvelin.logbook);
const textOf = (page, selector) => page.$eval(selector, (e) => (e.hidden ? null : e.textContent));
const settle = (page, ms) => page.evaluate((t) => new Promise((r) => setTimeout(r, t)), ms);
const shot = async (page, name, fullPage = false) => {
  if (shots) await page.screenshot({ path: join(shots, `${name}.png`), fullPage });
};
const fastest = async (page) => {
  for (let i = 0; i < 4; ++i) await page.keyboard.press('PageUp');
};
const endNote = (text) => /\n[0-9.]+ end {2}# (.*)\n$/.exec(text)?.[1] ?? null;
const two = (n) => String(n).padStart(2, '0');
const now = new Date();
const today = `${now.getFullYear()}-${two(now.getMonth() + 1)}-${two(now.getDate())}`;
const todayName = `korvelin-${today.replaceAll('-', '')}-120000`;

/// The kept list as the page shows it: one array of cell texts a row.
const rowsShown = (page) => page.$$eval('#logbook-list tbody tr',
  (rows) => rows.map((r) => Array.from(r.querySelectorAll('td')).map((c) => c.textContent)));

/// korvelin-sim --script on a flight's text; its closing line.
function replayHeadless(text) {
  const folder = mkdtempSync(join(work, 'sim-'));
  writeFileSync(join(folder, 'flight'), text);
  const run = spawnSync(sim, ['--script', join(folder, 'flight'), '--out', folder], { encoding: 'utf8' });
  if (run.status !== 0) return `korvelin-sim failed (${run.status}): ${run.stderr}`;
  return run.stdout.trim();
}

/// Waits for `phase` entered after index `from`; returns the index after it.
async function phaseAfter(page, phase, from, what, timeout = 120000) {
  return until(page, ([p, n]) => {
    const at = window.korvelin.phases.indexOf(p, n);
    return at >= 0 ? at + 1 : null;
  }, [phase, from], `${phase} (${what})`, timeout);
}

/// BEGIN on the title panel at 200% and the take-off; returns once the first sortie has begun.
async function takeOff(page, what) {
  await until(page, () => window.korvelin.phase === 'AwaitPanelChoice', null, `the title panel (${what})`);
  await fastest(page);
  await page.mouse.move(...(await canvasPoint(page, 250, 97)));
  await until(page, () => Math.abs(window.korvelin.mouse?.x - 250) <= 4, null, `the mouse on BEGIN (${what})`);
  await page.mouse.down();
  await page.mouse.up();
  await until(page, () => window.korvelin.phase === 'TakeOff', null, `BEGIN chosen (${what})`);
  await page.mouse.down({ button: 'right' });
  await page.mouse.up({ button: 'right' });
  return phaseAfter(page, 'SortieLoop', 0, what);
}

/// The next attacker after phase index `from` shot down: the guns held from the start of its
/// pass until the sortie ends, the mouse still. Returns the phase index after that end.
async function shootDownAttacker(page, from, what) {
  const pass = await phaseAfter(page, 'AttackerPass', from, what);
  await page.mouse.down();
  const kill = await phaseAfter(page, 'KillSequence', pass, what);
  const end = await phaseAfter(page, 'EndOfSortie', kill, what);
  await page.mouse.up();
  return end;
}

/// Esc in the next sortie after phase index `from` (the first Esc releases a captured mouse);
/// waits for the end and, unless `refused`, for the logbook to have kept the flight. Returns the
/// flight's text and closing line.
async function endWithEsc(page, from, what, refused = false) {
  const rankings = (await logbook(page)).rankings;
  await phaseAfter(page, 'RandomWait', from, what);
  if ((await korvelin(page)).mode === 'captured') {
    await page.keyboard.press('Escape');
    await until(page, () => window.korvelin.mode === 'released', null, `Esc releasing the mouse (${what})`);
  }
  await page.keyboard.press('Escape');
  await until(page, () => window.korvelin.ended, null, `the end (${what})`, 60000);
  if (refused) await until(page, () => window.korvelin.logbook.message, null, `the logbook's message (${what})`);
  else await until(page, (n) => window.korvelin.logbook.rankings > n, rankings, `the flight kept (${what})`);
  const k = await korvelin(page);
  return { text: await page.evaluate(() => window.korvelin.flight()), closing: k.closingLine };
}

/// A game flown to its end, shooting down `kills` attackers.
async function game(page, kills, what, refused = false) {
  let at = await takeOff(page, what);
  for (let i = 0; i < kills; ++i) at = await shootDownAttacker(page, at, what);
  return endWithEsc(page, at, what, refused);
}

/// Runs `act` in the page's own IndexedDB (the logbook's database, open beside the page's).
const inStorage = (page, act, arg) => page.evaluate(async (code, a) => {
  const db = await new Promise((resolve, reject) => {
    const r = indexedDB.open('korvelin-logbook', 1);
    r.onsuccess = () => resolve(r.result);
    r.onerror = () => reject(r.error);
  });
  const tx = db.transaction(['flights', 'texts'], 'readwrite');
  const result = await new Function('tx', 'a', code)(tx, a);
  await new Promise((resolve) => { tx.oncomplete = resolve; });
  db.close();
  return result;
}, act, arg);
const storedNames = (page) => inStorage(page, `return Promise.all(['flights', 'texts'].map((s) =>
  new Promise((done) => { const r = tx.objectStore(s).getAllKeys(); r.onsuccess = () => done(r.result); })));`);

const session = await openBrowser(site);
const texts = {};  // name -> the text the page was handed
const closings = {};  // name -> the page's closing line
try {
  // ---- 1. Three games ----------------------------------------------------------------------------
  const page = await openPage(session, '?start=12:00:00');
  await page.setViewport({ width: 1280, height: 800 });
  await until(page, () => window.korvelin.logbook.rankings > 0, null, 'the logbook listed');
  check((await textOf(page, '#logbook-empty'))?.includes('No flight kept yet'), 'the empty logbook says nothing');
  check(await page.$eval('#logbook-clear', (b) => b.disabled), 'Clear is offered with nothing kept');
  // kills | the flight's name | its score | the rank shown
  const games = [
    [1, `${todayName}.flight`, 75, '1st best of 1 flight'],
    [0, `${todayName}-2.flight`, 0, '2nd best of 2 flights'],
    [2, `${todayName}-3.flight`, 150, '1st best of 3 flights'],
  ];
  for (const [kills, name, score, rank] of games) {
    const what = `the game with ${kills} kills`;
    const flown = await game(page, kills, what);
    texts[name] = flown.text;
    keepFlight(`page-logbook-${kills}-kills`, flown.text);
    closings[name] = flown.closing;
    check(flown.closing.endsWith(` score=${score}`), `${what} ended ${flown.closing}`);
    const l = await logbook(page);
    check(l.flight?.name === name, `${what} kept as ${l.flight?.name}, not ${name}`);
    check(await textOf(page, '#logbook-rank') === `Last flight: ${score} points, ${rank}`,
          `${what}: ${await textOf(page, '#logbook-rank')}`);
    check(l.message === null && await textOf(page, '#logbook-message') === null, `${what}: a message ${l.message}`);
    if (kills === 1) await shot(page, 'logbook-desktop-first');
    await page.click('#again');
  }
  const date = `${today} 12:00`;
  const top = [
    `>   1  ${date}     150  NOT BAD ROOKIE`,
    `    2  ${date}      75  GET YOUR EYES CHECKED ROOKIE!`,
    `    3  ${date}       0  GET YOUR EYES CHECKED ROOKIE!`,
  ];
  const topShown = await page.$$eval('#logbook-top div', (lines) => lines.map((l) => l.textContent));
  check(JSON.stringify(topShown) === JSON.stringify(top), `the best lines:\n${topShown.join('\n')}`);
  const listed = [
    ['1', date, '150', 'NOT BAD ROOKIE', 'WatchSaveCopy link'],
    ['2', date, '75', 'GET YOUR EYES CHECKED ROOKIE!', 'WatchSaveCopy link'],
    ['3', date, '0', 'GET YOUR EYES CHECKED ROOKIE!', 'WatchSaveCopy link'],
  ];
  check(JSON.stringify(await rowsShown(page)) === JSON.stringify(listed), `the list: ${JSON.stringify(await rowsShown(page))}`);
  const order = (await logbook(page)).entries.map((e) => e.name);
  check(JSON.stringify(order) === JSON.stringify([games[2][1], games[0][1], games[1][1]]), `the order: ${order}`);
  const labels = await page.$$eval('#logbook-list button', (b) => b.map((e) => e.getAttribute('aria-label')));
  check(labels[0] === `Watch the flight of ${date}, 150 points` && labels[1] === `Save the flight of ${date}, 150 points`,
        `the buttons' labels: ${labels.slice(0, 2)}`);
  await until(page, () => window.korvelin.phase === 'AwaitPanelChoice', null, 'the title panel after three games');
  await shot(page, 'logbook-desktop');

  // ---- 2. Each kept flight saved and replayed by korvelin-sim ----------------------------------------
  for (const [i, name] of order.entries()) {
    const saved = await download(page, work, () => page.click(`#logbook-list tbody tr:nth-child(${i + 1}) button:nth-child(2)`));
    check(saved.name === name, `Save of ${name} downloaded ${saved.name}`);
    check(saved.text === texts[name], `Save of ${name}: not the text the page was handed`);
    check(endNote(saved.text) === closings[name], `${name} ends ${endNote(saved.text)}, the page ${closings[name]}`);
    const replayed = replayHeadless(saved.text);
    check(replayed === closings[name], `korvelin-sim ended ${name} '${replayed}', the logbook '${closings[name]}'`);
  }

  // ---- 3. Watch the best, from a sortie: that game stops, unfinished, and is not kept -----------------
  await takeOff(page, 'the game stopped by Watch');
  await page.keyboard.press('Escape');
  await until(page, () => window.korvelin.mode === 'released', null, 'Esc releasing the mouse for Watch');
  const before = (await logbook(page)).rankings;
  await page.click('#logbook-list tbody tr:nth-child(1) button:nth-child(1)');
  await until(page, () => window.korvelin.replaying && window.korvelin.ended === null, null, 'the replay of the best');
  await fastest(page);
  await until(page, () => window.korvelin.ended, null, 'the end of the replay of the best', 180000);
  const watched = await korvelin(page);
  check(watched.verdict === `the replay ended as the flight did: ${closings[order[0]]}`, `Watch of the best: ${watched.verdict}`);
  await settle(page, 500);
  const afterReplay = await logbook(page);
  check(afterReplay.rankings === before && afterReplay.entries.length === 3, 'the stopped game or the replay was kept');

  // ---- 4. Clear, asked once --------------------------------------------------------------------------
  page.once('dialog', (d) => d.dismiss());
  await page.click('#logbook-clear');
  await settle(page, 300);
  check((await rowsShown(page)).length === 3, 'a No to Clear removed flights');
  page.once('dialog', (d) => {
    check(d.message() === 'Remove all 3 flights from the logbook? This cannot be undone.', `Clear asks: ${d.message()}`);
    d.accept();
  });
  await page.click('#logbook-clear');
  await until(page, () => window.korvelin.logbook.entries.length === 0, null, 'the logbook cleared');
  check((await rowsShown(page)).length === 0 && (await textOf(page, '#logbook-empty')) !== null, 'the cleared list');
  await page.reload({ waitUntil: 'load' });
  await until(page, () => window.korvelin.logbook?.rankings > 0, null, 'the logbook listed after the reload');
  check((await logbook(page)).entries.length === 0, 'the logbook is not empty after a reload');
  check(JSON.stringify(await storedNames(page)) === '[[],[]]', `stored after Clear: ${JSON.stringify(await storedNames(page))}`);
  check(page.errors.length === 0, `errors in the page: ${page.errors}`);

  // ---- 5. The limits: 25 stored, one more flown on a phone ----------------------------------------------
  // Day d of January 2025 at noon: days 1-5 the best (900 down to 500), day 6 the worst (5), days
  // 7-25 between (107-125). With the game flown today (0 points), the 20 most recent are today's
  // and days 7-25, the 10 best days 1-5 and 21-25: day 6 alone goes, 25 stay.
  const base = texts[games[1][1]];
  const seeded = [];
  for (let day = 1; day <= 25; ++day) {
    const score = day <= 5 ? 1000 - 100 * day : day === 6 ? 5 : 100 + day;
    const closingLine = closings[games[1][1]].replace(/score=0$/, `score=${score}`);
    const name = `korvelin-202501${two(day)}-120000.flight`;
    seeded.push({ name, closingLine, text: base.replace(/score=0\n$/, `score=${score}\n`), day, score });
  }
  await inStorage(page, `for (const f of a) {
    tx.objectStore('flights').put({ name: f.name, closingLine: f.closingLine });
    tx.objectStore('texts').put(f.text, f.name);
  }`, seeded);
  await page.close();
  const phone = await session.browser.newPage();
  phone.errors = [];
  phone.on('pageerror', (e) => phone.errors.push(String(e)));
  phone.on('console', (m) => { if (m.type() === 'error') phone.errors.push(m.text()); });
  await phone.setViewport({ width: 360, height: 740, hasTouch: true, isMobile: true });
  await phone.goto(`${session.url}?start=12:00:00`, { waitUntil: 'load' });
  await until(phone, () => window.korvelin.logbook.rankings > 0, null, 'the 25 listed');
  const byScore = [...seeded].sort((a, b) => b.score - a.score).map((f) => f.name);
  check(JSON.stringify((await logbook(phone)).entries.map((e) => e.name)) === JSON.stringify(byScore),
        'the 25 stored are not listed best first');
  const flown = await game(phone, 0, 'the game on the phone');
  const kept = (await logbook(phone)).entries.map((e) => e.name);
  const expected = [...byScore.filter((n) => n !== seeded[5].name), `${todayName}.flight`];
  check(JSON.stringify(kept) === JSON.stringify(expected), `kept of 26: ${kept}`);
  check(await textOf(phone, '#logbook-rank') === 'Last flight: 0 points, 25th best of 25 flights',
        `the phone's rank: ${await textOf(phone, '#logbook-rank')}`);
  check((await rowsShown(phone)).length === 25, `the phone lists ${(await rowsShown(phone)).length} flights`);
  const [facts, stored] = await storedNames(phone);
  check(facts.length === 25 && !facts.includes(seeded[5].name) && stored.length === 25 && !stored.includes(seeded[5].name),
        `stored after the 26th flight: ${facts.length} facts, ${stored.length} texts`);
  check(endNote(flown.text) === flown.closing && replayHeadless(flown.text) === flown.closing,
        `korvelin-sim did not replay the phone's flight to ${flown.closing}`);
  const box = await phone.evaluate(() => {
    const r = (id) => document.getElementById(id).getBoundingClientRect().toJSON();
    // What stands out past the screen's right edge, when anything does, for the message.
    const past = [...document.querySelectorAll('body *')]
      .filter((e) => e.getBoundingClientRect().right > 360.5 || e.getBoundingClientRect().left + e.scrollWidth > 360.5)
      .slice(0, 4).map((e) => `${e.tagName.toLowerCase()}#${e.id}.${e.className} ${Math.round(e.getBoundingClientRect().left)}+${e.scrollWidth}`);
    return { screen: r('screen'), logbook: r('logbook'), rank: r('logbook-rank'), width: document.documentElement.scrollWidth, past };
  });
  check(box.logbook.top >= box.screen.bottom && box.rank.bottom <= 740 && box.width <= 360,
        `the phone's logbook is not below the picture in view: ${JSON.stringify(box)}`);
  await shot(phone, 'logbook-phone');
  await shot(phone, 'logbook-phone-whole', true);
  check(phone.errors.length === 0, `errors on the phone: ${phone.errors}`);
  await phone.close();

  // ---- 6. Storage refused ------------------------------------------------------------------------------
  // what | the page's storage replaced before it loads | the message, at load and after the game
  const unavailable = 'The logbook is unavailable: this browser\'s storage cannot be used';
  const notKept = 'The logbook could not keep this flight';
  const fakeOpen = (event, error) => `IDBFactory.prototype.open = function () {
    const request = { error: null, result: null };
    setTimeout(() => { request.error = ${error}; request['on${event}']?.(new Event('${event}')); });
    return request;
  };`;
  const refusals = [
    ['no IndexedDB', "Object.defineProperty(window, 'indexedDB', { value: undefined });",
     `${unavailable} (this browser has no IndexedDB)`],
    ['an open that throws', "IDBFactory.prototype.open = () => { throw new DOMException('The user denied permission.', 'SecurityError'); };",
     `${unavailable} (SecurityError: The user denied permission)`],
    ['an open that fails', fakeOpen('error', "new DOMException('Internal error.', 'UnknownError')"),
     `${unavailable} (UnknownError: Internal error)`],
    ['a blocked open', fakeOpen('blocked', 'null'),
     `${unavailable} (another tab of this page holds it open)`],
    // Chromium's own says nothing but its name.
    ['a full storage', "IDBObjectStore.prototype.put = () => { throw new DOMException('', 'QuotaExceededError'); };",
     null],
  ];
  for (const [what, replaced, atLoad] of refusals) {
    const refused = await session.browser.newPage();
    refused.errors = [];
    refused.on('pageerror', (e) => refused.errors.push(String(e)));
    refused.on('console', (m) => { if (m.type() === 'error') refused.errors.push(m.text()); });
    await refused.evaluateOnNewDocument(replaced);
    await refused.goto(`${session.url}?start=12:00:00`, { waitUntil: 'load' });
    await until(refused, () => window.korvelin.phase === 'AwaitPanelChoice', null, `the title panel (${what})`);
    if (atLoad) {
      await until(refused, () => window.korvelin.logbook.message, null, `the message at load (${what})`);
      check(await textOf(refused, '#logbook-message') === `${atLoad}. Flights are not kept; Save flight saves each one as a file.`,
            `${what} at load: ${await textOf(refused, '#logbook-message')}`);
    }
    const ended = await game(refused, 0, what, true);
    const said = await textOf(refused, '#logbook-message');
    check(said.startsWith(notKept) && said.endsWith('Save flight saves it as a file.') &&
          (atLoad === null || said.includes(atLoad.slice(unavailable.length + 2))), `${what} after the game: ${said}`);
    check(atLoad !== null || said.startsWith(`${notKept} (this browser's storage for the site is full).`), `${what}: ${said}`);
    check(ended.closing?.endsWith('score=0'), `${what}: the game ended ${ended.closing}`);
    const saved = await download(refused, work, () => refused.click('#save'));
    check(saved.text === ended.text && endNote(saved.text) === ended.closing, `${what}: Save flight did not save the flight`);
    check(refused.errors.length === 0, `errors in the page (${what}): ${refused.errors}`);
    if (what === 'a full storage') await shot(refused, 'logbook-refused');
    await refused.close();
  }
} catch (e) {
  fail(e.message);
} finally {
  await session.close();
}
finish('web logbook');
