// korvelin-readout.js: what the page's tests and figures read (window.korvelin); nothing here is
// needed to play. Each module writes its own part.
import { PlayerMouse, kScreenHeight, kScreenWidth } from './korvelin-constants.js';

export const readout = {
  phase: '', phases: [], presents: 0, wakes: 0, posts: 0, firstPictureMs: null, held: false, ended: null,
  replaying: false, closingLine: null, verdict: null, sentence: null, refusals: 0,
  paused: false, help: null, flash: null, mode: PlayerMouse.Following, mouse: null, game: null, emulated: 0,
  audio: { state: 'none', rate: 0, peak: 0, played: 0, underruns: 0 },
  refresh: 0, frames: [], phaseFrames: [],
};

/// FNV-1a over a picture's RGBA pixels as 32-bit words (the tests compute the same).
export function digest(rgba) {
  const words = new Uint32Array(rgba.buffer, rgba.byteOffset, kScreenWidth * kScreenHeight);
  let h = 2166136261;
  for (let i = 0; i < words.length; ++i) h = Math.imul(h ^ words[i], 16777619) >>> 0;
  return h;
}
