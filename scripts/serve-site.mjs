// Serves the browser build's site as a web server should (make web-run; the browser tests and
// make bench serve through it too):
//   node scripts/serve-site.mjs SITE_DIR [PORT]   (on 127.0.0.1, port 8080 by default)
// A file goes out with its content type, as its .br or .gz when the request accepts that and
// the build wrote one, and with caching that suits it: kept for good when its name holds its
// content's hash (finish_site.mjs's rule), asked again each time (a 304 when unchanged)
// otherwise. Every request gets an answer and the server lives on: 400 for an address that
// cannot be read, 404 for one that names no file of the site (the site's rule for a path inside
// it is site_rules.js's), 405 for a method other than GET and HEAD; a file that fails while it
// is sent ends that response alone.
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import { pipeline } from 'node:stream';
import { fileURLToPath } from 'node:url';
import { isContentNamed } from '../src/platform/web/finish_site.mjs';
import { insideTheSite } from '../src/platform/web/site/site_rules.js';

/** @type {Record<string, string>} */
const TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.wasm': 'application/wasm',
  '.webmanifest': 'application/manifest+json',
  '.json': 'application/json',
  '.txt': 'text/plain; charset=utf-8',
  '.gob': 'text/plain; charset=utf-8',
  '.input': 'text/plain; charset=utf-8',
  '.png': 'image/png',
  '.bmp': 'image/bmp',
  '.wav': 'audio/wav',
};
/** @type {[string, string][]} the encodings sent, by their names and file endings, the better first */
const ENCODINGS = [['br', '.br'], ['gzip', '.gz']];
const STATUS_WORDS = { 400: 'bad request', 404: 'not found', 405: 'only GET and HEAD', 500: 'the file could not be read' };
// What opening a file of the site can meet that means there is no such file.
const NO_SUCH_FILE = new Set(['ENOENT', 'ENOTDIR', 'EISDIR', 'ENAMETOOLONG', 'ELOOP', 'EINVAL']);

/**
 * The encodings a request accepts (those it names with no q=0).
 * @param {http.IncomingMessage} request
 */
function accepted(request) {
  return new Set((request.headers['accept-encoding'] || '').split(',').map((part) => part.trim().split(';'))
    .filter(([, q]) => !/^\s*q=0(\.0*)?\s*$/.test(q || '')).map(([name = '']) => name.trim()));
}

/**
 * Answers with a status and its words alone.
 * @param {http.ServerResponse} response
 * @param {keyof STATUS_WORDS} status
 */
export function sendStatus(response, status) {
  const headers = { 'Content-Type': 'text/plain; charset=utf-8', ...(status === 405 ? { Allow: 'GET, HEAD' } : {}) };
  response.writeHead(status, headers).end(STATUS_WORDS[status]);
}

/**
 * The name of the site's file that a request's target asks for (a folder asks for its
 * index.html), or the status to answer with.
 * @param {string} target
 * @returns {{ name: string } | { status: 400 | 404 }}
 */
