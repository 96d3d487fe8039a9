// korvelin-input.js: the player's devices translated into the player's rules
// (korvelin-rules.js), and what the rules say done to the pointer and the touch bar.
// Implements:
//   mouse    - followed over the canvas until a left or right click captures it (pointer lock);
//              a middle click or a lost lock releases it; positions and motion in screen pixels
//   keyboard - every key with its modifiers and locks; the rules take the page's keys (?, Esc,
//              P, M, Page Up/Down, F) and the Esc the game gets
//   touch    - a drag moves the mouse relatively; FIRE holds the left button, the right one is
//              labelled by the phase (CHOOSE on a panel, TAKE OFF else); PAUSE and SOUND; the
//              touch bar shown, and the touch card, once the page is touched
//   controls - How to fly, the help card itself, Fullscreen
//   sound    - each click, key or touch starts the sound first (a browser's gesture)
// Usage: createInput({ elements, step, startSound, touched }) -> { capture, release, labelChoose,
// render(state, muted) }; `step(event)` runs the rules (the page's facts added) and does what they
// say, returning their answer; `touched()` once the page is used by touch.
import { Button, Phase, kScreenHeight, kScreenWidth } from './korvelin-constants.js';

// The phases the right touch button chooses in (on a panel); it takes off in the others.
const kChoosing = new Set([Phase.TitleMenu, Phase.OpenPanel, Phase.AwaitPanelChoice, Phase.ClosingScreen]);

export function createInput({ elements, step, startSound, touched }) {
  const { canvas, touchBar, fire, choose, touchPause, touchSound, helpButton, helpCard, fullButton } = elements;

  const screenPoint = (e) => {
    const r = canvas.getBoundingClientRect();
    const x = Math.floor(((e.clientX - r.left) * kScreenWidth) / r.width);
    const y = Math.floor(((e.clientY - r.top) * kScreenHeight) / r.height);
    return [Math.min(Math.max(x, 0), kScreenWidth - 1), Math.min(Math.max(y, 0), kScreenHeight - 1)];
  };
  // Motion in canvas pixels as screen pixels, fractions kept.
  const scaled = (dx, dy) => {
    const r = canvas.getBoundingClientRect();
    return { dx: (dx * kScreenWidth) / r.width, dy: (dy * kScreenHeight) / r.height };
  };
  const bitOf = (b) => (b === 0 ? Button.Left : b === 2 ? Button.Right : b === 1 ? Button.Middle : 0);

  // ---- Mouse -------------------------------------------------------------------------------------
  canvas.addEventListener('mousemove', (e) => {
    const [x, y] = screenPoint(e);
    step({ type: 'hover', x, y });
  });
  document.addEventListener('mousemove', (e) => step({ type: 'motion', ...scaled(e.movementX, e.movementY) }));
  canvas.addEventListener('mousedown', (e) => {
    startSound();
    if (step({ type: 'press', bit: bitOf(e.button), at: screenPoint(e) }).consumed) e.preventDefault();
  });
  document.addEventListener('mouseup', (e) => step({ type: 'unpress', bit: bitOf(e.button) }));
  canvas.addEventListener('contextmenu', (e) => e.preventDefault());
  document.addEventListener('pointerlockchange', () => {
    step({ type: 'lock', locked: document.pointerLockElement === canvas });
  });
  window.addEventListener('blur', () => step({ type: 'blur' }));
  document.addEventListener('visibilitychange', () => {
    if (document.visibilityState === 'hidden') step({ type: 'hidden' });
  });

  // ---- Keyboard ----------------------------------------------------------------------------------
  document.addEventListener('keydown', (e) => {
    startSound();
    const { consumed } = step({
      type: 'key', key: e.key, repeat: e.repeat, shift: e.shiftKey, ctrl: e.ctrlKey, alt: e.altKey,
      meta: e.metaKey, scrollLock: e.getModifierState?.('ScrollLock'),
      numLock: e.getModifierState?.('NumLock'), capsLock: e.getModifierState?.('CapsLock'),
    });
    if (consumed) e.preventDefault();
  });

  // ---- Touch -------------------------------------------------------------------------------------
  let touchDevice = false;
  const drags = new Map();  // pointer id -> last client position
  const showTouch = () => {
    touchBar.classList.add('shown');
    if (touchDevice) return;
    touchDevice = true;
    touched();
  };
  if (navigator.maxTouchPoints > 0 || matchMedia('(pointer: coarse)').matches) showTouch();
  canvas.addEventListener('pointerdown', (e) => {
    if (e.pointerType !== 'touch') return;
    e.preventDefault();  // no mouse events made up from the touch
    startSound();
    if (!step({ type: 'touch' }).effects.includes('track-touch')) return;
    showTouch();
    drags.set(e.pointerId, [e.clientX, e.clientY]);
    canvas.setPointerCapture?.(e.pointerId);
  });
  canvas.addEventListener('pointermove', (e) => {
    const last = drags.get(e.pointerId);
    if (!last) return;
    drags.set(e.pointerId, [e.clientX, e.clientY]);
    step({ type: 'drag', ...scaled(e.clientX - last[0], e.clientY - last[1]) });
  });
  for (const type of ['pointerup', 'pointercancel']) {
    canvas.addEventListener(type, (e) => drags.delete(e.pointerId));
  }
  for (const [element, bit] of [[fire, Button.Left], [choose, Button.Right]]) {
    element.addEventListener('pointerdown', (e) => {
      e.preventDefault();
      startSound();
      if (step({ type: 'touch-press', bit }).effects.includes('hold-pointer')) element.setPointerCapture?.(e.pointerId);
    });
    const up = () => step({ type: 'touch-unpress', bit });
    element.addEventListener('pointerup', up);
    element.addEventListener('pointercancel', up);
    element.addEventListener('contextmenu', (e) => e.preventDefault());
  }
  for (const [element, key] of [[touchPause, 'pause'], [touchSound, 'sound']]) {
    element.addEventListener('pointerdown', (e) => {
      e.preventDefault();
      startSound();
      step({ type: 'touch-key', key });
    });
  }

  // ---- Controls ----------------------------------------------------------------------------------
  helpButton.addEventListener('click', (e) => {
    e.currentTarget.blur();
    startSound();
    step({ type: 'help-button' });
  });
  // A click or touch on the card closes it and is not the game's.
  helpCard.addEventListener('pointerdown', (e) => {
    e.preventDefault();
    e.stopPropagation();
    startSound();
    step({ type: 'help-card' });
  });
  helpCard.addEventListener('mousedown', (e) => e.preventDefault());
  helpCard.addEventListener('contextmenu', (e) => e.preventDefault());
  fullButton.addEventListener('click', () => step({ type: 'fullscreen-button' }));

  return {
    capture() {
      try {
        const asked = canvas.requestPointerLock();
        asked?.catch?.(() => {});
      } catch {
        // no pointer lock here: the mouse stays followed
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
    /// Shows the state of the rules: the pointer over a released mouse, the touch buttons held.
    render(state, muted) {
      canvas.classList.toggle('released', state.mode === 'released');
      fire.classList.toggle('held', (state.touchHeld & Button.Left) !== 0);
      choose.classList.toggle('held', (state.touchHeld & Button.Right) !== 0);
      touchPause.classList.toggle('held', state.paused);
      touchSound.classList.toggle('held', muted);
    },
  };
}
