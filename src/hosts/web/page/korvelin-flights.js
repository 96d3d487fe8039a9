// korvelin-flights.js: the flights of the page. Implements:
//   flown  - each flight flown kept as the machine hands its lines over; Save flight downloads
//            it (so far, or whole) under the logbook's name of the local time it started
//   offers - Open flight, a file dropped on the page or ?flight=URL (this site's only) offers a
//            flight to the machine, which replays it or says why it cannot; a refusal is one
//            line, what it quotes of the file's name, the link or the error escaped and cut
//            short by the machine's escaper, and the game goes on; ?flight= is fetched as a
//            stream, its progress shown, and given up as soon as it is larger than a flight can
//            be (by its Content-Length, or once that much has come)
// Usage: createFlights({ saveButton, openButton, fileInput, offer, refuse, escaper, progress })
// -> { begin, add, flown, fetchFlight }; `offer(bytes)` hands a flight to the machine,
// `refuse(why)` says why not; `escaper` is korvelin-escaper.js's, `progress`
// korvelin-progress.js's.
import { flightName } from './korvelin-formats.js';

const kLargestFlight = 64 * 1024 * 1024;  // bytes: an hour of flying is some megabytes
const kStalledMs = 20000;  // a ?flight= of which nothing more has come for so long is refused
const kLargest = `larger than ${kLargestFlight / 1024 / 1024} MiB`;

/// Downloads `text` as the file `name`.
export function download(text, name) {
  const link = document.createElement('a');
  link.href = URL.createObjectURL(new Blob([text], { type: 'text/plain' }));
  link.download = name;
  document.body.append(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(link.href), 60000);
}

export function createFlights({ saveButton, openButton, fileInput, offer, refuse, escaper, progress }) {
  let flown = null;  // the flight flown last: { text, started (a Date) }

  // A refusal whose words quote outside input: `words(shortened)` once the machine's escaper
  // runs.
  const refuseQuoting = (words) => escaper.ready.then(() => refuse(words(escaper.shortened)));

  saveButton.addEventListener('click', () => {
    saveButton.blur();
    if (flown) download(flown.text, flightName(flown.started));
  });

  function openFile(file) {
    if (!file) return;
    if (file.size > kLargestFlight) {
      refuseQuoting((q) => `${q(file.name)} is ${kLargest}`);
      return;
    }
    file.arrayBuffer().then((b) => offer(new Uint8Array(b)),
                            (e) => refuseQuoting((q) => `${q(file.name)} cannot be read (${q(e.message ?? e)})`));
  }
  openButton.addEventListener('click', (e) => {
    e.currentTarget.blur();
    fileInput.click();
  });
  fileInput.addEventListener('change', () => {
    openFile(fileInput.files[0]);
    fileInput.value = '';  // the same file may be opened again
  });
  const carriesFiles = (e) => Array.from(e.dataTransfer?.types ?? []).includes('Files');
  document.addEventListener('dragover', (e) => {
    if (!carriesFiles(e)) return;
    e.preventDefault();
    e.dataTransfer.dropEffect = 'copy';
    document.body.classList.add('dropping');
  });
  document.addEventListener('dragleave', (e) => {
    if (e.relatedTarget === null) document.body.classList.remove('dropping');
  });
  document.addEventListener('drop', (e) => {
    document.body.classList.remove('dropping');
    if (!carriesFiles(e)) return;
    e.preventDefault();
    openFile(e.dataTransfer.files[0]);
  });

  return {
    /// A game the player flies begins now: its flight is the one Save flight saves.
    begin() {
      flown = { text: '', started: new Date() };
      saveButton.disabled = false;
    },
    /// The next lines of the flight being flown.
    add(text) {
      if (flown) flown.text += text;
    },
    /// The flight flown last, { text, started }, or null.
    flown: () => flown,
    /// ?flight=URL: a flight served beside the page, fetched and offered.
    async fetchFlight(given) {
      let url;
      try {
        url = new URL(given, location.href);
      } catch {
        await refuseQuoting((q) => `${q(given)} is not a web address`);
        return;
      }
      if (url.origin !== location.origin) {
        await refuseQuoting((q) => `${q(given)} is not on this site (only a flight served beside the page is replayed)`);
        return;
      }
      const fetching = new AbortController();
      let stalled = null;
      const watch = () => {
        clearTimeout(stalled);
        stalled = setTimeout(() => fetching.abort(new DOMException(`nothing came for ${kStalledMs / 1000} seconds`,
                                                                   'TimeoutError')), kStalledMs);
      };
      try {
        watch();
        progress.show('fetch', 'Fetching the flight', 0, 0);
        const response = await fetch(url, { mode: 'same-origin', cache: 'no-cache', signal: fetching.signal });
        if (!response.ok) {
          fetching.abort();
          await refuseQuoting((q) => `${q(given)}: HTTP ${response.status} ${q(response.statusText)}`.trimEnd());
          return;
        }
        const named = Number(response.headers.get('Content-Length')) || 0;
        if (named > kLargestFlight) {
          fetching.abort();
          await refuseQuoting((q) => `${q(given)} is ${kLargest}`);
          return;
        }
        const reader = response.body.getReader();
        const parts = [];
        let got = 0;
        for (;;) {
          const { done, value } = await reader.read();
          if (done) break;
          got += value.length;
          if (got > kLargestFlight) {
            fetching.abort();
            await refuseQuoting((q) => `${q(given)} is ${kLargest}`);
            return;
          }
          parts.push(value);
          watch();
          progress.show('fetch', 'Fetching the flight', got, named);
        }
        const bytes = new Uint8Array(got);
        let at = 0;
        for (const part of parts) {
          bytes.set(part, at);
          at += part.length;
        }
        offer(bytes);
      } catch (e) {
        const why = e?.name === 'TimeoutError' || e?.name === 'AbortError' ? fetching.signal.reason ?? e : e;
        await refuseQuoting((q) => `${q(given)} could not be fetched (${q(why?.message ?? why)})`);
      } finally {
        clearTimeout(stalled);
        progress.done('fetch');
      }
    },
  };
}
