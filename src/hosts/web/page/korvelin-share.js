// korvelin-share.js: a flight shared by a link. The flight's text, compressed (gzip, whose check
// finds a link damaged on its way) and written in base64url after '#flight=', in the part of the
// link after '#', which the browser never sends to a server; its name beside it ('#name=...&').
// Implements:
//   copy  - Copy link (beside Save flight, and on each logbook game) puts the link of a flight on
//           the clipboard, when it is no longer than kLongestLink; a longer one is to be saved
//   open  - a page opened with such a link, or given one while it is open, replays the flight as
//           Open flight does; a link damaged or too long is refused in one line, as a damaged
//           flight file is
// linkOf and flightOfLink are the link alone, for the page's unit tests under Node.
// Usage: createShare({ copyButton, flown, offer, refuse, tell, readout }) -> { enable, copy,
// opened, open, watching }.
import { flightName } from './korvelin-formats.js';

/// The longest link of a flight, in characters: the browsers and the places links are pasted
/// into all carry one this long.
export const kLongestLink = 32000;
const kFlightKey = 'flight';
const kNameKey = 'name';
const kDamaged = 'the link is damaged (cut short or changed): ask for the link again, or for the flight as a file';

function base64url(bytes) {
  let text = '';
  for (let i = 0; i < bytes.length; i += 0x8000) text += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
  return btoa(text).replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '');
}

function bytesOfBase64url(text) {
  if (!/^[A-Za-z0-9_-]+$/.test(text) || text.length % 4 === 1) return null;
  const binary = atob(text.replace(/-/g, '+').replace(/_/g, '/'));
  return Uint8Array.from(binary, (c) => c.charCodeAt(0));
}

const through = async (bytes, stream) => new Uint8Array(await new Response(new Blob([bytes]).stream().pipeThrough(stream)).arrayBuffer());

/// The link of the flight `text` named `name` on the page at `page` (its address, without a
/// part after '#'): { link }, or { tooLong: the link's length } beyond kLongestLink.
export async function linkOf(text, name, page) {
  const packed = await through(new TextEncoder().encode(text), new CompressionStream('gzip'));
  const url = new URL(page);
  url.hash = `${kNameKey}=${encodeURIComponent(name)}&${kFlightKey}=${base64url(packed)}`;
  const link = url.href;
  return link.length > kLongestLink ? { tooLong: link.length } : { link };
}

/// The flight in a link's part after '#' (`hash`, with its '#'): null when it holds none, else
/// { bytes, name } or { refusal } (why it is not replayed, in a player's words).
export async function flightOfLink(hash) {
  const fields = new URLSearchParams(hash.replace(/^#/, ''));
  if (!fields.has(kFlightKey)) return null;
  if (hash.length > kLongestLink) {
    return { refusal: `the link is longer than ${kLongestLink.toLocaleString('en')} characters, more than a shared flight's` };
  }
  const packed = bytesOfBase64url(fields.get(kFlightKey));
  if (packed === null) return { refusal: kDamaged };
  let bytes;
  try {
    bytes = await through(packed, new DecompressionStream('gzip'));
  } catch {
    return { refusal: kDamaged };
  }
  // A name of the page's own making only: shown to the player, never read otherwise.
  const given = fields.get(kNameKey) ?? '';
  return { bytes, name: /^[\w.-]{1,80}$/.test(given) ? given : null };
}

export function createShare({ copyButton, flown, offer, refuse, tell, readout }) {
  let watching = null;  // the name of the flight a link is replaying, until its replay begins

  // The page's address without a test's query or a link's flight.
  const page = () => {
    const url = new URL(location.href);
    url.search = '';
    url.hash = '';
    return url.href;
  };

  async function copy(text, name) {
    readout.link = null;
    try {
      const made = await linkOf(text, name, page());
      if (made.tooLong) {
        tell(`This flight is too long for a link (${made.tooLong.toLocaleString('en')} characters, more than ` +
             `${kLongestLink.toLocaleString('en')}): Save flight saves it as a file.`);
        return;
      }
      readout.link = made.link;
      await navigator.clipboard.writeText(made.link);
      tell(`Copied a link to ${name} (${made.link.length.toLocaleString('en')} characters): whoever opens it watches the flight.`);
    } catch (e) {
      tell(`The link could not be copied (${e?.message ?? e}).`);
    }
  }

  async function open() {
    const found = await flightOfLink(location.hash);
    if (found === null) return;
    if (found.refusal) {
      refuse(found.refusal);
      return;
    }
    watching = found.name;
    offer(found.bytes);
  }

  copyButton.addEventListener('click', () => {
    copyButton.blur();
    const f = flown();
    if (f) copy(f.text, flightName(f.started));
  });
  window.addEventListener('hashchange', () => open());

  return {
    /// A game is flown: Copy link copies it.
    enable() {
      copyButton.disabled = false;
    },
    /// Copies the link of the flight `text` named `name` (a logbook game's).
    copy,
    /// Whether the page was opened with a flight's link.
    opened: () => new URLSearchParams(location.hash.replace(/^#/, '')).has(kFlightKey),
    /// The flight of the page's link offered to the machine, or refused.
    open,
    /// What the bar says as a replay begins: the link's flight by its name, once; or ''.
    watching() {
      const name = watching;
      watching = null;
      return name ? `Watching ${name}, shared by a link.` : '';
    },
  };
}
