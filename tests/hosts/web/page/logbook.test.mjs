// The page's logbook in headless Chromium (web_logbook.test.sh runs this):
//   1. one run, two games - flown in the page with known scores (an attacker comes in on the
//                    sight when the mouse stays still, so guns held through its pass shoot it
//                    down: 75 points; guns held back, it shoots the player down: the rating): one
//                    attacker, then none. Each kept as it is rated, with its own score and rank
//                    ("this game: 0 points, 2nd best of 2 games") and the best lines beside the
//                    picture; the run's end checks both by an unseen replay. Then a second run,
//                    two attackers and Esc mid-sortie: kept "ended early" with its score
//   2. the files   - each kept flight's Save downloads its kept name and the very text the page
//                    was handed; native korvelin-sim replays each to its end line and its games'
//                    result lines, saying nothing otherwise
//   3. Watch       - from a sortie: that game stops unfinished; the best game's flight replays
//                    and ends as the flight did; neither the stopped game nor the replay is kept.
//                    Each game of the two-game run watched: its first picture is at its take-off,
//                    marked, and at up to 800% it ends "Replay matched the flight: 75 points" (the
//                    first game's; the second's 0 points), over the picture too
//   4. Clear       - asks once, "Remove all 3 kept games?" (a No keeps them), then empties the
//                    logbook, and a reload finds it empty
//   5. conversion  - an older logbook (version 1 of the storage: a flight's facts each) of two
//                    real flights, one with its end line edited: converted as the page loads,
//                    each flight's games found by replaying it, the edited one's "(replay
//                    differs)"; the older facts gone, the flights' texts kept
//   6. the limits  - 25 games stored (these are not replayed), then one real game on a phone:
//                    the 10 best and the 20 most recent kept, the one game that is neither
//                    removed from the storage with its flight
//   7. refused     - no IndexedDB, an open that throws, fails or is blocked, a full storage: one
//                    message in the logbook (a full storage said so in words, though the browser
//                    gives it no message), the game played to its end, Save flight still saves
//                    it, no error in the page
//   8. two tabs    - games started in the same second in two tabs, rated while a third tab holds
//                    the logbook's stores, so that both ask for it before either is answered:
//                    once let go, each is ranked with the other's game ("1st best of 1 game",
//                    then "2nd best of 2 games") and both are kept, each under a name of its own
//                    with its own flight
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
/// A replay's fastest: 800%, past the 200% a game is flown at most.
const fastestReplay = async (page) => {
  for (let i = 0; i < 8; ++i) await page.keyboard.press('PageUp');
  await until(page, () => document.getElementById('status').textContent.includes('speed 800%'), null, 'a replay at 800%');
};
const endNote = (text) => /\n[0-9.]+ end {2}# (.*)\n$/.exec(text)?.[1] ?? null;
const two = (n) => String(n).padStart(2, '0');
const now = new Date();
const today = `${now.getFullYear()}-${two(now.getMonth() + 1)}-${two(now.getDate())}`;
const todayName = `korvelin-${today.replaceAll('-', '')}-120000`;

/// The kept list as the page shows it: one array of cell texts a row.
const rowsShown = (page) => page.$$eval('#logbook-list tbody tr',
  (rows) => rows.map((r) => Array.from(r.querySelectorAll('td')).map((c) => c.textContent)));

/// korvelin-sim --script --verify on a flight's text; its closing line, or why it failed (a
/// game or the end replayed otherwise).
function replayHeadless(text) {
  const folder = mkdtempSync(join(work, 'sim-'));
  writeFileSync(join(folder, 'flight'), text);
  const run = spawnSync(sim, ['--script', join(folder, 'flight'), '--verify', '--out', folder], { encoding: 'utf8' });
  if (run.status !== 0 || run.stderr !== '') return `korvelin-sim failed (${run.status}): ${run.stderr}`;
  return run.stdout.trim();
}

