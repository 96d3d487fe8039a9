// korvelin-logbook.js: the pilot's logbook of the page, kept in this browser's storage for this
// site (IndexedDB); nothing leaves the machine. The machine ranks it by the logbook's shared rules
// (web_host.cpp, flight/logbook.h); this side stores and shows it. Implements:
//   storage  - each kept game's index line (its flight, number, check, score, how it ended, its
//              take-off) by "FLIGHT GAME", and each run's flight text by its name; a logbook of
//              the older kind (a flight's facts each) keeps its facts until the machine has
//              converted them, the flight's text staying as it was
//   keeping  - one transaction over every store, so that two tabs of the page never rank or name
//              by what the other is changing: the stored games read (with the start of the run
//              flown, as each game is rated and as the run ends, and the older flights' texts
//              when the machine is free to convert them), handed to the machine, which ranks
//              them at once, inside the transaction, and hands back what is kept and removed, the
//              run's flight's name and the line of its last game's rank; the run's flight so far
//              stored with its games (added under a name that must be free when it is new),
//              removed games and flights deleted
//   showing  - beside the picture (below it on a narrow screen): the last game's rank and the
//              best lines, then every kept game best first, each with Watch (its flight replayed
//              as Open flight replays a file), Save (downloads its flight under its kept name)
//              and Copy link (korvelin-share.js); Clear logbook, asked once
//   refusals - a storage that is missing, refused, blocked, full or failing is one message in
//              the logbook, the game goes on and Save flight still saves the flight; nothing
//              thrown, no promise left rejected
// Usage: createLogbook({ offer, flown, readout, share }) -> the machine's calls of the logbook,
// which the page adds to the others (Module.page); `offer(bytes, from)` replays a flight, unseen up
// to `from` (seconds: a game's take-off), `flown()` is the flight flown last ({ text, started }),
// `share(text, name)` copies a flight's link.
import { download } from './korvelin-flights.js';
import { startText } from './korvelin-formats.js';

/// The machine's ranking (LogbookAnswer of web_host.cpp), a line each, read: { kept (best first:
/// { name (its flight), game, start (when it was flown), score, verdict, check, line (its index
/// line, as it is stored) }), removed ("FLIGHT GAME" of the games no longer kept), gone (flights
/// no kept game needs), converted (older flights now kept by their games), flight (the run's
/// flight: { name, game (its last game), line (that game's rank) }, or null), top (lines), unkept
/// (why the run's games are not kept), unread ([what, why]) }.
export function readRanking(answer) {
  const r = { kept: [], removed: [], gone: [], converted: [], flight: null, top: [], unkept: [], unread: [] };
  for (const line of answer.split('\n')) {
    const [kind, ...f] = line.split('\t');
    if (kind === 'kept') {
      r.kept.push({ name: f[0], game: Number(f[1]), start: f[2], score: Number(f[3]), verdict: f[4], check: f[5],
        line: f[6] });
    } else if (kind === 'removed') r.removed.push(`${f[0]} ${f[1]}`);
    else if (kind === 'gone') r.gone.push(f[0]);
    else if (kind === 'converted') r.converted.push(f[0]);
    else if (kind === 'flight') r.flight = { name: f[0], game: 0, line: '' };
    else if (kind === 'new' && r.flight) Object.assign(r.flight, { game: Number(f[0]), line: f[1] });
    else if (kind === 'top') r.top.push(f[0]);
    else if (kind === 'unkept') r.unkept.push(f[0]);
    else if (kind === 'unread') r.unread.push([f[0], f[1]]);
  }
  return r;
}

