// korvelin-logbook.js: the pilot's logbook of the page, kept in this browser's storage for this
// site (IndexedDB); nothing leaves the machine. The machine ranks it by the logbook's shared rules
// (web_host.cpp, flight/logbook.h); this side stores and shows it. Implements:
//   storage  - two stores: each kept flight's facts (name, start, score, closing line, verdict)
//              and its text, written in one transaction; writes go one after another, and a read
//              for the machine waits for the writes before it
//   keeping  - the machine reads the stored flights (with the start of the flight just flown),
//              ranks them and hands back what is kept and removed and the new flight's name and
//              the line of its rank; the new flight is stored and the removed ones deleted
//   showing  - beside the picture (below it on a narrow screen): the last flight's rank and the
//              best lines, then every kept flight best first, each with Watch (replayed as Open
//              flight replays a file), Save (downloads it under its kept name) and Copy link
//              (korvelin-share.js); Clear logbook, asked once
//   refusals - a storage that is missing, refused, blocked, full or failing is one message in
//              the logbook, the game goes on and Save flight still saves the flight; nothing
//              thrown, no promise left rejected
// Usage: createLogbook({ offer, flown, readout, share }) -> the machine's calls of the logbook,
// which the page adds to the others (Module.page); `offer(bytes)` replays a flight, `flown()` is
// the flight flown last ({ text, started }), `share(text, name)` copies a flight's link.
import { download } from './korvelin-flights.js';
import { startText } from './korvelin-formats.js';

/// The machine's ranking (LogbookAnswer of web_host.cpp), a line each, read: { kept (best
/// first: { name, start, score, verdict, closingLine }), removed (names), flight (the one just
/// flown: { name, line }, or null), top (lines), unkept (why the flight just flown is not kept),
/// unread ([name, why]) }.
export function readRanking(answer) {
  const r = { kept: [], removed: [], flight: null, top: [], unkept: [], unread: [] };
  for (const line of answer.split('\n')) {
    const [kind, ...f] = line.split('\t');
    if (kind === 'kept') r.kept.push({ name: f[0], start: f[1], score: Number(f[2]), verdict: f[3], closingLine: f[4] });
    else if (kind === 'removed') r.removed.push(f[0]);
    else if (kind === 'new') r.flight = { name: f[0], line: f[1] };
    else if (kind === 'top') r.top.push(f[0]);
    else if (kind === 'unkept') r.unkept.push(f[0]);
    else if (kind === 'unread') r.unread.push([f[0], f[1]]);
  }
  return r;
}

