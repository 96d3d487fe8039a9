// korvelin-machine.js: the page's side of the machine's calls (Module.page; web_host.cpp makes
// them). Implements:
//   input      - the player's input queued for the machine, in order; the machine's wait
//                (wait(ms)) ends early when input comes
//   pause      - the machine waits while the game is paused, or held by the test mode, until the
//                page resumes it
//   programs   - a program begins (a game flown, or a replay: the mouse is not passed on
//                meanwhile, keys are) and ends: the closing notice stays with the closing line
//                (a replay's end in plain words, over the picture and in the status; its raw
//                verdict in the console) and a fly-again button, its text screen as text where
//                the picture's letters are too small (korvelin-layout.js)
//   new builds - Fly again starts a new version where one is ready (the page reloads into it),
//                and the end of a program has the browser look for one
//   offers     - a flight offered to the machine (and the second it is watched from), taken at its
//                next look at the input (a paused one looks at once), or at once from the closing
//                notice; the machine reads it a slice at a time, the page running between slices
//                and showing how far it is
//   readings   - the clock, the mouse, the phases and each picture, kept for the tests
//   test mode  - on the test suite's server only (korvelin-test-mode.js): ?start=HH:MM:SS
//                starts the clock there; ?hold=PHASE holds the picture at the first mouse read
//                of that phase until korvelin.resume(); ?frames keeps each picture's refresh and
//                a digest of it, and the refresh each phase began at
// Usage: createMachine({ query, readout, player, picture, sound, help, flights, status, update,
// share, layout, again, phaseEntered, progress }) -> { page, send, offer, refuse, resume,
// endHold }; `player` is the player's rules as the page runs them ({ running, paused,
// helpReady(firstVisit), begin(replay), end }), `progress` shows a long read
// (korvelin-progress.js).
import { digest } from './korvelin-readout.js';
import { scoreOfClosingLine } from './korvelin-formats.js';
import { testModeGranted } from './korvelin-test-mode.js';

const kRefusal = 'This flight cannot be replayed: ';

/// Resolves once the page has had its turn: the events waiting, and a picture when one is due
/// (a message, unlike a timer, is not slowed down in a hidden page).
const pageTurn = () => new Promise((done) => {
  const channel = new MessageChannel();
  channel.port1.onmessage = () => {
    channel.port1.close();
    done();
  };
  channel.port2.postMessage(null);
});

