// korvelin-input.js: the player's devices translated into the events of the player's rules
// (korvelin-player.js runs them inside the WebAssembly), and what the rules say done to the
// pointer and the touch bar. Nothing is decided here: every key, click and touch goes to the
// rules, which say what it does. Implements:
//   mouse    - the pointer's place over the canvas in screen pixels, relative motion at the
//              picture's scale, the buttons pressed over the canvas and released anywhere; the
//              pointer lock asked for, ended, and its gain and loss told to the rules
//   keyboard - every key down and up with its modifiers and locks, the Shift keys by their side;
//              the keys for the mouse (Space, Enter, the arrows) by where they are on the
//              keyboard; a key the rules take is kept from the browser (F1's help, Page Down's
//              scrolling)
//   gamepads - each connected and disconnected once (those there at the start too); while any
//              is connected, or an arrow key is held, a Poll at each refresh (every gamepad of
//              the standard mapping read by PlayerGamepad, flag More on all but the last)
//   buttons  - the page's buttons after a game (Fly again, the logbook's) told to the rules as
//              what the page offers, the one they choose marked, and pressed when they say: so
//              that a gamepad alone goes on
//   focus    - the page losing and regaining the focus, hidden and shown
//   touch    - a finger on the picture and its drag; FIRE and TAKE OFF / CHOOSE hold their
//              buttons (the right one labelled by the phase: CHOOSE on a panel), PAUSE is the
//              Pause key, SOUND the Mute button; the touch bar shown once the page is touched
//   controls - How to fly, the help card itself, Mute, Fullscreen
//   sound    - each click, key or touch starts the sound first (a browser's gesture)
// The translations (keyEvent, modsOf, buttonOf, padPoll, padPolls) are plain functions, for the
// page's unit tests.
// Usage: createInput({ elements, send, rulesState, startSound, touched, escHeld }) -> { capture,
// release, labelChoose, showChoice, pressChoice, render(state, lights) }; `send(event)` hands an
// event to the rules and returns their answer (or null before the machine has started);
// `rulesState()` is the rules' state as their last answer told it; `touched()` once the page is
// used by touch.
import {
  Button, Phase, PlayerAsk, PlayerEvent, PlayerFlag, PlayerGamepad, PlayerKey, PlayerMod, PlayerMouse, kScreenHeight,
  kScreenWidth,
} from './korvelin-constants.js';

// The phases the right touch button chooses in (on a panel); it takes off in the others.
const kChoosing = new Set([Phase.TitleMenu, Phase.OpenPanel, Phase.AwaitPanelChoice, Phase.ClosingScreen]);

// The rules' keys by the browser's name of the key (KeyboardEvent.key); "?" on every layout.
const kKeys = new Map([
  ['Escape', PlayerKey.Esc], ['Esc', PlayerKey.Esc], ['F1', PlayerKey.F1], ['?', PlayerKey.Question],
  ['p', PlayerKey.P], ['P', PlayerKey.P], ['Pause', PlayerKey.Pause], ['m', PlayerKey.M], ['M', PlayerKey.M],
  ['f', PlayerKey.F], ['F', PlayerKey.F], ['Enter', PlayerKey.Enter], ['F5', PlayerKey.F5],
  ['F10', PlayerKey.F10], ['PageUp', PlayerKey.PageUp], ['PageDown', PlayerKey.PageDown],
  ['+', PlayerKey.Plus], ['-', PlayerKey.Minus], ['n', PlayerKey.N], ['N', PlayerKey.N],
]);

// The keys for the mouse by where they are (KeyboardEvent.code): the same keys on every layout.
const kMouseKeys = new Map([
  ['Space', PlayerKey.Space], ['Enter', PlayerKey.Enter], ['NumpadEnter', PlayerKey.Enter],
  ['ArrowUp', PlayerKey.Up], ['ArrowDown', PlayerKey.Down], ['ArrowLeft', PlayerKey.Left],
  ['ArrowRight', PlayerKey.Right],
]);
const kArrows = new Set([PlayerKey.Up, PlayerKey.Down, PlayerKey.Left, PlayerKey.Right]);

/// A keyboard event's modifiers and locks as the rules' mod bits; a browser tells no side of the
/// Shift held (the Shift keys' own events do, keyEvent).
export function modsOf(e) {
  const lock = (name) => Boolean(e.getModifierState?.(name));
  return (e.shiftKey ? PlayerMod.Shift : 0) | (e.ctrlKey ? PlayerMod.Ctrl : 0) | (e.altKey ? PlayerMod.Alt : 0) |
    (e.metaKey ? PlayerMod.Meta : 0) | (lock('ScrollLock') ? PlayerMod.ScrollLock : 0) |
    (lock('NumLock') ? PlayerMod.NumLock : 0) | (lock('CapsLock') ? PlayerMod.CapsLock : 0);
}

