// Flights offered to the page from outside, in headless Chromium (web_offered.test.sh runs this):
//   1. quoted    - what a refusal quotes of a dropped file's name or a ?flight= link (a turning
//                  mark, controls, format and blank characters, tags, 4000 letters, a link of
//                  7.6k characters) is escaped as the machine escapes it, one line, at most 200
//                  characters of it and "..." after; the bar keeps its height, the page its width
//                  and the picture its size
//   2. end notes - a flight whose end note is 4 KB of words or a word of 4000 letters, replayed:
//                  the status says so in plain words, the verdict in the console quotes the note
//                  cut short, the status at most four lines, the page no wider and the picture
//                  its size
//   3. too large - ?flight= answered with 1 GiB named by its Content-Length, or with a body of no
//                  length that goes on: refused, the first before 64 MiB have come, the second
//                  once they have, and the connection closed
//   4. slow      - a ?flight= half come: "Fetching the flight: N KB of M KB" over the picture and
//                  in the status; the rest comes, and it replays
//   5. 64 MiB    - a valid flight of 64 MiB opened while a game runs: read with its progress shown
//                  over the picture, the page drawing frame after frame meanwhile; then replayed
// The suite's server answers the paths under /offered/ itself (tools/serve_web.mjs's routes).
// Usage: node offered.test.mjs SITE_DIR WORK_DIR; KORVELIN_WEB_SHOTS=DIR keeps screenshots there.
import { readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';

import { canvasPoint, openBrowser, openPage, shotsFolder, tally, until } from './browser.mjs';

const [site, work] = process.argv.slice(2);
const shots = shotsFolder();  // the pictures a person looks at, when asked for
const { check, fail, finish } = tally();

const kMiB = 1024 * 1024;
const kLargest = 64 * kMiB;  // the largest flight the page takes
const kServerBound = 256 * kMiB;  // the test's server sends no more of a body that goes on
const refusal = 'This flight cannot be replayed: ';
const textOf = (page, selector) => page.$eval(selector, (e) => (e.hidden ? null : e.textContent));
const shot = async (page, name) => { if (shots) await page.screenshot({ path: join(shots, `${name}.png`) }); };

// ---- The server's own answers ------------------------------------------------------------------------
// Each body the routes send: the bytes sent and whether the browser closed the connection.
const bodies = {};
/// Sends `total` bytes (one 64 KiB block again and again) as fast as the connection takes them,
/// `named` as the Content-Length (none: a body of no length), until the browser closes the
/// connection; `held`, when given, is waited for once `release` bytes have gone.
function sender(path, { named = null, total, release = total, held = null, bytes = null }) {
  return (req, res) => {
    const body = { sent: 0, closed: false };
    bodies[path] = body;
    res.on('close', () => { body.closed = !res.writableFinished; });
    res.writeHead(200, { 'Content-Type': 'text/plain', 'Cache-Control': 'no-cache',
                         ...(named === null ? {} : { 'Content-Length': named }) });
    const block = Buffer.alloc(64 * 1024, 'x');
    const more = async () => {
      while (!res.destroyed && body.sent < total) {
        if (body.sent === release && held) await held;
        const n = Math.min(block.length, total - body.sent, body.sent < release ? release - body.sent : Infinity);
        const part = bytes ? bytes.subarray(body.sent, body.sent + n) : block.subarray(0, n);
        body.sent += n;
        if (!res.write(part)) {
          await new Promise((drained) => {
            const go = () => {
              res.off('drain', go).off('close', go);
              drained();
            };
            res.on('drain', go).on('close', go);
          });
        }
      }
      if (res.destroyed) return;
      if (named === null || body.sent === named) res.end();
      else res.destroy();  // no more of what the Content-Length promised
    };
    more();
  };
}
const stored = readFileSync(new URL('../../../flights/v3-page-timeline.flight', import.meta.url));
let letSlowGo;
const slowHeld = new Promise((go) => { letSlowGo = go; });
const slowHalf = Math.floor(stored.length / 2);
const routes = {
  '/offered/huge.flight': sender('huge', { named: 1024 * kMiB, total: kServerBound }),
  '/offered/endless.flight': sender('endless', { total: kServerBound }),
  '/offered/slow.flight': sender('slow', { named: stored.length, total: stored.length, release: slowHalf, held: slowHeld, bytes: stored }),
};

/// The page's layout: the canvas's size, the heights of the status and the notice in lines of
/// the bar's text, and how much wider than the window the page is.
const layout = (page) => page.evaluate(() => {
  const box = (id) => document.getElementById(id).getBoundingClientRect();
  const line = parseFloat(getComputedStyle(document.getElementById('status')).lineHeight);
  return {
    canvas: [box('screen').width, box('screen').height],
    statusLines: Math.round(box('status').height / line), noticeLines: Math.round(box('notice').height / line),
    wider: document.documentElement.scrollWidth - innerWidth,
  };
});

/// Waits for the page's refusal number `n`; the notice's text.
async function refused(page, n, what) {
  await until(page, (k) => window.korvelin.refusals >= k, n, `the refusal of ${what}`);
  return textOf(page, '#notice');
}

const session = await openBrowser(site, [], { routes });
try {
  // ---- 1. What a refusal quotes -------------------------------------------------------------------------
  // what | the outside input | as the refusal shows it
  const quoted = [
    ['a turning mark and controls', '\u202eexe.flight\x07\x1b\0\n', '\\u202eexe.flight\\x07\\x1b\\x00\\n'],
    ['format and blank characters, tags', 'a\u00ad\u034f\u115f\u3164\u180e\u2800\u{E0041}\u{E007F}b',
     'a\\u00ad\\u034f\\u115f\\u3164\\u180e\\u2800\\U000e0041\\U000e007fb'],
    ['4000 letters', 'a'.repeat(4000), `${'a'.repeat(200)}...`],
  ];
  const game = await openPage(session, '?start=12:00:00');
  await until(game, () => window.korvelin.phase === 'AwaitPanelChoice', null, 'the title panel');
  const settled = await layout(game);
  let refusals = 0;
  for (const [what, name, shown] of quoted) {
    await game.evaluate((fileName, size) => {
      const carried = new DataTransfer();
      carried.items.add(new File([new Uint8Array(size)], fileName));
      document.body.dispatchEvent(new DragEvent('drop', { dataTransfer: carried, bubbles: true, cancelable: true }));
    }, name, kLargest + 1);
    const said = await refused(game, ++refusals, `a file named with ${what}`);
    check(said === `${refusal}${shown} is larger than 64 MiB`, `a file named with ${what}: ${said}`);
    const now = await layout(game);
    check(now.noticeLines === 1 && now.statusLines === settled.statusLines && now.wider <= 0 &&
          now.canvas.join() === settled.canvas.join(),
          `a file named with ${what}: ${JSON.stringify(now)}, before ${JSON.stringify(settled)}`);
  }
  await shot(game, 'quoted-name');
  check((await game.evaluate(() => window.korvelin.phase)) === 'AwaitPanelChoice', 'a refusal stopped the game');
  await game.close();

  const links = [
    ...quoted.slice(0, 2),
    ['7.6k characters', `offered/${'b'.repeat(7600)}.flight`, `offered/${'b'.repeat(192)}...`],
  ];
  for (const [what, link, shown] of links) {
    const page = await openPage(session, `?start=12:00:00&flight=${encodeURIComponent(link)}`);
    const said = await refused(page, 1, `a link of ${what}`);
    check(said === `${refusal}${shown}: HTTP 404 Not Found`, `a link of ${what}: ${said}`);
    await until(page, () => window.korvelin.phase === 'AwaitPanelChoice', null, `the title panel (a link of ${what})`);
    const now = await layout(page);
    check(now.noticeLines === 1 && now.wider <= 0 && now.canvas.join() === settled.canvas.join(),
          `a link of ${what}: ${JSON.stringify(now)}, a page with none ${JSON.stringify(settled)}`);
    if (what.startsWith('7.6k')) await shot(page, 'quoted-link');
    await page.close();
  }

  // ---- 2. End notes: plain words, the verdict cut short, the status at most four lines ----------------
  const flight = (note) => `korvelin-script 3\nmade-by korvelin-page 1.0 test\nstart 12:00:00\nmouse on\n4 key esc\n5 end  # ${note}\n`;
  const notes = [
    ['4 KB of words', 'lorem ipsum dolor sit amet '.repeat(150), `${'lorem ipsum dolor sit amet '.repeat(8).slice(0, 200)}...`],
    ['a word of 4000 letters', 'w'.repeat(4000), `${'w'.repeat(200)}...`],
  ];
  for (const [what, note, shown] of notes) {
    const path = join(work, `note-${notes.findIndex(([w]) => w === what)}.flight`);
    writeFileSync(path, flight(note));
    const page = await openPage(session, '?start=12:00:00');
    const logged = [];
    page.on('console', (m) => logged.push(m.text()));
    await until(page, () => window.korvelin.phase === 'AwaitPanelChoice', null, `the title panel (${what})`);
    await (await page.$('#flight-file')).uploadFile(path);
    await until(page, () => window.korvelin.replaying, null, `the replay (${what})`);
    for (let i = 0; i < 4; ++i) await page.keyboard.press('PageUp');
    await until(page, () => window.korvelin.ended, null, `the end of the replay (${what})`, 120000);
    // The player is told in plain words; the raw verdict, the note cut short, is the console's.
    const status = await textOf(page, '#status');
    check(status === 'This replay ended otherwise: 0 points. Fly again for a new game.',
          `the status after a note of ${what}: ${status}`);
    const verdict = await page.evaluate(() => window.korvelin.verdict);
    check(verdict?.includes(`(the flight: ${shown})`) && logged.includes(`KORVELIN: ${verdict}`),
          `the verdict on a note of ${what}: ${verdict}, in the console: ${logged.filter((t) => t.startsWith('KORVELIN: the replay'))}`);
    const now = await layout(page);
    check(now.statusLines <= 4 && now.wider <= 0 && now.canvas.join() === settled.canvas.join(),
          `the verdict on a note of ${what}: ${JSON.stringify(now)}, before ${JSON.stringify(settled)}`);
    await shot(page, `note-${what.split(' ').pop()}`);
    await page.close();
  }

  // ---- 3. Too large: given up by the Content-Length, or once 64 MiB have come ----------------------------
  // what | the path | the least and the most of the body sent
  const large = [
    ['1 GiB named by its Content-Length', 'huge', 0, kLargest],
    ['a body of no length that goes on', 'endless', kLargest, kLargest + 32 * kMiB],
  ];
  for (const [what, name, least, most] of large) {
    const page = await openPage(session, `?start=12:00:00&flight=offered/${name}.flight`);
    const said = await refused(page, 1, what);
    check(said === `${refusal}offered/${name}.flight is larger than 64 MiB`, `${what}: ${said}`);
    await until(page, () => window.korvelin.phase === 'AwaitPanelChoice', null, `the title panel (${what})`);
    const closed = await new Promise((done) => {
      const bound = Date.now() + 60000;
      const look = () => (bodies[name]?.closed || Date.now() > bound ? done(bodies[name]) : setTimeout(look, 50));
      look();
    });
    check(closed?.closed && closed.sent >= least && closed.sent <= most,
          `${what}: ${closed?.sent} bytes sent (from ${least} to ${most} wanted), the connection ${closed?.closed ? '' : 'not '}closed`);
    check(page.errors.length === 0, `errors in the page (${what}): ${page.errors}`);
    await page.close();
  }

  // ---- 4. A slow ?flight=: its progress, then the replay ----------------------------------------------------
  const slow = await openPage(session, '?flight=offered/slow.flight');
  const half = await until(slow, (n) => window.korvelin.progress?.task === 'fetch' && window.korvelin.progress.got === n &&
                           window.korvelin.progress, slowHalf, 'half of the slow flight');
  const over = await slow.evaluate(() => ({
    shown: !document.getElementById('loading').hidden, text: document.getElementById('loading-text').textContent,
    bar: [document.getElementById('loading-bar').value, document.getElementById('loading-bar').max],
    status: document.getElementById('status').textContent,
  }));
  check(half.total === stored.length && over.shown && /^Fetching the flight: [\d,]+ KB of [\d,]+ KB$/.test(over.text) &&
        over.status === over.text && over.bar.join() === `${slowHalf},${stored.length}`,
        `the slow flight half come: ${JSON.stringify(over)}`);
  await shot(slow, 'slow-flight');
  letSlowGo();
  await until(slow, () => window.korvelin.replaying && window.korvelin.progress === null, null, 'the slow flight replayed');
  check(await slow.$eval('#loading', (e) => e.hidden), 'the progress stays over the replay');
  await slow.close();

  // ---- 5. A flight of 64 MiB: read in slices, the page answering ------------------------------------------
  const bigPath = join(work, 'big.flight');
  const lines = ['korvelin-script 3\nmade-by korvelin-page 1.0 test\nstart 12:00:00\nmouse on\n'];
  let size = lines[0].length;
  for (let i = 0; ; ++i) {
    const line = `${(3 + i / 1000).toFixed(3)} move ${100 + (i % 400)} ${50 + (i % 100)}\n`;
    if (size + line.length > kLargest) break;
    lines.push(line);
    size += line.length;
  }
  writeFileSync(bigPath, lines.join(''));
  const big = await openPage(session, '?start=12:00:00');
  await until(big, () => window.korvelin.phase === 'AwaitPanelChoice', null, 'the title panel (64 MiB)');
  await (await big.$('#flight-file')).uploadFile(bigPath);
  await until(big, () => window.korvelin.progress?.task === 'read', null, 'the 64 MiB flight read', 120000);
  // Two animation frames while it is read, the second further on: the page answers and draws.
  const frame = () => big.evaluate(() => new Promise((drawn) => requestAnimationFrame(() => drawn({
    ...window.korvelin.progress, text: document.getElementById('loading-text').textContent,
    shown: !document.getElementById('loading').hidden,
  }))));
  const first = await frame();
  let second = await frame();
  while (second.task === 'read' && second.got === first.got) second = await frame();
  check(first.task === 'read' && second.task === 'read' && first.got < second.got && second.got < second.total &&
        second.total === size && second.shown && /^Reading the flight: [\d,]+ KB of 65,536 KB$/.test(second.text),
        `frames while the 64 MiB flight is read: ${JSON.stringify([first, second])}`);
  await shot(big, 'reading-64mib');
  await until(big, () => window.korvelin.replaying && window.korvelin.progress === null, null, 'the 64 MiB flight replayed', 120000);
  await until(big, () => window.korvelin.phase === 'AwaitPanelChoice', null, 'the 64 MiB flight at the title panel', 120000);
  check(await big.$eval('#loading', (e) => e.hidden), 'the progress stays over the replay');
  await big.mouse.move(...(await canvasPoint(big, 500, 20)));
  check(big.errors.length === 0, `errors in the page (64 MiB): ${big.errors}`);
  await big.close();
} catch (e) {
  fail(e.message);
} finally {
  await session.close();
}
finish('web offered');