export function createMachine({ query, readout, player, picture, sound, help, flights, status, update, share, layout, again, phaseEntered, progress }) {
  // The test mode's, where the server grants it.
  const testMode = testModeGranted(query, performance.getEntriesByType('navigation')[0]);
  const testStart = testMode ? /^([01]\d|2[0-3]):([0-5]\d):([0-5]\d)$/.exec(query.get('start') ?? '') : null;
  const holdPhase = testMode ? query.get('hold') : null;
  const keepFrames = testMode && query.has('frames');
  const flightParam = query.get('flight');

  let queue = [];
  let inputCame = null;  // ends the machine's wait at once when input comes
  let offered = null;  // the bytes of a flight for the machine to replay, until it reads them
  let offeredFrom = 0;  // the emulated second it is watched from (a game's take-off)
  let reading = null;  // the flight the machine reads: { bytes, at (the bytes it has), from }
  let nextChoice = null;  // at the closing notice: resolves the machine's next() with 0 or 1
  let begun = false;  // a program has begun since the page loaded
  let holding = false;  // the test mode holds the picture of a phase
  let holdTaken = false;
  let pausedWaiters = [];

  const send = (kind, a = 0, b = 0) => {
    queue.push(kind, a, b);
    inputCame?.();
  };
  // The machine looks at its input again (a pause goes on if it is still paused).
  const wakeWaiters = () => {
    const waiters = pausedWaiters;
    pausedWaiters = [];
    for (const w of waiters) w();
  };
  const resume = () => {
    if (player.paused() || holding) return;
    readout.held = false;
    wakeWaiters();
  };
  function refuse(why) {
    readout.refusals += 1;
    help.notice(kRefusal + why);
  }
  function offer(bytes, from = 0) {
    offered = bytes;
    offeredFrom = from;
    if (player.running()) {
      wakeWaiters();
      inputCame?.();
    } else if (nextChoice) {
      const choose = nextChoice;
      nextChoice = null;
      choose(1);
    }
  }
  // ?flight=URL is fetched, or a link's flight read, before the first program (once the page's
  // modules are all made).
  const startup = Promise.resolve().then(() => {
    if (flightParam !== null) return flights.fetchFlight(flightParam);
    if (share.opened()) return share.open();
    return undefined;
  });

  const page = {
    help(text) {
      help.setRows(text);
      player.helpReady(help.firstVisit());
    },
    wait(ms) {
      readout.wakes += 1;
      if (queue.length > 0 || offered) return Promise.resolve();
      return new Promise((done) => {
        const timer = setTimeout(() => {
          inputCame = null;
          done();
        }, ms);
        inputCame = () => {
          clearTimeout(timer);
          inputCame = null;
          done();
        };
      });
    },
    whilePaused() {
      if (holding) readout.held = true;
      if (!player.paused() && !holding) return Promise.resolve();
      return new Promise((done) => pausedWaiters.push(done));
    },
    takeInput(into) {
      if (offered) return -1;
      const n = Math.min(queue.length, into.length);
      into.set(queue.slice(0, n));
      queue = queue.slice(n);
      return n / 3;
    },
    present(rgba, x, y, w, h) {
      picture.draw(rgba, x, y, w, h);
      readout.presents += 1;
      if (keepFrames) readout.frames.push([readout.refresh, digest(rgba)]);
      if (readout.firstPictureMs === null) readout.firstPictureMs = performance.now();
    },
    play(samples, speed) {
      sound.play(samples, speed);
    },
    clock(seconds, refresh) {
      readout.emulated = seconds;
      readout.refresh = refresh;
    },
    mouse(x, y, buttons, enemyX, enemyY, score) {
      readout.mouse = { x, y, buttons };
      readout.game = { enemyX, enemyY, score };
    },
    phase(name) {
      readout.phase = name;
      phaseEntered(name);
      readout.phases.push(name);
      if (keepFrames) readout.phaseFrames.push([name, readout.refresh]);
      if (name !== holdPhase || holdTaken) return 0;
      holdTaken = true;  // once a page load: a game flown again runs on
      holding = true;
      return 1;
    },
    next() {
      if (offered) return Promise.resolve(1);
      if (!begun) return startup.then(() => (offered ? 1 : 0));  // at load: a game unless ?flight=
      return new Promise((done) => { nextChoice = done; });
    },
    readOffered() {
      if (!offered) return -1;
      reading = { bytes: offered, at: 0, from: offeredFrom };
      offered = null;  // another may be offered meanwhile
      return reading.bytes.length;
    },
    offeredFrom: () => reading?.from ?? 0,
    async offeredSlice(most) {
      if (reading.at > 0) await pageTurn();
      const bytes = reading.bytes.subarray(reading.at, reading.at + most);
      reading.at += bytes.length;
      if (reading.bytes.length > most) progress.show('read', 'Reading the flight', reading.at, reading.bytes.length);
      return bytes;
    },
    offeredRead() {
      reading = null;
      progress.done('read');
    },
    screenText(text) {
      layout.showScreenText(text);
    },
    refused(why) {
      refuse(why);
    },
    flight(text) {
      flights.add(text);
    },
    begin(replay) {
      begun = true;
      holding = false;
      queue = [];
      readout.ended = null;
      readout.closingLine = null;
      readout.verdict = null;
      readout.sentence = null;
      readout.phases = [];
      readout.frames = [];
      readout.phaseFrames = [];
      again.hidden = true;
      again.onclick = null;
      nextChoice = null;
      layout.hideScreenText();
      if (replay) help.notice(share.watching());
      else {
        flights.begin();
        share.enable();
      }
      player.begin(Boolean(replay));
      sound.begin();
      status();
    },
    startSecond() {
      const d = flights.flown()?.started ?? new Date();
      if (testStart) d.setHours(Number(testStart[1]), Number(testStart[2]), Number(testStart[3]), 0);
      return d.getHours() * 3600 + d.getMinutes() * 60 + d.getSeconds();
    },
    ended(ended, exitStatus, closingLine, verdict, abandoned, sentence) {
      player.end();
      queue = [];
      sound.end();
      if (abandoned) return;  // the offered flight begins at once
      readout.ended = { ended: Boolean(ended), status: exitStatus };
      readout.closingLine = closingLine;
      readout.verdict = verdict || null;
      const score = scoreOfClosingLine(closingLine);
      readout.sentence = sentence || null;
      // The raw fields of a replay's end stay in the log, as the window keeps them on its standard
      // error; the player is told in plain words.
      if (verdict) console.info(`KORVELIN: ${verdict}`);
      // How the replay ended stays over its picture, where the rules' mark of it was.
      if (sentence) help.flash({ topic: 'replay', text: sentence, ms: 0 });
      const told = sentence ? `${sentence}.`
        : verdict ? `${verdict.charAt(0).toUpperCase()}${verdict.slice(1)}.`
        : `The game has ended${score ? ` with a score of ${score}` : ''}. Save flight keeps it.`;
      status(`${told} Fly again for a new game.`);
      again.hidden = false;
      again.focus();
      update.look();
      again.onclick = async () => {
        again.hidden = true;
        again.onclick = null;
        if (await update.atFlyAgain()) return;  // the new version's page flies instead
        help.notice('');
        const choose = nextChoice;
        nextChoice = null;
        choose?.(0);
      };
    },
  };
  return {
    page, send, offer, refuse,
    /// The machine goes on after a pause or a hold, unless still paused or held.
    resume,
    /// The test mode's hold ends (korvelin.resume()).
    endHold() {
      holding = false;
      resume();
    },
  };
}