/// The index the next phase entered will have in korvelin.phases.
const phaseCount = (page) => page.evaluate(() => window.korvelin.phases.length);
/// Waits for `phase` entered after index `from`; returns the index after it.
async function phaseAfter(page, phase, from, what, timeout = 120000) {
  return until(page, ([p, n]) => {
    const at = window.korvelin.phases.indexOf(p, n);
    return at >= 0 ? at + 1 : null;
  }, [phase, from], `${phase} (${what})`, timeout);
}

/// The mouse onto BEGIN of the panel open: a panel puts the cursor on its middle, and a captured
/// mouse moves it by its motion, so the pointer goes as far as the cursor has to, until it is on
/// BEGIN.
async function mouseOnBegin(page, what) {
  let pointer = 320;  // where the pointer is, in the picture's pixels
  await page.mouse.move(...(await canvasPoint(page, pointer, 97)), { steps: 4 });
  await settle(page, 100);
  for (let tries = 0; tries < 10; ++tries) {
    const x = (await korvelin(page)).mouse?.x ?? 310;
    if (Math.abs(x - 250) <= 4) break;
    pointer += 250 - x;
    await page.mouse.move(...(await canvasPoint(page, pointer, 97)), { steps: 4 });
    await settle(page, 100);
  }
  await until(page, () => Math.abs(window.korvelin.mouse?.x - 250) <= 4, null, `the mouse on BEGIN (${what})`);
}

