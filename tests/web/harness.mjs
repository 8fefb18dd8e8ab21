// What the browser tests share: Chromium's own suites (web_test.mjs) and the suite every engine
// runs (engine_test.mjs). The built site served from 127.0.0.1 under /VARIANT/, each variant with
// files of its own put in or taken away, and a variant's server made to vanish; gobbler-sim's
// traces and pictures of the same data; traces compared line by line; and the canvas compared
// with a picture, inside the page.
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { requestedName, sendFile, sendStatus } from '../../scripts/serve-site.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
export const WAIT = { timeout: 15000 };

/**
 * A run of gobbler-sim: its trace and the pictures of its last frame, or of `pngFrames`.
 * @typedef {{ name: string, variant: string, seed: number, frames: number, input?: string, pngFrames?: number[] }} SimRun
 */

/**
 * The port a server of ours listens on.
 * @param {http.Server} listening
 */
export function portOf(listening) {
  const address = listening.address();
  if (!address || typeof address === 'string') throw new Error('the server listens on no port');
  return address.port;
}

/**
 * The site of `siteDir` as the tests serve it, with a scratch folder of their own. Each variant
 * maps a file of the site to another file, or to null for none: the site itself, the kept
 * replays' level (replay), a level of one corridor (short), one for a visit kept offline, and
 * those a suite adds. Inside every variant, input/ holds the input scripts (input/replays/
 * those of `replayDir`) and scratch/ what a test wrote.
 * @param {{ siteDir: string, replayDir: string, simPath: string }} paths  simPath: gobbler-sim
 */
export function testSite({ siteDir, replayDir, simPath }) {
  const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'gobbler-web-'));
  /** @type {Record<string, Record<string, string | null>>} */
  const variants = {
    site: {},
    replay: { 'leveldata/level1.gob': path.join(replayDir, 'level1.gob') },
    short: { 'leveldata/level1.gob': path.join(here, 'data/short.gob') },
    offline: {},
  };
  /** @type {{ host: string | undefined, url: string | undefined }[]} every request the server saw: a test can tell that the page asked no other origin */
  const requests = [];
  /** @type {Set<string>} variants whose server has gone: their requests get no answer, only a closed connection */
  const gone = new Set();
  /** @type {string[]} the addresses of scripts that every page runs first, inside the site */
  let firstScripts = [];

  /**
   * The file that a name of the site's server (inside the site) stands for here, or null.
   * @param {string} name
   */
  function fileFor(name) {
    const [first = '', ...rest] = name.split('/');
    const variant = variants[first];
    if (!variant) return null;
    if (rest[0] === 'scratch') return path.join(scratch, ...rest.slice(1));
    if (rest[0] === 'input')
      return rest[1] === 'replays' ? path.join(replayDir, ...rest.slice(2)) : path.join(here, 'data', ...rest.slice(1));
    const inSite = rest.join('/') || 'index.html';
    return inSite in variant ? variant[inSite] ?? null : path.join(siteDir, inSite);
  }

  /**
   * index.html with the first scripts put right after its policy, so that they run before
   * any script of the page's and under its policy.
   * @param {string} file
   */
  function pageWithFirstScripts(file) {
    const page = fs.readFileSync(file, 'utf8');
    const policy = page.match(/<meta http-equiv="Content-Security-Policy"[^>]*>\n/);
    if (!policy) throw new Error(`${file} has no Content-Security-Policy`);
    const scripts = firstScripts.map((address) => `<script src="${address}"></script>\n`).join('');
    return page.replace(policy[0], `${policy[0]}${scripts}`);
  }

  // Long enough for the longest address a test gives.
  const server = http.createServer({ maxHeaderSize: 256 * 1024 }, (request, response) => {
    requests.push({ host: request.headers.host, url: request.url });
    const asked = requestedName(request.url ?? '');
    if ('status' in asked) {
      sendStatus(response, asked.status);
      return;
    }
    const [variant = '', inside = ''] = asked.name.split('/');
    if (gone.has(variant) && inside !== 'scratch') {
      request.socket.destroy();
      return;
    }
    const file = fileFor(asked.name);
    if (firstScripts.length > 0 && file?.endsWith('index.html') && fs.existsSync(file)) {
      response.writeHead(200, { 'Content-Type': 'text/html; charset=utf-8', 'Cache-Control': 'no-cache' })
        .end(pageWithFirstScripts(file));
      return;
    }
    sendFile(request, response, file);
  });

  /**
   * A program folder for gobbler-sim holding what the variant serves.
   * @param {string} variant
   */
  function programFolder(variant) {
    const folder = path.join(scratch, `data-${variant}`);
    if (fs.existsSync(folder)) return folder;
    const served = variants[variant] ?? {};
    for (const name of fs.readFileSync(path.join(siteDir, 'files.txt'), 'utf8').split('\n').filter(Boolean)) {
      const from = name in served ? served[name] : path.join(siteDir, name);
      if (!from) continue;
      fs.mkdirSync(path.dirname(path.join(folder, name)), { recursive: true });
      fs.copyFileSync(from, path.join(folder, name));
    }
    return folder;
  }

  return {
    scratch,
    variants,
    requests,
    /** The game's code under the name the build gave it. */
    wasmName: fs.readdirSync(siteDir).find((name) => /^gobbler\.[0-9a-f]+\.wasm$/.test(name)) ?? 'no gobbler.HASH.wasm',
    /** The server listening: its address, http://127.0.0.1:PORT. */
    async start() {
      await new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(undefined)));
      return `http://127.0.0.1:${portOf(server)}`;
    },
    close() {
      server.close();
      fs.rmSync(scratch, { recursive: true, force: true });
    },
    /**
     * The variant's server vanishes, or comes back: the page can only play from what it kept.
     * @param {string} variant
     * @param {boolean} isGone
     */
    setGone(variant, isGone) {
      if (isGone) gone.add(variant);
      else gone.delete(variant);
    },
    /**
     * Scripts (their sources) that every page the server sends runs before its own, for a
     * browser whose driver cannot give a page scripts of its own; none takes them away.
     * @param {string[]} sources
     */
    setFirstScripts(sources) {
      firstScripts = sources.map((source, index) => {
        fs.writeFileSync(path.join(scratch, `first-${index}.js`), source);
        return `scratch/first-${index}.js`;
      });
    },
    programFolder,
    /**
     * gobbler-sim's trace and the pictures of its last frame (or of `pngFrames`), as files in
     * scratch: pngUrl is the first picture's address, pngUrlOf(frame) any one's.
     * @param {SimRun} run
     */
    runSim({ variant, seed, frames, input, pngFrames = [frames - 1], name }) {
      const trace = path.join(scratch, `${name}.trace`);
      const pictures = path.join(scratch, name);
      const args = ['--data', programFolder(variant), '--seed', String(seed), '--frames', String(frames),
        '--trace', trace, '--png', pictures, '--png-frames', pngFrames.join(',')];
      if (input) args.push('--input', input);
      try {
        execFileSync(simPath, args, { stdio: ['ignore', 'ignore', 'pipe'] });
      } catch (error) {
        const status = /** @type {{ status?: number | null }} */ (error).status;
        if (status === null || status === undefined || status === 2) throw error;  // a game that ends itself is a result
      }
      /** @param {number} frame */
      const pngUrlOf = (frame) => `/site/scratch/${name}/frame-${String(frame).padStart(5, '0')}.png`;
      return { trace: fs.readFileSync(trace, 'utf8'), pngUrl: pngUrlOf(pngFrames[0] ?? frames - 1), pngUrlOf };
    },
  };
}