export function requestedName(target) {
  let name;
  try {
    // A path as sent ("/a/b?c"), or a whole address ("http://host/a/b").
    const pathname = target.startsWith('/') ? target.replace(/[?#].*$/s, '') : new URL(target).pathname;
    name = decodeURIComponent(pathname).slice(1);
  } catch {
    return { status: 400 };  // no path, or one whose %-escapes are no UTF-8
  }
  if (name === '' || name.endsWith('/')) name += 'index.html';
  return insideTheSite(name) ? { name } : { status: 404 };
}

/**
 * The file opened, if it is a regular file. Opened without waiting, so a FIFO in the site holds
 * nothing up; a name that is no file is null.
 * @param {string} file
 */
async function openRegularFile(file) {
  let handle;
  try {
    handle = await fs.promises.open(file, fs.constants.O_RDONLY | fs.constants.O_NONBLOCK);
  } catch (error) {
    if (error instanceof Error && 'code' in error && NO_SUCH_FILE.has(String(error.code))) return null;
    throw error;
  }
  const stat = await handle.stat();
  if (stat.isFile()) return { handle, stat };
  await handle.close();
  return null;
}

/**
 * Answers the request with `file` (a path of this system), or 404 when there is none.
 * @param {http.IncomingMessage} request
 * @param {http.ServerResponse} response
 * @param {string | null} file
 */
export async function sendFile(request, response, file) {
  try {
    if (request.method !== 'GET' && request.method !== 'HEAD') return sendStatus(response, 405);
    if (file === null) return sendStatus(response, 404);
    const accepts = accepted(request);
    // What is opened is what is sent: the best encoding there is, else the file itself.
    /** @type {[string | null, string][]} */
    const choices = [...ENCODINGS.filter(([name]) => accepts.has(name)), [null, '']];
    for (const [encoding, ending] of choices) {
      const opened = await openRegularFile(file + ending);
      if (opened) return send(request, response, file, opened, encoding);
      if (encoding === null) return sendStatus(response, 404);
    }
  } catch (error) {
    console.error(`serve-site: ${request.url}: ${error instanceof Error ? error.message : error}`);
    if (response.headersSent) response.destroy();
    else sendStatus(response, 500);
  }
}

/**
 * @param {http.IncomingMessage} request
 * @param {http.ServerResponse} response
 * @param {string} file
 * @param {{ handle: fs.promises.FileHandle, stat: fs.Stats }} opened  the file or its encoding
 * @param {string | null} encoding
 */
async function send(request, response, file, { handle, stat }, encoding) {
  const tag = `"${stat.size}-${Math.floor(stat.mtimeMs)}${encoding ? `-${encoding}` : ''}"`;
  /** @type {http.OutgoingHttpHeaders} */
  const headers = {
    'Content-Type': TYPES[path.extname(file)] || 'application/octet-stream',
    'Cache-Control': isContentNamed(file) ? 'public, max-age=31536000, immutable' : 'no-cache',
    ETag: tag,
    Vary: 'Accept-Encoding',
  };
  if (encoding) headers['Content-Encoding'] = encoding;
  if (request.headers['if-none-match'] === tag) {
    await handle.close();
    response.writeHead(304, headers).end();
    return;
  }
  response.writeHead(200, { ...headers, 'Content-Length': stat.size });
  if (request.method === 'HEAD') {
    await handle.close();
    response.end();
    return;
  }
  const body = handle.createReadStream();
  body.on('error', (error) => console.error(`serve-site: ${request.url}: ${error.message}; that response ends there`));
  pipeline(body, response, () => {});  // an error ends this response alone
}

/**
 * A server of the site on 127.0.0.1: resolves once it listens.
 * @param {string} siteDir
 * @param {number} [port]  0, or none, for any free one
 */
export async function serveSite(siteDir, port = 0) {
  const server = http.createServer((request, response) => {
    const asked = requestedName(request.url ?? '');
    if ('status' in asked) sendStatus(response, asked.status);
    else sendFile(request, response, path.join(siteDir, asked.name));
  });
  await new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, '127.0.0.1', () => resolve(undefined));
  });
  return server;
}

if (process.argv[1] && fs.realpathSync(process.argv[1]) === fileURLToPath(import.meta.url)) {
  const usage = 'usage: node scripts/serve-site.mjs SITE_DIR [PORT] (make web builds the site)';
  const [siteDir, port = '8080'] = process.argv.slice(2);
  if (!siteDir || !fs.existsSync(path.join(siteDir, 'index.html'))) {
    console.error(usage);
    process.exit(2);
  }
  if (!/^\d{1,5}$/.test(port) || Number(port) > 65535) {
    console.error(`serve-site: the port is a whole number from 0 to 65535, not "${port}"\n${usage}`);
    process.exit(2);
  }
  try {
    await serveSite(siteDir, Number(port));
  } catch (error) {
    const taken = error instanceof Error && 'code' in error && error.code === 'EADDRINUSE';
    console.error(`serve-site: cannot listen on 127.0.0.1:${port}: ${taken ? 'another program has that port (WEB_PORT=... for another)'
      : error instanceof Error ? error.message : error}`);
    process.exit(1);
  }
}
