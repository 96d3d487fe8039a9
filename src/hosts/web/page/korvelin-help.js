// korvelin-help.js: what the page tells the player over and beside the picture. Implements:
//   help card - the machine's words on how to fly, the page's keys and the keys for the mouse
//               (the touch version on a touch device), and the controller's while one is
//               connected (first on a touch device), laid out over the picture; remembered as seen in localStorage, so that
//               it opens by itself on the first visit only
//   notices   - the player's rules' notices over the picture, one a topic, each as long as the
//               rules say (or until its topic's next); the newest one shown, an older one again
//               once a newer has gone; never over the top rows where the attacker comes in: in
//               the letterbox below the picture when there is room, else at the bottom over the
//               cockpit panel; above the touch bar where it is shown
//   the bar   - one line above the status (a flight refused), until the next program
// When the card opens and closes, and what a notice says, is the player's rules'
// (korvelin-player.js); this lays them out.
// Usage: createHelp({ card, flash, notice, canvas, stage, overStatus, touchBar, readout }) -> { setRows,
// firstVisit, show(withPad), hide, setTouch, flash, notice }.

const kHelpSeen = 'korvelin.help-seen';

/// The card's rows from the machine's text, a line each "CARD\tINPUT\tDOES": { fly, keys,
/// mousekeys, pad, touch }, each a list of [input, does] (a heading where `does` is empty).
export function parseHelpRows(text) {
  const rows = { fly: [], keys: [], mousekeys: [], pad: [], touch: [] };
  for (const line of text.split('\n')) {
    const [card, input, does] = line.split('\t');
    if (Object.hasOwn(rows, card)) rows[card].push([input, does]);
  }
  return rows;
}

const storage = {
  get(key) { try { return localStorage.getItem(key); } catch { return null; } },
  set(key, value) { try { localStorage.setItem(key, value); } catch { /* not remembered */ } },
};

export function createHelp({ card, flash, notice, canvas, stage, overStatus, touchBar, readout }) {
  let rows = null;  // parseHelpRows of the machine's words
  let touch = false;  // the touch version of the card
  let pad = false;  // a controller is connected: its part is shown

  function fill() {
    card.replaceChildren();
    // A touch screen's player with a controller flies by it: its part first, where the card opens.
    const own = pad ? rows.pad : [];
    const shown = touch ? [...own, ...rows.touch] : [...rows.fly, ...rows.keys, ...rows.mousekeys, ...own];
    const table = document.createElement('dl');
    for (const [input, does] of shown) {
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
    close.textContent = touch ? `Tap${pad ? ', Y, A or B' : ''} to close`
      : `F1, ?, Esc${pad ? ', Y, A, B' : ''} or a click closes this card`;
    card.append(table, close);
    card.classList.toggle('touch', touch);
    card.classList.toggle('pad', pad);
  }

  const notices = new Map();  // topic -> { text, until (ms, Infinity: until the topic's next), order }
  let said = 0;  // notices told so far, for their order
  let flashTimer = null;
  function placeFlash() {
    const c = canvas.getBoundingClientRect();
    const s = stage.getBoundingClientRect();
    const below = s.bottom - c.bottom - (overStatus.hidden ? 0 : overStatus.offsetHeight);
    flash.classList.toggle('letterbox', below >= flash.offsetHeight + 8);
    let bottom = below >= flash.offsetHeight + 8 ? (below - flash.offsetHeight) / 2 : below + c.height * 0.02;
    // Above the touch bar where it is shown: the notice hides no control (PAUSE says it is held).
    if (touchBar.classList.contains('shown')) bottom = Math.max(bottom, s.bottom - touchBar.getBoundingClientRect().top + 4);
    flash.style.bottom = `${Math.max(0, Math.round(bottom))}px`;
  }

  // The newest notice not yet over, until it is over.
  function showNewest() {
    clearTimeout(flashTimer);
    const now = performance.now();
    let newest = null;
    for (const [topic, n] of notices) {
      if (n.until <= now) notices.delete(topic);
      else if (!newest || n.order > newest.order) newest = n;
    }
    readout.flash = newest?.text ?? null;
    flash.hidden = !newest;
    if (!newest) return;
    flash.textContent = newest.text;
    placeFlash();
    if (newest.until !== Infinity) flashTimer = setTimeout(showNewest, newest.until - now);
  }

  return {
    /// The machine's words for the card.
    setRows(text) {
      rows = parseHelpRows(text);
    },
    /// Whether this browser has not seen the card yet.
    firstVisit: () => storage.get(kHelpSeen) === null,
    /// Shows the card, with the controller's part when `withPad`.
    show(withPad) {
      pad = Boolean(withPad);
      fill();
      card.hidden = false;
      readout.help = touch ? 'touch' : 'desktop';
      storage.set(kHelpSeen, '1');
    },
    hide() {
      card.hidden = true;
      readout.help = null;
    },
    /// The page is used by touch: the card says the touches.
    setTouch() {
      touch = true;
      if (!card.hidden) fill();
    },
    /// A notice of the rules' over the picture: { topic, text ('' takes the topic's away), ms (0:
    /// until the topic's next) }.
    flash({ topic, text, ms }) {
      const now = performance.now();
      if (text === '') notices.delete(topic);
      else notices.set(topic, { text, until: ms > 0 ? now + ms : Infinity, order: ++said });
      showNewest();
    },
    /// The line above the status; '' takes it away.
    notice(text) {
      notice.textContent = text;
      notice.title = text;  // the whole, where the bar shows one line of it
      notice.hidden = text === '';
    },
  };
}
