// korvelin-page.js: the page's side of the web host (the machine's side is web_host.cpp), the
// module the page loads: it finds the page's parts, makes the modules over them and joins them.
// Each module owns its part of the page and its state:
//   korvelin-player.js    the player's rules, run inside the WebAssembly (player_rules_entry.cpp):
//                         capture and release, pauses and their causes, the help card, held
//                         buttons, the keys, the notices and the status line's words
//   korvelin-input.js     mouse, keyboard, gamepads and touch translated into the rules' events;
//                         the page's buttons after a game chosen and pressed for a gamepad
//   korvelin-picture.js   the canvas, its fit and Sharp, fullscreen
//   korvelin-layout.js    a small screen's logbook fold and closing text, Esc in fullscreen
//   korvelin-sound.js     the audio worklet started at the first gesture, mute
//   korvelin-help.js      the help card, the rules' notices over the picture, the bar above the
//                         status
//   korvelin-status.js    the status line
//   korvelin-flights.js   Save flight, Open flight, a dropped file, ?flight=URL
//   korvelin-share.js     Copy link: a flight in a link's part after '#', and such a link opened
//   korvelin-logbook.js   the logbook kept in this browser's storage
//   korvelin-machine.js   the machine's calls (Module.page) and the test mode
//   korvelin-start.js     korvelin.wasm loaded and started, or why it cannot be
//   korvelin-update.js    the service worker (korvelin-worker.js) and a new version's start
//   korvelin-progress.js  what the page waits for (the download, a flight fetched or read)
//   korvelin-escaper.js   outside input in the page's messages, by the machine's escaper
//   korvelin-test-mode.js the test mode's parameters, on the test suite's server only
//   korvelin-formats.js   the flight's name, a start's text, the closing line's score
//   korvelin-constants.js the values shared with the machine, written by the build from the C++
import { createEscaper } from './korvelin-escaper.js';
import { createFlights } from './korvelin-flights.js';
import { createHelp } from './korvelin-help.js';
import { createInput } from './korvelin-input.js';
import { createLayout } from './korvelin-layout.js';
import { createLogbook } from './korvelin-logbook.js';
import { createMachine } from './korvelin-machine.js';
import { createPicture } from './korvelin-picture.js';
import { createProgress } from './korvelin-progress.js';
import { readout } from './korvelin-readout.js';
import { Phase, PlayerAsk, PlayerEvent, PlayerFlag } from './korvelin-constants.js';
import { createPlayer } from './korvelin-player.js';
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

// The player's rules, each answer carried out: the machine's input, the pointer, fullscreen, the
// card, the sound, the notices and the status.
const rules = createPlayer(carryOut);
const send = (event) => rules.send(event);
function carryOut(answer) {
  const { input: given, state } = answer;
  for (let i = 0; i + 2 < given.length; i += 3) machine.send(given[i], given[i + 1], given[i + 2]);
  if (answer.release) input.release();
  if (answer.capture) input.capture();
  if (answer.fullscreen) {
    picture.toggleFullscreen().catch(() => send({ kind: PlayerEvent.FullscreenRefused }));
  }
  if (answer.card) {
    if (state.card) help.show(state.pads > 0);
    else help.hide();
  }
  if (answer.choice) input.showChoice();
  if (answer.pressChoice) input.pressChoice();
  if (answer.sound) sound.setMuted(Boolean(state.muted));
  if (answer.clock) {
    sound.pause(Boolean(state.paused));
    machine.resume();
  }
  for (const notice of answer.notices) help.flash(notice);
  said = answer;
  render();
}
// What the machine's side asks of the rules and tells them.
const player = {
  running: () => Boolean(rules.state().running),
  paused: () => Boolean(rules.state().paused),
  /// The card's words have come: on a first visit the card opens by itself.
  helpReady(firstVisit) {
    byId('how').disabled = false;
    if (firstVisit) send({ kind: PlayerEvent.Ask, code: PlayerAsk.Card });
  },
  begin: (replay) => send({ kind: PlayerEvent.Begin, flags: replay ? PlayerFlag.Replay : 0 }),
  end: () => send({ kind: PlayerEvent.End }),
};

