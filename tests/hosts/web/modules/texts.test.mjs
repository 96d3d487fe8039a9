// The page's texts as the machine writes and reads them (korvelin-formats.js), and the words it
// reads from the machine and shows (the help card's rows, the logbook's ranking, the status).
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { pageModule } from './page_modules.mjs';

const { fillStart, flightName, scoreOfClosingLine, startText } = await pageModule('korvelin-formats.js');
const { parseHelpRows } = await pageModule('korvelin-help.js');
const { readRanking } = await pageModule('korvelin-logbook.js');
const { statusLine } = await pageModule('korvelin-status.js');

test('a flight is named by the local time it started, as the logbook names it', () => {
  for (const [date, name, text] of [
    [new Date(2025, 0, 31, 14, 5, 9), 'korvelin-20250131-140509.flight', '2025-01-31 14:05:09'],
    [new Date(1999, 11, 1, 0, 0, 0), 'korvelin-19991201-000000.flight', '1999-12-01 00:00:00'],
  ]) {
    assert.equal(flightName(date), name);
    assert.equal(startText(date), text);
  }
  assert.throws(() => fillStart('{week:2}', new Date()), /no such field/);
});

test('the score of a closing line', () => {
  for (const [line, score] of [
    ['ended=1 status=0 seconds=257.457380 phase=ClosingScreen score=2125', '2125'],
    ['ended=0 status=0 seconds=3.000000 phase=- score=0', '0'],
    ['ended=1 status=0 seconds=1.0 phase=Rating score=-50', null],
    ['ended=1 status=0 seconds=1.0 phase=Rating', null],
    ['', null],
  ]) assert.equal(scoreOfClosingLine(line), score, line);
});

test('the help card\'s rows by card, headings kept, other lines left out', () => {
  const rows = parseHelpRows('fly\tMOUSE\t\nfly\tMouse\tsteers\nkeys\tP\tpause\nmousekeys\tSpace\tfires\n' +
                             'pad\tCONTROLLER\t\npad\tB\ttakes off\ntouch\tDrag\tsteers\nmore\tX\ty\n\n');
  assert.deepEqual(rows, {
    fly: [['MOUSE', ''], ['Mouse', 'steers']], keys: [['P', 'pause']], mousekeys: [['Space', 'fires']],
    pad: [['CONTROLLER', ''], ['B', 'takes off']], touch: [['Drag', 'steers']],
  });
});

test('the machine\'s ranking read line by line', () => {
  const flight = 'korvelin-20250131-140509.flight';
  const got = readRanking([
    `flight\t${flight}`,
    'new\t2\tthis game: 75 points, 2nd best of 3 games',
    'top\t>   1  2025-01-31 14:05  game 1     2125  AWESOME SHOOTING COLONEL',
    `kept\t${flight}\t1\t2025-01-31 14:05:12\t2125\tAWESOME SHOOTING COLONEL\tas-stored\t${flight} 1 as-stored 2125 rated 3`,
    `kept\t${flight}\t2\t2025-01-31 14:09:00\t75\tended early\totherwise\t${flight} 2 otherwise 75 early 231`,
    'removed\tkorvelin-20200101-000000.flight\t3',
    'gone\tkorvelin-20200101-000000.flight',
    'converted\tkorvelin-20240101-000000.flight',
    'unread\tkorvelin-bad.flight\tthe name is not a flight\'s',
    'unkept\tevery name of its start (2025-01-31 14:05:09) is taken',
    '',
  ].join('\n'));
  assert.deepEqual(got.flight, { name: flight, game: 2, line: 'this game: 75 points, 2nd best of 3 games' });
  assert.deepEqual(got.kept.map((e) => [e.name, e.game, e.score, e.verdict, e.check]),
                   [[flight, 1, 2125, 'AWESOME SHOOTING COLONEL', 'as-stored'], [flight, 2, 75, 'ended early', 'otherwise']]);
  assert.equal(got.kept[1].line, `${flight} 2 otherwise 75 early 231`);
  assert.equal(got.kept[0].start, '2025-01-31 14:05:12');
  assert.deepEqual(got.removed, ['korvelin-20200101-000000.flight 3']);
  assert.deepEqual(got.gone, ['korvelin-20200101-000000.flight']);
  assert.deepEqual(got.converted, ['korvelin-20240101-000000.flight']);
  assert.deepEqual(got.top, ['>   1  2025-01-31 14:05  game 1     2125  AWESOME SHOOTING COLONEL']);
  assert.deepEqual(got.unread, [['korvelin-bad.flight', 'the name is not a flight\'s']]);
  assert.deepEqual(got.unkept, ['every name of its start (2025-01-31 14:05:09) is taken']);
  assert.deepEqual(readRanking(''),
                   { kept: [], removed: [], gone: [], converted: [], flight: null, top: [], unkept: [], unread: [] });
});

test('the status: the rules\' words, with the sound device\'s where the rules leave room', () => {
  const words = ['speed 100%', 'paused (P resumes)', 'a click captures the mouse', 'F1 or ? how to fly'];
  const facts = { words, hostAt: 2, touch: false, sound: { muted: false, started: true, unavailable: null } };
  for (const [change, line] of [
    [{}, 'speed 100% · paused (P resumes) · a click captures the mouse · F1 or ? how to fly'],
    [{ sound: { started: false } },
     'speed 100% · paused (P resumes) · sound starts at your first click or key · a click captures the mouse · F1 or ? how to fly'],
    [{ touch: true, sound: { started: false } },
     'speed 100% · paused (P resumes) · sound starts at your first touch · a click captures the mouse · F1 or ? how to fly'],
    [{ sound: { unavailable: 'no Web Audio', started: false } },
     'speed 100% · paused (P resumes) · sound unavailable: no Web Audio · a click captures the mouse · F1 or ? how to fly'],
    [{ sound: { muted: true, started: false } }, 'speed 100% · paused (P resumes) · a click captures the mouse · F1 or ? how to fly'],
    [{ hostAt: 4, sound: { started: false } },
     'speed 100% · paused (P resumes) · a click captures the mouse · F1 or ? how to fly · sound starts at your first click or key'],
  ]) assert.equal(statusLine({ ...facts, ...change }), line, JSON.stringify(change));
});

test('the closing notice as lines a narrow page wraps', async () => {
  const { screenLines } = await pageModule('korvelin-layout.js');
  const screen = ['', 'KORVELIN has landed. Thank you,', 'commander.', '', '     Evaders: 50.',
    '     Attackers: 75.', '', '', 'Every picture was', 'drawn at start-up.', '', '     Fly again soon.', ''].join('\n');
  assert.deepEqual(screenLines(screen), ['KORVELIN has landed. Thank you, commander.', '', 'Evaders: 50.',
    'Attackers: 75.', '', 'Every picture was drawn at start-up.', '', 'Fly again soon.']);
  assert.deepEqual(screenLines(''), []);
});
