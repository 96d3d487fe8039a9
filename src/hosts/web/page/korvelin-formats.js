// korvelin-formats.js: the texts the page writes and reads as the machine does, by the
// templates of korvelin-constants.js: a flight's name and a start's text by a local time, the
// score of a closing line. No DOM: the page's unit tests run it under Node.
import { kClosingScoreKey, kFlightName, kStartText } from './korvelin-constants.js';

/// `form` ("{year:4}-{month:2}...") filled from the local time of `date`, each field
/// zero-padded to its width.
export function fillStart(form, date) {
  const fields = {
    year: date.getFullYear(), month: date.getMonth() + 1, day: date.getDate(),
    hour: date.getHours(), minute: date.getMinutes(), second: date.getSeconds(),
  };
  return form.replace(/\{(\w+):(\d+)\}/g, (whole, name, width) => {
    if (!(name in fields)) throw new Error(`${whole}: no such field of a start`);
    return String(fields[name]).padStart(Number(width), '0');
  });
}

/// The name of a flight started at `date`, as the logbook names it ("korvelin-YYYYMMDD-HHMMSS.flight").
export const flightName = (date) => fillStart(kFlightName, date);

/// A start as the logbook writes it ("YYYY-MM-DD HH:MM:SS").
export const startText = (date) => fillStart(kStartText, date);

/// The score a closing line ends with, as digits, or null when the line holds none.
export function scoreOfClosingLine(line) {
  for (const word of line.split(' ')) {
    if (word.startsWith(kClosingScoreKey)) {
      const digits = word.slice(kClosingScoreKey.length);
      return /^\d+$/.test(digits) ? digits : null;
    }
  }
  return null;
}
