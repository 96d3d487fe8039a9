// korvelin-sound.js: the page's sound, the audio worklet (korvelin-audio.js) fed with the
// machine's samples. Implements:
//   start   - browsers start sound only from a user's gesture: the first click, key or touch
//             starts it; samples before that are dropped (the machine's queue runs on all the
//             same); whatever fails here fails without a throw, so that the gesture still
//             reaches the game, and the reason is kept for the status
//   mute    - as the player's rules say (M, SOUND, the Mute button), the button labelled to match;
//             mute, a pause and the end fade out in the worklet
//   resting - a long silence (the title panel waiting) suspends the audio context until the
//             next note
// Usage: createSound({ muteButton, readout, changed }) -> { start, play, setMuted, pause,
// begin, end, facts }; `changed()` is called whenever what the status says of sound changes.
import { kSampleRate } from './korvelin-constants.js';

const kIdleSuspendMs = 1500;  // silence this long and the audio context is suspended

export function createSound({ muteButton, readout, changed }) {
  let audio = null;  // { context, node } once the worklet runs
  let asked = false;
  let muted = false;
  let paused = false;
  let lastLoudAt = 0;
  let suspending = false;
  let unavailable = null;  // why the page plays without sound, once it is known

  const failed = (why) => {
    unavailable = why;
    readout.audio.state = 'unavailable';
    readout.audio.why = why;
    console.warn(`KORVELIN plays without sound: ${why}`);
    changed();
  };

  function start() {
    if (asked) return;
    asked = true;
    try {
      if (typeof AudioContext === 'undefined') {
        failed('this browser has no Web Audio');
        return;
      }
      let context;
      try {
        context = new AudioContext({ sampleRate: kSampleRate, latencyHint: 'interactive' });
      } catch {
        context = new AudioContext({ latencyHint: 'interactive' });  // resampled in the worklet
      }
      if (!context.audioWorklet) {
        context.close?.().catch?.(() => {});
        failed(window.isSecureContext ? 'this browser has no AudioWorklet'
          : 'sound needs a secure page (https, or http://localhost)');
        return;
      }
      readout.audio.state = context.state;
      readout.audio.rate = context.sampleRate;
      context.onstatechange = () => { if (audio) readout.audio.state = context.state; };
      context.audioWorklet.addModule('korvelin-audio.js').catch(() => {
        throw new Error('korvelin-audio.js could not be loaded');
      }).then(() => {
        const node = new AudioWorkletNode(context, 'korvelin-sound', {
          numberOfInputs: 0, outputChannelCount: [1], processorOptions: { inputRate: kSampleRate },
        });
        node.port.onmessage = (m) => Object.assign(readout.audio, m.data);
        node.connect(context.destination);
        audio = { context, node };
        node.port.postMessage({ mute: muted, pause: paused });
        changed();
        return context.resume();
      }).catch((e) => {
        if (!audio) failed(e?.message || String(e));
      });
    } catch (e) {
      failed(`the sound device could not be opened (${e?.message || e})`);
    }
  }

  // The machine's samples at its speed in percent.
  function play(samples, speed) {
    if (!audio) return;  // before the first gesture: the queue runs on, unheard
    const now = performance.now();
    if (samples.some((v) => v !== 0)) lastLoudAt = now;
    const { context } = audio;
    if (now - lastLoudAt > kIdleSuspendMs) {
      if (context.state === 'running' && !suspending) {
        suspending = true;
        context.suspend().finally(() => { suspending = false; });
      }
      return;
    }
    if (context.state === 'suspended' && !suspending) context.resume().catch(() => {});
    const copy = new Int16Array(samples);
    audio.node.port.postMessage({ samples: copy, speed }, [copy.buffer]);
    readout.posts += 1;
  }

  return {
    start,
    play,
    /// The sound off (`on`) or on.
    setMuted(on) {
      muted = on;
      muteButton.textContent = muted ? 'Sound on' : 'Mute';
      audio?.node.port.postMessage({ mute: muted });
      changed();
    },
    // The game paused or resumed: the sound fades out or in.
    pause(on) {
      paused = on;
      audio?.node.port.postMessage({ pause: on });
    },
    // A program begins: its sound plays from a fresh start.
    begin() {
      paused = false;
      audio?.node.port.postMessage({ pause: false, begin: true });
    },
    // The program ended: its sound fades out.
    end() {
      audio?.node.port.postMessage({ end: true });
    },
    /// What the status says of sound: { muted, started, unavailable }.
    facts: () => ({ muted, started: audio !== null, unavailable }),
  };
}
