// korvelin-rules.js: the rules a player meets on the page, as a state and its next step: when
// the mouse is captured and released, what pauses the game and what resumes it, the help card
// opened and closed, the buttons held down, the keys the page takes and the shift bits of the
// Esc the game gets. No DOM and no clock: each event brings the facts of the page it needs
// (`now`, ms; `locked`, whether the pointer is locked now; `keysLocked`, whether Esc is the
// page's in fullscreen, the Keyboard Lock API's), and the answer says what the page
// must do. The page's unit tests run it under Node.
//
//   next(state, event) -> { state, input, effects, consumed }
//     input     the machine's input events, [kind, a, b] each (Input of korvelin-constants.js),
//               in order
//     effects   what the page must do, in order: 'capture' and 'release' (the pointer lock),
//               'toggle-fullscreen', 'show-help' and 'hide-help' (the card), 'toggle-mute',
//               'pause' and 'resume' (the sound, and the machine's wait on a pause), 'track-touch'
//               (a touch on the picture steers from here), 'hold-pointer' (a touch button keeps
//               its touch)
//     consumed  the key or click is the page's: its default action is prevented
import { Button, Input, Shift, kSpeeds, kStartSpeed } from './korvelin-constants.js';

/// An Esc this soon after the lock ended is the one that ended it (ms).
export const kLockEscapeMs = 250;

/// The state of a page that runs no program yet.
export function initialState() {
  return {
    running: false,  // a program runs (not at the closing notice)
    replaying: false,  // the program replays a flight: the mouse is not passed on
    // following: the pointer over the picture is the mouse; captured: pointer lock, relative
    // motion; released: the pointer is the page's, nothing reaches the game until a click
    // captures again
    mode: 'following',
    paused: false,  // by P, the PAUSE button, the help card or a hidden page
    pausedWhileHidden: false,  // only the player's click, touch or key resumes
    pausedForHelp: false,  // closing the card resumes
    help: false,  // the help card is shown
    helpReady: false,  // the card's words have come from the machine
    held: 0,  // button bits passed down and not yet up
    touchHeld: 0,  // the touch buttons pressed (FIRE, TAKE OFF): their button bits
    carryX: 0,  // relative motion not yet passed on, in fractions of a screen pixel
    carryY: 0,
    lockEndedAt: -Infinity,  // when the browser ended the pointer lock (ms)
    releasing: false,  // the page itself ends the lock, not the browser's Esc
    capturedAtFullscreen: false,  // leaving fullscreen takes a lost capture back
    fullscreenLeftAt: -Infinity,  // when fullscreen was left with the capture to keep (ms)
    speedIndex: kSpeeds.indexOf(kStartSpeed),
  };
}

/// The speed the state runs the machine at, percent.
export const speedOf = (state) => kSpeeds[state.speedIndex];

/// The keyboard's shift-state byte for an event's modifiers and locks.
export const shiftState = (e) =>
  (e.shift ? Shift.Left : 0) | (e.ctrl ? Shift.Ctrl : 0) | (e.alt ? Shift.Alt : 0) |
  (e.scrollLock ? Shift.ScrollLock : 0) | (e.numLock ? Shift.NumLock : 0) |
  (e.capsLock ? Shift.CapsLock : 0);