/// A keydown (`down`) or keyup as the rules' Key event; `escHeld`: the page's keyboard lock holds
/// Esc now (fullscreen), so the browser does not end the capture with it.
export function keyEvent(e, down, escHeld = false) {
  const code = e.code === 'ShiftLeft' ? PlayerKey.LeftShift
    : e.code === 'ShiftRight' ? PlayerKey.RightShift
      : kMouseKeys.get(e.code) ?? kKeys.get(e.key) ?? PlayerKey.Other;
  return {
    kind: PlayerEvent.Key, code, mods: modsOf(e),
    flags: (down ? PlayerFlag.Down : 0) | (e.repeat ? PlayerFlag.Repeat : 0) |
      (escHeld ? PlayerFlag.EscHeld : 0),
  };
}

/// A MouseEvent's button as the mouse driver's button bit; 0 for one the game has not.
export const buttonOf = (b) => (b === 0 ? Button.Left : b === 2 ? Button.Right : b === 1 ? Button.Middle : 0);

/// A gamepad (the Gamepad API's, of the standard mapping) as a Poll's numbers: the buttons held
/// as PlayerPad's bits, the left stick, the right trigger's pull. A missing button or axis is
/// one at rest.
export function padPoll(gamepad) {
  let code = 0;
  for (const [index, bit] of PlayerGamepad.buttons) {
    if (gamepad.buttons[index]?.pressed) code |= bit;
  }
  const [x, y] = PlayerGamepad.stick.map((axis) => gamepad.axes[axis] ?? 0);
  return { x, y, code, dx: gamepad.buttons[PlayerGamepad.trigger]?.value ?? 0 };
}

/// The Polls of one refresh, with the keyboard's `mods`: one a gamepad of `gamepads` (flag More
/// on all but the last), or one of no gamepad when none is read.
export function padPolls(gamepads, mods) {
  if (gamepads.length === 0) return [{ kind: PlayerEvent.Poll, mods }];
  return gamepads.map((g, i) => ({
    kind: PlayerEvent.Poll, mods, flags: i < gamepads.length - 1 ? PlayerFlag.More : 0, ...padPoll(g),
  }));
}

