// korvelin-page.js: the page's side of the web host (the machine's side is web_host.cpp).
// Implements:
//   picture    - the 640x200 canvas at 4:3, crisp, letterboxed; fit by default, Sharp for whole
//                device pixels a screen pixel; fullscreen by button or F
//   mouse      - followed over the canvas until a left or right click captures it (pointer lock);
//                a middle click or a lost lock releases it; a click that only captures again is
//                not passed on; motion while released is not applied
//   keyboard   - Esc with the event's modifier and lock state (the game's rule decides); P
//                pause, M mute, Page Up/Down speed 50-200%, F fullscreen
//   touch      - a drag moves the mouse relatively; FIRE holds the left button, the right one is
//                labelled by the phase (CHOOSE on a panel, TAKE OFF else); PAUSE and SOUND; a
//                status written for touch (no keys, no mouse capture)
//   sound      - an AudioWorklet started at the first click, key or touch; samples before that
//                are dropped (the queue runs on the clock all the same); mute, pause and the end
//                fade out; sound that cannot start says why in the status and never takes the
//                gesture from the game
//   hidden     - a hidden page pauses the game and its sound; the next click or key resumes it
//                and is not the game's
//   time       - wait(ms) for the machine, ended early by input; the test mode's
//                fixed start time
//   status     - speed, pause, mute and how to capture and release the mouse, beside the canvas,
//                and over the picture's bottom in fullscreen; leaving fullscreen keeps the mouse
//                captured if it was
//   flights    - each flight flown kept as the machine hands its lines over; Save flight
//                downloads it (so far, or whole) as korvelin-YYYYMMDD-HHMMSS.flight, named by the
//                local time it started
//   replay     - Open flight, a file dropped on the page or ?flight=URL (this site's only) offers
//                a flight to the machine, which replays it or says why it cannot; the mouse is
//                not passed on meanwhile, keys are; a refusal is one line, and the game goes on
//   the end    - the closing notice stays with the closing line (a replay's verdict) and a
//                fly-again button
//   help card  - the machine's words on how to fly and the page's keys (the touch version on a
//                touch device) over the picture: the How to fly button or ?, and once on the
//                first visit (remembered in localStorage); Esc, ? or a click closes it, and that
//                key or click is not the game's; the game pauses while it is open
//   notices    - one at a time over the picture for two seconds (an ignored Esc, in the machine's
//                words), in the letterbox below it or else over the cockpit panel, never over
//                the top of the picture
//   test mode  - ?start=HH:MM:SS starts the clock there; ?hold=PHASE holds the picture at the
//                first mouse read of that phase until korvelin.resume(); ?frames keeps each
//                picture's refresh and a digest of it, and the refresh each phase began at
//   logbook    - each finished flight kept in this browser's storage and the logbook shown beside
//                the picture (korvelin-logbook.js); its Watch offers a kept flight as Open
//                flight does
'use strict';