/// The next state after `event` and what the page must do. Events, each with `now` and `locked`:
///   press {bit, at: [x, y]}   a button pressed over the picture (bit 0: one the game has not)
///   unpress {bit}             a button released anywhere
///   hover {x, y}              the pointer over the picture at screen pixel (x, y)
///   motion {dx, dy}           relative motion under the pointer lock, in screen pixels
///   drag {dx, dy}             a touch dragged on the picture, in screen pixels
///   touch                     a touch on the picture begins
///   touch-press {bit}, touch-unpress {bit}   FIRE or TAKE OFF pressed or let go
///   touch-key {key}           PAUSE ('pause') or SOUND ('sound') touched
///   key {key, repeat, shift, ctrl, alt, meta, scrollLock, numLock, capsLock}   a key pressed
///                             (key as the browser names it)
///   lock {}                   the pointer lock began or ended (`locked` says which)
///   blur, hidden              the page lost the focus; the page was hidden
///   fullscreen-button, fullscreen {full}   fullscreen asked for; entered or left
///   help-button, help-card    How to fly pressed; the card clicked or touched
///   help-ready {firstVisit}   the card's words came; on a first visit the card opens
///   begin {replaying}, end    a program begins; it ended
export function next(state, event) {
  const s = { ...state };
  const input = [];
  const effects = [];
  let consumed = false;
  const send = (kind, a = 0, b = 0) => input.push([kind, a, b]);

  const liftButtons = () => {
    for (const bit of [Button.Left, Button.Right, Button.Middle]) {
      if (s.held & bit) send(Input.ButtonUp, bit);
    }
    s.held = 0;
    s.touchHeld = 0;
  };
  const release = () => {
    s.releasing = true;
    effects.push('release');
  };
  const setPaused = (on) => {
    if (!s.running) return;
    s.paused = on;
    s.pausedWhileHidden = false;
    if (on) liftButtons();
    send(Input.Pause, on ? 1 : 0);
    effects.push(on ? 'pause' : 'resume');
  };
  // The click, touch or key that resumes after a hidden page is not the game's.
  const resumedFromHidden = () => {
    if (!s.pausedWhileHidden) return false;
    setPaused(false);
    return true;
  };
  const openHelp = () => {
    if (!s.helpReady) return;
    s.help = true;
    effects.push('show-help');
    if (s.running && !s.paused) {
      setPaused(true);
      s.pausedForHelp = true;
    }
    if (event.locked) release();
  };
  const closeHelp = () => {
    s.help = false;
    effects.push('hide-help');
    if (s.pausedForHelp) setPaused(false);
    s.pausedForHelp = false;
  };
  // Leaving fullscreen leaves the mouse as it was: a capture lost on the way is taken back.
  const toggleFullscreen = () => {
    s.capturedAtFullscreen = s.mode === 'captured';
    effects.push('toggle-fullscreen');
  };
  // Relative motion at the picture's scale, whole screen pixels passed on.
  const moveBy = (dx, dy) => {
    s.carryX += dx;
    s.carryY += dy;
    const x = Math.trunc(s.carryX);
    const y = Math.trunc(s.carryY);
    s.carryX -= x;
    s.carryY -= y;
    if (x !== 0 || y !== 0) send(Input.MoveBy, x, y);
  };
  const steers = () => s.running && !s.replaying && !s.paused;

  switch (event.type) {
    case 'press': {
      consumed = true;
      if (s.help) {
        closeHelp();
        break;
      }
      if (resumedFromHidden()) break;
      const { bit } = event;
      if (!s.running || s.replaying || bit === 0) break;
      if (s.mode === 'released') {
        if (bit !== Button.Middle) effects.push('capture');  // only captures: not the game's
        break;
      }
      if (bit === Button.Middle && s.mode === 'captured') {
        release();
        break;
      }
      if (s.paused) break;
      if (s.mode === 'following') send(Input.MoveTo, ...event.at);
      s.held |= bit;
      send(Input.ButtonDown, bit);
      if (bit !== Button.Middle && s.mode === 'following') effects.push('capture');
      break;
    }
    case 'unpress':
      if (!(s.held & event.bit)) break;
      s.held &= ~event.bit;
      send(Input.ButtonUp, event.bit);
      break;
    case 'hover':
      if (steers() && s.mode === 'following' && !event.locked) send(Input.MoveTo, event.x, event.y);
      break;
    case 'motion':
      if (steers() && s.mode === 'captured') moveBy(event.dx, event.dy);
      break;
    case 'drag':
      if (steers()) moveBy(event.dx, event.dy);
      break;
    case 'touch':
      consumed = true;  // no mouse events made up from the touch
      if (!resumedFromHidden()) effects.push('track-touch');
      break;
    case 'touch-press':
      consumed = true;
      if (resumedFromHidden()) break;
      effects.push('hold-pointer');
      if (!s.running || s.replaying || s.paused || s.touchHeld & event.bit) break;
      s.touchHeld |= event.bit;
      s.held |= event.bit;
      send(Input.ButtonDown, event.bit);
      break;
    case 'touch-unpress':
      if (!(s.touchHeld & event.bit)) break;
      s.touchHeld &= ~event.bit;
      if (s.held & event.bit) {
        s.held &= ~event.bit;
        send(Input.ButtonUp, event.bit);
      }
      break;
    case 'touch-key':
      consumed = true;
      if (resumedFromHidden()) break;
      if (event.key === 'pause') setPaused(!s.paused);
      else effects.push('toggle-mute');
      break;
    case 'key':
      consumed = key(event);
      break;
    case 'lock':
      if (event.locked) {
        s.carryX = 0;
        s.carryY = 0;
        s.mode = 'captured';
      } else {
        if (s.mode === 'captured') {
          if (!s.releasing) s.lockEndedAt = event.now;
          liftButtons();
          s.mode = 'released';
          // The browser may end the lock just after it tells of fullscreen's end.
          if (!s.releasing && s.running && event.now - s.fullscreenLeftAt < kLockEscapeMs) {
            s.fullscreenLeftAt = -Infinity;
            s.lockEndedAt = -Infinity;
            effects.push('capture');
          }
        }
        s.releasing = false;
      }
      break;
    case 'blur':
      liftButtons();
      break;
    case 'hidden':
      // Nobody is shot down while away: a hidden page pauses the game and its sound.
      if (!s.running || s.paused) break;
      setPaused(true);
      s.pausedWhileHidden = true;
      break;
    case 'fullscreen-button':
      toggleFullscreen();
      break;
    case 'fullscreen': {
      const lost = event.now - s.lockEndedAt < kLockEscapeMs;
      if (!event.full && s.running && (s.capturedAtFullscreen || lost)) {
        if (event.locked) {
          s.fullscreenLeftAt = event.now;  // the lock's end, if it follows, is taken back
        } else {
          s.lockEndedAt = -Infinity;
          effects.push('capture');
        }
      }
      s.capturedAtFullscreen = false;
      break;
    }
    case 'help-button':
      if (s.help) closeHelp();
      else openHelp();
      break;
    case 'help-card':
      consumed = true;
      closeHelp();
      break;
    case 'help-ready':
      s.helpReady = true;
      if (event.firstVisit) openHelp();  // once, on the first visit
      break;
    case 'begin':
      s.running = true;
      s.replaying = Boolean(event.replaying);
      s.paused = false;
      s.pausedWhileHidden = false;
      s.held = 0;
      s.speedIndex = kSpeeds.indexOf(kStartSpeed);
      if (event.locked) release();
      s.mode = 'following';
      break;
    case 'end':
      s.running = false;
      liftButtons();
      if (event.locked) release();
      break;
    default:
      throw new Error(`no such event of the player's: ${event.type}`);
  }
  return { state: s, input, effects, consumed };

  // A key: whether it was the page's.
  function key(e) {
    if (s.help && (e.key === 'Escape' || e.key === '?')) {
      if (!e.repeat) closeHelp();  // the key that closes the card is not the game's
      return true;
    }
    if (e.key === '?' && !e.ctrl && !e.alt && !e.meta) {
      if (!e.repeat) openHelp();
      return true;
    }
    if (resumedFromHidden()) return true;
    if (e.key === 'Escape') {
      // The Esc that ends pointer lock (the browser's own, or this one) is not the game's; the
      // game gets the next one. With the keys locked the browser keeps the lock, and the one Esc
      // is the game's, as in the window.
      if (e.locked && !e.keysLocked) {
        release();
        return false;
      }
      if (e.now - s.lockEndedAt < kLockEscapeMs) return false;
      if (s.running) send(Input.EscPress, shiftState(e));  // repeats too: the game's rule decides
      return false;
    }
    if (e.repeat || e.ctrl || e.alt || e.meta) return false;
    switch (e.key) {
      case 'p': case 'P': case 'Pause':
        setPaused(!s.paused);
        return true;
      case 'm': case 'M':
        effects.push('toggle-mute');
        return true;
      case 'f': case 'F':
        toggleFullscreen();
        return true;
      case 'PageUp': case 'PageDown':
        s.speedIndex = Math.min(Math.max(s.speedIndex + (e.key === 'PageUp' ? 1 : -1), 0), kSpeeds.length - 1);
        send(Input.Speed, kSpeeds[s.speedIndex]);
        return true;
      default:
        return false;
    }
  }
}
