// Preloaded into Node by tools/bench_web.mjs (NODE_OPTIONS=--require): writes to
// $KORVELIN_TIMING_FILE the moment the WebAssembly module was instantiated, in milliseconds since
// the epoch, and how many milliseconds the program ran from then to its exit (the program closes
// standard error on the way out, so the figures go to a file). The module may be instantiated
// at once (new WebAssembly.Instance) or by a promise (WebAssembly.instantiate).
'use strict';
const { Instance, instantiate } = WebAssembly;
let ready = 0;
WebAssembly.Instance = function (...args) {
  const made = new Instance(...args);
  ready = performance.now();
  return made;
};
WebAssembly.Instance.prototype = Instance.prototype;
WebAssembly.instantiate = (...args) =>
  instantiate(...args).then((result) => {
    ready = performance.now();
    return result;
  });
process.on('exit', () => {
  const ran = performance.now() - ready;
  require('fs').writeFileSync(process.env.KORVELIN_TIMING_FILE,
                              `${(performance.timeOrigin + ready).toFixed(3)} ${ran.toFixed(3)}`);
});
