// korvelin-status.js: the status line beside the picture, and over the picture's bottom in
// fullscreen: the speed, a pause and why, the sound, and how to capture and release the mouse
// (for touch: no keys, no mouse capture). statusLine is the words alone, for the page's unit
// tests under Node.
// Usage: createStatus({ line, overLine, facts }) -> show(text?): the status of `facts()`, or
// `text` (the end of a program, a page that cannot start) until a program runs.

/// The status while a program runs. `facts`: { speed, mode, paused, pausedWhileHidden,
/// replaying, touch, sound: { muted, started, unavailable } }.
export function statusLine(facts) {
  const { sound, touch } = facts;
  const parts = [`speed ${facts.speed}%`];
  if (facts.pausedWhileHidden) parts.push(`paused while the page was hidden: a ${touch ? 'touch' : 'click or key'} resumes`);
  else if (facts.paused) parts.push(touch ? 'paused (PAUSE resumes)' : 'paused (P resumes)');
  if (sound.muted) parts.push(touch ? 'sound off (SOUND)' : 'muted (M)');
  else if (sound.unavailable) parts.push(`sound unavailable: ${sound.unavailable}`);
  else if (!sound.started) parts.push(touch ? 'sound starts at your first touch' : 'sound starts at your first click or key');
  if (touch) {
    if (facts.replaying) parts.push('replaying a flight: your touches are not used');
    else parts.push('drag on the picture to steer · FIRE fires · TAKE OFF and CHOOSE');
    return parts.join(' · ');
  }
  if (facts.replaying) parts.push('replaying a flight: your mouse is not used, Esc ends the replay');
  else if (facts.mode === 'following') parts.push('a click captures the mouse');
  else if (facts.mode === 'captured') parts.push('Esc or a middle click releases the mouse');
  else parts.push('mouse released: click the picture to capture it, Esc ends the game');
  parts.push('? how to fly · P pause · M mute · PgUp/PgDn speed · F fullscreen');
  return parts.join(' · ');
}

export function createStatus({ line, overLine, facts }) {
  return function show(text) {
    if (text !== undefined) line.textContent = text;
    else {
      const now = facts();
      if (now.running) line.textContent = statusLine(now);
    }
    overLine.textContent = line.textContent;
  };
}
