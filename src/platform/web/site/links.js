// Links that carry a replay or a maze in their fragment, made and read exactly as the desktop's
// programs read them (src/replay/link.cpp): SITE#replay=DATA or SITE#maze=DATA, DATA the text
// deflated raw (the browser's CompressionStream('deflate-raw')) in base64url without padding.
// A link is read within bounds before and after unpacking, so that a cut, damaged, oversized or
// crafted one gets a message and never a runaway tab. Imports nothing, and runs in Node as in
// the browser.

/** @typedef {'replay' | 'maze'} LinkKind */

/** @type {Record<LinkKind, {fragment: string, maxText: number}>} */
export const LINK_KINDS = {
  replay: { fragment: 'replay=', maxText: 1024 * 1024 },  // a replay unpacks to at most 1 MiB
  maze: { fragment: 'maze=', maxText: 64 * 1024 },        // a maze to what a level file may hold
};
/** The longest link read. */
export const MAX_LINK_CHARACTERS = 256 * 1024;

/** A link that cannot be read; the message says why. */
export class LinkError extends Error {}

const ALPHABET = 'ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_';

/** @param {Uint8Array} bytes */
function toBase64Url(bytes) {
  let text = '';
  let bits = 0;
  let count = 0;
  for (const byte of bytes) {
    bits = ((bits << 8) | byte) & 0xFFFFFF;
    count += 8;
    while (count >= 6) {
      count -= 6;
      text += ALPHABET[(bits >> count) & 63];
    }
  }
  if (count > 0) text += ALPHABET[(bits << (6 - count)) & 63];
  return text;
}

/** @param {string} text */
function fromBase64Url(text) {
  if (text.length % 4 === 1) throw new LinkError('the link is cut short or damaged (its base64url ends mid-byte)');
  const bytes = new Uint8Array(Math.floor(text.length * 3 / 4));
  let bits = 0;
  let count = 0;
  let at = 0;
  for (const character of text) {
    const value = ALPHABET.indexOf(character);
    if (value < 0 || character.length !== 1) throw new LinkError('the link is damaged: it holds a character that is not base64url');
    bits = ((bits << 6) | value) & 0xFFFFFF;
    count += 6;
    if (count >= 8) {
      count -= 8;
      bytes[at++] = (bits >> count) & 0xFF;
    }
  }
  return bytes.subarray(0, at);
}

/**
 * The kind of link an address is, by its fragment; null for none.
 * @param {string} address
 * @returns {LinkKind | null}
 */
export function linkKind(address) {
  const fragment = address.slice(address.indexOf('#') + 1);
  for (const kind of /** @type {LinkKind[]} */ (Object.keys(LINK_KINDS)))
    if (address.includes('#') && fragment.startsWith(LINK_KINDS[kind].fragment)) return kind;
  return null;
}

/**
 * The link to `text` on the site at `site` (its address without query or fragment).
 * @param {string} site
 * @param {LinkKind} kind
 * @param {string} text
 */
export async function packLink(site, kind, text) {
  const packed = new Blob([text]).stream().pipeThrough(new CompressionStream('deflate-raw'));
  const bytes = new Uint8Array(await new Response(packed).arrayBuffer());
  return `${site}#${LINK_KINDS[kind].fragment}${toBase64Url(bytes)}`;
}

/**
 * The replay or maze a link carries: the whole link, or its fragment alone. Unpacking stops as
 * soon as the text passes its kind's bound.
 * @param {string} link
 * @returns {Promise<{kind: LinkKind, text: string}>}
 */
export async function unpackLink(link) {
  if (link.length > MAX_LINK_CHARACTERS) throw new LinkError(`the link is longer than ${MAX_LINK_CHARACTERS / 1024} KiB`);
  const kind = linkKind(link.includes('#') ? link : `#${link}`);
  if (!kind) throw new LinkError('not a link to a replay or a maze (its fragment starts with neither #replay= nor #maze=)');
  const { fragment, maxText } = LINK_KINDS[kind];
  const data = link.slice(link.indexOf(fragment) + fragment.length);
  const bytes = fromBase64Url(data);
  const damaged = () => new LinkError(`the link is cut short or damaged (its ${kind} does not unpack)`);
  const reader = new Blob([bytes]).stream().pipeThrough(new DecompressionStream('deflate-raw')).getReader();
  /** @type {Uint8Array[]} */
  const parts = [];
  let size = 0;
  for (;;) {
    let step;
    try {
      step = await reader.read();
    } catch {
      throw damaged();
    }
    if (step.done) break;
    size += step.value.length;
    if (size > maxText) {
      reader.cancel().catch(() => {});
      throw new LinkError(`the link's ${kind} is larger than ${maxText / 1024} KiB once unpacked`);
    }
    parts.push(step.value);
  }
  const whole = new Uint8Array(size);
  let at = 0;
  for (const part of parts) {
    whole.set(part, at);
    at += part.length;
  }
  try {
    return { kind, text: new TextDecoder('utf-8', { fatal: true }).decode(whole) };
  } catch {
    throw damaged();
  }
}
