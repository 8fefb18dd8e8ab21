// The page's links (src/platform/web/site/links.js), in Node, which has the browsers' compression
// streams: what the page packs, zlib and the desktop's programs unpack, and the other way round;
// a damaged, oversized or crafted link is refused with the desktop's own words, and a bomb stops
// at its bound.
//   node links_test.mjs GOBBLER_SIM   (ctest web.links)
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import zlib from 'node:zlib';
import { LinkError, linkKind, packLink, unpackLink } from '../../src/platform/web/site/links.js';

const [simPath] = process.argv.slice(2);
if (!simPath) {
  console.error('usage: node links_test.mjs GOBBLER_SIM');
  process.exit(2);
}

const replay = 'replay 1\nseed 5\nlevels 0123456789abcdef\ntime 5529600 +26\n2 key Enter\nframes 10\n';
const maze = '[Ruvazav Gobbler Initailization File V1.0]\r\n[LevelID]\r\n2\r\n';

/** @param {Buffer} bytes */
const base64Url = (bytes) => bytes.toString('base64url');

test('a replay and a maze travel whole, and zlib and the desktop read what the page packs', async () => {
  for (const [kind, text] of /** @type {const} */ ([['replay', replay], ['maze', maze]])) {
    const link = await packLink('https://example.org/gobbler/', kind, text);
    assert.match(link, new RegExp(`^https://example\\.org/gobbler/#${kind}=[A-Za-z0-9_-]+$`));
    assert.equal(linkKind(link), kind);
    assert.deepEqual(await unpackLink(link), { kind, text });
    assert.deepEqual(await unpackLink(link.slice(link.indexOf('#') + 1)), { kind, text }, 'the fragment alone');
    const data = link.slice(link.indexOf('=') + 1);
    assert.equal(zlib.inflateRawSync(Buffer.from(data, 'base64url')).toString(), text);
  }
  // The page reads what zlib packs, at any level.
  const packed = base64Url(zlib.deflateRawSync(replay, { level: 1 }));
  assert.deepEqual(await unpackLink(`https://x/#replay=${packed}`), { kind: 'replay', text: replay });
  // gobbler-sim unpacks the page's link: it reads the replay, and refuses it for its levels.
  const run = spawnSync(simPath, ['--input', await packLink('https://x/', 'replay', replay)], { encoding: 'utf8' });
  assert.equal(run.status, 2);
  assert.match(run.stderr, /the link: a replay of a game on other levels \(levels 0123456789abcdef;/);
});

test('a damaged, oversized or crafted link is refused in the desktop\'s words', async () => {
  const good = await packLink('https://x/', 'replay', replay);
  const data = good.slice(good.indexOf('=') + 1);
  const bomb = `https://x/#replay=${base64Url(zlib.deflateRawSync(Buffer.alloc(8 << 20, 'a')))}`;
  const mazeBomb = `https://x/#maze=${base64Url(zlib.deflateRawSync(Buffer.alloc(64 * 1024 + 1, '1')))}`;
  const notUtf8 = `https://x/#replay=${base64Url(zlib.deflateRawSync(Buffer.from([0xff, 0xfe, 0x41])))}`;
  /** @type {[string, string][]} */
  const cases = [
    ['https://x/#level=abc', 'not a link to a replay or a maze'],
    ['https://x/', 'not a link to a replay or a maze'],
    [`https://x/#replay=${data.slice(0, data.length / 2)}`, 'cut short or damaged'],
    [`https://x/#replay=${data.slice(0, -1)}%`, 'not base64url'],
    [`https://x/#replay=${data[0]}`, 'cut short or damaged'],
    [bomb, 'the link\'s replay is larger than 1024 KiB once unpacked'],
    [mazeBomb, 'the link\'s maze is larger than 64 KiB once unpacked'],
    [notUtf8, 'cut short or damaged'],
    [`https://x/#replay=${'A'.repeat(256 * 1024)}`, 'longer than 256 KiB'],
  ];
  for (const [link, says] of cases) {
    await assert.rejects(unpackLink(link), (error) => error instanceof LinkError && error.message.includes(says),
                         `${link.slice(0, 60)}: ${says}`);
  }
});