/**
 * Runs in the page: "" when the game's canvas shows the PNG at `url` exactly, else where and
 * how it differs.
 * @param {string} url
 */
export async function canvasDifferenceInPage(url) {
  const image = new Image();
  image.src = url;
  await image.decode();
  const game = document.querySelector('canvas');
  if (!game) return 'no canvas';
  if (game.width !== image.width || game.height !== image.height)
    return `canvas ${game.width}x${game.height}, expected ${image.width}x${image.height}`;
  const reference = new OffscreenCanvas(image.width, image.height).getContext('2d');
  const shown = game.getContext('2d');
  if (!reference || !shown) return 'no 2D context';
  reference.drawImage(image, 0, 0);
  const want = new Uint32Array(reference.getImageData(0, 0, image.width, image.height).data.buffer);
  const got = new Uint32Array(shown.getImageData(0, 0, game.width, game.height).data.buffer);
  for (let i = 0; i < want.length; ++i) {
    if (want[i] !== got[i]) {
      /** @param {number | undefined} v */
      const hex = (v) => `#${((v ?? 0) >>> 0).toString(16).padStart(8, '0')}`;
      return `first different pixel at (${i % image.width}, ${Math.floor(i / image.width)}): ` +
             `expected ABGR ${hex(want[i])}, found ${hex(got[i])}`;
    }
  }
  return '';
}

/**
 * @param {string} expected
 * @param {string} actual
 */
export function firstDifferentLine(expected, actual) {
  const want = expected.split('\n');
  const got = actual.split('\n');
  for (let i = 0; i < Math.max(want.length, got.length); ++i)
    if (want[i] !== got[i]) return `line ${i + 1}\nexpected: ${want[i]}\nactual:   ${got[i]}`;
  return '';
}

/**
 * A trace line, as far as the tests read it.
 * @typedef {{ frame: number, bInPlay: number, bPaused: number, gScreenWidth: number, gFoodsLeft: number, Foods: string[],
 *             Gobbler: { pDirection: number, pSrcX: number, pSrcY: number } | null,
 *             Ghosts: { ghSrcX: number, ghSrcY: number, ghColorPointer: number }[],
 *             events: { sound?: string, flags?: number, messageBox?: string, title?: string, end?: number }[] }} TraceLine
 */
/**
 * A trace's lines, read.
 * @param {string} trace
 * @returns {TraceLine[]}
 */
export const traceLines = (trace) => trace.split('\n').filter(Boolean).map((line) => JSON.parse(line));

/**
 * A trace without its events: the browser's own platform records none.
 * @param {string} trace
 */
export const withoutEvents = (trace) => traceLines(trace).map((line) => JSON.stringify({ ...line, events: [] })).join('\n');
