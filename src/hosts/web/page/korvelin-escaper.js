// korvelin-escaper.js: outside input (a file's name, a link, a server's or the browser's words)
// as the page's messages show it: one line, escaped and cut short by the machine's own escaper
// (shortened_text_entry.cpp), so that the page says of any bytes what the machine says of them:
// control characters, the characters that turn or hide the text around them and bytes that are
// not UTF-8 escaped, at most 200 characters and "..." when cut short.
// Usage: createEscaper() -> { use(module), ready, shortened(text) }: `use(module)` once the
// machine runs; `ready` resolves then; shortened() before it throws.
export function createEscaper() {
  let machine = null;  // the module createKorvelin made
  let running;
  const ready = new Promise((done) => { running = done; });
  return {
    use(module) {
      machine = module;
      running();
    },
    ready,
    /// `text` as a message shows it.
    shortened(text) {
      if (machine === null) throw new Error('the machine does not run yet');
      const bytes = new TextEncoder().encode(String(text));
      const at = machine._malloc(Math.max(1, bytes.length));
      try {
        machine.HEAPU8.set(bytes, at);
        return machine.UTF8ToString(machine._korvelin_shortened_text(at, bytes.length));
      } finally {
        machine._free(at);
      }
    },
  };
}
