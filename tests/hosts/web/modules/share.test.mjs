// A flight in a link (korvelin-share.js): the link holds the flight's very bytes and its name;
// a link too long to share is told apart; a damaged, cut or oversized link is refused in one line.
import assert from 'node:assert/strict';
import { randomBytes } from 'node:crypto';
import { readFileSync } from 'node:fs';
import { test } from 'node:test';

import { pageModule } from './page_modules.mjs';

const { flightOfLink, kLongestLink, linkOf } = await pageModule('korvelin-share.js');

const page = 'https://example.org/games/korvelin/';
const stored = readFileSync(new URL('../../../flights/v2-page-pilot-2-games.flight', import.meta.url), 'utf8');
const hashOf = (link) => new URL(link).hash;

test('a link holds the flight and its name, after the page and its #', async () => {
  for (const [text, name] of [[stored, 'korvelin-20270103-201500.flight'], ['0 on TitleMenu\n', 'a.flight']]) {
    const { link, tooLong } = await linkOf(text, name, page);
    assert.equal(tooLong, undefined);
    assert.ok(link.startsWith(`${page}#name=${name}&flight=`) && link.length <= kLongestLink, link.slice(0, 80));
    const found = await flightOfLink(hashOf(link));
    assert.equal(new TextDecoder().decode(found.bytes), text);
    assert.equal(found.name, name);
  }
  // The flight of two games of the test pilot, 23,559 bytes, in under a third of a link.
  assert.ok((await linkOf(stored, 'x.flight', page)).link.length < kLongestLink / 3);
});

test('a flight whose link would be too long is told apart with its length', async () => {
  const { link, tooLong } = await linkOf(randomBytes(30000).toString('hex'), 'long.flight', page);
  assert.equal(link, undefined);
  assert.ok(tooLong > kLongestLink, String(tooLong));
});

test('a link without a flight is none; a name not of the page is not shown', async () => {
  assert.equal(await flightOfLink(''), null);
  assert.equal(await flightOfLink('#top'), null);
  const { link } = await linkOf('0 on TitleMenu\n', 'a.flight', page);
  const found = await flightOfLink(hashOf(link).replace('name=a.flight', 'name=%3Cb%3Ehi%3C%2Fb%3E'));
  assert.equal(found.name, null);
  assert.equal(new TextDecoder().decode(found.bytes), '0 on TitleMenu\n');
});

test('a damaged, cut or oversized link is refused in one line', async () => {
  const hash = hashOf((await linkOf(stored, 'x.flight', page)).link);
  const at = hash.indexOf('&flight=') + 8;
  const middle = at + Math.floor((hash.length - at) / 2);
  const changed = hash.slice(0, middle) + (hash[middle] === 'A' ? 'B' : 'A') + hash.slice(middle + 1);
  for (const [what, damaged, words] of [
    ['a character changed', changed, 'damaged'],
    ['cut short', hash.slice(0, middle), 'damaged'],
    ['a character no link has', `${hash.slice(0, middle)}!${hash.slice(middle + 1)}`, 'damaged'],
    ['nothing after flight=', '#flight=', 'damaged'],
    ['not gzip', '#flight=aGVsbG8gd29ybGQ', 'damaged'],
    ['longer than a link', `#flight=${'A'.repeat(kLongestLink)}`, 'longer than 32,000 characters'],
  ]) {
    const found = await flightOfLink(damaged);
    assert.ok(found?.refusal?.includes(words) && !found.refusal.includes('\n') && !('bytes' in found),
              `${what}: ${JSON.stringify(found)}`);
  }
});
