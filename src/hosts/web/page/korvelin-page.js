// korvelin-page.js: the page's side of the web host (the machine's side is web_host.cpp), the
// module the page loads: it finds the page's parts, makes the modules over them and joins them.
// Each module owns its part of the page and its state:
//   korvelin-rules.js     the player's rules: capture and release, pauses and their causes, the
//                         help card opened and closed, held buttons, the keys, the shift bits
//   korvelin-input.js     mouse, keyboard and touch translated into the rules' events
//   korvelin-picture.js   the canvas, its fit and Sharp, fullscreen
//   korvelin-layout.js    a small screen's logbook fold and closing text, Esc in fullscreen
//   korvelin-sound.js     the audio worklet started at the first gesture, mute
//   korvelin-help.js      the help card, the notices over the picture and above the status
//   korvelin-status.js    the status line
//   korvelin-flights.js   Save flight, Open flight, a dropped file, ?flight=URL
//   korvelin-share.js     Copy link: a flight in a link's part after '#', and such a link opened
//   korvelin-logbook.js   the logbook kept in this browser's storage
//   korvelin-machine.js   the machine's calls (Module.page) and the test mode
//   korvelin-start.js     korvelin.wasm loaded and started, or why it cannot be
//   korvelin-update.js    the service worker (korvelin-worker.js) and a new version's start
//   korvelin-formats.js   the flight's name, a start's text, the closing line's score
//   korvelin-constants.js the values shared with the machine, written by the build from the C++
import { createFlights } from './korvelin-flights.js';
import { createHelp } from './korvelin-help.js';
import { createInput } from './korvelin-input.js';
import { createLayout } from './korvelin-layout.js';
import { createLogbook } from './korvelin-logbook.js';
import { createMachine } from './korvelin-machine.js';
import { createPicture } from './korvelin-picture.js';
import { readout } from './korvelin-readout.js';
import { initialState, next, speedOf } from './korvelin-rules.js';
import { createShare } from './korvelin-share.js';
import { createSound } from './korvelin-sound.js';
import { start } from './korvelin-start.js';
import { createStatus } from './korvelin-status.js';
import { createUpdate } from './korvelin-update.js';

window.korvelin = readout;
const byId = (id) => document.getElementById(id);
const canvas = byId('screen');
const stage = byId('stage');
const overStatus = byId('over-status');  // the status over the picture in fullscreen

// The player's rules as the page runs them: each event with the page's facts, what they say done.
let state = initialState();
const player = {
  state: () => state,
  step(event) {
    const answer = next(state, {
      now: performance.now(), locked: Boolean(document.pointerLockElement), keysLocked: layout.keysLocked(), ...event,
    });
    state = answer.state;
    for (const [kind, a, b] of answer.input) machine.send(kind, a, b);
    for (const effect of answer.effects) effects[effect]?.();
    render();
    return answer;
  },
};

// The logbook first: shown beside the picture, it takes its room before the picture is fitted.
const logbook = createLogbook({
  offer: (bytes) => machine.offer(bytes), flown: () => flights.flown(), readout,
  share: (text, name) => share.copy(text, name),
});
const layout = createLayout({
  foldButton: byId('logbook-fold'), body: document.body, closingText: byId('closing-text'), canvas, readout,
});
const sound = createSound({ muteButton: byId('mute'), readout, changed: () => render() });
const status = createStatus({
  line: byId('status'), overLine: overStatus,
  facts: () => ({
    running: state.running, speed: speedOf(state), mode: state.mode, paused: state.paused,
    pausedWhileHidden: state.pausedWhileHidden, replaying: state.replaying, touch: touchDevice,
    sound: sound.facts(),
  }),
});
const picture = createPicture({
  canvas, stage, sharpButton: byId('sharp'), overStatus, readout,
  fullscreenChanged: (full) => player.step({ type: 'fullscreen', full }),
});
const help = createHelp({ card: byId('help'), flash: byId('flash'), notice: byId('notice'), canvas, stage, overStatus, readout });
let touchDevice = false;
const input = createInput({
  elements: {
    canvas, touchBar: byId('touch'), fire: byId('fire'), choose: byId('choose'), touchPause: byId('touch-pause'),
    touchSound: byId('touch-sound'), helpButton: byId('how'), helpCard: byId('help'), fullButton: byId('full'),
  },
  step: (event) => player.step(event),
  startSound: () => sound.start(),
  touched() {
    touchDevice = true;
    help.setTouch();
    status();
  },
});
const flights = createFlights({
  saveButton: byId('save'), openButton: byId('open'), fileInput: byId('flight-file'),
  offer: (bytes) => machine.offer(bytes), refuse: (why) => machine.refuse(why),
});
const share = createShare({
  copyButton: byId('copy-link'), flown: () => flights.flown(), offer: (bytes) => machine.offer(bytes),
  refuse: (why) => machine.refuse(why), tell: (text) => help.notice(text), readout,
});
const update = createUpdate({ line: byId('update'), readout });
const machine = createMachine({
  query: new URLSearchParams(location.search), readout, player, picture, sound, help, flights, status, update, share, layout,
  again: byId('again'), labelChoose: (phase) => input.labelChoose(phase),
});
// The logbook's calls beside the machine's others.
Object.assign(machine.page, logbook);

// What the rules ask the page to do (korvelin-rules.js names them; the touches' own are done where
// they came).
const effects = {
  capture: () => input.capture(),
  release: () => input.release(),
  'toggle-fullscreen': () => picture.toggleFullscreen(),
  'show-help': () => help.show(),
  'hide-help': () => help.hide(),
  'toggle-mute': () => sound.toggleMute(),
  pause: () => {
    sound.pause(true);
    machine.resume();
  },
  resume: () => {
    sound.pause(false);
    machine.resume();
  },
};
function render() {
  readout.mode = state.mode;
  readout.paused = state.paused;
  readout.replaying = state.replaying;
  input.render(state, sound.facts().muted);
  byId('how').disabled = !state.helpReady;
  status();
}

Object.assign(readout, {
  flight: () => flights.flown()?.text ?? null,
  resume: () => machine.endHold(),
  pixels: () => picture.pixels(),
});
render();
// A new version waiting starts now, before the machine does.
await update.atLoad();
start({
  page: machine.page,
  elements: {
    loading: byId('loading'), loadingBar: byId('loading-bar'), loadingText: byId('loading-text'),
    message: byId('message'), status: byId('status'),
  },
  readout, showStatus: status,
});
