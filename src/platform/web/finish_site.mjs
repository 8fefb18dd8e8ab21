// Finishes the site for serving, once every file of it is made:
//   node finish_site.mjs STAGE SITE CONTENT_NAMED...
// - each CONTENT_NAMED file of STAGE (the page's and the game's code) goes into SITE as
//   NAME.HASH.EXT, HASH from its content, and STAGE's index.html, written into SITE, names it so:
//   a browser may keep such a file for good, since a new build brings a new name;
// - the other files of STAGE (the manifest, the icons) go into SITE as they are;
// - SITE/service-worker.js is STAGE's with BUILD above it: a version made from every file of
//   the site, and the list of those files, which the worker stores for offline play;
// - beside every file that compresses, NAME.gz and NAME.br for servers that send them.
// What an earlier build left that this one makes anew (content-named files under any name, the
// worker, compressed files) is removed first.
import crypto from 'node:crypto';
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';

const [stage, site, ...contentNamed] = process.argv.slice(2);
if (!stage || !site) {
  console.error('usage: node finish_site.mjs STAGE SITE CONTENT_NAMED...');
  process.exit(2);
}

const HASH_LENGTH = 16;  // hex digits of SHA-256 in a content name and in the build's version
const WORKER = 'service-worker.js';
const hash = (bytes) => crypto.createHash('sha256').update(bytes).digest('hex').slice(0, HASH_LENGTH);
const contentName = new RegExp(`\\.[0-9a-f]{${HASH_LENGTH}}\\.\\w+$`);
const compressed = /\.(gz|br)$/;

function filesUnder(dir) {
  return fs.readdirSync(dir, { recursive: true, withFileTypes: true })
    .filter((entry) => entry.isFile())
    .map((entry) => path.relative(dir, path.join(entry.path ?? entry.parentPath, entry.name)).split(path.sep).join('/'));
}

function write(name, bytes) {
  fs.mkdirSync(path.dirname(path.join(site, name)), { recursive: true });
  fs.writeFileSync(path.join(site, name), bytes);
}

for (const name of filesUnder(site))
  if (compressed.test(name) || contentName.test(name) || contentNamed.includes(name) || name === WORKER)
    fs.rmSync(path.join(site, name));

let page = fs.readFileSync(path.join(stage, 'index.html'), 'utf8');
for (const name of contentNamed) {
  const bytes = fs.readFileSync(path.join(stage, name));
  const extension = path.extname(name);
  const named = `${name.slice(0, -extension.length)}.${hash(bytes)}${extension}`;
  const reference = `"${name}"`;
  if (!page.includes(reference)) throw new Error(`index.html never names ${reference}`);
  page = page.replaceAll(reference, `"${named}"`);
  write(named, bytes);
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
