// korvelin-audio.js: the page's sound device, an AudioWorklet processor. Implements:
//   ring      - the machine's samples (at its rate, processorOptions.inputRate), posted as they
//               are rendered, wait here; playing starts once a margin has gathered and after
//               every underrun, the margin a little larger after each underrun of a game (a
//               busy machine), up to 85 ms
//   rate      - linear resampling where the context does not run at the machine's rate, and
//               for the machine's speed (a faster or slower tape)
//   fades     - mute, pause, an underrun and the end fade out over a few milliseconds; unmute
//               and a fresh start fade in
//   report    - the played samples' peak and count and the underruns, twice a second, for the
//               page's status and its tests
'use strict';

const kCapacity = 1 << 15;  // samples, about two thirds of a second
const kMargin = 2048;       // samples gathered before playing starts (43 ms: 2.5 posts of a refresh)
const kMarginStep = 512;    // and this many more after each underrun (about 11 ms)
const kMostMargin = 4096;
const kMaxFill = 9600;      // more than this waiting (200 ms) and the oldest are dropped
const kFadeSeconds = 0.008;

class KorvelinSound extends AudioWorkletProcessor {
  /// `options.processorOptions.inputRate`: the machine's samples a second (the page passes it).
  constructor(options) {
    super();
    this.inputRate = options.processorOptions.inputRate;
    this.ring = new Float32Array(kCapacity);
    this.head = 0;  // samples written, ever
    this.tail = 0;  // samples read, ever (whole part of the read position)
    this.frac = 0;  // read position between tail and tail + 1
    this.speed = 100;
    this.playing = false;
    this.margin = kMargin;
    this.gain = 0;         // now
    this.muted = false;
    this.paused = false;
    this.ended = false;
    this.fadeStep = 1 / (kFadeSeconds * sampleRate);
    this.peak = 0;
    this.played = 0;
    this.underruns = 0;
    this.reportAt = 0;
    this.port.onmessage = (m) => this.take(m.data);
  }

  take(message) {
    if (message.samples) {
      this.speed = message.speed;
      const s = message.samples;
      for (let i = 0; i < s.length; ++i) this.ring[(this.head + i) % kCapacity] = s[i] / 32768;
      this.head += s.length;
      if (this.head - this.tail > kMaxFill) this.tail = this.head - this.margin;
    }
    if ('mute' in message) this.muted = message.mute;
    if ('pause' in message) this.paused = message.pause;
    if (message.end) this.ended = true;
    if (message.begin) {
      this.ended = false;
      this.tail = this.head;
      this.playing = false;
      this.margin = kMargin;
    }
  }

  process(inputs, outputs) {
    const out = outputs[0][0];
    const step = (this.inputRate / sampleRate) * (this.speed / 100);
    const silent = this.muted || this.paused || this.ended;
    if (!this.playing && !silent && this.head - this.tail >= this.margin) this.playing = true;
    for (let i = 0; i < out.length; ++i) {
      let v = 0;
      if (this.playing) {
        if (this.head - this.tail < 2) {
          this.playing = false;  // run dry: fade what is left, gather a larger margin again
          if (!silent) {
            this.underruns += 1;
            this.margin = Math.min(this.margin + kMarginStep, kMostMargin);
          }
        } else {
          const a = this.ring[this.tail % kCapacity];
          const b = this.ring[(this.tail + 1) % kCapacity];
          v = a + (b - a) * this.frac;
          this.frac += step;
          const whole = Math.floor(this.frac);
          this.tail += whole;
          this.frac -= whole;
          this.last = v;
        }
      }
      if (!this.playing) v = this.last ?? 0;
      const target = this.playing && !silent ? 1 : 0;
      this.gain += Math.max(-this.fadeStep, Math.min(this.fadeStep, target - this.gain));
      if (this.gain === 0 && !this.playing) this.last = 0;
      out[i] = v * this.gain;
      const level = Math.abs(out[i]);
      if (level > this.peak) this.peak = level;
    }
    if (silent && this.paused) this.tail = this.head;  // a pause drops what waits
    this.played += out.length;
    if (currentTime >= this.reportAt) {
      this.reportAt = currentTime + 0.5;
      this.port.postMessage({ peak: this.peak, played: this.played, underruns: this.underruns,
                              waiting: this.head - this.tail });
    }
    return true;
  }
}

registerProcessor('korvelin-sound', KorvelinSound);
