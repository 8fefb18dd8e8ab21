// The site's server (scripts/serve-site.mjs, make web-run's) against what a stranger may send:
// odd paths get 400 or 404 and the server lives on, a file that fails while it is sent ends
// that response alone, and a bad or taken port is refused with a message. A small site of its
// own: no build needed.
//
// node --test server_test.mjs   (ctest web.server)
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync, spawn } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import zlib from 'node:zlib';
import { serveSite } from '../../scripts/serve-site.mjs';
import { request } from './http_get.mjs';

const serverScript = fileURLToPath(new URL('../../scripts/serve-site.mjs', import.meta.url));
const site = fs.mkdtempSync(path.join(os.tmpdir(), 'gobbler-server-'));
const page = '<!doctype html><title>Gobbler</title>';
/** @type {import('node:http').Server} */
let server;
let origin = '';

before(async () => {
  fs.writeFileSync(path.join(site, 'index.html'), page);
  fs.writeFileSync(path.join(site, 'index.html.br'), zlib.brotliCompressSync(page));
  fs.writeFileSync(path.join(site, 'gb.bmp'), 'BM');
  fs.mkdirSync(path.join(site, 'icons'));
  execFileSync('mkfifo', [path.join(site, 'fifo')]);
  // A file whose every read fails: the server's own memory at address 0, which is never mapped.
  fs.symlinkSync('/proc/self/mem', path.join(site, 'unreadable.bin'));
  server = await serveSite(site);
  const address = server.address();
  if (!address || typeof address === 'string') throw new Error('the server listens on no port');
  origin = `http://127.0.0.1:${address.port}`;
});

after(() => {
  server.close();
  fs.rmSync(site, { recursive: true, force: true });
});

/**
 * Runs a program to its end; its exit code and what it wrote on stderr.
 * @param {string} program
 * @param {string[]} args
 * @returns {Promise<{ code: number | null, stderr: string }>}
 */
function run(program, args) {
  return new Promise((resolve, reject) => {
    const child = spawn(program, args, { stdio: ['ignore', 'ignore', 'pipe'] });
    let stderr = '';
    child.stderr.on('data', (chunk) => { stderr += chunk; });
    child.on('error', reject);
    child.on('close', (code) => resolve({ code, stderr }));
  });
}

test('odd requests get 400 or 404, and the server answers the next one', async () => {
  /** @type {[string, string, number][]} method, target as sent, status */
  const cases = [
    ['GET', '/%00', 404],
    ['GET', '/index.html%00', 404],
    ['GET', '/index.html/', 404],
    ['GET', '/gb.bmp/x', 404],
    ['GET', `/${'a'.repeat(256)}`, 404],
    ['GET', `/icons/${'a'.repeat(300)}/x`, 404],
    ['GET', '/%', 400],
    ['GET', '/%E0%A4%A', 400],
    ['GET', '/%C0%AF', 400],
    ['GET', '*', 400],
    ['GET', '/..%2F..%2Fetc%2Fpasswd', 404],
    ['GET', '/icons/../index.html', 404],
    ['GET', '//index.html', 404],
    ['GET', '/icons', 404],
    ['GET', '/icons/', 404],
    ['GET', '/fifo', 404],
    ['GET', '/index.html?x=%00&y=%', 200],
    ['GET', 'http://127.0.0.1/index.html', 200],
    ['HEAD', '/gb.bmp', 200],
    ['POST', '/index.html', 405],
    ['DELETE', '/gb.bmp', 405],
  ];
  /** @type {string[]} */
  const answers = [];
  for (const [method, target, status] of cases) {
    const answer = await request(origin, target, { method });
    answers.push(`${method} ${target.length > 40 ? `${target.slice(0, 40)}…` : target}: ${answer.status}`);
    assert.equal(answer.status, status, `${method} ${target}`);
    assert.equal((await request(origin, '/gb.bmp')).status, 200, `the server after ${method} ${target}`);
  }
  console.log(answers.join('\n'));
});

test('the page goes out compressed when the request accepts it, and HEAD has no body', async () => {
  const compressed = await request(origin, '/', { headers: { 'Accept-Encoding': 'br' } });
  assert.equal(compressed.headers['content-encoding'], 'br');
  assert.equal(zlib.brotliDecompressSync(compressed.body).toString(), page);
  const head = await request(origin, '/gb.bmp', { method: 'HEAD' });
  assert.deepEqual([head.headers['content-length'], head.body.length], ['2', 0]);
});

test('a file that cannot be read ends its own response, and the server goes on', async () => {
  await assert.rejects(request(origin, '/unreadable.bin'), /socket hang up|ECONNRESET/);
  assert.equal((await request(origin, '/index.html')).body.toString(), page);
});

test('a bad or taken port is refused with a message', async () => {
  for (const port of ['abc', '-1', '65536', '80x', '']) {
    const { code, stderr } = await run(process.execPath, [serverScript, site, port]);
    assert.equal(code, 2, `port "${port}"`);
    assert.match(stderr, /the port is a whole number from 0 to 65535/, `port "${port}"`);
  }
  const taken = new URL(origin).port;
  const { code, stderr } = await run(process.execPath, [serverScript, site, taken]);
  assert.equal(code, 1);
  assert.match(stderr, new RegExp(`cannot listen on 127\\.0\\.0\\.1:${taken}: another program has that port`));
});
