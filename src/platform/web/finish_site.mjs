// Finishes the site for serving, once every file of it is made:
//   node finish_site.mjs STAGE SITE CONTENT_NAMED...
// - each CONTENT_NAMED file of STAGE (the page's rooms and style, the game's code) goes into
//   SITE as NAME.HASH.EXT, HASH from its content, and STAGE's index.html, written into SITE,
//   names it so: a browser may keep such a file for good, since a new build brings a new name.
//   A room of the page names the rooms it imports by their content names too, so a room is
//   named after those it imports (and rooms that import each other in a circle are refused);
// - the other files of STAGE (the manifest, the icons) go into SITE as they are;
// - SITE/service-worker.js is STAGE's with BUILD above it: a version made from every file of
//   the site, and the list of those files, which the worker stores for offline play;
// - beside every file that compresses, NAME.gz and NAME.br for servers that send them.
// What an earlier build left that this one makes anew (content-named files under any name, the
// worker, compressed files) is removed first. Every file index.html names must then be in SITE.
// The site's server (scripts/serve-site.mjs) imports the content names' rule from here.
import crypto from 'node:crypto';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import zlib from 'node:zlib';

const HASH_LENGTH = 16;  // hex digits of SHA-256 in a content name and in the build's version
const CONTENT_NAME = new RegExp(`\\.[0-9a-f]{${HASH_LENGTH}}\\.\\w+$`);
const WORKER = 'service-worker.js';
const COMPRESSED = /\.(gz|br)$/;
// A room's imports of another: `import ... from './NAME.js'`, `import './NAME.js'` and
// `import('./NAME.js')`, each at the start of a line or of the call.
const IMPORT = /^(import\b[^;'"]*?\bfrom\s*|import\s*|.*?\bimport\(\s*)(['"])\.\/([\w.-]+)\2/gm;

/**
 * True for a file named by its content (NAME.HASH.EXT), which a browser may keep for good.
 * @param {string} name
 */
export const isContentNamed = (name) => CONTENT_NAME.test(name);

/** @param {Uint8Array} bytes */
const hash = (bytes) => crypto.createHash('sha256').update(bytes).digest('hex').slice(0, HASH_LENGTH);

/**
 * Every file under `dir`, as a relative path with '/'.
 * @param {string} dir
 */
function filesUnder(dir) {
  return fs.readdirSync(dir, { recursive: true, withFileTypes: true })
    .filter((entry) => entry.isFile())
    .map((entry) => path.relative(dir, path.join(entry.parentPath, entry.name)).split(path.sep).join('/'));
}

/**
 * @param {string} stage
 * @param {string} site
 * @param {string[]} contentNamed
 */
function finishSite(stage, site, contentNamed) {
  /**
   * @param {string} name
   * @param {Uint8Array | string} bytes
   */
  const write = (name, bytes) => {
    fs.mkdirSync(path.dirname(path.join(site, name)), { recursive: true });
    fs.writeFileSync(path.join(site, name), bytes);
  };

  for (const name of filesUnder(site))
    if (COMPRESSED.test(name) || isContentNamed(name) || contentNamed.includes(name) || name === WORKER)
      fs.rmSync(path.join(site, name));

  /** @type {Map<string, string>} each content-named file's name in the site */
  const named = new Map();
  /**
   * Writes the file under its content name, the rooms it imports first; its content name.
   * @param {string} name
   * @param {string[]} importers  the rooms on the way here, which import it in turn
   * @returns {string}
   */
  const nameByContent = (name, importers) => {
    const done = named.get(name);
    if (done) return done;
    if (importers.includes(name))
      throw new Error(`the page's rooms import each other in a circle: ${[...importers, name].join(' → ')}`);
    let bytes = fs.readFileSync(path.join(stage, name));
    if (name.endsWith('.js')) {
      bytes = Buffer.from(bytes.toString('utf8').replace(IMPORT, (_, start, quote, imported) => {
        if (!contentNamed.includes(imported)) throw new Error(`${name} imports ./${imported}, which is no room of the site`);
        return `${start}${quote}./${nameByContent(imported, [...importers, name])}${quote}`;
      }));
    }
    const extension = path.extname(name);
    const contentName = `${name.slice(0, -extension.length)}.${hash(bytes)}${extension}`;
    write(contentName, bytes);
    named.set(name, contentName);
    return contentName;
  };

  let page = fs.readFileSync(path.join(stage, 'index.html'), 'utf8');
  for (const name of contentNamed) {
    const reference = `"${name}"`;
    if (!page.includes(reference)) throw new Error(`index.html never names ${reference}`);
    page = page.replaceAll(reference, `"${nameByContent(name, [])}"`);
  }
  write('index.html', page);
  for (const name of filesUnder(stage))
    if (!contentNamed.includes(name) && name !== 'index.html' && name !== WORKER)
      write(name, fs.readFileSync(path.join(stage, name)));

  const files = filesUnder(site).sort();
  const version = crypto.createHash('sha256');
  for (const name of files) version.update(`${name}\n`).update(fs.readFileSync(path.join(site, name)));
  const build = { version: version.digest('hex').slice(0, HASH_LENGTH), files };
  write(WORKER, `const BUILD = ${JSON.stringify(build)};\n${fs.readFileSync(path.join(stage, WORKER), 'utf8')}`);

  // What the page asks for by name must be there: a room named in index.html but never staged
  // would fail only in a browser.
  for (const [, address] of page.matchAll(/\b(?:href|src)="([^"]+)"/g))
    if (address && !/^[a-z]+:/.test(address) && !fs.existsSync(path.join(site, address)))
      throw new Error(`index.html names ${address}, which the site lacks`);

  // Kept only where they save bytes: pictures that are compressed already are sent as they are.
  for (const name of [...files, WORKER]) {
    const bytes = fs.readFileSync(path.join(site, name));
    const gzip = zlib.gzipSync(bytes, { level: zlib.constants.Z_BEST_COMPRESSION });
    const brotli = zlib.brotliCompressSync(bytes, {
      params: { [zlib.constants.BROTLI_PARAM_QUALITY]: zlib.constants.BROTLI_MAX_QUALITY,
                [zlib.constants.BROTLI_PARAM_SIZE_HINT]: bytes.length },
    });
    if (gzip.length < bytes.length) write(`${name}.gz`, gzip);
    if (brotli.length < bytes.length) write(`${name}.br`, brotli);
  }
}

if (process.argv[1] && fs.realpathSync(process.argv[1]) === fileURLToPath(import.meta.url)) {
  const [stage, site, ...contentNamed] = process.argv.slice(2);
  if (!stage || !site) {
    console.error('usage: node finish_site.mjs STAGE SITE CONTENT_NAMED...');
    process.exit(2);
  }
  finishSite(stage, site, contentNamed);
}
