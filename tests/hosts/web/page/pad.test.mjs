// A gamepad and the keys for the mouse in the page, in headless Chromium (web_pad.test.sh runs
// this). The gamepad is a scripted one: navigator.getGamepads replaced before the page loads by
// one of the standard mapping that this test connects, presses and pushes (window.testPad), and
// the page polls as it would a real one.
//   1. the pad alone - connected with its notice; the stick takes the menu's cursor onto BEGIN
//                   and A chooses it; B takes off; a sortie flown with the stick and fire held on
//                   the trigger; Back held is Esc and the closing notice. The flight the page
//                   keeps replays in korvelin-sim to the page's closing line
//   2. after it    - the card by Y, with the controller's rows and the keys for the mouse, closed
//                   by Y; the D-pad chooses the logbook's Watch and A watches the flight to its
//                   end, as it was flown; A at that closing notice flies again; the stick moves
//                   the cursor and the real mouse takes it over at once; pulled out with the card
//                   open, the card loses the controller's rows
//   3. the keys    - no pad: the arrow keys held and pressed take the cursor onto BEGIN, Space
//                   chooses it, Enter takes off, Space held fires; Esc ends it, the flight
//                   replays in korvelin-sim to the page's closing line, and Enter at the closing
//                   notice presses Fly again
//   4. the card    - with a pad on a phone (360x740, touch): the touch card, the controller's rows
//                   first; A closes it and chooses nothing; KORVELIN_WEB_SHOTS=DIR keeps the card's
//                   pictures (desktop and phone) and the Watch the D-pad chose
// Nothing waits a fixed time: each step waits on what it checks, polls by the page's own refreshes.
// Usage: node pad.test.mjs SITE_DIR WORK_DIR KORVELIN_SIM
import { spawnSync } from 'node:child_process';
import { mkdtempSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';

import { canvasPoint, keepFlight, openBrowser, shotsFolder, tactic, tally, until } from './browser.mjs';

const [site, work, sim] = process.argv.slice(2);
const shots = shotsFolder();
const { check, fail, finish } = tally();

const korvelin = (page) => page.evaluate(() => window.korvelin);
const shot = async (page, name) => { if (shots) await page.screenshot({ path: join(shots, `${name}.png`) }); };
const cardText = (page) => page.$eval('#help', (e) => (e.hidden ? null : e.textContent));
const endNote = (text) => /\n[0-9.]+ end {2}# (.*)\n$/.exec(text)?.[1] ?? null;
const count = (text, pattern) => (text.match(pattern) ?? []).length;

// The standard mapping's buttons this test presses, by their index (the trigger's is its own).
const A = 0, B = 1, Y = 3, BACK = 8, DOWN = 13;

/// The scripted gamepad, installed before the page's scripts run.
function installTestPad() {
  const pad = {
    id: 'KORVELIN test pad (STANDARD GAMEPAD)', index: 0, mapping: 'standard', connected: false, timestamp: 0,
    axes: [0, 0, 0, 0], buttons: Array.from({ length: 17 }, () => ({ pressed: false, touched: false, value: 0 })),
  };
  // What the Gamepad API hands: a snapshot of the pad as it is now.
  const snapshot = () => ({ ...pad, axes: [...pad.axes], buttons: pad.buttons.map((b) => ({ ...b })) });
  Object.defineProperty(navigator, 'getGamepads', {
    configurable: true, value: () => [pad.connected ? snapshot() : null, null, null, null],
  });
  const tell = (type) => {
    const e = new Event(type);
    Object.defineProperty(e, 'gamepad', { value: snapshot() });
    window.dispatchEvent(e);
  };
  window.testPad = {
    connect() {
      pad.connected = true;
      tell('gamepadconnected');
    },
    disconnect() {
      pad.connected = false;
      tell('gamepaddisconnected');
    },
    /// The pad as it is held now: the buttons down by index (the trigger's value apart), the
    /// left stick.
    hold({ buttons = [], stick = [0, 0], trigger = 0 } = {}) {
      pad.buttons.forEach((b, i) => {
        const value = i === 7 ? trigger : buttons.includes(i) ? 1 : 0;
        Object.assign(b, { pressed: value > 0.5, touched: value > 0, value });
      });
      pad.axes[0] = stick[0];
      pad.axes[1] = stick[1];
      pad.timestamp += 1;
    },
  };
}

/// Two of the page's refreshes: a state of the pad set before is polled by then.
const frames = (page) => page.evaluate(() => new Promise((done) => {
  requestAnimationFrame(() => requestAnimationFrame(() => done()));
}));
const hold = async (page, state) => {
  await page.evaluate((s) => window.testPad.hold(s), state);
  await frames(page);
};

/// Opens the page with the scripted pad in place (not yet connected).
async function openPadPage(session, viewport = null) {
  const page = await session.browser.newPage();
  page.errors = [];
  page.on('pageerror', (e) => page.errors.push(String(e)));
  page.on('console', (m) => { if (m.type() === 'error') page.errors.push(m.text()); });
  await page.evaluateOnNewDocument(installTestPad);
  if (viewport) await page.setViewport(viewport);
  await page.goto(`${session.url}?start=12:00:00`, { waitUntil: 'load' });
  return page;
}

/// Steers the menu's cursor onto BEGIN (the test pilot's place of it) by `steer(dx, dy)`, the
/// distance still to go in screen pixels, called until it is there; then lets go with `stop()`.
async function steerOntoBegin(page, what, steer, stop) {
  const [x, y] = [tactic.beginX, tactic.labelY + 1];
  for (let i = 0; i < 2000; ++i) {
    const m = (await korvelin(page)).mouse;
    if (m && Math.abs(m.x - x) <= 2 && Math.abs(m.y - y) <= 1) {
      await stop();
      const still = (await korvelin(page)).mouse;
      if (Math.abs(still.x - x) <= 3 && Math.abs(still.y - y) <= 1) return still;
      continue;
    }
    if (m) await steer(x - m.x, y - m.y);
    else await frames(page);
  }
  await stop();
  throw new Error(`${what} did not bring the cursor onto BEGIN: it is at ${JSON.stringify((await korvelin(page)).mouse)}`);
}

/// korvelin-sim --script on a flight's text; its closing line.
function replayHeadless(name, text) {
  const out = mkdtempSync(join(work, 'sim-'));
  const path = join(out, `${name}.flight`);
  writeFileSync(path, text);
  const run = spawnSync(sim, ['--script', path, '--out', out], { encoding: 'utf8' });
  if (run.status !== 0) return `korvelin-sim failed (${run.status}): ${run.stderr}`;
  return run.stdout.trim();
}

/// The flight's lines of presses and releases, and its moves, from line `from` on.
function linesOf(text, from = 0) {
  const lines = text.split('\n').slice(from);
  return {
    presses: lines.filter((l) => / press (left|right)$/.test(l)).map((l) => l.split(' ').pop()),
    releases: lines.filter((l) => / release (left|right)$/.test(l)).map((l) => l.split(' ').pop()),
    moves: lines.filter((l) => / move /.test(l)).length,
  };
}

const session = await openBrowser(site);
try {
  // ---- 1. A game flown with the pad alone ----------------------------------------------------------
  const page = await openPadPage(session);
  await until(page, () => window.korvelin.phase === 'AwaitPanelChoice', null, 'the title panel');
  await page.evaluate(() => window.testPad.connect());
  await until(page, () => window.korvelin.flash?.startsWith('Controller connected'), null, 'the connected notice');
  check((await korvelin(page)).pads === 1, 'the rules count no pad');
  // The stick pushed the further the further the cursor is from BEGIN, and at least past the
  // dead zone, so that it slows to a crawl near it.
  const push = (d, span) => Math.sign(d) * Math.min(1, 0.3 + Math.abs(d) / span);
  const atBegin = await steerOntoBegin(page, 'the stick',
    (dx, dy) => hold(page, { stick: [dx === 0 ? 0 : push(dx, 120), dy === 0 ? 0 : push(dy, 40)] }),
    () => hold(page, {}));
  console.log(`the stick brought the cursor to ${atBegin.x},${atBegin.y}`);
  // Each button let go once the flight has its press, as a player's quick press.
  const pressed = (p, button, n) => until(p, ([b, k]) => (window.korvelin.flight().match(new RegExp(` press ${b}\n`, 'g')) ?? []).length >= k,
                                          [button, n], `the flight's press ${n} of ${button}`);
  await hold(page, { buttons: [A] });
  await pressed(page, 'left', 1);
  await hold(page, {});
  await until(page, () => window.korvelin.buttonsHeld === 0, null, 'A let go');
  await until(page, () => window.korvelin.phase === 'TakeOff', null, 'A choosing BEGIN');
  await hold(page, { buttons: [B] });
  await pressed(page, 'right', 1);
  await hold(page, {});
  await until(page, () => window.korvelin.buttonsHeld === 0, null, 'B let go');
  await until(page, () => window.korvelin.phases.includes('SortieLoop'), null, 'B taking off');
  // Fire held on the trigger while the stick circles, for four seconds of the game's time and
  // moves enough.
  const firedAt = (await page.evaluate(() => window.korvelin.flight())).split('\n').length - 1;
  await hold(page, { trigger: 1 });
  await until(page, () => window.korvelin.buttonsHeld === 1, null, 'the trigger holding fire');
  const fireFrom = (await korvelin(page)).emulated;
  let sortie = null;
  let shotDown = false;  // the attacker ended the game first
  for (let i = 0; i < 20000; ++i) {
    const a = (i / 40) * 2 * Math.PI;
    await hold(page, { trigger: 1, stick: [0.9 * Math.cos(a), 0.9 * Math.sin(a)] });
    sortie = linesOf(await page.evaluate(() => window.korvelin.flight()), firedAt);
    const k = await korvelin(page);
    shotDown = Boolean(k.ended);
    if (shotDown || (sortie.moves >= 60 && k.emulated >= fireFrom + 4)) break;
  }
  check(sortie.moves >= 60, `the stick made ${sortie.moves} moves in the sortie`);
  check(sortie.presses.join() === 'left' && sortie.releases.length === 0,
        `fire held on the trigger: presses ${sortie.presses}, releases ${sortie.releases}`);
  check((await korvelin(page)).phases.some((p) => p === 'EvaderPass' || p === 'AttackerPass'), 'no pass was flown');
  await hold(page, {});
  if (shotDown) {
    console.log('the attacker ended the game before Back could');
  } else {
    await until(page, () => window.korvelin.buttonsHeld === 0, null, 'the trigger let go');
    await hold(page, { buttons: [BACK] });
    await until(page, () => window.korvelin.ended, null, 'Back held ending the game', 120000);
    await hold(page, {});
  }
  const flown = await korvelin(page);
  const text = await page.evaluate(() => window.korvelin.flight());
  check(/phase=ClosingScreen/.test(flown.closingLine ?? ''), `the game ended ${flown.closingLine}`);
  check(endNote(text) === flown.closingLine, `the flight's end line says ${endNote(text)}, the page ${flown.closingLine}`);
  check(count(text, / key esc$/gm) === (shotDown ? 0 : 1), `the flight's Esc: ${count(text, / key esc$/gm)}`);
  const all = linesOf(text);
  console.log(`the pad's flight: ${all.presses.length} presses (${all.presses}), ${all.releases.length} releases ` +
              `(${all.releases}), ${all.moves} moves, ${sortie.moves} of them with fire held, ` +
              `${(flown.emulated - fireFrom).toFixed(1)} s of the game's time from the trigger's pull to the end`);
  check(all.presses.join() === 'left,right,left' && all.releases.join() === (shotDown ? 'left,right' : 'left,right,left'),
        `the flight's presses ${all.presses} and releases ${all.releases}: A, B and the trigger`);
  keepFlight('page-pad', text);
  const replayed = replayHeadless('pad', text);
  check(replayed === flown.closingLine, `korvelin-sim ended the pad's flight '${replayed}', the page '${flown.closingLine}'`);
  console.log(`korvelin-sim replayed the pad's flight to ${replayed}`);

  // ---- 2. After the game: the card, the logbook's Watch, Fly again, the pad pulled out ------------
  await until(page, () => window.korvelin.flash?.startsWith('A flies again'), null, 'the notice of what A does now');
  await hold(page, { buttons: [Y] });
  await until(page, () => window.korvelin.help === 'desktop', null, 'Y opening the card');
  await hold(page, {});
  const card = await cardText(page);
  for (const words of ['HOW TO FLY', 'KEYS', 'Space, Enter', 'CONTROLLER', 'Left stick', 'A or RT', 'Back, held',
                       'After a game', 'Y, A, B or a click closes this card']) {
    check(card.includes(words), `the card with a pad lacks '${words}'`);
  }
  await shot(page, 'help-pad-desktop');
  const cardFits = await page.$eval('#help', (e) => e.scrollHeight <= e.clientHeight + 1);
  check(cardFits, 'the card with a pad does not fit the desktop\'s picture');
  await hold(page, { buttons: [Y] });
  await until(page, () => window.korvelin.help === null, null, 'Y closing the card');
  await hold(page, {});
  await until(page, () => window.korvelin.logbook.entries.length === 1, null, 'the game in the logbook');
  check(await page.evaluate(() => document.activeElement?.id === 'again'), 'Fly again is not in focus at the end');
  await hold(page, { buttons: [DOWN] });
  await hold(page, {});
  const chosen = await page.evaluate(() => ({
    text: document.activeElement?.textContent, chosen: document.activeElement?.classList.contains('chosen'),
    inLogbook: Boolean(document.activeElement?.closest('#logbook-list')),
  }));
  check(chosen.text === 'Watch' && chosen.chosen && chosen.inLogbook, `the D-pad chose ${JSON.stringify(chosen)}`);
  await shot(page, 'pad-chose-watch');
  await hold(page, { buttons: [A] });
  await until(page, () => window.korvelin.replaying && window.korvelin.ended === null, null, 'A watching the flight');
  await hold(page, {});
  await until(page, () => window.korvelin.ended, null, 'the replay\'s end', 240000);
  const watched = await korvelin(page);
  check(watched.verdict === `the replay ended as the flight did: ${flown.closingLine}`, `the replay: ${watched.verdict}`);
  const flownScore = Number(/score=(-?\d+)$/.exec(flown.closingLine)[1]);
  const said = `Replay matched the flight: ${flownScore} point${flownScore === 1 ? '' : 's'}`;
  const status = await page.$eval('#status', (e) => e.textContent);
  check(watched.sentence === said && status.startsWith(`${said}.`),
        `the watched game ended: ${watched.sentence} (the status: ${status})`);
  check((await korvelin(page)).logbook.entries.length === 1, 'the replay was kept in the logbook');
  await hold(page, { buttons: [A] });
  await until(page, () => window.korvelin.ended === null && !window.korvelin.replaying && window.korvelin.phase === 'AwaitPanelChoice',
              null, 'A flying again');
  await hold(page, {});
  // The real mouse takes over from the pad at once: the stick moves the cursor, then the pointer
  // moved over the picture puts the cursor under it.
  const fromX = (await korvelin(page)).mouse?.x ?? 0;
  await hold(page, { stick: [1, 0] });
  await until(page, (x) => window.korvelin.mouse?.x > x + 20, fromX, 'the stick moving the cursor in the new game');
  await hold(page, {});
  await page.mouse.move(...(await canvasPoint(page, tactic.beginX, tactic.labelY)));
  await until(page, ([x, y]) => window.korvelin.mouse?.x === x && window.korvelin.mouse?.y === y,
              [tactic.beginX, tactic.labelY], 'the mouse taking over from the pad');
  await hold(page, { buttons: [Y] });
  await until(page, () => window.korvelin.help === 'desktop', null, 'Y opening the card in the new game');
  await hold(page, {});
  await page.evaluate(() => window.testPad.disconnect());
  await until(page, () => !document.getElementById('help').textContent.includes('CONTROLLER'), null,
              'the card without the controller\'s rows once it is pulled out');
  check((await korvelin(page)).pads === 0 && (await korvelin(page)).flash === 'Controller removed',
        `pulled out: ${JSON.stringify(await korvelin(page))}`);
  check(page.errors.length === 0, `errors with the pad: ${page.errors}`);
  await page.close();

  // ---- 3. The keys for the mouse, without a pad --------------------------------------------------------
  const keys = await openPadPage(session);
  await until(keys, () => window.korvelin.phase === 'AwaitPanelChoice', null, 'the title panel (keys)');
  const arrowsHeld = new Set();
  const arrow = async (name, down) => {
    if (down === arrowsHeld.has(name)) return;
    if (down) arrowsHeld.add(name);
    else arrowsHeld.delete(name);
    await (down ? keys.keyboard.down(name) : keys.keyboard.up(name));
  };
  const letGo = async () => {
    for (const name of [...arrowsHeld]) await arrow(name, false);
    await frames(keys);
  };
  // Held while far, single presses of 2 pixels when near.
  await steerOntoBegin(keys, 'the arrow keys', async (dx, dy) => {
    const far = Math.abs(dx) > 24 || Math.abs(dy) > 8;
    for (const [name, d, on] of [['ArrowLeft', -dx, dx < 0], ['ArrowRight', dx, dx > 0], ['ArrowUp', -dy, dy < 0],
      ['ArrowDown', dy, dy > 0]]) {
      await arrow(name, on && far && d > (name.endsWith('Up') || name.endsWith('Down') ? 8 : 24));
    }
    if (!far) {
      await letGo();
      const name = Math.abs(dx) > 2 ? (dx < 0 ? 'ArrowLeft' : 'ArrowRight') : dy < 0 ? 'ArrowUp' : 'ArrowDown';
      await keys.keyboard.press(name);
    }
    await frames(keys);
  }, letGo);
  await keys.keyboard.down('Space');
  await pressed(keys, 'left', 1);
  await keys.keyboard.up('Space');
  await until(keys, () => window.korvelin.buttonsHeld === 0, null, 'Space let go');
  await until(keys, () => window.korvelin.phase === 'TakeOff', null, 'Space choosing BEGIN');
  await keys.keyboard.down('Enter');
  await pressed(keys, 'right', 1);
  await keys.keyboard.up('Enter');
  await until(keys, () => window.korvelin.buttonsHeld === 0, null, 'Enter let go');
  await until(keys, () => window.korvelin.phases.includes('SortieLoop'), null, 'Enter taking off');
  await keys.keyboard.down('Space');
  await until(keys, () => window.korvelin.buttonsHeld === 1, null, 'Space holding fire');
  const keyFireFrom = (await korvelin(keys)).emulated;
  await until(keys, (t) => window.korvelin.emulated > t + 2, keyFireFrom, 'two seconds of the sortie with fire held');
  await keys.keyboard.up('Space');
  await until(keys, () => window.korvelin.buttonsHeld === 0, null, 'Space let go in the sortie');
  await keys.keyboard.press('Escape');
  await until(keys, () => window.korvelin.ended, null, 'Esc ending the game (keys)', 120000);
  const keyed = await korvelin(keys);
  const keyText = await keys.evaluate(() => window.korvelin.flight());
  const keyLines = linesOf(keyText);
  console.log(`the keys' flight: ${keyLines.presses.length} presses (${keyLines.presses}), ${keyLines.moves} moves`);
  check(keyLines.presses.join() === 'left,right,left' && keyLines.releases.join() === 'left,right,left',
        `the keys' presses ${keyLines.presses} and releases ${keyLines.releases}: Space, Enter, Space`);
  check(keyLines.moves > 0, 'the arrow keys made no move');
  const keyReplayed = replayHeadless('keys', keyText);
  check(keyReplayed === keyed.closingLine, `korvelin-sim ended the keys' flight '${keyReplayed}', the page '${keyed.closingLine}'`);
  check(await keys.evaluate(() => document.activeElement?.id === 'again'), 'Fly again is not in focus at the end (keys)');
  await keys.keyboard.press('Enter');
  await until(keys, () => window.korvelin.ended === null && window.korvelin.phase === 'AwaitPanelChoice', null,
              'Enter pressing Fly again');
  check(keys.errors.length === 0, `errors with the keys: ${keys.errors}`);
  await keys.close();

  // ---- 4. The card with a pad on a phone ---------------------------------------------------------------
  const phone = await openPadPage(session, { width: 360, height: 740, hasTouch: true, isMobile: true });
  await until(phone, () => window.korvelin.phase === 'AwaitPanelChoice', null, 'the title panel (phone)');
  await phone.evaluate(() => window.testPad.connect());
  await until(phone, () => window.korvelin.pads === 1, null, 'the pad connected (phone)');
  await hold(phone, { buttons: [Y] });
  await until(phone, () => window.korvelin.help === 'touch', null, 'Y opening the touch card');
  await hold(phone, {});
  const touchCard = await cardText(phone);
  check(['Drag', 'FIRE', 'CONTROLLER', 'Left stick', 'Tap, Y, A or B to close'].every((w) => touchCard.includes(w)) &&
        !touchCard.includes('Page Up') && !touchCard.includes('Space, Enter') && touchCard.startsWith('CONTROLLER'),
        `the touch card with a pad: '${touchCard}'`);
  await shot(phone, 'help-pad-touch-360x740');
  await hold(phone, { buttons: [A] });
  await until(phone, () => window.korvelin.help === null, null, 'A closing the touch card');
  await hold(phone, {});
  check((await korvelin(phone)).phase === 'AwaitPanelChoice', 'the A that closed the card chose');
  check(phone.errors.length === 0, `errors on the phone: ${phone.errors}`);
  await phone.close();
} catch (e) {
  fail(e.stack ?? String(e));
} finally {
  await session.close();
}
finish('page pad test');