/// BEGIN on the title panel at 200% and the take-off; returns once the first sortie has begun.
async function takeOff(page, what) {
  await until(page, () => window.korvelin.phase === 'AwaitPanelChoice', null, `the title panel (${what})`);
  await fastest(page);
  await mouseOnBegin(page, what);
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

/// A game flown to its end, shooting down `kills` attackers, ended by Esc.
async function game(page, kills, what, refused = false) {
  let at = await takeOff(page, what);
  for (let i = 0; i < kills; ++i) at = await shootDownAttacker(page, at, what);
  return endWithEsc(page, at, what, refused);
}

/// A game flown to its rating: `kills` attackers shot down, then the next one let shoot the
/// player down; returns once the logbook has kept it, and BEGIN on the rating's panel after.
async function ratedGame(page, kills, what) {
  const rankings = (await logbook(page)).rankings;
  let at = await takeOff(page, what);
  for (let i = 0; i < kills; ++i) at = await shootDownAttacker(page, at, what);
  await phaseAfter(page, 'Rating', at, what, 180000);
  await until(page, (n) => window.korvelin.logbook.rankings > n, rankings, `the game kept at its rating (${what})`);
  return logbook(page);
}

/// BEGIN on the rating's panel: back to the title panel.
async function beginAfterRating(page, what) {
  const from = await phaseCount(page);
  await until(page, () => window.korvelin.phase === 'AwaitPanelChoice', null, `the rating's panel (${what})`);
  await mouseOnBegin(page, what);
  await page.mouse.down();
  await page.mouse.up();
  await phaseAfter(page, 'TitleMenu', from, what);
}

/// Runs `act` in the page's own IndexedDB (the logbook's database, open beside the page's).
const inStorage = (page, act, arg) => page.evaluate(async (code, a) => {
  const db = await new Promise((resolve, reject) => {
    const r = indexedDB.open('korvelin-logbook', 2);
    r.onsuccess = () => resolve(r.result);
    r.onerror = () => reject(r.error);
  });
  const tx = db.transaction(Array.from(db.objectStoreNames), 'readwrite');
  const result = await new Function('tx', 'a', code)(tx, a);
  await new Promise((resolve) => { tx.oncomplete = resolve; });
  db.close();
  return result;
}, act, arg);
/// The keys of each store of the logbook's database: { games, texts, flights (an older one's) }.
const storedNames = (page) => inStorage(page, `const names = Array.from(tx.objectStoreNames);
  return Promise.all(names.map((s) => new Promise((done) => {
    const r = tx.objectStore(s).getAllKeys(); r.onsuccess = () => done([s, r.result]); }))).then(Object.fromEntries);`);

/// `text` as the page kept flights before games were: version 2, without the made-by and the
/// result lines.
const asAnOlderFlight = (text) => text.split('\n').filter((l) => !/^[0-9.]+ game /.test(l) && !l.startsWith('made-by '))
  .join('\n').replace(/^korvelin-script 3\n/, 'korvelin-script 2\n');

const session = await openBrowser(site);
const texts = {};  // name -> the text the page was handed
const closings = {};  // name -> the page's closing line
try {
  // ---- 1. One run of two games, the better first; a second run ended early -----------------------
  const page = await openPage(session, '?start=12:00:00');
  await page.setViewport({ width: 1280, height: 800 });
  await until(page, () => window.korvelin.logbook.rankings > 0, null, 'the logbook listed');
  check((await textOf(page, '#logbook-empty'))?.includes('No game kept yet'), 'the empty logbook says nothing');
  check(await page.$eval('#logbook-clear', (b) => b.disabled), 'Clear is offered with nothing kept');
  const first = `${todayName}.flight`;
  const second = `${todayName}-2.flight`;
  let l = await ratedGame(page, 1, 'the first game');
  check(l.flight?.name === first && l.flight?.game === 1, `the first game kept as ${JSON.stringify(l.flight)}`);
  check(await textOf(page, '#logbook-rank') === 'this game: 75 points, 1st best of 1 game',
        `the first game: ${await textOf(page, '#logbook-rank')}`);
  const atRating = await storedNames(page);
  check(JSON.stringify(atRating) === JSON.stringify({ games: [`${first} 1`], texts: [first] }),
        `stored at the first rating: ${JSON.stringify(atRating)}`);
  const soFar = await inStorage(page, `return new Promise((done) => {
    const r = tx.objectStore('texts').get(a); r.onsuccess = () => done(r.result); });`, first);
  check(/\n[0-9.]+ game 1 from [0-9.]+ score 75 rated {2}# GET YOUR EYES CHECKED ROOKIE!\n$/.test(soFar ?? ''),
        `the flight stored at the first rating does not end with its result line: ${soFar?.slice(-200)}`);
  await beginAfterRating(page, 'the first game');
  l = await ratedGame(page, 0, 'the second game');
  check(l.flight?.name === first && l.flight?.game === 2, `the second game kept as ${JSON.stringify(l.flight)}`);
  check(await textOf(page, '#logbook-rank') === 'this game: 0 points, 2nd best of 2 games',
        `the second game: ${await textOf(page, '#logbook-rank')}`);
  await beginAfterRating(page, 'the second game');
  // Esc on the title panel ends the run: its whole flight kept, both games checked by its replay.
  let rankings = (await logbook(page)).rankings;
  await until(page, () => window.korvelin.phase === 'AwaitPanelChoice', null, 'the title panel after two games');
  if ((await korvelin(page)).mode === 'captured') {
    await page.keyboard.press('Escape');
    await until(page, () => window.korvelin.mode === 'released', null, 'Esc releasing the mouse after two games');
  }
  await page.keyboard.press('Escape');
  await until(page, () => window.korvelin.ended, null, 'the end of the first run', 60000);
  await until(page, (n) => window.korvelin.logbook.rankings > n, rankings, 'the first run kept whole');
  texts[first] = await page.evaluate(() => window.korvelin.flight());
  closings[first] = (await korvelin(page)).closingLine;
  keepFlight('page-logbook-two-games', texts[first]);
  l = await logbook(page);
  check(JSON.stringify(l.entries.map((e) => [e.name, e.game, e.score, e.check])) ===
        JSON.stringify([[first, 1, 75, 'as-stored'], [first, 2, 0, 'as-stored']]),
        `the run's two games: ${JSON.stringify(l.entries)}`);
  await shot(page, 'logbook-desktop-two-games');

  await page.click('#again');
  const early = await game(page, 2, 'the game ended early');
  texts[second] = early.text;
  closings[second] = early.closing;
  l = await logbook(page);
  check(l.flight?.name === second, `the game ended early kept as ${l.flight?.name}, not ${second}`);
  check(await textOf(page, '#logbook-rank') === 'this game: 150 points, 1st best of 3 games',
        `the game ended early: ${await textOf(page, '#logbook-rank')}`);
  check(l.message === null && await textOf(page, '#logbook-message') === null, `a message ${l.message}`);
  const date = `${today} 12:`;
  const topShown = await page.$$eval('#logbook-top div', (lines) => lines.map((t) => t.textContent));
  const top = [
    /^> {3}1 {2}\d{4}-\d\d-\d\d 12:\d\d {2}game 1 {6}150 {2}ended early$/,
    /^ {4}2 {2}\d{4}-\d\d-\d\d 12:\d\d {2}game 1 {7}75 {2}GET YOUR EYES CHECKED ROOKIE!$/,
    /^ {4}3 {2}\d{4}-\d\d-\d\d 12:\d\d {2}game 2 {8}0 {2}GET YOUR EYES CHECKED ROOKIE!$/,
  ];
  check(topShown.length === 3 && top.every((re, i) => re.test(topShown[i])), `the best lines:\n${topShown.join('\n')}`);
  const listed = (await rowsShown(page)).map((r) => [r[0], r[1].startsWith(date), r[1].replace(/^.* /, ''), ...r.slice(2)]);
  const expectedRows = [
    ['1', true, '1', '150', 'ended early', 'WatchSaveCopy link'],
    ['2', true, '1', '75', 'GET YOUR EYES CHECKED ROOKIE!', 'WatchSaveCopy link'],
    ['3', true, '2', '0', 'GET YOUR EYES CHECKED ROOKIE!', 'WatchSaveCopy link'],
  ];
  check(JSON.stringify(listed) === JSON.stringify(expectedRows), `the list: ${JSON.stringify(await rowsShown(page))}`);
  const order = [...new Set((await logbook(page)).entries.map((e) => e.name))];
  check(JSON.stringify(order) === JSON.stringify([second, first]), `the flights' order: ${order}`);
  const labels = await page.$$eval('#logbook-list button', (b) => b.map((e) => e.getAttribute('aria-label')));
  check(/^Watch the flight of game 1 of .* 12:\d\d, 150 points$/.test(labels[0]) &&
        /^Save the flight of game 1 of .* 12:\d\d, 150 points$/.test(labels[1]),
        `the buttons' labels: ${labels.slice(0, 2)}`);
  await shot(page, 'logbook-desktop');
  await page.click('#again');
  await until(page, () => window.korvelin.phase === 'AwaitPanelChoice', null, 'the title panel after three games');

  // ---- 2. Each kept flight saved and replayed by korvelin-sim ----------------------------------------
  for (const [i, name] of order.entries()) {
    const saved = await download(page, work, () => page.click(`#logbook-list tbody tr:nth-child(${i + 1}) button:nth-child(2)`));
    // Rows 1 and 2 are the games of the two flights, best first.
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
  rankings = afterReplay.rankings;
  // A game watched from its take-off, each of the two-game run's: the games before it run unseen,
  // the first picture shown is at that take-off, marked, and the end is said in plain words, over
  // the picture too, with the watched game's score.
  for (const [row, number, score] of [[3, 2, 0], [2, 1, 75]]) {
    const what = `game ${number} of the two-game run watched`;
    const entry = afterReplay.entries[row - 1];
    const tookOff = Number(entry.line.split(' ').at(-1));
    check(entry.name === first && entry.game === number && entry.score === score && tookOff > 0,
          `row ${row} is not ${what}: ${JSON.stringify(entry)}`);
    const presented = (await korvelin(page)).presents;
    await page.click(`#logbook-list tbody tr:nth-child(${row}) button:nth-child(1)`);
    await until(page, (n) => window.korvelin.replaying && window.korvelin.presents > n, presented,
                `the first picture of ${what}`);
    const firstSeen = (await korvelin(page)).emulated;
    check(firstSeen >= tookOff && firstSeen < tookOff + 2, `${what} first showed ${firstSeen} s, its take-off ${tookOff} s`);
    const mark = (await korvelin(page)).flash;
    check(mark === 'Replay: Page Up and Page Down change the speed, N skips ahead, Esc stops it', `the replay's mark: ${mark}`);
    await fastestReplay(page);
    await until(page, () => window.korvelin.ended, null, `the end of ${what}`, 180000);
    const watchedGame = await korvelin(page);
    const said = `Replay matched the flight: ${score} points`;
    check(watchedGame.sentence === said && watchedGame.flash === said,
          `${what} ended: ${watchedGame.sentence} (over the picture: ${watchedGame.flash})`);
    const status = await textOf(page, '#status');
    check(status.startsWith(`${said}.`), `the status after ${what}: ${status}`);
    if (number === 1) await shot(page, 'watched-game-end');
    check((await logbook(page)).rankings === rankings, `${what} was kept`);
  }

  // ---- 4. Clear, asked once --------------------------------------------------------------------------
  page.once('dialog', (d) => d.dismiss());
  await page.click('#logbook-clear');
  await settle(page, 300);
  check((await rowsShown(page)).length === 3, 'a No to Clear removed flights');
  page.once('dialog', (d) => {
    check(d.message() === 'Remove all 3 kept games?', `Clear asks: ${d.message()}`);
    d.accept();
  });
  await page.click('#logbook-clear');
  await until(page, () => window.korvelin.logbook.entries.length === 0, null, 'the logbook cleared');
  check((await rowsShown(page)).length === 0 && (await textOf(page, '#logbook-empty')) !== null, 'the cleared list');
  await page.reload({ waitUntil: 'load' });
  await until(page, () => window.korvelin.logbook?.rankings > 0, null, 'the logbook listed after the reload');
  check((await logbook(page)).entries.length === 0, 'the logbook is not empty after a reload');
  check(JSON.stringify(await storedNames(page)) === '{"games":[],"texts":[]}', `stored after Clear: ${JSON.stringify(await storedNames(page))}`);
  check(page.errors.length === 0, `errors in the page: ${page.errors}`);

  // ---- 5. An older logbook converted as the page loads -------------------------------------------------
  const older = asAnOlderFlight(texts[first]);
  const olderEdited = older.replace(/score=0\n$/, 'score=2125\n');
  const olderNames = ['korvelin-20250102-120000.flight', 'korvelin-20250103-120000.flight'];
  await page.evaluate(async (flights) => {
    await new Promise((resolve, reject) => {
      const r = indexedDB.deleteDatabase('korvelin-logbook');
      r.onsuccess = resolve;
      r.onerror = () => reject(r.error);
      r.onblocked = resolve;  // the page's own connection closes on the version change
    });
    const db = await new Promise((resolve, reject) => {
      const r = indexedDB.open('korvelin-logbook', 1);
      r.onupgradeneeded = () => {
        r.result.createObjectStore('flights', { keyPath: 'name' });
        r.result.createObjectStore('texts');
      };
      r.onsuccess = () => resolve(r.result);
      r.onerror = () => reject(r.error);
    });
    const tx = db.transaction(['flights', 'texts'], 'readwrite');
    for (const f of flights) {
      tx.objectStore('flights').put({ name: f.name, start: f.start, score: f.score, verdict: f.verdict, closingLine: f.closingLine });
      tx.objectStore('texts').put(f.text, f.name);
    }
    await new Promise((resolve) => { tx.oncomplete = resolve; });
    db.close();
  }, [
    { name: olderNames[0], start: '2025-01-02 12:00:00', score: 0, verdict: 'GET YOUR EYES CHECKED ROOKIE!',
      closingLine: endNote(older), text: older },
    { name: olderNames[1], start: '2025-01-03 12:00:00', score: 2125, verdict: 'AWESOME SHOOTING COLONEL',
      closingLine: endNote(olderEdited), text: olderEdited },
  ]);
  await page.reload({ waitUntil: 'load' });
  await until(page, () => window.korvelin.logbook?.rankings > 0, null, 'the older logbook converted');
  const converted = (await logbook(page)).entries.map((e) => [e.name, e.game, e.score, e.check]);
  // The edited flight's games, whose replay differs, below the real ones whatever they claim.
  check(JSON.stringify(converted) === JSON.stringify([
    [olderNames[0], 1, 75, 'as-stored'], [olderNames[0], 2, 0, 'as-stored'],
    [olderNames[1], 1, 75, 'otherwise'], [olderNames[1], 2, 0, 'otherwise']]), `converted: ${JSON.stringify(converted)}`);
  const afterConversion = await storedNames(page);
  check(afterConversion.flights?.length === 0 && afterConversion.games.length === 4 &&
        JSON.stringify(afterConversion.texts) === JSON.stringify(olderNames), `stored after the conversion: ${JSON.stringify(afterConversion)}`);
  const differs = (await rowsShown(page)).filter((r) => r[2] === '(replay differs)').length;
  check(differs === 2, `the edited flight's games do not show "(replay differs)": ${JSON.stringify(await rowsShown(page))}`);
  await shot(page, 'logbook-converted');
  page.once('dialog', (d) => d.accept());
  await page.click('#logbook-clear');
  await until(page, () => window.korvelin.logbook.entries.length === 0, null, 'the converted logbook cleared');

  // ---- 6. The limits: 25 stored, one more flown on a phone ----------------------------------------------
  // Day d of January 2025 at noon: days 1-5 the best (900 down to 500), day 6 the worst (5), days
  // 7-25 between (107-125). With the game flown today (0 points), the 20 most recent are today's
  // and days 7-25, the 10 best days 1-5 and 21-25: day 6 alone goes, with its flight; 25 stay.
  const seeded = [];
  for (let day = 1; day <= 25; ++day) {
    const score = day <= 5 ? 1000 - 100 * day : day === 6 ? 5 : 100 + day;
    const name = `korvelin-202501${two(day)}-120000.flight`;
    seeded.push({ name, line: `${name} 1 unchecked ${score} rated 1`, text: texts[first], day, score });
  }
  await inStorage(page, `for (const f of a) {
    tx.objectStore('games').put({ key: f.name + ' 1', line: f.line });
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
  check(await textOf(phone, '#logbook-rank') === 'this game: 0 points, 25th best of 25 games',
        `the phone's rank: ${await textOf(phone, '#logbook-rank')}`);
  check((await rowsShown(phone)).length === 25, `the phone lists ${(await rowsShown(phone)).length} games`);
  const { games, texts: stored } = await storedNames(phone);
  check(games.length === 25 && !games.includes(`${seeded[5].name} 1`) && stored.length === 25 && !stored.includes(seeded[5].name),
        `stored after the 26th game: ${games.length} games, ${stored.length} texts`);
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

  // ---- 7. Storage refused ------------------------------------------------------------------------------
  // what | the page's storage replaced before it loads | the message, at load and after the game
  const unavailable = 'The logbook is unavailable: this browser\'s storage cannot be used';
  const notKept = 'The logbook could not keep this game';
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
      check(await textOf(refused, '#logbook-message') === `${atLoad}. Games are not kept; Save flight saves each flight as a file.`,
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

  // ---- 8. Two tabs, their games started in the same second, rated at once ------------------------
  const holder = await session.browser.newPage();
  await holder.goto(`${session.url}korvelin-files.txt`, { waitUntil: 'load' });  // the site's origin
  await holder.evaluate(() => new Promise((resolve, reject) => {
    const r = indexedDB.deleteDatabase('korvelin-logbook');
    r.onsuccess = resolve;
    r.onerror = () => reject(r.error);
    r.onblocked = resolve;
  }));
  const tabs = [];
  for (let i = 1; i <= 2; ++i) {
    const tab = await openPage(session, '?start=12:00:00');
    await tab.setViewport({ width: 1280, height: 800 });
    await until(tab, () => window.korvelin.logbook.rankings > 0, null, `tab ${i} listing the logbook`);
    tabs.push(tab);
  }
  // The holder's transaction over the logbook's stores, kept going until it is let go.
  await holder.evaluate(() => new Promise((resolve, reject) => {
    const r = indexedDB.open('korvelin-logbook', 2);
    r.onerror = () => reject(r.error);
    r.onsuccess = () => {
      const tx = r.result.transaction(['games', 'texts'], 'readwrite');
      const held = tx.objectStore('games');
      window.holding = true;
      window.released = new Promise((done) => { tx.oncomplete = done; });
      const spin = () => { if (window.holding) held.get('none').onsuccess = spin; };
      held.get('none').onsuccess = () => {
        spin();
        resolve();
      };
    };
  }));
  const rankedBefore = [];
  for (const [i, tab] of tabs.entries()) {
    const what = `tab ${i + 1}'s game`;
    // In front, the tab shown; one hidden meanwhile paused, which a key ends.
    await tab.bringToFront();
    await until(tab, () => !document.hidden, null, `${what}: its tab shown`);
    if ((await korvelin(tab)).paused) {
      await tab.keyboard.press('Shift');
      await until(tab, () => !window.korvelin.paused, null, `${what}: the pause of a hidden tab ended`);
    }
    const { asks, rankings: ranked } = await logbook(tab);
    rankedBefore.push(ranked);
    const at = await takeOff(tab, what);
    if (i === 0) await shootDownAttacker(tab, at, what);
    // Rated, the game waits for the logbook (the page hears of the rating once it is kept).
    await until(tab, (n) => window.korvelin.logbook.asks > n, asks, `${what} rated, asking for the logbook`, 180000);
  }
  for (const [i, tab] of tabs.entries()) {
    check((await logbook(tab)).rankings === rankedBefore[i], `tab ${i + 1} ranked while the storage was held`);
  }
  await holder.evaluate(() => {
    window.holding = false;
    return window.released;
  });
  const ranks = [];
  for (const [i, tab] of tabs.entries()) {
    await until(tab, (n) => window.korvelin.logbook.rankings > n, rankedBefore[i], `tab ${i + 1}'s game kept`);
    ranks.push(await textOf(tab, '#logbook-rank'));
  }
  check(ranks[0] === 'this game: 75 points, 1st best of 1 game' && ranks[1] === 'this game: 0 points, 2nd best of 2 games',
        `the two tabs' ranks: ${JSON.stringify(ranks)}`);
  const names = await Promise.all(tabs.map(async (tab) => (await logbook(tab)).flight?.name));
  check(names[0] === `${todayName}.flight` && names[1] === `${todayName}-2.flight`, `the two tabs' flights: ${names}`);
  const both = await storedNames(tabs[1]);
  const keys = [...names].sort();  // as the storage lists them
  check(JSON.stringify(both) === JSON.stringify({ games: keys.map((n) => `${n} 1`), texts: keys }),
        `stored after the two tabs' games: ${JSON.stringify(both)}`);
  for (const [i, score] of [75, 0].entries()) {
    const storedText = await inStorage(tabs[1], `return new Promise((done) => {
      const r = tx.objectStore('texts').get(a); r.onsuccess = () => done(r.result); });`, names[i]);
    check(new RegExp(`\\n[0-9.]+ game 1 from [0-9.]+ score ${score} rated {2}# .*\\n$`).test(storedText ?? ''),
          `tab ${i + 1}'s flight is not the one stored as ${names[i]}: ${storedText?.slice(-120)}`);
  }
  for (const tab of tabs) check(tab.errors.length === 0, `errors in a tab: ${tab.errors}`);
  await Promise.all([...tabs, holder].map((p) => p.close()));
} catch (e) {
  fail(e.message);
} finally {
  await session.close();
}
finish('web logbook');
