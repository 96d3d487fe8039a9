// korvelin-layout.js: the page on a small screen and in fullscreen, beside the picture's own fit
// (korvelin-picture.js) and the stylesheet's layouts (index.html). Implements:
//   logbook fold  - where the stylesheet folds the logbook away (a phone held sideways, the
//                   picture taking the screen's height), the bar's Logbook button shows and
//                   hides it
//   closing text  - the text screen a program ended on, shown as text over its picture where
//                   the picture's letters (a text row's height) would be under kSmallestLetters
//                   CSS pixels, until the next program
//   keyboard lock - in fullscreen, Esc is the page's through the Keyboard Lock API where the
//                   browser offers it, so that one Esc reaches the game as in the window
//                   (keysLocked, a fact of the player's rules); elsewhere Esc is the browser's
// Usage: createLayout({ foldButton, body, closingText, canvas, readout }) -> { showScreenText,
// hideScreenText, keysLocked }.
import { kTextRows } from './korvelin-constants.js';

/// The smallest letters a player reads, CSS pixels high.
export const kSmallestLetters = 12;

/// A text screen as lines a narrow page wraps: the rows of a paragraph joined, an indented row
/// (an item of a list) a line of its own, one empty line between paragraphs, none at either end.
export function screenLines(text) {
  const lines = [];
  let joining = false;  // the last line goes on in the next row
  for (const row of text.split('\n')) {
    const words = row.trim();
    if (words === '') {
      if (lines.length > 0 && lines.at(-1) !== '') lines.push('');
      joining = false;
      continue;
    }
    const indented = /^\s/.test(row);
    if (joining && !indented) lines[lines.length - 1] += ` ${words}`;
    else lines.push(words);
    joining = !indented;
  }
  while (lines.at(-1) === '') lines.pop();
  return lines;
}

export function createLayout({ foldButton, body, closingText, canvas, readout }) {
  foldButton.addEventListener('click', () => {
    foldButton.blur();
    const open = body.classList.toggle('logbook-open');
    foldButton.setAttribute('aria-expanded', String(open));
  });

  let lines = [];  // the text screen the last program ended on
  function place() {
    const letters = canvas.getBoundingClientRect().height / kTextRows;
    closingText.hidden = lines.length === 0 || letters >= kSmallestLetters;
    readout.closingText = closingText.hidden ? null : closingText.textContent;
  }
  new ResizeObserver(place).observe(canvas);

  let keysLocked = false;
  readout.keysLocked = false;
  document.addEventListener('fullscreenchange', () => {
    const keyboard = navigator.keyboard;
    keysLocked = false;
    readout.keysLocked = false;
    if (!document.fullscreenElement) {
      keyboard?.unlock?.();
      return;
    }
    keyboard?.lock?.(['Escape']).then(() => {
      keysLocked = Boolean(document.fullscreenElement);
      readout.keysLocked = keysLocked;
    }, () => {});  // not offered here: the browser's Esc leaves fullscreen
  });

  return {
    /// The text screen a program ended on ('' for a picture).
    showScreenText(text) {
      lines = screenLines(text);
      closingText.textContent = lines.join('\n');
      place();
    },
    /// A program begins: its picture is the notice no more.
    hideScreenText() {
      lines = [];
      place();
    },
    /// Whether Esc is the page's now (fullscreen, the keys locked).
    keysLocked: () => keysLocked,
  };
}