export function createInput({ elements, send, rulesState, startSound, touched, escHeld = () => false }) {
  const {
    canvas, touchBar, fire, choose, touchPause, touchSound, helpButton, helpCard, muteButton, fullButton, again,
    logbookFold, logbookList,
  } = elements;

  // The client point (x, y) as the screen pixel under it, clamped to the screen.
  const screenPoint = (x, y) => {
    const r = canvas.getBoundingClientRect();
    return {
      x: Math.min(Math.max(Math.floor(((x - r.left) * kScreenWidth) / r.width), 0), kScreenWidth - 1),
      y: Math.min(Math.max(Math.floor(((y - r.top) * kScreenHeight) / r.height), 0), kScreenHeight - 1),
    };
  };
  // Motion in canvas pixels as screen pixels, fractions kept.
  const scaled = (dx, dy) => {
    const r = canvas.getBoundingClientRect();
    return { dx: (dx * kScreenWidth) / r.width, dy: (dy * kScreenHeight) / r.height };
  };
  const locked = () => document.pointerLockElement === canvas;

  // The keyboard's modifiers and locks as the last key or mouse event told them: a gamepad's Back
  // held to Esc is pressed with them.
  let mods = 0;
  const arrows = new Set();  // the arrow keys held: they steer by the Polls

  // ---- Mouse -------------------------------------------------------------------------------------
  // The pointer's place counts only over the canvas and while it is not locked there.
  document.addEventListener('mousemove', (e) => {
    mods = modsOf(e);
    const over = e.target === canvas && !locked();
    send({
      kind: PlayerEvent.Motion, flags: over ? PlayerFlag.Over : 0, ...screenPoint(e.clientX, e.clientY),
      ...scaled(e.movementX ?? 0, e.movementY ?? 0),
    });
  });
  // A press over the picture is the game's side's, never the browser's (no selection, no
  // scrolling by the middle button).
  canvas.addEventListener('mousedown', (e) => {
    e.preventDefault();
    startSound();
    mods = modsOf(e);
    send({ kind: PlayerEvent.Press, code: buttonOf(e.button), ...screenPoint(e.clientX, e.clientY) });
  });
  document.addEventListener('mouseup', (e) => send({ kind: PlayerEvent.Release, code: buttonOf(e.button) }));
  canvas.addEventListener('contextmenu', (e) => e.preventDefault());
  document.addEventListener('pointerlockchange', () => {
    send({ kind: locked() ? PlayerEvent.CaptureGranted : PlayerEvent.CaptureLost });
  });
  window.addEventListener('blur', () => {
    arrows.clear();  // the rules let them go: their key-ups come elsewhere
    send({ kind: PlayerEvent.FocusLost });
  });
  window.addEventListener('focus', () => send({ kind: PlayerEvent.FocusGained }));
  document.addEventListener('visibilitychange', () => {
    send({ kind: document.visibilityState === 'hidden' ? PlayerEvent.Hidden : PlayerEvent.Shown });
  });

  // ---- Keyboard ----------------------------------------------------------------------------------
  document.addEventListener('keydown', (e) => {
    startSound();
    mods = modsOf(e);
    const key = keyEvent(e, true, escHeld());
    if (send(key)?.taken) e.preventDefault();
    if (kArrows.has(key.code)) {
      arrows.add(key.code);
      polling();
    }
  });
  document.addEventListener('keyup', (e) => {
    mods = modsOf(e);
    const key = keyEvent(e, false, escHeld());
    arrows.delete(key.code);
    send(key);
  });

  // ---- Gamepads ----------------------------------------------------------------------------------
  const pads = new Set();  // the indexes of the gamepads connected, each told to the rules once
  const gamepads = () => {
    try {
      return [...(navigator.getGamepads?.() ?? [])].filter((g) => g && g.connected !== false && pads.has(g.index));
    } catch {
      return [];  // a page the browser denies gamepads to
    }
  };
  let frame = 0;  // the refresh a Poll is asked for at
  // At each refresh while a gamepad is connected or an arrow key held: the rules steer by the time
  // between two Polls, and hold Back's Esc by it.
  const poll = () => {
    frame = 0;
    if (pads.size === 0 && arrows.size === 0) return;
    if (!rulesState().running) tellOffered();
    for (const event of padPolls(gamepads(), mods)) send(event);
    if (markDue) mark();
    frame = requestAnimationFrame(poll);
  };
  function polling() {
    if (frame === 0) frame = requestAnimationFrame(poll);
  }
  const connected = (gamepad) => {
    if (!gamepad || pads.has(gamepad.index)) return;
    pads.add(gamepad.index);
    send({ kind: PlayerEvent.PadAdded });
    polling();
  };
  window.addEventListener('gamepadconnected', (e) => connected(e.gamepad));
  window.addEventListener('gamepaddisconnected', (e) => {
    if (e.gamepad && pads.delete(e.gamepad.index)) send({ kind: PlayerEvent.PadRemoved });
  });
  try {
    for (const g of navigator.getGamepads?.() ?? []) if (g?.connected) connected(g);
  } catch {
    // no gamepads for this page
  }

  // ---- The page's buttons after a game -----------------------------------------------------------
  // What the page offers between two games, in this order: Fly again, the Logbook button where a
  // small screen folds it away, then each kept flight's Watch, Save and Copy link, as shown (Clear
  // logbook asks in a dialog no gamepad answers). The rules choose among them by their number.
  const offered = () => [again, logbookFold, ...logbookList.querySelectorAll('tbody button')]
    .filter((b) => !b.hidden && !b.disabled && b.getClientRects().length > 0);
  let told = 0;  // how many the rules were told of (they start with none)
  function tellOffered() {
    const now = offered().length;
    if (now === told) return;
    told = now;
    send({ kind: PlayerEvent.Choices, code: now });
  }
  let marked = null;  // the button marked as the rules' choice
  let markDue = false;  // their choice changed: marked at the next refresh, by what is offered then
  function mark() {
    markDue = false;
    const { choiceShown, choice } = rulesState();
    if (!choiceShown) return;
    marked = offered()[choice] ?? null;
    if (!marked) return;
    marked.classList.add('chosen');
    if (document.activeElement !== marked) marked.focus();
    marked.scrollIntoView({ block: 'nearest' });
  }

  // ---- Touch -------------------------------------------------------------------------------------
  let touchDevice = false;
  const drags = new Map();  // pointer id -> last client position
  const showTouch = () => {
    touchBar.classList.add('shown');
    if (touchDevice) return;
    touchDevice = true;
    send({ kind: PlayerEvent.TouchSeen });
    touched();
  };
  if (navigator.maxTouchPoints > 0 || matchMedia('(pointer: coarse)').matches) showTouch();
  canvas.addEventListener('pointerdown', (e) => {
    if (e.pointerType !== 'touch') return;
    e.preventDefault();  // no mouse events made up from the touch
    startSound();
    showTouch();
    send({ kind: PlayerEvent.TouchDown });
    drags.set(e.pointerId, [e.clientX, e.clientY]);
    canvas.setPointerCapture?.(e.pointerId);
  });
  canvas.addEventListener('pointermove', (e) => {
    const last = drags.get(e.pointerId);
    if (!last) return;
    drags.set(e.pointerId, [e.clientX, e.clientY]);
    send({ kind: PlayerEvent.TouchDrag, ...scaled(e.clientX - last[0], e.clientY - last[1]) });
  });
  for (const type of ['pointerup', 'pointercancel']) {
    canvas.addEventListener(type, (e) => drags.delete(e.pointerId));
  }
  // A touch control keeps its touch, so that its release comes to it wherever the finger goes.
  const touchControl = (element, down, up) => {
    element.addEventListener('pointerdown', (e) => {
      e.preventDefault();
      startSound();
      element.setPointerCapture?.(e.pointerId);
      send(down);
    });
    if (up) {
      element.addEventListener('pointerup', () => send(up));
      element.addEventListener('pointercancel', () => send(up));
    }
    element.addEventListener('contextmenu', (e) => e.preventDefault());
  };
  for (const [element, bit] of [[fire, Button.Left], [choose, Button.Right]]) {
    touchControl(element, { kind: PlayerEvent.TouchButton, code: bit, flags: PlayerFlag.Down },
                 { kind: PlayerEvent.TouchButton, code: bit });
  }
  touchControl(touchPause, { kind: PlayerEvent.Key, code: PlayerKey.Pause, flags: PlayerFlag.Down },
               { kind: PlayerEvent.Key, code: PlayerKey.Pause });
  touchControl(touchSound, { kind: PlayerEvent.Ask, code: PlayerAsk.Mute });

  // ---- Controls ----------------------------------------------------------------------------------
  for (const [button, ask] of [[helpButton, PlayerAsk.Card], [muteButton, PlayerAsk.Mute], [fullButton, PlayerAsk.Fullscreen]]) {
    button.addEventListener('click', () => {
      button.blur();  // the keys go on to the page
      startSound();
      send({ kind: PlayerEvent.Ask, code: ask });
    });
  }
  // A click or touch on the card is one on the picture under it (the rules close the card).
  helpCard.addEventListener('pointerdown', (e) => {
    e.preventDefault();
    e.stopPropagation();
    startSound();
    send(e.pointerType === 'touch' ? { kind: PlayerEvent.TouchDown } : { kind: PlayerEvent.Press, code: buttonOf(e.button) });
  });
  helpCard.addEventListener('mousedown', (e) => e.preventDefault());
  helpCard.addEventListener('contextmenu', (e) => e.preventDefault());

  return {
    capture() {
      try {
        const asked = canvas.requestPointerLock();
        asked?.catch?.(() => {});
      } catch {
        // no pointer lock here: the mouse stays as it is
      }
    },
    release() {
      document.exitPointerLock();
    },
    /// The right touch button's label follows the phase: it chooses on a panel and takes off
    /// otherwise.
    labelChoose(phase) {
      choose.textContent = kChoosing.has(phase) ? 'CHOOSE' : 'TAKE OFF';
    },
    /// The rules' choice changed: the mark goes, and the button they chose is marked (in focus
    /// and in view) at the next refresh, while they say it is shown.
    showChoice() {
      marked?.classList.remove('chosen');
      marked = null;
      markDue = true;
    },
    /// Presses the button the rules chose.
    pressChoice() {
      offered()[rulesState().choice]?.click();
    },
    /// Shows the rules' state: the pointer over a released mouse, the touch bar's held controls.
    render(state, lights) {
      canvas.classList.toggle('released', state.mouse === PlayerMouse.Released);
      fire.classList.toggle('held', Boolean(lights.fire));
      choose.classList.toggle('held', Boolean(lights.choose));
      touchPause.classList.toggle('held', Boolean(lights.pause));
      touchSound.classList.toggle('held', Boolean(lights.sound));
    },
  };
}