export function createLogbook({ offer, flown, readout, share }) {
  const kDatabase = 'korvelin-logbook';
  const kFacts = 'flights';  // a kept flight's facts, by name
  const kTexts = 'texts';  // a kept flight's text, by name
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
  // message shown, how many rankings of the machine were stored (or failed to be).
  const state = { entries: [], flight: null, top: [], message: null, rankings: 0 };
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
        const request = indexedDB.open(kDatabase, 1);
        request.onupgradeneeded = () => {
          request.result.createObjectStore(kFacts, { keyPath: 'name' });
          request.result.createObjectStore(kTexts);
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

  // Runs `act(stores)` in one transaction over both stores; resolves with what act returned (a
  // request's result once the transaction is complete).
  async function transact(mode, act) {
    const db = await openDatabase();
    return new Promise((resolve, reject) => {
      let request;
      try {
        const tx = db.transaction([kFacts, kTexts], mode);
        tx.oncomplete = () => resolve(request?.result);
        tx.onerror = () => reject(tx.error ?? request?.error ?? new Error('the transaction failed'));
        tx.onabort = () => reject(tx.error ?? new Error('the transaction was aborted'));
        request = act({ facts: tx.objectStore(kFacts), texts: tx.objectStore(kTexts) });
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
      for (const [text, cls] of [[String(i + 1), 'rank'], [when, 'date'], [String(entry.score), 'score'],
        [entry.verdict, 'verdict']]) {
        const cell = document.createElement('td');
        cell.className = cls;
        if (cls === 'date') {
          // The date and the time each whole: a narrow row breaks between them, not at a hyphen.
          const [day, time] = text.split(' ').map((part) => {
            const piece = document.createElement('span');
            piece.textContent = part;
            return piece;
          });
          cell.append(day, ' ', time);
        } else {
          cell.textContent = text;
        }
        row.append(cell);
      }
      const actions = document.createElement('td');
      actions.className = 'actions';
      for (const [label, act, said] of [['Watch', watch, 'Watch'], ['Save', save, 'Save'],
        ['Copy link', link, 'Copy a link to']]) {
        const button = document.createElement('button');
        button.type = 'button';
        button.textContent = label;
        button.setAttribute('aria-label', `${said} the flight of ${when}, ${entry.score} points`);
        button.addEventListener('click', () => {
          button.blur();
          act(entry.name);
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

  // The stored flights for the machine to rank, with the start of the flight just flown; the
  // size of the text, or -1 (the message shown) when the storage cannot be read.
  async function read(withFlown) {
    justFlown = withFlown ? flown() : null;
    try {
      await writes;
      const facts = await transact('readonly', (s) => s.facts.getAll());
      let text = justFlown ? `start ${startText(justFlown.started)}\n` : '';
      for (const f of facts) text += `stored ${f.name} ${f.closingLine}\n`;
      asked = new TextEncoder().encode(text);
      return asked.length;
    } catch (e) {
      say(justFlown
        ? `The logbook could not keep this flight: this browser's storage is unavailable (${why(e)}). ` +
          'Save flight saves it as a file.'
        : `The logbook is unavailable: this browser's storage cannot be used (${why(e)}). ` +
          'Flights are not kept; Save flight saves each one as a file.');
      justFlown = null;
      return -1;
    }
  }

  // The logbook as the machine ranked it: the new flight stored, the removed ones deleted.
  // Nothing thrown back into the machine.
  function ranked(answer) {
    try {
      store(answer);
    } catch (e) {
      say(`The logbook could not be shown (${why(e)}).`);
      justFlown = null;
    }
  }
  function store(answer) {
    const { kept, removed, top, flight, unkept, unread } = readRanking(answer);
    for (const reason of unkept) say(`The logbook could not keep this flight: ${reason}. Save flight saves it as a file.`);
    for (const [name, reason] of unread) console.warn(`KORVELIN's logbook holds ${name}, which does not read: ${reason}`);
    const keeping = flight && justFlown;
    const text = justFlown?.text;
    justFlown = null;
    const write = () => transact('readwrite', (s) => {
      if (keeping) {
        s.facts.put(kept.find((e) => e.name === flight.name));
        s.texts.put(text, flight.name);
      }
      for (const name of removed) {
        s.facts.delete(name);
        s.texts.delete(name);
      }
    });
    queueWrite(write).then(() => {
      if (keeping) {
        state.flight = flight;
        state.top = top;
        say(null);
      }
      state.entries = kept;
      state.rankings += 1;
      showList();
    }, (e) => {
      say(keeping
        ? `The logbook could not keep this flight (${why(e)}). Save flight saves it as a file.`
        : `The logbook could not be tidied (${why(e)}).`);
      state.entries = kept.filter((entry) => !keeping || entry.name !== flight.name);
      state.rankings += 1;
      showList();
    });
  }

  // ---- The player's buttons ----------------------------------------------------------------------------
  const textOf = (name) => transact('readonly', (s) => s.texts.get(name));

  function watch(name) {
    textOf(name).then((text) => {
      if (typeof text !== 'string') throw new Error('it is no longer stored');
      offer(new TextEncoder().encode(text));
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
    if (!window.confirm(`Remove all ${n} flight${n === 1 ? '' : 's'} from the logbook? This cannot be undone.`)) return;
    queueWrite(() => transact('readwrite', (s) => {
      s.facts.clear();
      s.texts.clear();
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
    logbookRead: (withFlown) => read(Boolean(withFlown)),
    logbookTake(into) {
      into.set(asked);
      asked = null;
    },
    logbookRanked: ranked,
  };
}
