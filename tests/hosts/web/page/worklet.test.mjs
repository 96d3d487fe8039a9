// The page's sound device (korvelin-audio.js) as the browser drives it, under Node: the worklet's
// processor loaded with the globals an AudioWorkletGlobalScope gives it, the machine's batches
// posted to it and its render quanta asked for one by one, the played samples compared with those
// posted (web_worklet.test.sh runs this):
//   1. first note  - a game's first sound is played from its first sample: faded in over 8 ms,
//                    then every sample as posted
//   2. underrun    - a machine too slow for the ring: the underrun counted, silence until the
//                    margin, grown, has gathered again, then every sample from the one after the
//                    last played
//   3. pause       - a pause drops what waited; playing again after it keeps the first sample
// Usage: node worklet.test.mjs
import { readFileSync } from 'node:fs';
import vm from 'node:vm';

const kQuantum = 128;
const kGrownMargin = 2560; // after one underrun
const kFadeSamples = 384;  // 8 ms at 48000 Hz
let passes = 0;
let failures = 0;
const check = (ok, what) => {
  if (ok) passes += 1;
  else {
    failures += 1;
    console.log(`FAIL: ${what}`);
  }
};

/// The worklet's processor at 48000 Hz: post(message) as the page posts, render(n) the next n
/// samples played, reports the worklet's own.
function soundDevice() {
  let Processor = null;
  const reports = [];
  const scope = vm.createContext({
    sampleRate: 48000,
    currentTime: 0,
    registerProcessor: (name, p) => { Processor = p; },
    AudioWorkletProcessor: class { constructor() { this.port = { postMessage: (m) => reports.push(m) }; } },
  });
  vm.runInContext(readFileSync(new URL('../../../../src/hosts/web/page/korvelin-audio.js', import.meta.url), 'utf8'), scope);
  const processor = new Processor({ processorOptions: { inputRate: 48000 } });  // as the page passes it
  const played = [];
  return {
    reports,
    post: (message) => processor.port.onmessage({ data: message }),
    render(n) {
      const start = played.length;
      while (played.length < start + n) {
        const out = new Float32Array(kQuantum);
        processor.process([], [[out]]);
        scope.currentTime += kQuantum / 48000;
        played.push(...out);
      }
      return played.slice(start);
    },
    state: () => ({ underruns: processor.underruns, waiting: processor.head - processor.tail }),
  };
}

/// A batch of the machine's 16-bit samples, each one told apart by its value: base, base + 1...
const batch = (length, base) => Int16Array.from({ length }, (_, i) => base + i);
const asPlayed = (v) => v / 32768;
/// Where `played` holds the samples of `posted` from its `from`th on, after the fade-in.
const playsFrom = (played, posted, from) => {
  for (let k = kFadeSamples + 1; k < played.length; ++k) {
    if (played[k] !== asPlayed(posted[from + k])) return false;
  }
  return true;
};

{
  const device = soundDevice();
  device.post({ begin: true, pause: false });
  const first = batch(2400, 1000);
  device.post({ samples: first, speed: 100 });
  const played = device.render(2304);
  check(Math.abs(played[0] - asPlayed(first[0]) / kFadeSamples) < 1e-9, `first note: the first sample faded in from the first posted (${played[0]})`);
  check(playsFrom(played, first, 0), 'first note: every sample after the fade-in as posted');
  check(device.state().underruns === 0, 'first note: no underrun');
}

{
  // a slow machine: its samples come just as the grown margin is reached after an underrun
  const device = soundDevice();
  device.post({ begin: true, pause: false });
  const first = batch(2400, 1000);
  device.post({ samples: first, speed: 100 });
  device.render(2400 + 5 * kQuantum);  // played to the end, run dry
  check(device.state().underruns === 1, `underrun: counted (${device.state().underruns})`);
  const late = batch(kGrownMargin - 2 * kQuantum, 8000);
  device.post({ samples: late, speed: 100 });
  check(device.render(3 * kQuantum).every((v) => v === 0) && device.state().waiting === late.length + 1,
        'underrun: silent while fewer than the grown margin wait');
  const more = batch(2 * kQuantum, 8000 + late.length);
  device.post({ samples: more, speed: 100 });
  const played = device.render(kGrownMargin - 2 * kQuantum);
  check(playsFrom(played, [first[first.length - 1], ...late, ...more], 0),
        'underrun: played again from the sample after the last one played, none dropped');
  check(device.state().underruns === 1, 'underrun: no more underruns');
}

{
  const device = soundDevice();
  device.post({ begin: true, pause: false });
  device.post({ samples: batch(2400, 1000), speed: 100 });
  device.render(1024);
  device.post({ pause: true });
  device.render(4 * kQuantum);
  check(device.state().waiting === 0, `pause: what waited dropped (${device.state().waiting} left)`);
  device.post({ pause: false });
  const after = batch(2400, 9000);
  device.post({ samples: after, speed: 100 });
  const played = device.render(2304);
  check(playsFrom(played, after, 0), 'pause: played again from the first sample after it');
  check(device.state().underruns === 0, 'pause: a pause is no underrun');
}

console.log(`web worklet test: ${passes} passed, ${failures} failed`);
process.exit(failures === 0 ? 0 : 1);