(() => {
  const kWidth = 640;
  const kHeight = 200;
  const kSpeeds = [50, 75, 100, 125, 150, 175, 200];
  const Input = { MoveTo: 0, MoveBy: 1, ButtonDown: 2, ButtonUp: 3, EscPress: 4, Speed: 5, Pause: 6 };
  const Button = { Left: 1, Right: 2, Middle: 4 };
  const Shift = { Left: 0x02, Ctrl: 0x04, Alt: 0x08, ScrollLock: 0x10, NumLock: 0x20, CapsLock: 0x40 };
  const kLockEscapeMs = 250;  // an Esc this soon after the lock ended is the one that ended it
  const kLargestFlight = 64 * 1024 * 1024;  // bytes: an hour of flying is some megabytes
  const kFetchMs = 20000;  // a ?flight= that has not come by then is refused
  const kRefusal = 'This flight cannot be replayed: ';

  const canvas = document.getElementById('screen');
  const stage = document.getElementById('stage');
  const status = document.getElementById('status');
  const again = document.getElementById('again');
  const notice = document.getElementById('notice');
  const saveButton = document.getElementById('save');
  const flightFile = document.getElementById('flight-file');
  const muteButton = document.getElementById('mute');
  const touchBar = document.getElementById('touch');
  const helpCard = document.getElementById('help');
  const helpButton = document.getElementById('how');
  const flash = document.getElementById('flash');
  const overStatus = document.getElementById('over-status');  // the status over the picture in fullscreen
  // Drawn through an OffscreenCanvas where the browser has one: its pictures go straight to the
  // compositor, without a paint of the page for each.
  const surface = canvas.transferControlToOffscreen ? canvas.transferControlToOffscreen() : canvas;
  const draw = surface.getContext('2d', { alpha: false });
  const image = draw.createImageData(kWidth, kHeight);

  const query = new URLSearchParams(location.search);
  const testStart = /^([01]\d|2[0-3]):([0-5]\d):([0-5]\d)$/.exec(query.get('start') ?? '');
  const holdPhase = query.get('hold');
  const keepFrames = query.has('frames');
  const flightParam = query.get('flight');

  // What the tests and the figures read; nothing here is needed to play.
  const korvelin = {
    phase: '', phases: [], presents: 0, wakes: 0, posts: 0, firstPictureMs: null, held: false, ended: null,
    replaying: false, closingLine: null, verdict: null, refusals: 0,
    flight() { return flown?.text ?? null; },
    paused: false, help: null, flash: null, mode: 'following', mouse: null, game: null, emulated: 0, audio: { state: 'none', rate: 0, peak: 0, played: 0, underruns: 0 },
    resume() { holding = false; wakePaused(); },
    pixels() { return Array.from(draw.getImageData(0, 0, kWidth, kHeight).data); },
    refresh: 0, frames: [], phaseFrames: [],
  };
  // FNV-1a over a picture's RGBA pixels as 32-bit words (the tests compute the same).
  const digest = (rgba) => {
    const words = new Uint32Array(rgba.buffer, rgba.byteOffset, kWidth * kHeight);
    let h = 2166136261;
    for (let i = 0; i < words.length; ++i) h = Math.imul(h ^ words[i], 16777619) >>> 0;
    return h;
  };
  window.korvelin = korvelin;

  // ---- Input for the machine -----------------------------------------------------------------
  let queue = [];
  let inputCame = null;  // ends the machine's wait at once when input comes
  const send = (kind, a = 0, b = 0) => {
    queue.push(kind, a, b);
    inputCame?.();
  };

  // ---- Picture ---------------------------------------------------------------------------------
  // fit: as large as the stage allows at 4:3; sharp: the largest whole number N of device pixels
  // a screen pixel wide (2.4N tall, to the nearest whole pixel) that fits.
  let sharp = false;
  function fit() {
    const w = stage.clientWidth;
    const h = stage.clientHeight;
    if (sharp) {
      const dpr = window.devicePixelRatio || 1;
      const n = Math.max(1, Math.floor(Math.min((w * dpr) / kWidth, (h * dpr) / (kWidth * 0.75))));
      canvas.style.width = `${(kWidth * n) / dpr}px`;
      canvas.style.height = `${Math.round(kWidth * 0.75 * n) / dpr}px`;
      korvelin.scale = n;
      return;
    }
    const width = Math.max(1, Math.floor(Math.min(w, (h * 4) / 3)));
    canvas.style.width = `${width}px`;
    canvas.style.height = `${Math.floor((width * 3) / 4)}px`;
    korvelin.scale = 'fit';
  }
  new ResizeObserver(fit).observe(stage);
  fit();
  const sharpButton = document.getElementById('sharp');
  sharpButton.addEventListener('click', () => {
    sharpButton.blur();
    sharp = !sharp;
    sharpButton.textContent = sharp ? 'Fit' : 'Sharp';
    sharpButton.title = sharp ? 'as large as the page allows' : 'whole device pixels a screen pixel';
    fit();
  });

  // Leaving fullscreen leaves the mouse as it was: a capture lost on the way is taken back.
  let capturedAtFullscreen = false;
  function toggleFullscreen() {
    capturedAtFullscreen = mode === 'captured';
    if (document.fullscreenElement) document.exitFullscreen().catch(() => {});
    else stage.requestFullscreen?.().catch(() => {});
  }
  document.addEventListener('fullscreenchange', () => {
    const full = document.fullscreenElement === stage;
    korvelin.fullscreen = full;
    overStatus.hidden = !full;
    const lost = performance.now() - lockEndedAt < kLockEscapeMs;
    if (!full && running && (capturedAtFullscreen || lost) && !document.pointerLockElement) {
      lockEndedAt = -Infinity;
      capture();
    }
    capturedAtFullscreen = false;
    showStatus();
  });
  document.getElementById('full').addEventListener('click', toggleFullscreen);

  // ---- Mouse -------------------------------------------------------------------------------------
  // following: the pointer over the canvas is the mouse; captured: pointer lock, relative motion;
  // released: the pointer is the page's, nothing reaches the game until a click captures again.
  let mode = 'following';
  let held = 0;  // button bits passed down and not yet up
  let carryX = 0;
  let carryY = 0;
  let lockEndedAt = -Infinity;
  let paused = false;
  let running = false;  // a program runs (not at the closing notice)
  let replaying = false;  // the program replays a flight: the mouse is not passed on

  const setMode = (m) => {
    mode = m;
    korvelin.mode = m;
    canvas.classList.toggle('released', m === 'released');
    showStatus();
  };
  const screenPoint = (e) => {
    const r = canvas.getBoundingClientRect();
    const x = Math.floor(((e.clientX - r.left) * kWidth) / r.width);
    const y = Math.floor(((e.clientY - r.top) * kHeight) / r.height);
    return [Math.min(Math.max(x, 0), kWidth - 1), Math.min(Math.max(y, 0), kHeight - 1)];
  };
  // Relative motion in canvas pixels at the same scale as the picture, whole screen pixels out.
  const moveBy = (dx, dy) => {
    const r = canvas.getBoundingClientRect();
    carryX += (dx * kWidth) / r.width;
    carryY += (dy * kHeight) / r.height;
    const x = Math.trunc(carryX);
    const y = Math.trunc(carryY);
    carryX -= x;
    carryY -= y;
    if (x !== 0 || y !== 0) send(Input.MoveBy, x, y);
  };
  const bitOf = (b) => (b === 0 ? Button.Left : b === 2 ? Button.Right : b === 1 ? Button.Middle : 0);
  const liftButtons = () => {
    for (const bit of [Button.Left, Button.Right, Button.Middle]) {
      if (held & bit) send(Input.ButtonUp, bit);
    }
    held = 0;
    for (const b of touchBar.querySelectorAll('button')) b.classList.remove('held');
  };
  const capture = () => {
    try {
      const asked = canvas.requestPointerLock();
      asked?.catch?.(() => {});
    } catch {
      // no pointer lock here: the mouse stays followed
    }
  };

  let releasing = false;  // the page itself ends the lock, not the browser's Esc
  const release = () => {
    releasing = true;
    document.exitPointerLock();
  };

  canvas.addEventListener('mousemove', (e) => {
    if (!running || replaying || paused || mode !== 'following' || document.pointerLockElement) return;
    const [x, y] = screenPoint(e);
    send(Input.MoveTo, x, y);
  });
  document.addEventListener('mousemove', (e) => {
    if (running && !replaying && !paused && mode === 'captured') moveBy(e.movementX, e.movementY);
  });
  canvas.addEventListener('mousedown', (e) => {
    startAudio();
    e.preventDefault();
    if (helpShown()) {
      closeHelp();
      return;
    }
    if (resumedFromHidden()) return;
    const bit = bitOf(e.button);
    if (!running || replaying || bit === 0) return;
    if (mode === 'released') {
      if (bit !== Button.Middle) capture();  // only captures: the click is not the game's
      return;
    }
    if (bit === Button.Middle && mode === 'captured') {
      release();
      return;
    }
    if (paused) return;
    if (mode === 'following') send(Input.MoveTo, ...screenPoint(e));
    held |= bit;
    send(Input.ButtonDown, bit);
    if (bit !== Button.Middle && mode === 'following') capture();
  });
  document.addEventListener('mouseup', (e) => {
    const bit = bitOf(e.button);
    if (!(held & bit)) return;
    held &= ~bit;
    send(Input.ButtonUp, bit);
  });
  canvas.addEventListener('contextmenu', (e) => e.preventDefault());
  document.addEventListener('pointerlockchange', () => {
    if (document.pointerLockElement === canvas) {
      carryX = carryY = 0;
      setMode('captured');
    } else {
      if (mode === 'captured') {
        if (!releasing) lockEndedAt = performance.now();
        liftButtons();
        setMode('released');
      }
      releasing = false;
    }
  });
  window.addEventListener('blur', liftButtons);

  // ---- The help card and the notices over the picture ---------------------------------------------
  // The card's words come from the machine (page.help); the page lays them out over the picture.
  const kHelpSeen = 'korvelin.help-seen';
  const kFlashMs = 2000;  // a notice over the picture stays this long
  let helpRows = null;  // { fly, keys, touch }: [input, does] rows
  let touchDevice = false;
  let pausedForHelp = false;
  const storage = {
    get(key) { try { return localStorage.getItem(key); } catch { return null; } },
    set(key, value) { try { localStorage.setItem(key, value); } catch { /* not remembered */ } },
  };
  const helpShown = () => !helpCard.hidden;

  function fillHelp() {
    helpCard.replaceChildren();
    const rows = touchDevice ? helpRows.touch : [...helpRows.fly, ...helpRows.keys];
    const table = document.createElement('dl');
    for (const [input, does] of rows) {
      if (!does) {
        const h = document.createElement('h2');
        h.textContent = input;
        table.append(h);
        continue;
      }
      const dt = document.createElement('dt');
      dt.textContent = input;
      const dd = document.createElement('dd');
      dd.textContent = does;
      table.append(dt, dd);
    }
    const close = document.createElement('p');
    close.className = 'close';
    close.textContent = touchDevice ? 'Tap to close' : 'Esc, ? or a click closes this card';
    helpCard.append(table, close);
    helpCard.classList.toggle('touch', touchDevice);
  }
  function openHelp() {
    if (!helpRows) return;
    fillHelp();
    helpCard.hidden = false;
    korvelin.help = touchDevice ? 'touch' : 'desktop';
    storage.set(kHelpSeen, '1');
    if (running && !paused) {
      setPaused(true);
      pausedForHelp = true;
    }
    if (document.pointerLockElement) release();
    showStatus();
  }
  function closeHelp() {
    helpCard.hidden = true;
    korvelin.help = null;
    if (pausedForHelp) setPaused(false);
    pausedForHelp = false;
    showStatus();
  }
  const toggleHelp = () => (helpShown() ? closeHelp() : openHelp());
  helpButton.addEventListener('click', (e) => { e.currentTarget.blur(); startAudio(); toggleHelp(); });
  // A click or touch on the card closes it and is not the game's.
  helpCard.addEventListener('pointerdown', (e) => {
    e.preventDefault();
    e.stopPropagation();
    startAudio();
    closeHelp();
  });
  helpCard.addEventListener('mousedown', (e) => e.preventDefault());
  helpCard.addEventListener('contextmenu', (e) => e.preventDefault());

  // One notice at a time over the picture, the newest replacing the older; never over the top
  // rows where the attacker comes in: in the letterbox below the picture when there is room,
  // else at the bottom over the cockpit panel.
  let flashTimer = null;
  function placeFlash() {
    const c = canvas.getBoundingClientRect();
    const s = stage.getBoundingClientRect();
    const below = s.bottom - c.bottom - (overStatus.hidden ? 0 : overStatus.offsetHeight);
    flash.classList.toggle('letterbox', below >= flash.offsetHeight + 8);
    const bottom = below >= flash.offsetHeight + 8 ? (below - flash.offsetHeight) / 2 : below + c.height * 0.02;
    flash.style.bottom = `${Math.max(0, Math.round(bottom))}px`;
  }
  function showFlash(text) {
    clearTimeout(flashTimer);
    flash.textContent = text;
    flash.hidden = false;
    placeFlash();
    korvelin.flash = text;
    flashTimer = setTimeout(() => {
      flash.hidden = true;
      korvelin.flash = null;
    }, kFlashMs);
  }

  // ---- Keyboard ----------------------------------------------------------------------------------
  const shiftState = (e) =>
    (e.shiftKey ? Shift.Left : 0) | (e.ctrlKey ? Shift.Ctrl : 0) | (e.altKey ? Shift.Alt : 0) |
    (e.getModifierState?.('ScrollLock') ? Shift.ScrollLock : 0) |
    (e.getModifierState?.('NumLock') ? Shift.NumLock : 0) |
    (e.getModifierState?.('CapsLock') ? Shift.CapsLock : 0);
  let speedIndex = kSpeeds.indexOf(100);

  document.addEventListener('keydown', (e) => {
    startAudio();
    if (helpShown() && (e.key === 'Escape' || e.key === '?')) {
      e.preventDefault();  // the key that closes the card is not the game's
      if (!e.repeat) closeHelp();
      return;
    }
    if (e.key === '?' && !e.ctrlKey && !e.altKey && !e.metaKey) {
      e.preventDefault();
      if (!e.repeat) openHelp();
      return;
    }
    if (resumedFromHidden()) {
      e.preventDefault();
      return;
    }
    if (e.key === 'Escape') {
      // The Esc that ends pointer lock (the browser's own, or this one) is not the game's; the
      // game gets the next one.
      if (document.pointerLockElement) {
        release();
        return;
      }
      if (performance.now() - lockEndedAt < kLockEscapeMs) return;
      if (running) send(Input.EscPress, shiftState(e));  // repeats too: the game's rule decides
      return;
    }
    if (e.repeat || e.ctrlKey || e.altKey || e.metaKey) return;
    switch (e.key) {
      case 'p': case 'P': case 'Pause':
        setPaused(!paused);
        break;
      case 'm': case 'M':
        setMuted(!muted);
        break;
      case 'f': case 'F':
        toggleFullscreen();
        break;
      case 'PageUp': case 'PageDown':
        speedIndex = Math.min(Math.max(speedIndex + (e.key === 'PageUp' ? 1 : -1), 0), kSpeeds.length - 1);
        send(Input.Speed, kSpeeds[speedIndex]);
        showStatus();
        break;
      default:
        return;
    }
    e.preventDefault();
  });

  // ---- Touch -------------------------------------------------------------------------------------
  const drags = new Map();  // pointer id -> last client position
  const showTouch = () => {
    touchBar.classList.add('shown');
    if (touchDevice) return;
    touchDevice = true;
    if (helpShown()) fillHelp();
    showStatus();
  };
  if (navigator.maxTouchPoints > 0 || matchMedia('(pointer: coarse)').matches) showTouch();
  canvas.addEventListener('pointerdown', (e) => {
    if (e.pointerType !== 'touch') return;
    e.preventDefault();  // no mouse events made up from the touch
    startAudio();
    if (resumedFromHidden()) return;
    showTouch();
    drags.set(e.pointerId, [e.clientX, e.clientY]);
    canvas.setPointerCapture?.(e.pointerId);
  });
  canvas.addEventListener('pointermove', (e) => {
    const last = drags.get(e.pointerId);
    if (!last) return;
    drags.set(e.pointerId, [e.clientX, e.clientY]);
    if (running && !replaying && !paused) moveBy(e.clientX - last[0], e.clientY - last[1]);
  });
  for (const type of ['pointerup', 'pointercancel']) {
    canvas.addEventListener(type, (e) => drags.delete(e.pointerId));
  }
  const holdButton = (element, bit) => {
    const up = () => {
      if (!element.classList.contains('held')) return;
      element.classList.remove('held');
      if (held & bit) {
        held &= ~bit;
        send(Input.ButtonUp, bit);
      }
    };
    element.addEventListener('pointerdown', (e) => {
      e.preventDefault();
      startAudio();
      if (resumedFromHidden()) return;
      element.setPointerCapture?.(e.pointerId);
      if (!running || replaying || paused || element.classList.contains('held')) return;
      element.classList.add('held');
      held |= bit;
      send(Input.ButtonDown, bit);
    });
    element.addEventListener('pointerup', up);
    element.addEventListener('pointercancel', up);
    element.addEventListener('contextmenu', (e) => e.preventDefault());
  };
  const chooseButton = document.getElementById('choose');
  // The right button's label follows the phase: it chooses on a panel and takes off otherwise.
  const labelChoose = (phase) => {
    chooseButton.textContent = /Panel|Menu|Closing/.test(phase) ? 'CHOOSE' : 'TAKE OFF';
  };
  for (const [id, act] of [['touch-pause', () => setPaused(!paused)], ['touch-sound', () => setMuted(!muted)]]) {
    document.getElementById(id).addEventListener('pointerdown', (e) => {
      e.preventDefault();
      startAudio();
      if (resumedFromHidden()) return;
      act();
    });
  }
  holdButton(document.getElementById('fire'), Button.Left);
  holdButton(document.getElementById('choose'), Button.Right);

  // ---- Sound -------------------------------------------------------------------------------------
  let audio = null;  // { context, node } once the worklet runs
  let audioAsked = false;
  let muted = false;
  let lastLoudAt = 0;
  let suspending = false;
  const kIdleSuspendMs = 1500;  // silence this long and the audio context is suspended

  let soundUnavailable = null;  // why the page plays without sound, once it is known
  const soundFailed = (why) => {
    soundUnavailable = why;
    korvelin.audio.state = 'unavailable';
    korvelin.audio.why = why;
    console.warn(`KORVELIN plays without sound: ${why}`);
    showStatus();
  };

  // Browsers start sound only from a user's gesture: the first click, key or touch. Whatever
  // fails here fails without a throw, so that the gesture still reaches the game.
  function startAudio() {
    if (audioAsked) return;
    audioAsked = true;
    try {
      if (typeof AudioContext === 'undefined') {
        soundFailed('this browser has no Web Audio');
        return;
      }
      let context;
      try {
        context = new AudioContext({ sampleRate: 48000, latencyHint: 'interactive' });
      } catch {
        context = new AudioContext({ latencyHint: 'interactive' });  // resampled in the worklet
      }
      if (!context.audioWorklet) {
        context.close?.().catch?.(() => {});
        soundFailed(window.isSecureContext ? 'this browser has no AudioWorklet'
          : 'sound needs a secure page (https, or http://localhost)');
        return;
      }
      korvelin.audio.state = context.state;
      korvelin.audio.rate = context.sampleRate;
      context.onstatechange = () => { if (audio) korvelin.audio.state = context.state; };
      context.audioWorklet.addModule('korvelin-audio.js').catch(() => {
        throw new Error('korvelin-audio.js could not be loaded');
      }).then(() => {
        const node = new AudioWorkletNode(context, 'korvelin-sound', {
          numberOfInputs: 0, outputChannelCount: [1],
        });
        node.port.onmessage = (m) => Object.assign(korvelin.audio, m.data);
        node.connect(context.destination);
        audio = { context, node };
        node.port.postMessage({ mute: muted, pause: paused });
        showStatus();
        return context.resume();
      }).catch((e) => {
        if (!audio) soundFailed(e?.message || String(e));
      });
    } catch (e) {
      soundFailed(`the sound device could not be opened (${e?.message || e})`);
    }
  }

  function setMuted(on) {
    muted = on;
    muteButton.textContent = muted ? 'Sound on' : 'Mute';
    document.getElementById('touch-sound').classList.toggle('held', muted);
    audio?.node.port.postMessage({ mute: muted });
    showStatus();
  }
  muteButton.addEventListener('click', () => { startAudio(); setMuted(!muted); });

  // ---- Pause and the machine's waits -------------------------------------------------------------
  let holding = false;  // the test mode holds the picture of a phase
  let holdTaken = false;
  let pausedWaiters = [];
  // The machine looks at its input again (a pause goes on if it is still paused).
  const wakeWaiters = () => {
    const waiters = pausedWaiters;
    pausedWaiters = [];
    for (const w of waiters) w();
  };
  const wakePaused = () => {
    if (paused || holding) return;
    korvelin.held = false;
    wakeWaiters();
  };
  let pausedWhileHidden = false;  // the page was hidden: only the player's click or key resumes
  function setPaused(on) {
    if (!running) return;
    paused = on;
    korvelin.paused = on;
    document.getElementById('touch-pause').classList.toggle('held', on);
    pausedWhileHidden = false;
    if (paused) liftButtons();
    send(Input.Pause, paused ? 1 : 0);
    audio?.node.port.postMessage({ pause: paused });
    showStatus();
    wakePaused();
  }
  // Nobody is shot down while away: a hidden page pauses the game and its sound.
  document.addEventListener('visibilitychange', () => {
    if (document.visibilityState !== 'hidden' || !running || paused) return;
    setPaused(true);
    pausedWhileHidden = true;
    showStatus();
  });
  // The click or key that resumes after a hidden page is not the game's.
  const resumedFromHidden = () => {
    if (!pausedWhileHidden) return false;
    setPaused(false);
    return true;
  };

  // ---- Status ------------------------------------------------------------------------------------
  function showStatus(text) {
    showStatusLine(text);
    overStatus.textContent = status.textContent;
  }
  function showStatusLine(text) {
    if (text !== undefined) {
      status.textContent = text;
      return;
    }
    if (!running) return;
    const parts = [];
    parts.push(`speed ${kSpeeds[speedIndex]}%`);
    if (pausedWhileHidden) parts.push(`paused while the page was hidden: a ${touchDevice ? 'touch' : 'click or key'} resumes`);
    else if (paused) parts.push(touchDevice ? 'paused (PAUSE resumes)' : 'paused (P resumes)');
    if (muted) parts.push(touchDevice ? 'sound off (SOUND)' : 'muted (M)');
    else if (soundUnavailable) parts.push(`sound unavailable: ${soundUnavailable}`);
    else if (!audio) parts.push(touchDevice ? 'sound starts at your first touch' : 'sound starts at your first click or key');
    if (touchDevice) {
      if (replaying) parts.push('replaying a flight: your touches are not used');
      else parts.push('drag on the picture to steer · FIRE fires · TAKE OFF and CHOOSE');
      status.textContent = parts.join(' · ');
      return;
    }
    if (replaying) parts.push('replaying a flight: your mouse is not used, Esc ends the replay');
    else if (mode === 'following') parts.push('a click captures the mouse');
    else if (mode === 'captured') parts.push('Esc or a middle click releases the mouse');
    else parts.push('mouse released: click the picture to capture it, Esc ends the game');
    parts.push('? how to fly · P pause · M mute · PgUp/PgDn speed · F fullscreen');
    status.textContent = parts.join(' · ');
  }

  // ---- Flights -----------------------------------------------------------------------------------
  let flown = null;  // the flight flown last: { text, started (a Date) }
  let offered = null;  // the bytes of a flight for the machine to replay, until it takes them
  let nextChoice = null;  // at the closing notice: resolves the machine's next() with 0 or 1
  let begun = false;  // a program has begun since the page loaded

  const two = (n) => String(n).padStart(2, '0');
  const flightName = (d) =>
    `korvelin-${d.getFullYear()}${two(d.getMonth() + 1)}${two(d.getDate())}-` +
    `${two(d.getHours())}${two(d.getMinutes())}${two(d.getSeconds())}.flight`;

  function saveFlight() {
    if (!flown) return;
    const link = document.createElement('a');
    link.href = URL.createObjectURL(new Blob([flown.text], { type: 'text/plain' }));
    link.download = flightName(flown.started);
    document.body.append(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(link.href), 60000);
  }
  saveButton.addEventListener('click', () => { saveButton.blur(); saveFlight(); });

  const showNotice = (text) => {
    notice.textContent = text;
    notice.hidden = text === '';
  };
  function refuse(why) {
    korvelin.refusals += 1;
    showNotice(kRefusal + why);
  }

  // The machine takes the flight at its next look at the input (a paused one looks at once), or
  // at once from the closing notice.
  function offer(bytes) {
    offered = bytes;
    if (running) {
      wakeWaiters();
      inputCame?.();
    } else if (nextChoice) {
      const choose = nextChoice;
      nextChoice = null;
      choose(1);
    }
  }

  function openFile(file) {
    if (!file) return;
    if (file.size > kLargestFlight) {
      refuse(`${file.name} is larger than ${kLargestFlight / 1024 / 1024} MiB`);
      return;
    }
    file.arrayBuffer().then((b) => offer(new Uint8Array(b)),
                            (e) => refuse(`${file.name} cannot be read (${e.message ?? e})`));
  }
  document.getElementById('open').addEventListener('click', (e) => {
    e.currentTarget.blur();
    flightFile.click();
  });
  flightFile.addEventListener('change', () => {
    openFile(flightFile.files[0]);
    flightFile.value = '';  // the same file may be opened again
  });
  const carriesFiles = (e) => Array.from(e.dataTransfer?.types ?? []).includes('Files');
  document.addEventListener('dragover', (e) => {
    if (!carriesFiles(e)) return;
    e.preventDefault();
    e.dataTransfer.dropEffect = 'copy';
    document.body.classList.add('dropping');
  });
  document.addEventListener('dragleave', (e) => {
    if (e.relatedTarget === null) document.body.classList.remove('dropping');
  });
  document.addEventListener('drop', (e) => {
    document.body.classList.remove('dropping');
    if (!carriesFiles(e)) return;
    e.preventDefault();
    openFile(e.dataTransfer.files[0]);
  });

  // ?flight=URL: a flight served beside the page, fetched before the first program.
  async function fetchFlight(given) {
    let url;
    try {
      url = new URL(given, location.href);
    } catch {
      refuse(`${given} is not a web address`);
      return;
    }
    if (url.origin !== location.origin) {
      refuse(`${given} is not on this site (only a flight served beside the page is replayed)`);
      return;
    }
    try {
      const signal = AbortSignal.timeout?.(kFetchMs);
      const response = await fetch(url, { mode: 'same-origin', cache: 'no-cache', signal });
      if (!response.ok) {
        refuse(`${given}: HTTP ${response.status} ${response.statusText}`.trimEnd());
        return;
      }
      const bytes = new Uint8Array(await response.arrayBuffer());
      if (bytes.length > kLargestFlight) {
        refuse(`${given} is larger than ${kLargestFlight / 1024 / 1024} MiB`);
        return;
      }
      offer(bytes);
    } catch (e) {
      refuse(`${given} could not be fetched (${e.message ?? e})`);
    }
  }
  const startup = flightParam === null ? Promise.resolve() : fetchFlight(flightParam);

  // ---- The machine's calls (Module.page) ---------------------------------------------------------
  const page = {
    help(text) {
      helpRows = { fly: [], keys: [], touch: [] };
      for (const line of text.split('\n')) {
        const [card, input, does] = line.split('\t');
        if (helpRows[card]) helpRows[card].push([input, does]);
      }
      helpButton.disabled = false;
      if (storage.get(kHelpSeen) === null) openHelp();  // once, on the first visit
    },
    notice(text) {
      showFlash(text);
    },
    wait(ms) {
      korvelin.wakes += 1;
      if (queue.length > 0 || offered) return Promise.resolve();
      return new Promise((done) => {
        const timer = setTimeout(() => {
          inputCame = null;
          done();
        }, ms);
        inputCame = () => {
          clearTimeout(timer);
          inputCame = null;
          done();
        };
      });
    },
    whilePaused() {
      if (holding) korvelin.held = true;
      if (!paused && !holding) return Promise.resolve();
      return new Promise((done) => pausedWaiters.push(done));
    },
    takeInput(into) {
      if (offered) return -1;
      const n = Math.min(queue.length, into.length);
      into.set(queue.slice(0, n));
      queue = queue.slice(n);
      return n / 3;
    },
    present(rgba, x, y, w, h) {
      const rows = [y * kWidth * 4, (y + h) * kWidth * 4];
      image.data.set(rgba.subarray(rows[0], rows[1]), rows[0]);
      draw.putImageData(image, 0, 0, x, y, w, h);
      korvelin.presents += 1;
      if (keepFrames) korvelin.frames.push([korvelin.refresh, digest(rgba)]);
      if (korvelin.firstPictureMs === null) korvelin.firstPictureMs = performance.now();
    },
    play(samples, speed) {
      if (!audio) return;  // before the first gesture: the queue runs on, unheard
      const now = performance.now();
      if (samples.some((v) => v !== 0)) lastLoudAt = now;
      const { context } = audio;
      if (now - lastLoudAt > kIdleSuspendMs) {
        // A long silence (the title panel waiting): the sound device rests until the next note.
        if (context.state === 'running' && !suspending) {
          suspending = true;
          context.suspend().finally(() => { suspending = false; });
        }
        return;
      }
      if (context.state === 'suspended' && !suspending) context.resume().catch(() => {});
      const copy = new Int16Array(samples);
      audio.node.port.postMessage({ samples: copy, speed }, [copy.buffer]);
      korvelin.posts += 1;
    },
    clock(seconds, refresh) {
      korvelin.emulated = seconds;
      korvelin.refresh = refresh;
    },
    mouse(x, y, buttons, enemyX, enemyY, score) {
      korvelin.mouse = { x, y, buttons };
      korvelin.game = { enemyX, enemyY, score };
    },
    phase(name) {
      korvelin.phase = name;
      labelChoose(name);
      korvelin.phases.push(name);
      if (keepFrames) korvelin.phaseFrames.push([name, korvelin.refresh]);
      if (name !== holdPhase || holdTaken) return 0;
      holdTaken = true;  // once a page load: a game flown again runs on
      holding = true;
      return 1;
    },
    next() {
      if (offered) return Promise.resolve(1);
      if (!begun) return startup.then(() => (offered ? 1 : 0));  // at load: a game unless ?flight=
      return new Promise((done) => { nextChoice = done; });
    },
    offeredSize() {
      return offered ? offered.length : -1;
    },
    takeOffered(into) {
      into.set(offered);
      offered = null;
    },
    refused(why) {
      refuse(why);
    },
    flight(text) {
      if (flown) flown.text += text;
    },
    begin(replay) {
      begun = true;
      running = true;
      replaying = Boolean(replay);
      korvelin.replaying = replaying;
      paused = false;
      korvelin.paused = false;
      pausedWhileHidden = false;
      holding = false;
      held = 0;
      queue = [];
      speedIndex = kSpeeds.indexOf(100);
      korvelin.ended = null;
      korvelin.closingLine = null;
      korvelin.verdict = null;
      korvelin.phases = [];
      korvelin.frames = [];
      korvelin.phaseFrames = [];
      again.hidden = true;
      again.onclick = null;
      nextChoice = null;
      if (replaying) {
        showNotice('');
      } else {
        flown = { text: '', started: new Date() };
        saveButton.disabled = false;
      }
      if (document.pointerLockElement) release();
      setMode('following');
      audio?.node.port.postMessage({ pause: false, begin: true });
      showStatus();
    },
    startSecond() {
      const d = flown?.started ?? new Date();
      if (testStart) d.setHours(Number(testStart[1]), Number(testStart[2]), Number(testStart[3]), 0);
      return d.getHours() * 3600 + d.getMinutes() * 60 + d.getSeconds();
    },
    ended(ended, exitStatus, closingLine, verdict, abandoned) {
      running = false;
      liftButtons();
      queue = [];
      if (document.pointerLockElement) release();
      audio?.node.port.postMessage({ end: true });
      if (abandoned) return;  // the offered flight begins at once
      korvelin.ended = { ended: Boolean(ended), status: exitStatus };
      korvelin.closingLine = closingLine;
      korvelin.verdict = verdict || null;
      const score = /\bscore=(\d+)/.exec(closingLine)?.[1];
      const told = verdict
        ? `${verdict.charAt(0).toUpperCase()}${verdict.slice(1)}.`
        : `The game has ended${score ? ` with a score of ${score}` : ''}. Save flight keeps it.`;
      showStatus(`${told} Fly again for a new game.`);
      again.hidden = false;
      again.focus();
      again.onclick = () => {
        again.hidden = true;
        again.onclick = null;
        showNotice('');
        const choose = nextChoice;
        nextChoice = null;
        choose?.(0);
      };
    },
  };

  // The logbook's calls beside the machine's others.
  Object.assign(page, window.KorvelinLogbook({ offer, flown: () => flown, korvelin }));

  // ---- Starting: korvelin.wasm fetched with a loading bar; a player's message if it cannot be ----
  const loading = document.getElementById('loading');
  const loadingBar = document.getElementById('loading-bar');
  const loadingText = document.getElementById('loading-text');
  const message = document.getElementById('message');
  const kRebuild = 'Build the site again with make web, or reload the page.';
  const kilobytes = (n) => `${Math.round(n / 1024).toLocaleString('en')} KB`;

  function cannotStart(text, detail) {
    if (detail !== undefined) console.warn('KORVELIN cannot start:', detail);
    korvelin.cannotStart = text;
    loading.hidden = true;
    message.textContent = text;
    message.hidden = false;
    showStatus(text);
  }

  // The bytes of korvelin.wasm, the bar following them; throws a player's message.
  async function fetchWasm() {
    let response;
    try {
      response = await fetch('korvelin.wasm', { cache: 'no-cache' });
    } catch (e) {
      throw new Error('KORVELIN cannot start: korvelin.wasm could not be downloaded (the ' +
                      `connection failed). Reload the page to try again.`, { cause: e });
    }
    if (response.status === 404) {
      throw new Error(`KORVELIN cannot start: korvelin.wasm is missing from the site. ${kRebuild}`);
    }
    if (!response.ok) {
      throw new Error(`KORVELIN cannot start: the server refused korvelin.wasm (HTTP ${response.status}` +
                      `${response.statusText ? ` ${response.statusText}` : ''}).`);
    }
    const total = Number(response.headers.get('Content-Length')) || 0;
    const parts = [];
    let got = 0;
    const shown = () => {
      loadingBar.max = total || 1;
      loadingBar.value = total ? got : 0;
      loadingText.textContent = total ? `Loading KORVELIN: ${kilobytes(got)} of ${kilobytes(total)}`
        : `Loading KORVELIN: ${kilobytes(got)}`;
      status.textContent = loadingText.textContent;
      korvelin.loaded = { got, total };
    };
    loading.hidden = false;
    shown();
    try {
      const reader = response.body.getReader();
      for (;;) {
        const { done, value } = await reader.read();
        if (done) break;
        parts.push(value);
        got += value.length;
        shown();
      }
    } catch (e) {
      throw new Error('KORVELIN cannot start: the download of korvelin.wasm broke off. Reload ' +
                      'the page to try again.', { cause: e });
    }
    const bytes = new Uint8Array(got);
    let at = 0;
    for (const p of parts) {
      bytes.set(p, at);
      at += p.length;
    }
    return bytes;
  }

  function start() {
    if (location.protocol === 'file:') {
      cannotStart('KORVELIN cannot start from a file on the disk: the browser does not let a ' +
                  'page opened that way load the game. Serve the folder with make web-serve (or ' +
                  'any web server) and open the address it prints.');
      return;
    }
    if (typeof createKorvelin !== 'function') {
      cannotStart(`KORVELIN cannot start: korvelin.js is missing from the site. ${kRebuild}`);
      return;
    }
    const wasm = fetchWasm();
    createKorvelin({
      page,
      print: (text) => console.log(text),
      printErr: (text) => console.warn(text),
      // The program is compiled from the bytes fetched above; a failure is the player's message
      // and the program is never run.
      instantiateWasm(imports, take) {
        wasm.then(async (bytes) => {
          let made;
          try {
            made = await WebAssembly.instantiate(bytes, imports);
          } catch (e) {
            throw new Error('KORVELIN cannot start: korvelin.wasm is damaged (it is not the ' +
                            `program this page runs). ${kRebuild}`, { cause: e });
          }
          loading.hidden = true;
          take(made.instance, made.module);
        }).catch((e) => cannotStart(e.message, e.cause ?? e));
        return {};
      },
    }).catch((e) => {
      if (!korvelin.cannotStart) cannotStart(`KORVELIN stopped. ${kRebuild}`, e);
    });
  }
  start();
})();