export function createLogbook({ offer, flown, readout, share }) {
  const kDatabase = 'korvelin-logbook';
  const kVersion = 2;  // 1: one entry a flight
  const kGames = 'games';  // a kept game: { key: "FLIGHT GAME", line: its index line }
  const kTexts = 'texts';  // a kept flight's text, by name
  const kOlder = 'flights';  // the older logbook's facts of a flight, by name, until converted
  const kOpenMs = 5000;  // a storage that has not opened by then is taken as unavailable

  const panel = document.getElementById('logbook');
  const message = document.getElementById('logbook-message');
  const flightShown = document.getElementById('logbook-flight');
  const rankShown = document.getElementById('logbook-rank');
  const topShown = document.getElementById('logbook-top');
  const list = document.getElementById('logbook-list');
  const rows = list.querySelector('tbody');
  const empty = document.getElementById('logbook-empty');
  const clearButton = document.getElementById('logbook-clear');

  // What the tests read: the kept flights best first, the last flight's rank and lines, the
  // message shown, how many rankings the machine asked for and how many were stored (or failed
  // to be).
  const state = { entries: [], flight: null, top: [], message: null, asks: 0, rankings: 0 };
  readout.logbook = state;

  // A failure in words: a full storage said so (a browser may give it no message), else a
  // DOMException's name with its message, else the message alone.
  const why = (e) => (e?.name === 'QuotaExceededError' ? "this browser's storage for the site is full"
    : e?.name && e.name !== 'Error' && e.message ? `${e.name}: ${e.message}`
      : String(e?.message ?? e)).replace(/\.$/, '');
  const say = (text) => {
    state.message = text;
    message.textContent = text ?? '';
    message.hidden = text === null;
  };

  // ---- Storage -------------------------------------------------------------------------------------
  let opened = null;  // the open database, a promise
  function openDatabase() {
    opened ??= new Promise((resolve, reject) => {
      const timer = setTimeout(() => reject(new Error('the browser did not open it')), kOpenMs);
      const fail = (e) => {
        clearTimeout(timer);
        reject(e);
      };
      try {
        if (typeof indexedDB === 'undefined' || !indexedDB) throw new Error('this browser has no IndexedDB');
        const request = indexedDB.open(kDatabase, kVersion);
        request.onupgradeneeded = () => {
          // An older logbook's stores stay, its facts converted by the machine.
          const names = request.result.objectStoreNames;
          if (!names.contains(kTexts)) request.result.createObjectStore(kTexts);
          if (!names.contains(kGames)) request.result.createObjectStore(kGames, { keyPath: 'key' });
        };
        request.onsuccess = () => {
          clearTimeout(timer);
          const db = request.result;
          db.onversionchange = () => db.close();
          resolve(db);
        };
        request.onerror = () => fail(request.error ?? new Error('it was refused'));
        request.onblocked = () => fail(new Error('another tab of this page holds it open'));
      } catch (e) {
        fail(e);
      }
    });
    return opened;
  }

  // The stores of one transaction over every store (older: null when there is none).
  const storesOf = (db, tx) => ({ games: tx.objectStore(kGames), texts: tx.objectStore(kTexts),
    older: db.objectStoreNames.contains(kOlder) ? tx.objectStore(kOlder) : null });
  const everyStore = (db) => (db.objectStoreNames.contains(kOlder) ? [kGames, kTexts, kOlder] : [kGames, kTexts]);

  // Runs `act(stores)` in one transaction over every store (older: null when there is none);
  // resolves with what act returned (a request's result, or an array of them, once the
  // transaction is complete).
  async function transact(mode, act) {
    const db = await openDatabase();
    return new Promise((resolve, reject) => {
      let request;
      try {
        const tx = db.transaction(everyStore(db), mode);
        const result = () => (Array.isArray(request) ? request.map((r) => r?.result) : request?.result);
        tx.oncomplete = () => resolve(result());
        tx.onerror = () => reject(tx.error ?? new Error('the transaction failed'));
        tx.onabort = () => reject(tx.error ?? new Error('the transaction was aborted'));
        request = act(storesOf(db, tx));
      } catch (e) {
        reject(e);
      }
    });
  }

  let writes = Promise.resolve();  // the writes so far, one after another; never rejected
  const queueWrite = (write) => {
    const done = writes.then(write);
    writes = done.catch(() => {});
    return done;
  };

  // ---- Showing ---------------------------------------------------------------------------------------
  function showList() {
    rows.replaceChildren();
    state.entries.forEach((entry, i) => {
      const row = document.createElement('tr');
      if (entry.name === state.flight?.name) row.className = 'this-flight';
      const when = entry.start.slice(0, 16);  // to the minute
      const differs = entry.check === 'otherwise';
      for (const [text, cls] of [[String(i + 1), 'rank'], [`${when} game ${entry.game}`, 'date'],
        [differs ? '(replay differs)' : String(entry.score), 'score'], [differs ? '' : entry.verdict, 'verdict']]) {
        const cell = document.createElement('td');
        cell.className = cls;
        if (cls === 'date') {
          // The date, the time and the game's place in its run each whole: a narrow row breaks
          // between them, not at a hyphen.
          const [day, time, game] = [...text.split(' ').slice(0, 2), text.split(' ').slice(2).join(' ')]
            .map((part) => {
              const piece = document.createElement('span');
              piece.textContent = part;
              return piece;
            });
          game.className = 'game';  // a line of its own
          cell.append(day, ' ', time, ' ', game);
        } else {
          cell.textContent = text;
        }
        row.append(cell);
      }
      const actions = document.createElement('td');
      actions.className = 'actions';
      for (const [label, act, said] of [['Watch', () => watch(entry), 'Watch'], ['Save', () => save(entry.name), 'Save'],
        ['Copy link', () => link(entry.name), 'Copy a link to']]) {
        const button = document.createElement('button');
        button.type = 'button';
        button.textContent = label;
        button.setAttribute('aria-label', `${said} the flight of game ${entry.game} of ${when}, ${entry.score} points`);
        button.addEventListener('click', () => {
          button.blur();
          act();
        });
        actions.append(button);
      }
      row.append(actions);
      rows.append(row);
    });
    list.hidden = state.entries.length === 0;
    empty.hidden = state.entries.length !== 0;
    clearButton.disabled = state.entries.length === 0;
    flightShown.hidden = state.flight === null;
    rankShown.textContent = state.flight ? state.flight.line : '';
    topShown.replaceChildren(...state.top.map((line) => {
      const shown = document.createElement('div');
      shown.textContent = line;
      return shown;
    }));
  }

  // ---- The machine's calls ---------------------------------------------------------------------------
  let asked = null;  // the bytes of the text for the machine, until it takes them
  let justFlown = null;  // the flight the machine ranks now: { text, started }
  let ranking = null;  // the transaction the machine ranks in: { stores, done (its end, a promise) }
  let olderTexts = new Map();  // the older flights' texts read with it, by name
  const ours = new Set();  // the flights' names this page has stored a run's flight under

  // Opens the transaction the machine ranks in and reads the stored games for it, with the start
  // of the run flown and, when `converting`, the older flights' texts; the size of the text for
  // the machine, or -1 (the message shown) when the storage cannot be read. It resolves inside the
  // transaction's last read, so that the machine, woken at once, ranks and stores while it lasts.
  async function read(withFlown, converting) {
    state.asks += 1;
    justFlown = withFlown && flown() ? { ...flown() } : null;
    ranking = null;
    olderTexts = new Map();
    try {
      await writes;
      const db = await openDatabase();
      const text = await new Promise((resolve, reject) => {
        const tx = db.transaction(everyStore(db), 'readwrite');
        const stores = storesOf(db, tx);
        const done = new Promise((ended, failed) => {
          tx.oncomplete = ended;
          tx.onabort = () => failed(tx.error ?? new Error('the transaction was aborted'));
        });
        done.catch(reject);  // before it is read; after, store() hears of it
        ranking = { stores, done };
        const games = stores.games.getAll();
        const told = (names) => {
          let t = justFlown ? `start ${startText(justFlown.started)}\n` : '';
          for (const g of games.result) t += `stored ${g.line}\n`;
          for (const name of names) t += `older ${name}\n`;
          resolve(t);
        };
        games.onsuccess = () => {
          if (!stores.older) return told([]);
          const names = stores.older.getAllKeys();
          names.onsuccess = () => {
            if (!converting || names.result.length === 0) return told(names.result);
            let left = names.result.length;
            for (const name of names.result) {
              const got = stores.texts.get(name);
              got.onsuccess = () => {
                olderTexts.set(name, got.result);
                if (--left === 0) told(names.result);
              };
            }
          };
        };
      });
      asked = new TextEncoder().encode(text);
      return asked.length;
    } catch (e) {
      say(justFlown
        ? `The logbook could not keep this game: this browser's storage is unavailable (${why(e)}). ` +
          'Save flight saves it as a file.'
        : `The logbook is unavailable: this browser's storage cannot be used (${why(e)}). ` +
          'Games are not kept; Save flight saves each flight as a file.');
      justFlown = null;
      ranking = null;
      return -1;
    }
  }

  // The stored text of an older flight, read with the games, for the machine to convert; its size,
  // or -1.
  function readOlder(name) {
    const text = olderTexts.get(name);
    if (typeof text !== 'string') return -1;
    asked = new TextEncoder().encode(text);
    return asked.length;
  }

  // The logbook as the machine ranked it, in the transaction it was read in: the new flight
  // stored, the removed ones deleted. Nothing thrown back into the machine.
  function ranked(answer) {
    try {
      store(answer);
    } catch (e) {
      say(`The logbook could not be shown (${why(e)}).`);
      justFlown = null;
    }
  }
  function store(answer) {
    const { kept, removed, gone, converted, top, flight, unkept, unread } = readRanking(answer);
    for (const reason of unkept) say(`The logbook could not keep this game: ${reason}. Save flight saves it as a file.`);
    for (const [what, reason] of unread) console.warn(`KORVELIN's logbook holds ${what}, which does not read: ${reason}`);
    const keeping = flight && justFlown;
    const text = justFlown?.text;
    const { stores, done } = ranking;
    justFlown = null;
    ranking = null;
    let written;
    try {
      if (keeping) {
        // A name new to this page must be free: another tab's flight is never replaced.
        if (ours.has(flight.name)) stores.texts.put(text, flight.name);
        else stores.texts.add(text, flight.name);
      }
      for (const e of kept) stores.games.put({ key: `${e.name} ${e.game}`, line: e.line });
      for (const key of removed) stores.games.delete(key);
      for (const name of gone) stores.texts.delete(name);
      for (const name of converted) stores.older?.delete(name);
      written = done;
    } catch (e) {
      try {
        stores.games.transaction.abort();
      } catch {
        // already ended
      }
      written = Promise.reject(e);
    }
    queueWrite(() => written).then(() => {
      if (keeping) {
        ours.add(flight.name);
        state.flight = flight;
        state.top = top;
        say(null);
      }
      state.entries = kept;
      state.rankings += 1;
      showList();
    }, (e) => {
      say(keeping
        ? `The logbook could not keep this game (${why(e)}). Save flight saves it as a file.`
        : `The logbook could not be tidied (${why(e)}).`);
      state.entries = kept.filter((entry) => !keeping || entry.name !== flight.name);
      state.rankings += 1;
      showList();
    });
  }

  // ---- The player's buttons ----------------------------------------------------------------------------
  const textOf = (name) => transact('readonly', (s) => s.texts.get(name));

  // A game is watched from its take-off, the last field of its index line (seconds of its flight):
  // the machine runs the flight unseen up to there.
  function watch({ name, line }) {
    const tookOff = Number(line?.split(' ').at(-1));
    textOf(name).then((text) => {
      if (typeof text !== 'string') throw new Error('it is no longer stored');
      offer(new TextEncoder().encode(text), Number.isFinite(tookOff) ? tookOff : 0);
    }).catch((e) => say(`The flight ${name} cannot be watched (${why(e)}).`));
  }

  function save(name) {
    textOf(name).then((text) => {
      if (typeof text !== 'string') throw new Error('it is no longer stored');
      download(text, name);
    }).catch((e) => say(`The flight ${name} cannot be saved (${why(e)}).`));
  }

  function link(name) {
    textOf(name).then((text) => {
      if (typeof text !== 'string') throw new Error('it is no longer stored');
      return share(text, name);
    }).catch((e) => say(`The flight ${name} cannot be shared (${why(e)}).`));
  }

  clearButton.addEventListener('click', () => {
    clearButton.blur();
    const n = state.entries.length;
    if (!window.confirm(`Remove all ${n} kept game${n === 1 ? '' : 's'}?`)) return;
    queueWrite(() => transact('readwrite', (s) => {
      s.games.clear();
      s.texts.clear();
      s.older?.clear();
    })).then(() => {
      state.entries = [];
      state.flight = null;
      state.top = [];
      say(null);
      showList();
    }, (e) => say(`The logbook could not be cleared (${why(e)}).`));
  });

  panel.hidden = false;
  showList();
  return {
    logbookRead: (withFlown, converting) => read(Boolean(withFlown), Boolean(converting)),
    logbookOlder: readOlder,
    logbookTake(into) {
      into.set(asked);
      asked = null;
    },
    logbookRanked: ranked,
  };
}
