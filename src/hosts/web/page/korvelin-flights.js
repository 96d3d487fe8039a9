// korvelin-flights.js: the flights of the page. Implements:
//   flown  - each flight flown kept as the machine hands its lines over; Save flight downloads
//            it (so far, or whole) under the logbook's name of the local time it started
//   offers - Open flight, a file dropped on the page or ?flight=URL (this site's only) offers a
//            flight to the machine, which replays it or says why it cannot; a refusal is one
//            line, and the game goes on
// Usage: createFlights({ saveButton, openButton, fileInput, offer, refuse }) -> { begin, add,
// flown, fetchFlight }; `offer(bytes)` hands a flight to the machine, `refuse(why)` says why not.
import { flightName } from './korvelin-formats.js';

const kLargestFlight = 64 * 1024 * 1024;  // bytes: an hour of flying is some megabytes
const kFetchMs = 20000;  // a ?flight= that has not come by then is refused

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

export function createFlights({ saveButton, openButton, fileInput, offer, refuse }) {
  let flown = null;  // the flight flown last: { text, started (a Date) }

  saveButton.addEventListener('click', () => {
    saveButton.blur();
    if (flown) download(flown.text, flightName(flown.started));
  });

  function openFile(file) {
    if (!file) return;
    if (file.size > kLargestFlight) {
      refuse(`${file.name} is larger than ${kLargestFlight / 1024 / 1024} MiB`);
      return;
    }
    file.arrayBuffer().then((b) => offer(new Uint8Array(b)),
                            (e) => refuse(`${file.name} cannot be read (${e.message ?? e})`));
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
        refuse(`${given} is not a web address`);
        return;
      }
      if (url.origin !== location.origin) {
        refuse(`${given} is not on this site (only a flight served beside the page is replayed)`);
        return;
      }
      try {
        const signal = AbortSignal.timeout?.(kFetchMs);
        const response = await fetch(url, { mode: 'same-origin', cache: 'no-cache', signal });
        if (!response.ok) {
          refuse(`${given}: HTTP ${response.status} ${response.statusText}`.trimEnd());
          return;
        }
        const bytes = new Uint8Array(await response.arrayBuffer());
        if (bytes.length > kLargestFlight) {
          refuse(`${given} is larger than ${kLargestFlight / 1024 / 1024} MiB`);
          return;
        }
        offer(bytes);
      } catch (e) {
        refuse(`${given} could not be fetched (${e.message ?? e})`);
      }
    },
  };
}
