// korvelin-start.js: the machine started: korvelin.wasm fetched with a loading bar, compiled and
// run with the page's calls (Module.page); a page that cannot start says why in a player's words,
// over the picture and in the status, and the program is never run.
// Usage: start({ page, message, progress, readout, showStatus, ready }); `progress` shows the
// download (korvelin-progress.js); `ready(module)` with the module createKorvelin makes (its
// exports), once it can be called and before the program runs.
const kRebuild = 'Build the site again with make web, or reload the page.';
const kLoading = 'Loading KORVELIN';

export function start({ page, message, progress, readout, showStatus, ready }) {

  function cannotStart(text, detail) {
    if (detail !== undefined) console.warn('KORVELIN cannot start:', detail);
    readout.cannotStart = text;
    progress.done('wasm');
    message.textContent = text;
    message.hidden = false;
    showStatus(text);
  }

  // The bytes of korvelin.wasm, the bar following them; throws a player's message.
  async function fetchWasm() {
    let response;
    try {
      response = await fetch('korvelin.wasm', { cache: 'no-cache' });
    } catch (e) {
      throw new Error('KORVELIN cannot start: korvelin.wasm could not be downloaded (the ' +
                      'connection failed). Reload the page to try again.', { cause: e });
    }
    if (response.status === 404) {
      throw new Error(`KORVELIN cannot start: korvelin.wasm is missing from the site. ${kRebuild}`);
    }
    if (!response.ok) {
      throw new Error(`KORVELIN cannot start: the server refused korvelin.wasm (HTTP ${response.status}` +
                      `${response.statusText ? ` ${response.statusText}` : ''}).`);
    }
    const total = Number(response.headers.get('Content-Length')) || 0;
    const parts = [];
    let got = 0;
    const shown = () => {
      progress.show('wasm', kLoading, got, total);
      readout.loaded = { got, total };
    };
    shown();
    try {
      const reader = response.body.getReader();
      for (;;) {
        const { done, value } = await reader.read();
        if (done) break;
        parts.push(value);
        got += value.length;
        shown();
      }
    } catch (e) {
      throw new Error('KORVELIN cannot start: the download of korvelin.wasm broke off. Reload ' +
                      'the page to try again.', { cause: e });
    }
    const bytes = new Uint8Array(got);
    let at = 0;
    for (const p of parts) {
      bytes.set(p, at);
      at += p.length;
    }
    return bytes;
  }

  // A page opened from the disk runs no module at all: korvelin-boot.js says so there.
  if (typeof createKorvelin !== 'function') {
    cannotStart(`KORVELIN cannot start: korvelin.js is missing from the site. ${kRebuild}`);
    return;
  }
  progress.show('wasm', kLoading, 0, 0);  // before a flight's fetch, which goes on beside it
  const wasm = fetchWasm();
  // The object handed to createKorvelin is the module itself, its exports added to it.
  const module = {
    page,
    onRuntimeInitialized: () => ready(module),
    print: (text) => console.log(text),
    printErr: (text) => console.warn(text),
    // The program is compiled from the bytes fetched above; a failure is the player's message
    // and the program is never run.
    instantiateWasm(imports, take) {
      wasm.then(async (bytes) => {
        let made;
        try {
          made = await WebAssembly.instantiate(bytes, imports);
        } catch (e) {
          throw new Error('KORVELIN cannot start: korvelin.wasm is damaged (it is not the ' +
                          `program this page runs). ${kRebuild}`, { cause: e });
        }
        progress.done('wasm');
        take(made.instance, made.module);
      }).catch((e) => cannotStart(e.message, e.cause ?? e));
      return {};
    },
  };
  createKorvelin(module).catch((e) => {
    if (!readout.cannotStart) cannotStart(`KORVELIN stopped. ${kRebuild}`, e);
  });
}
