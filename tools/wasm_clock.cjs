// Preloaded into Node by tools/bench_web.mjs: writes to $KORVELIN_TIMING_FILE how many
// milliseconds the WebAssembly program ran, from the end of its instantiation to its exit (the
// program closes standard error on the way out, so the figure goes to a file).
'use strict';
const instantiate = WebAssembly.instantiate;
let ready = 0;
WebAssembly.instantiate = (...args) =>
  instantiate(...args).then((result) => {
    ready = performance.now();
    return result;
  });
process.on('exit', () => {
  require('fs').writeFileSync(process.env.KORVELIN_TIMING_FILE, (performance.now() - ready).toFixed(3));
});
