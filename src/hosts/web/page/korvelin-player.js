// korvelin-player.js: the player's rules, run inside the page's WebAssembly
// (player_rules_entry.cpp): each event of the player's devices handed to the rules' entry in its
// numbers, each answer read back and handed on for the page to carry out. The rules keep their
// state there; this keeps only their last answer. Events that come before the machine has
// started are kept, in order with the moment each happened, and handed over once it has: no
// click or key is lost to the loading.
// Usage: createPlayer(carryOut) -> { attach(module), send(event), state(), lights() };
//   event     { kind, code, flags, mods, x, y, dx, dy } as the entry takes them (PlayerEvent,
//             PlayerKey, PlayerFlag, PlayerMod of korvelin-constants.js), each 0 when left out
//   send      hands `event` to the rules: their answer, or null while the machine has not started
//   carryOut  called with each answer, in order: { input, capture, release, fullscreen, clock,
//             card, sound, taken, choice, pressChoice, state, lights, notices, status,
//             statusHostAt }
//   attach    the module createKorvelin made, once its runtime is up (before the program runs)
import { PlayerMouse, PlayerPause } from './korvelin-constants.js';

// What the page knows of the rules before their first answer: nothing runs, nothing is held.
const kBefore = {
  state: { mouse: PlayerMouse.Following, pause: PlayerPause.None, paused: 0, card: 0, muted: 0, held: 0,
    running: 0, replaying: 0, touch: 0, pads: 0, choices: 0, choice: 0, choiceShown: 0 },
  lights: { fire: 0, choose: 0, pause: 0, sound: 0 },
};

export function createPlayer(carryOut) {
  let entry = null;  // the module with the rules' entry
  let kept = [];  // the events before it came
  let last = kBefore;

  function call(e) {
    const text = entry.UTF8ToString(entry._korvelin_player_event(
      e.kind, e.code ?? 0, e.flags ?? 0, e.mods ?? 0, e.x ?? 0, e.y ?? 0, e.dx ?? 0, e.dy ?? 0, e.ms));
    const answer = JSON.parse(text);
    last = answer;
    carryOut(answer);
    return answer;
  }

  return {
    attach(module) {
      entry = module;
      const events = kept;
      kept = [];
      for (const e of events) call(e);
    },
    send(event) {
      const e = { ...event, ms: performance.now() };
      if (!entry) {
        kept.push(e);
        return null;
      }
      return call(e);
    },
    /// The rules' state as their last answer told it.
    state: () => last.state,
    /// The touch bar's controls to show held down, as the last answer told them.
    lights: () => last.lights,
  };
}
