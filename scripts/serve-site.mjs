// Serves the browser build's site as a web server should (make web-run; the browser tests and
// make bench send their files through sendFile too):
//   node scripts/serve-site.mjs SITE_DIR [PORT]   (on 127.0.0.1, port 8080 by default)
// A file goes out with its content type, as its .br or .gz when the request accepts that and
// the build wrote one, and with caching that suits it: kept for good when its name holds its
// content's hash, asked again each time (a 304 when unchanged) otherwise.
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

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
const CONTENT_NAMED = /\.[0-9a-f]{16}\.\w+$/;  // as finish_site.mjs names the code
const ENCODINGS = [['br', '.br'], ['gzip', '.gz']];  // the better first

// The encodings a request accepts (those it names with no q=0).
function accepted(request) {
  return new Set((request.headers['accept-encoding'] || '').split(',').map((part) => part.trim().split(';'))
    .filter(([, q]) => !/^\s*q=0(\.0*)?\s*$/.test(q || '')).map(([name]) => name.trim()));
}

// Answers the request with `file`, or 404 when there is none.
export function sendFile(request, response, file) {
  const stat = file && fs.statSync(file, { throwIfNoEntry: false });
  if (!stat || !stat.isFile()) {
    response.writeHead(404, { 'Content-Type': 'text/plain' }).end('not found');
    return;
  }
  const accepts = accepted(request);
  const [encoding, suffix] = ENCODINGS.find(([name, ending]) => accepts.has(name) && fs.existsSync(file + ending)) || [];
  const sent = encoding ? file + suffix : file;
  const sentStat = encoding ? fs.statSync(sent) : stat;
  const tag = `"${sentStat.size}-${Math.floor(sentStat.mtimeMs)}${encoding ? `-${encoding}` : ''}"`;
  const headers = {
    'Content-Type': TYPES[path.extname(file)] || 'application/octet-stream',
    'Cache-Control': CONTENT_NAMED.test(file) ? 'public, max-age=31536000, immutable' : 'no-cache',
    ETag: tag,
    Vary: 'Accept-Encoding',
  };
  if (encoding) headers['Content-Encoding'] = encoding;
  if (request.headers['if-none-match'] === tag) {
    response.writeHead(304, headers).end();
    return;
  }
  response.writeHead(200, { ...headers, 'Content-Length': sentStat.size });
  if (request.method === 'HEAD') response.end();
  else fs.createReadStream(sent).pipe(response);
}

// The file of the site an address names, or null for one outside it.
export function siteFile(siteDir, url) {
  let name;
  try {
    name = decodeURIComponent(new URL(url, 'http://x').pathname);
  } catch {
    return null;  // not an address
  }
  if (name.split('/').some((part) => part === '..')) return null;
  return path.join(siteDir, name.endsWith('/') ? `${name}index.html` : name);
}

// A server of the site on 127.0.0.1: resolves once it listens.
export async function serveSite(siteDir, port = 0) {
  const server = http.createServer((request, response) => sendFile(request, response, siteFile(siteDir, request.url)));
  await new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, '127.0.0.1', resolve);
  });
  return server;
}

if (process.argv[1] && fs.realpathSync(process.argv[1]) === fileURLToPath(import.meta.url)) {
  const [siteDir, port = '8080'] = process.argv.slice(2);
  if (!siteDir || !fs.existsSync(path.join(siteDir, 'index.html'))) {
    console.error('usage: node scripts/serve-site.mjs SITE_DIR [PORT] (make web builds the site)');
    process.exit(2);
  }
  await serveSite(siteDir, Number(port));
}
