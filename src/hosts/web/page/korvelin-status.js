// korvelin-status.js: the status line beside the picture, and over the picture's bottom in
// fullscreen: the player's rules' words (the speed, a pause and why, the mute, how to capture and
// release the mouse, or the touches) with the page's own about the sound device put where the
// rules say. statusLine is the words alone, for the page's unit tests under Node.
// Usage: createStatus({ line, overLine, facts }) -> show(text?): the status of `facts()`, or
// `text` (the end of a program, a page that cannot start) until a program runs.

/// The status while a program runs. `facts`: { words, hostAt (the rules' words and where the
/// page's go), touch, sound: { muted, started, unavailable } }.
export function statusLine(facts) {
  const { sound, touch, words, hostAt } = facts;
  const own = [];
  if (sound.muted) {
    // the rules say so
  } else if (sound.unavailable) {
    own.push(`sound unavailable: ${sound.unavailable}`);
  } else if (!sound.started) {
    own.push(touch ? 'sound starts at your first touch' : 'sound starts at your first click or key');
  }
  return [...words.slice(0, hostAt), ...own, ...words.slice(hostAt)].join(' · ');
}

export function createStatus({ line, overLine, facts }) {
  return function show(text) {
    if (text !== undefined) line.textContent = text;
    else {
      const now = facts();
      if (now.running) line.textContent = statusLine(now);
    }
    overLine.textContent = line.textContent;
    line.title = line.textContent;  // the whole, where the bar shows only its first lines
  };
}