// The logbook first: shown beside the picture, it takes its room before the picture is fitted.
const logbook = createLogbook({
  offer: (bytes, from) => machine.offer(bytes, from), flown: () => flights.flown(), readout,
  share: (text, name) => share.copy(text, name),
});
const layout = createLayout({
  foldButton: byId('logbook-fold'), body: document.body, closingText: byId('closing-text'), canvas, readout,
});
const sound = createSound({ muteButton: byId('mute'), readout, changed: () => render() });
let said = { status: [], statusHostAt: 0 };  // the rules' last words for the status
const status = createStatus({
  line: byId('status'), overLine: overStatus,
  facts: () => ({
    running: rules.state().running, words: said.status, hostAt: said.statusHostAt,
    touch: Boolean(rules.state().touch), sound: sound.facts(),
  }),
});
const picture = createPicture({
  canvas, stage, sharpButton: byId('sharp'), overStatus, readout,
  fullscreenChanged: (full) => send({ kind: PlayerEvent.FullscreenChanged, code: full ? 1 : 0 }),
});
const help = createHelp({
  card: byId('help'), flash: byId('flash'), notice: byId('notice'), canvas, stage, overStatus, touchBar: byId('touch'), readout,
});
const input = createInput({
  elements: {
    canvas, touchBar: byId('touch'), fire: byId('fire'), choose: byId('choose'), touchPause: byId('touch-pause'),
    touchSound: byId('touch-sound'), helpButton: byId('how'), helpCard: byId('help'), muteButton: byId('mute'),
    fullButton: byId('full'), again: byId('again'), logbookFold: byId('logbook-fold'),
    logbookList: byId('logbook-list'),
  },
  send,
  rulesState: () => rules.state(),
  startSound: () => sound.start(),
  escHeld: () => layout.keysLocked(),
  touched() {
    help.setTouch();
    status();
  },
});
const progress = createProgress({
  loading: byId('loading'), bar: byId('loading-bar'), text: byId('loading-text'), readout,
  inStatus: (text) => {
    if (!rules.state().running) status(text);
  },
});
const escaper = createEscaper();
const flights = createFlights({
  saveButton: byId('save'), openButton: byId('open'), fileInput: byId('flight-file'),
  offer: (bytes) => machine.offer(bytes), refuse: (why) => machine.refuse(why), escaper, progress,
});
const share = createShare({
  copyButton: byId('copy-link'), flown: () => flights.flown(), offer: (bytes) => machine.offer(bytes),
  refuse: (why) => machine.refuse(why), tell: (text) => help.notice(text), readout,
});
const update = createUpdate({ line: byId('update'), readout });
const machine = createMachine({
  query: new URLSearchParams(location.search), readout, player, picture, sound, help, flights, status,
  update, share, layout, again: byId('again'), progress,
  phaseEntered(phase) {
    input.labelChoose(phase);
    if (phase === Phase.TitleMenu) send({ kind: PlayerEvent.TitleMenu });
  },
});
// The logbook's calls beside the machine's others.
Object.assign(machine.page, logbook);

// The rules' state shown: the pointer, the touch bar, the status; and for the tests.
function render() {
  const state = rules.state();
  readout.mode = state.mouse;
  readout.paused = Boolean(state.paused);
  readout.replaying = Boolean(state.replaying);
  readout.buttonsHeld = state.held;  // the machine's buttons down, by any hand
  readout.pads = state.pads;
  input.render(state, rules.lights());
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
  page: machine.page, message: byId('message'), progress, readout, showStatus: status,
  ready: (module) => {
    rules.attach(module);
    escaper.use(module);
  },
});
