// The browser build in the system's headless Chromium, served from 127.0.0.1: the page's test
// mode gives gobbler-sim's trace and pictures exactly, and the page itself plays as the
// desktop window does (menus, check marks, message box, sizes, pause, quit, full screen); bad
// options and data lists are refused; the site installs, plays offline and is served compressed.
//
// node web_test.mjs SITE_DIR GOBBLER_SIM REPLAY_DIR   (label web in ctest; exit 77: no site)
import { after, afterEach, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import crypto from 'node:crypto';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import zlib from 'node:zlib';
import { AxeBuilder } from '@axe-core/playwright';
import { chromium } from 'playwright-core';
import { requestedName, sendFile, sendStatus, serveSite } from '../../scripts/serve-site.mjs';
import { request } from './http_get.mjs';

/** @typedef {import('playwright-core').Page} Page */
/** @typedef {import('playwright-core').BrowserContextOptions} Screen */

const [siteDir = '', simPath = '', replayDir = ''] = process.argv.slice(2);
const here = path.dirname(fileURLToPath(import.meta.url));
if (!siteDir || !simPath || !replayDir) {
  console.error('usage: node web_test.mjs SITE_DIR GOBBLER_SIM REPLAY_DIR');
  process.exit(2);
}
if (!fs.existsSync(path.join(siteDir, 'index.html'))) {
  console.error(`${siteDir} has no site: make web builds it`);
  process.exit(77);
}

const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'gobbler-web-'));
// Screenshots of the page on each screen, kept beside the site for a person to look at.
const shots = path.join(siteDir, '..', 'screenshots');
fs.mkdirSync(shots, { recursive: true });
// The game's code under the name the build gave it.
const wasmName = fs.readdirSync(siteDir).find((name) => /^gobbler\.[0-9a-f]+\.wasm$/.test(name)) ?? 'no gobbler.HASH.wasm';
const WAIT = { timeout: 15000 };

// --- The server: the site under /NAME/, with files replaced or taken away per variant ---
/** @type {Record<string, string | null>} the next build's files, when the test puts them in */
const nextBuild = {};
/** @type {Record<string, Record<string, string | null>>} */
const variants = {
  site: {},
  replay: { 'leveldata/level1.gob': path.join(replayDir, 'level1.gob') },
  short: { 'leveldata/level1.gob': path.join(here, 'data/short.gob') },
  'no-wasm': { [wasmName]: null },
  'no-list': { 'files.txt': null },
  'no-sheet': { 'gb.bmp': null },
  'own-list': { 'files.txt': path.join(scratch, 'files.txt') },  // a data list the test writes
  offline: {},
  update: nextBuild,
};

// Inside every variant, input/ holds the input scripts (input/replays/ the kept replays') and
// scratch/ what a test wrote.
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

/** @type {{ host: string | undefined, url: string | undefined }[]} every request the server saw: a test can tell that the page asked no other origin */
const requests = [];
// Long enough for the longest address a test gives.
const server = http.createServer({ maxHeaderSize: 256 * 1024 }, (request, response) => {
  requests.push({ host: request.headers.host, url: request.url });
  const asked = requestedName(request.url ?? '');
  if ('status' in asked) sendStatus(response, asked.status);
  else sendFile(request, response, fileFor(asked.name));
});

let base = '';
/** @type {import('playwright-core').Browser | null} */
let browser = null;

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

/**
 * gobbler-sim's trace and the pictures of its last frame (or of `pngFrames`), as files in
 * scratch: pngUrl is the first picture's address, pngUrlOf(frame) any one's.
 * @param {{ name: string, variant: string, seed: number, frames: number, input?: string, pngFrames?: number[] }} run
 */
function runSim({ variant, seed, frames, input, pngFrames = [frames - 1], name }) {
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
}

/** @type {string[]} what the pages' Content-Security-Policy refused; every test ends with none */
const policyViolations = [];
afterEach(() => assert.deepEqual(policyViolations.splice(0), [], 'the Content-Security-Policy refused these'));

/** @type {WeakMap<Page, string[]>} each page's uncaught errors */
const pageErrors = new WeakMap();
/**
 * The errors the page's scripts let through, so far.
 * @param {Page} page
 */
const problems = (page) => pageErrors.get(page) ?? [];

/**
 * A page in a browser context of its own (a phone's, say), closed with the page.
 * @param {Screen} contextOptions
 */
async function newPage(contextOptions = {}) {
  if (!browser) throw new Error('the browser has not started');
  const context = await browser.newContext(contextOptions);
  const page = await context.newPage();
  page.on('close', () => context.close().catch(() => {}));  // the browser may be closing already
  /** @type {string[]} */
  const errors = [];
  pageErrors.set(page, errors);
  page.on('pageerror', (error) => errors.push(error.message));
  await page.exposeFunction('gobblerTestPolicyViolation', (/** @type {string} */ violation) => policyViolations.push(violation));
  await page.addInitScript(() => document.addEventListener('securitypolicyviolation', (event) =>
    window.gobblerTestPolicyViolation(`${event.violatedDirective}: ${event.blockedURI} (${event.sourceFile}:${event.lineNumber})`)));
  return page;
}

/**
 * "" when the game's canvas shows the PNG's pixels exactly, else where and how it differs.
 * @param {Page} page
 * @param {string} pngUrl
 */
function canvasDifference(page, pngUrl) {
  return page.evaluate(async (url) => {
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
  }, pngUrl);
}

/**
 * Polls until the canvas shows the PNG; fails with the last difference after WAIT.
 * @param {Page} page
 * @param {string} pngUrl
 */
async function waitForCanvas(page, pngUrl) {
  const deadline = Date.now() + WAIT.timeout;
  for (;;) {
    const difference = await canvasDifference(page, pngUrl);
    if (difference === '') return;
    if (Date.now() > deadline) assert.fail(`the canvas never showed ${pngUrl}: ${difference}`);
    await page.waitForTimeout(100);
  }
}

/**
 * @param {string} expected
 * @param {string} actual
 */
function firstDifferentLine(expected, actual) {
  const want = expected.split('\n');
  const got = actual.split('\n');
  for (let i = 0; i < Math.max(want.length, got.length); ++i)
    if (want[i] !== got[i]) return `line ${i + 1}\nexpected: ${want[i]}\nactual:   ${got[i]}`;
  return '';
}

/**
 * A trace line, as far as the tests read it.
 * @typedef {{ frame: number, bInPlay: number, bPaused: number, Gobbler: { pDirection: number } | null,
 *             events: { sound?: string, flags?: number, messageBox?: string, title?: string, end?: number }[] }} TraceLine
 */
/**
 * A trace's lines, read.
 * @param {string} trace
 * @returns {TraceLine[]}
 */
const traceLines = (trace) => trace.split('\n').filter(Boolean).map((line) => JSON.parse(line));

/**
 * The text of an element of the page, '' when it has none.
 * @param {Page} page
 * @param {string} selector
 */
const textOf = async (page, selector) => (await page.textContent(selector)) ?? '';

/**
 * Waits until the page's game has finished `count` more frames (it counts them after each):
 * only then does a picture that stayed the same show that the game stood still, however slowly
 * a busy machine runs the page.
 * @param {Page} page
 * @param {number} count
 */
async function framesPass(page, count) {
  const from = await page.evaluate(() => window.gobblerFramesDone);
  await page.waitForFunction((until) => window.gobblerFramesDone >= until, from + count, WAIT);
}

/**
 * A trace without its events: the browser's own platform records none.
 * @param {string} trace
 */
const withoutEvents = (trace) => traceLines(trace).map((line) => JSON.stringify({ ...line, events: [] })).join('\n');

/**
 * Lets the frame that a run through the page holds (window.gobblerHoldAt) run.
 * @param {Page} page
 */
const releaseFrame = (page) => page.evaluate(() => {
  const release = window.gobblerRelease;
  window.gobblerRelease = null;
  if (release) release();
});

/**
 * @param {Page} page
 * @param {string} name
 */
const checked = (page, name) => page.$eval(`[data-name="${name}"]`, (item) => item.classList.contains('checked'));

/**
 * Opens the menus along the way and clicks the item, as a player does.
 * @param {Page} page
 * @param {string[]} names
 */
async function choose(page, ...names) {
  await page.click(`[data-name="${names[0]}"]`);
  for (const name of names.slice(1, -1)) await page.hover(`[data-name="${name}"]`);
  await page.click(`[data-name="${names[names.length - 1]}"]`);
}

/**
 * Where an element of the page is, as it is shown now.
 * @param {Page} page
 * @param {string} selector
 */
async function boxOf(page, selector) {
  const box = await page.locator(selector).boundingBox();
  if (!box) throw new Error(`${selector} is not shown`);
  return box;
}

/**
 * Loads the page and gives the gesture; with titleUrl, the title behind the gesture's words must
 * already be that picture.
 * @param {Page} page
 * @param {string} variant
 * @param {string | null} titleUrl
 */
async function startPlaying(page, variant, titleUrl = null) {
  await page.goto(`${base}/${variant}/index.html`);
  await page.waitForSelector('#gesture:not([hidden])', WAIT);
  if (titleUrl) assert.equal(await canvasDifference(page, titleUrl), '', 'the title behind the gesture');
  // A plain click where the player sees the words: the overlay goes at the press.
  const words = await boxOf(page, '#gesture');
  await page.mouse.click(words.x + words.width / 2, words.y + words.height / 2);
  await page.waitForSelector('#gesture', { ...WAIT, state: 'hidden' });
}

/**
 * The port a server of ours listens on.
 * @param {http.Server} listening
 */
function portOf(listening) {
  const address = listening.address();
  if (!address || typeof address === 'string') throw new Error('the server listens on no port');
  return address.port;
}

before(async () => {
  await new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(undefined)));
  base = `http://127.0.0.1:${portOf(server)}`;
  const args = ['--autoplay-policy=no-user-gesture-required'];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  browser = await chromium.launch({ executablePath: '/usr/bin/chromium', args });
});

after(async () => {
  if (browser) await browser.close();
  server.close();
  fs.rmSync(scratch, { recursive: true, force: true });
});

describe('identity', () => {
  // Seeded scripts: a special food, a ghost eaten and a death; the same on Hard, whose ghosts
  // hunt; a level's end and a game at 3:1.
  const games = [
    { name: 'game1', variant: 'replay', seed: 7, frames: 160, input: 'replays/game1.input' },
    { name: 'hard1', variant: 'replay', seed: 11, frames: 160, input: 'replays/hard1.input' },
    { name: 'level_end', variant: 'short', seed: 3, frames: 24, input: 'level_end.input' },
  ];
  for (const game of games) {
    test(`${game.name}: the page's trace and last picture are gobbler-sim's`, async () => {
      const inputFile = game.input.startsWith('replays/')
        ? path.join(replayDir, game.input.slice('replays/'.length)) : path.join(here, 'data', game.input);
      const expected = runSim({ ...game, input: inputFile });
      const page = await newPage();
      await page.goto(`${base}/${game.variant}/index.html?test=1&seed=${game.seed}&input=input/${game.input}` +
                      `&frames=${game.frames}&trace=1`);
      await page.waitForFunction(() => document.title.startsWith('Gobbler: ') || window.gobblerProblem, null, WAIT);
      assert.equal(await page.evaluate(() => window.gobblerProblem), undefined);
      assert.equal(await page.title(), `Gobbler: ${game.frames} frames`);
      const trace = await page.evaluate(() => window.gobblerTrace) ?? '';
      assert.equal(firstDifferentLine(expected.trace, trace), '', 'the trace differs');
      assert.equal(trace, expected.trace);
      assert.equal(await canvasDifference(page, expected.pngUrl), '', 'the last frame differs');

      // The cues asked for, in order, are the trace's sound events.
      const sounds = traceLines(expected.trace).flatMap((line) =>
        line.events.filter((event) => 'sound' in event).map((event) => ({ sound: event.sound, flags: event.flags })));
      assert.ok(sounds.length > 0);
      assert.deepEqual(await page.evaluate(() => window.gobblerCues), sounds);
      assert.deepEqual(problems(page), []);
      await page.close();
    });
  }

  test("game1 through the browser's own platform: its input, queue, waits and canvas give gobbler-sim's game", async () => {
    const frames = 160;
    // Before the first turns, at both ends of super mode, in the death scene, and the last frame.
    const pictures = [0, 2, 5, 30, 61, 100, 145, 146, 147, 159];
    const expected = runSim({ name: 'game1-web', variant: 'replay', seed: 7, frames,
                              input: path.join(replayDir, 'game1.input'), pngFrames: pictures });
    const page = await newPage();
    // The run stops before the frame after each picture, so that the canvas can be read.
    await holdBefore(page, pictures.map((frame) => frame + 1));
    await page.goto(`${base}/replay/index.html?test=1&platform=web&seed=7&frames=${frames}&trace=1` +
                    '&input=input/replays/game1.input');
    for (const frame of pictures.filter((frame) => frame + 1 < frames)) {
      await heldBefore(page, frame + 1);
      assert.equal(await canvasDifference(page, expected.pngUrlOf(frame)), '', `frame ${frame}`);
      await releaseFrame(page);
    }
    await page.waitForFunction(() => document.title.startsWith('Gobbler: ') || window.gobblerProblem, null, WAIT);
    assert.equal(await page.title(), `Gobbler: ${frames} frames`);
    assert.equal(await canvasDifference(page, expected.pngUrlOf(frames - 1)), '', 'the last frame');
    // The same states frame by frame; the browser's platform records no events.
    assert.equal(firstDifferentLine(withoutEvents(expected.trace), withoutEvents(await page.evaluate(() => window.gobblerTrace) ?? '')), '');
    assert.deepEqual(problems(page), []);
    await page.close();
  });

  test('a game that ends in a run through the page leaves the line of that frame, as gobbler-sim does', async () => {
    fs.writeFileSync(path.join(scratch, 'quit.input'), '0 menu mnuEasy\n3 key Up\n6 menu mnuQuit\n');
    const expected = runSim({ name: 'quit', variant: 'site', seed: 2, frames: 20, input: path.join(scratch, 'quit.input') });
    assert.equal(traceLines(expected.trace).at(-1)?.frame, 6);
    const page = await newPage();
    await page.goto(`${base}/site/index.html?test=1&platform=web&seed=2&frames=20&trace=1&input=scratch/quit.input`);
    await page.waitForFunction(() => document.title.startsWith('Gobbler: ') || window.gobblerProblem, null, WAIT);
    assert.equal(await page.title(), 'Gobbler: 6 frames');
    assert.equal(await page.evaluate(() => window.gobblerExitCode), 0);
    const trace = await page.evaluate(() => window.gobblerTrace) ?? '';
    assert.equal(firstDifferentLine(withoutEvents(expected.trace), withoutEvents(trace)), '');
    await page.close();
  });

  test('without trace=1 nothing is recorded, and a bad input line is shown on the page', async () => {
    const page = await newPage();
    await page.goto(`${base}/site/index.html?test=1&seed=1&frames=3`);
    await page.waitForFunction(() => document.title === 'Gobbler: 3 frames', null, WAIT);
    assert.equal(await page.evaluate(() => window.gobblerTrace), undefined);

    fs.writeFileSync(path.join(scratch, 'bad.input'), '0 key Enter\n2 jump Left\n');
    await page.goto(`${base}/site/index.html?test=1&seed=1&frames=3&input=scratch/bad.input`);
    await page.waitForSelector('#problem:not([hidden])', WAIT);
    assert.match(await textOf(page, '#problem'), /line 2: unknown event "jump"/);
    await page.close();
  });
});

describe('page', () => {
  test('a game in the page: title, menus and check marks, sizes, sound, pause, quit and again', async () => {
    const title = runSim({ name: 'title', variant: 'site', seed: 1, frames: 1 });
    const page = await newPage();
    await startPlaying(page, 'site', title.pngUrl);
    // After the gesture: the title picture at 1:1 and the game-beginning sound.
    await waitForCanvas(page, title.pngUrl);
    await page.waitForFunction(() => window.gobblerCueLog.some((entry) => entry.cue === 'sounds/GAMEBEGINNING.wav'), null, WAIT);
    // The bar as the game's menu table lays it out, with the check marks start-up sets.
    assert.deepEqual(await page.$$eval('#menubar [data-name]', (entries) => entries.map((entry) => entry.dataset.name)),
      ['File', 'mnuNew', 'mnuEasy', 'mnuNormal', 'mnuHard', 'mnuPause', 'sp1', 'mnuQuit',
       'Settings', 'ScreenSz', 'mnuTimesHalf', 'mnuTimesOne', 'mnuTimesTwo', 'mnuThreeTimesOne',
       'SNDs', 'mnuSoundOn', 'mnuSoundOff']);
    assert.deepEqual(
      await Promise.all(['mnuEasy', 'mnuPause', 'mnuTimesOne', 'mnuSoundOn', 'mnuNormal'].map((name) => checked(page, name))),
      [true, false, true, true, false]);

    // Enter starts a game: the hero chomps.
    await page.keyboard.press('Enter');
    await page.waitForFunction(() => window.gobblerCueLog.some((entry) => entry.cue === 'sounds/gobchomp.wav'), null, WAIT);

    await choose(page, 'File', 'mnuNew', 'mnuNormal');
    await page.waitForFunction(() => document.querySelector('[data-name="mnuNormal"]')?.classList.contains('checked'), null, WAIT);
    assert.equal(await checked(page, 'mnuEasy'), false);
    assert.equal(await page.isVisible('[data-name="mnuNormal"]'), false, 'the menu closes when an item is chosen');
    await choose(page, 'File', 'mnuNew', 'mnuEasy');
    await page.waitForFunction(() => document.querySelector('[data-name="mnuEasy"]')?.classList.contains('checked'), null, WAIT);

    // 3:1: the canvas's backing store is the game area, and the mark moves.
    await choose(page, 'Settings', 'ScreenSz', 'mnuThreeTimesOne');
    await page.waitForFunction(() => document.querySelector('canvas')?.width === 630, null, WAIT);
    assert.equal(await page.$eval('canvas', (canvas) => canvas.height), 570);
    assert.equal(await checked(page, 'mnuThreeTimesOne'), true);
    assert.equal(await checked(page, 'mnuTimesOne'), false);

    // Sounds Off stops the sound and moves the mark; On moves it back.
    await choose(page, 'Settings', 'SNDs', 'mnuSoundOff');
    await page.waitForFunction(() => document.querySelector('[data-name="mnuSoundOff"]')?.classList.contains('checked'), null, WAIT);
    assert.equal(await checked(page, 'mnuSoundOn'), false);
    await choose(page, 'Settings', 'SNDs', 'mnuSoundOn');
    await page.waitForFunction(() => document.querySelector('[data-name="mnuSoundOn"]')?.classList.contains('checked'), null, WAIT);

    // Pause holds the picture still; a second Pause resumes.
    await choose(page, 'File', 'mnuPause');
    await page.waitForFunction(() => document.querySelector('[data-name="mnuPause"]')?.classList.contains('checked'), null, WAIT);
    const still = await page.$eval('canvas', (canvas) => canvas.toDataURL());
    await framesPass(page, 3);  // a running game would have moved in these
    assert.equal(await page.$eval('canvas', (canvas) => canvas.toDataURL()), still, 'a paused game moved');
    await choose(page, 'File', 'mnuPause');
    await page.waitForFunction(() => !document.querySelector('[data-name="mnuPause"]')?.classList.contains('checked'), null, WAIT);

    // Looking away pauses the game as File > Pause does.
    await page.evaluate(() => window.dispatchEvent(new Event('blur')));
    await page.waitForFunction(() => document.querySelector('[data-name="mnuPause"]')?.classList.contains('checked'), null, WAIT);

    // Full screen from the button: the game area at a whole multiple; the button again leaves it.
    await page.click('#fullscreen');
    await page.waitForFunction(() => document.fullscreenElement !== null, null, WAIT);
    const [width, shownWidth, height, shownHeight] = await page.$eval('canvas', (canvas) =>
      [canvas.width, canvas.clientWidth, canvas.height, canvas.clientHeight]);
    assert.equal(shownWidth % width, 0, `shown ${shownWidth} wide for ${width}`);
    assert.equal(shownHeight / height, shownWidth / width);
    await page.click('#fullscreen');
    await page.waitForFunction(() => document.fullscreenElement === null, null, WAIT);
    // And from the keyboard: Alt+Enter in, F11 out; neither reaches the game.
    await page.keyboard.press('Alt+Enter');
    await page.waitForFunction(() => document.fullscreenElement !== null, null, WAIT);
    await page.keyboard.press('F11');
    await page.waitForFunction(() => document.fullscreenElement === null, null, WAIT);

    // Quit: the ended screen, whose button starts the game again at its title.
    await choose(page, 'File', 'mnuQuit');
    await page.waitForSelector('#ended:not([hidden])', WAIT);
    assert.match(await textOf(page, '#ended'), /Gobbler has ended/);
    assert.equal(await page.evaluate(() => window.gobblerExitCode), 0);
    await page.click('#restart');
    await waitForCanvas(page, title.pngUrl);
    assert.equal(await checked(page, 'mnuTimesOne'), true);
    assert.deepEqual(problems(page), []);
    await page.close();
  });

  test('"Level Complete": the Enter that closes the box never reaches the game', async () => {
    const title = runSim({ name: 'short-title', variant: 'short', seed: 1, frames: 1 });
    const page = await newPage();
    await startPlaying(page, 'short');
    await waitForCanvas(page, title.pngUrl);
    // Three quiet seconds after the game-beginning sound rest the sound; the next cue wakes it.
    await page.waitForFunction(() => window.gobblerCueLog.some((entry) => entry.rest), null, WAIT);
    await page.keyboard.press('Enter');
    await page.waitForFunction(() => window.gobblerCueLog.some((entry) => entry.cue === 'sounds/gobchomp.wav'), null, WAIT);
    await page.keyboard.press('ArrowRight');  // the one corridor: every dot
    await page.waitForSelector('#box[open]', WAIT);
    assert.deepEqual(await page.evaluate(() => window.gobblerCueLog.slice(0, 4)),
      [{ cue: 'sounds/GAMEBEGINNING.wav' }, { rest: true }, { wake: 'running' }, { cue: 'sounds/gobchomp.wav' }]);
    assert.equal(await page.textContent('#box-text'), 'Level Complete');
    assert.equal(await page.textContent('#box-title'), 'Gobbler');
    await page.keyboard.press('Enter');
    await page.waitForFunction(() => !document.querySelector('dialog')?.open, null, WAIT);
    // After the pause play ends at the title; a leaked Enter would start the next game at once.
    await waitForCanvas(page, title.pngUrl);
    await framesPass(page, 3);
    assert.equal(await canvasDifference(page, title.pngUrl), '', 'a game started after the box closed');
    await page.close();
  });

  test('a game controller: Start begins a game, the D-pad steers, A closes the message box', async () => {
    const page = await newPage();
    // One standard pad, plugged in once the page runs, whose buttons the test presses and lets go.
    await page.addInitScript(() => {
      const pad = { index: 0, buttons: Array.from({ length: 17 }, () => ({ pressed: false })), axes: [0, 0, 0, 0] };
      // The page reads only these of a Gamepad.
      navigator.getGamepads = () => [/** @type {Gamepad} */ (/** @type {unknown} */ (pad))];
      window.testPad = pad;
    });
    /**
     * A quick tap, shorter than a frame: the page must not miss it between frames.
     * @param {number} button
     */
    const tap = async (button) => {
      /** @param {{ button: number, pressed: boolean }} press */
      const press = ({ button: index, pressed }) => {
        const held = window.testPad.buttons[index];
        if (held) held.pressed = pressed;
      };
      await page.evaluate(press, { button, pressed: true });
      await page.waitForTimeout(60);
      await page.evaluate(press, { button, pressed: false });
      await page.waitForTimeout(60);
    };
    await startPlaying(page, 'short');
    await page.evaluate(() => window.dispatchEvent(new Event('gamepadconnected')));
    await tap(9);  // Start
    await page.waitForFunction(() => window.gobblerCueLog.some((entry) => entry.cue === 'sounds/gobchomp.wav'), null, WAIT);
    await tap(15);  // right on the D-pad: the one corridor
    await page.waitForSelector('#box[open]', WAIT);
    await tap(0);  // A
    await page.waitForFunction(() => !document.querySelector('dialog')?.open, null, WAIT);
    await page.close();
  });

  test('the keyboard alone: every menu, a screen size and a difficulty chosen, and the game plays on', async () => {
    const title = runSim({ name: 'keyboard-title', variant: 'site', seed: 1, frames: 1 });
    const page = await newPage(screens.laptop);
    const focused = () => page.evaluate(() => {
      const active = document.activeElement;
      return active instanceof HTMLElement ? active.dataset.name || active.id : '';
    });
    /** @param {string} name */
    const expanded = (name) => page.getAttribute(`[data-name="${name}"]`, 'aria-expanded');
    await page.goto(`${base}/site/index.html`);
    await page.waitForSelector('#gesture:not([hidden])', WAIT);
    await page.keyboard.press('Space');
    await waitForCanvas(page, title.pngUrl);

    // For a screen reader: a menubar of menus; commands, and choices with their state, named
    // without the check mark; the game area by its name.
    await page.getByRole('menubar', { name: 'Gobbler' }).waitFor(WAIT);
    assert.equal(await page.getByRole('application', { name: 'Gobbler game area' }).count(), 1);
    await page.keyboard.press('F10');
    assert.equal(await focused(), 'File');
    assert.equal(await expanded('File'), 'false');
    await page.keyboard.press('ArrowDown');
    assert.equal(await expanded('File'), 'true');
    assert.equal(await focused(), 'mnuNew');
    for (const name of ['Pause', 'Quit']) assert.equal(await page.getByRole('menuitem', { name, exact: true }).count(), 1, name);
    await page.keyboard.press('ArrowRight');
    assert.equal(await focused(), 'mnuEasy');
    assert.equal(await page.getByRole('menuitemradio', { name: 'Easy', exact: true, checked: true }).count(), 1);
    await page.keyboard.press('ArrowDown');
    await page.keyboard.press('ArrowDown');
    assert.equal(await focused(), 'mnuHard');
    await page.keyboard.press('Enter');
    await page.waitForFunction(() => window.gobblerCueLog.some((entry) => entry.cue === 'sounds/gobchomp.wav'), null, WAIT);
    assert.equal(await focused(), 'game', 'the keys go back to the game');
    /**
     * @param {string} name
     * @param {boolean} checked
     */
    const closedRadio = (name, checked) => page.getByRole('menuitemradio', { name, exact: true, checked, includeHidden: true });
    assert.equal(await closedRadio('Hard', true).count(), 1, 'Hard is checked');
    assert.equal(await closedRadio('Easy', false).count(), 1, 'Easy is not');

    // Alt and a menu's first letter open it; the arrows go round; Space chooses.
    await page.keyboard.press('Alt+s');
    assert.equal(await focused(), 'ScreenSz');
    await page.keyboard.press('Enter');
    assert.equal(await focused(), 'mnuTimesHalf');
    await page.keyboard.press('ArrowUp');
    assert.equal(await focused(), 'mnuThreeTimesOne', 'up from the first goes round to the last');
    await page.keyboard.press('ArrowUp');
    await page.keyboard.press('Space');
    await page.waitForFunction(() => document.querySelector('canvas')?.width === 420, null, WAIT);

    // Escape closes one level at a time, then gives the keys back to the game; Left and Right
    // walk the bar.
    await page.keyboard.press('F10');
    await page.keyboard.press('ArrowRight');
    assert.equal(await focused(), 'Settings');
    await page.keyboard.press('ArrowDown');
    await page.keyboard.press('ArrowDown');
    assert.equal(await focused(), 'SNDs');
    await page.keyboard.press('ArrowRight');
    assert.equal(await focused(), 'mnuSoundOn');
    await page.keyboard.press('Escape');
    assert.deepEqual([await focused(), await expanded('SNDs')], ['SNDs', 'false']);
    await page.keyboard.press('ArrowLeft');
    assert.deepEqual([await focused(), await expanded('File')], ['mnuNew', 'true'], 'Left from a menu opens the one before');
    await page.keyboard.press('Escape');
    assert.deepEqual([await focused(), await expanded('File')], ['File', 'false']);
    await page.keyboard.press('Escape');
    assert.equal(await focused(), 'game');
    // Alt alone reaches the bar and leaves it.
    await page.keyboard.press('Alt');
    assert.equal(await focused(), 'File');
    await page.keyboard.press('Alt');
    assert.equal(await focused(), 'game');

    // The game plays on, and the score line is read out as it changes.
    const chomps = await page.evaluate(() => window.gobblerCueLog.length);
    await page.keyboard.press('ArrowUp');
    await page.waitForFunction((before) => window.gobblerCueLog.length > before, chomps, WAIT);
    assert.match(await textOf(page, '#status'), /^Level 1, score \d+, \d lives?$/);
    assert.equal(await page.getAttribute('#status', 'role'), 'status');

    // The Full screen button does what it says on Enter, and the game gets no Enter from it.
    await page.focus('#fullscreen');
    await page.keyboard.press('Enter');
    await page.waitForFunction(() => document.fullscreenElement !== null, null, WAIT);
    assert.equal(await focused(), 'game', 'then the keys are the game\'s again');
    await page.focus('#fullscreen');
    await page.keyboard.press('Space');
    await page.waitForFunction(() => document.fullscreenElement === null, null, WAIT);

    // Quit from the keyboard: "Play again" has the keys.
    await page.keyboard.press('Alt+f');
    await page.keyboard.press('End');
    assert.equal(await focused(), 'mnuQuit');
    await page.keyboard.press('Enter');
    await page.waitForSelector('#ended:not([hidden])', WAIT);
    assert.equal(await focused(), 'restart');
    await page.keyboard.press('Enter');
    await page.waitForSelector('#ended', { ...WAIT, state: 'hidden' });
    assert.deepEqual(problems(page), []);
    await page.close();
  });

  test('axe finds nothing wrong: at rest, with each menu open, with the message box open, on the ended screen', async () => {
    /**
     * @param {Page} page
     * @param {string} state
     */
    const violations = async (page, state) => {
      const { violations: found } = await new AxeBuilder({ page }).analyze();
      return found.map((violation) => `${state}: ${violation.id} (${violation.nodes.map((node) => node.target).join(', ')})`);
    };
    const found = [];
    const phonePage = await newPage(phone);
    await startPlaying(phonePage, 'site');
    found.push(...await violations(phonePage, 'a phone at rest, with its pad'));
    await phonePage.close();

    const page = await newPage(screens.laptop);
    await startPlaying(page, 'short');
    found.push(...await violations(page, 'at rest'));
    for (const path of [['File'], ['File', 'mnuNew'], ['Settings'], ['Settings', 'ScreenSz'], ['Settings', 'SNDs']]) {
      await page.click(`[data-name="${path[0]}"]`);
      if (path[1]) await page.hover(`[data-name="${path[1]}"]`);
      await page.waitForSelector(`[data-name="${path[path.length - 1]}"][aria-expanded=true]`, WAIT);
      found.push(...await violations(page, path.join(' > ')));
      await page.keyboard.press('Escape');
      if (path[1]) await page.keyboard.press('Escape');
    }
    // The one corridor: the first dot where the hero starts, then every other, then "Level Complete".
    await page.keyboard.press('Enter');
    await page.waitForFunction(() => window.gobblerCueLog.some((entry) => entry.cue === 'sounds/gobchomp.wav'), null, WAIT);
    await page.keyboard.press('ArrowRight');
    await page.waitForSelector('#box[open]', WAIT);
    found.push(...await violations(page, 'the message box'));
    await page.keyboard.press('Enter');
    await page.waitForFunction(() => !document.querySelector('dialog')?.open, null, WAIT);
    await choose(page, 'File', 'mnuQuit');
    await page.waitForSelector('#ended:not([hidden])', WAIT);
    found.push(...await violations(page, 'the ended screen'));
    assert.deepEqual(found, []);
    await page.close();
  });

  test("the page's own controls keep their colours under a system theme's button colours", async () => {
    const page = await newPage(phone);
    await startPlaying(page, 'site');
    // A theme's buttons, grey on grey, as a browser may take them from the system.
    await page.evaluate(() => {
      const theme = new CSSStyleSheet();
      theme.replaceSync('button { color: rgb(128, 128, 128); background-color: rgb(128, 128, 128); }');
      document.adoptedStyleSheets = [theme];
    });
    const [bar, fullScreen, padButton] = await page.evaluate(() => ['#bar', '#fullscreen', '#pad button'].map((selector) => {
      const element = document.querySelector(selector);
      return element ? getComputedStyle(element).color : 'none';
    }));
    assert.equal(fullScreen, bar, 'the Full screen button');
    assert.equal(padButton, 'rgb(238, 238, 238)', 'the touch pad\'s buttons');
    await page.close();
  });

  test('every sound the game plays is shipped and decodes in the browser', async () => {
    // The game's cues, as src/shell/sound_cues.h names them.
    const cues = fs.readFileSync(path.join(here, '../../src/shell/sound_cues.h'), 'utf8');
    const cueFiles = [...cues.matchAll(/\\\\(sounds)\\\\(\w+\.wav)/g)].map((match) => `${match[1]}/${match[2]}`);
    assert.ok(cueFiles.length > 0, 'no cue found in sound_cues.h');
    const page = await newPage();
    await page.goto(`${base}/site/index.html?test=1&seed=1&frames=0`);
    const decoded = await page.evaluate(async () => {
      const names = (await (await fetch('files.txt')).text()).split('\n').filter((name) => name.startsWith('sounds/'));
      const context = new OfflineAudioContext(1, 1, 44100);
      return Promise.all(names.map(async (name) => {
        const buffer = await context.decodeAudioData(await (await fetch(name)).arrayBuffer());
        return { name, seconds: buffer.duration };
      }));
    });
    assert.deepEqual(decoded.map(({ name }) => name).sort(), [...new Set(cueFiles)].sort());
    for (const { name, seconds } of decoded) assert.ok(seconds > 0.05 && seconds < 10, `${name}: ${seconds} s`);
    await page.close();
  });
});

// The screens the page is tested on: phones upright and on their side, a tablet, two desktops.
/** @type {Screen} */
const phone = { viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, isMobile: true, hasTouch: true };
/** @type {Record<string, Screen>} */
const screens = {
  phone,
  'phone on its side': { ...phone, viewport: { width: 844, height: 390 } },
  tablet: { viewport: { width: 820, height: 1180 }, deviceScaleFactor: 2, isMobile: true, hasTouch: true },
  laptop: { viewport: { width: 1280, height: 800 } },
  desktop: { viewport: { width: 1920, height: 1080 } },
};

/**
 * The canvas as shown: its CSS box, the stage's, the device pixel ratio and its backing store.
 * @param {Page} page
 */
const shown = (page) => page.evaluate(() => {
  const game = document.querySelector('canvas');
  const stage = document.getElementById('stage');
  if (!game || !stage) throw new Error('the page has no canvas or no stage');
  // A DOMRect's fields, which are its prototype's getters, as plain data to hand back.
  const box = (/** @type {Element} */ element) => {
    const { left, top, width, height } = element.getBoundingClientRect();
    return { left, top, width, height };
  };
  return { canvas: box(game), stage: box(stage), ratio: devicePixelRatio, width: game.width, height: game.height,
           rendering: getComputedStyle(game).imageRendering };
});

/**
 * The canvas shows its pixels at the largest whole multiple, in device pixels, that fits the
 * stage, centred, on whole device pixels: '' when it does, else how it does not. Boxes are
 * measured in 1/64 CSS pixel.
 * @param {Awaited<ReturnType<typeof shown>>} seen
 */
function wholeMultipleFault({ canvas, stage, ratio, width, height, rendering }) {
  /**
   * @param {number} a
   * @param {number} b
   */
  const near = (a, b) => Math.abs(a - b) <= ratio / 64;
  const scale = Math.round(canvas.width * ratio / width);
  /** @param {number} s */
  const fits = (s) => s * width <= stage.width * ratio + 0.1 && s * height <= stage.height * ratio + 0.1;
  if (scale < 1 || !near(canvas.width * ratio, scale * width)) return `${canvas.width} CSS px wide is no whole multiple`;
  if (!near(canvas.height * ratio, scale * height)) return 'the height is not the same multiple';
  if (!fits(scale) || fits(scale + 1)) return `${scale}x is not the largest multiple that fits`;
  for (const edge of [canvas.left, canvas.top])
    if (!near(edge * ratio, Math.round(edge * ratio))) return `${edge} is not on whole device pixels`;
  if (Math.abs(canvas.left + canvas.width / 2 - (stage.left + stage.width / 2)) > 1) return 'not centred across';
  if (Math.abs(canvas.top + canvas.height / 2 - (stage.top + stage.height / 2)) > 1) return 'not centred down';
  if (rendering !== 'pixelated') return `drawn ${rendering}`;
  return '';
}

/**
 * Waits for the page to lay the canvas out by the rule (a stage that changed size is laid out
 * again a moment later); its scale then.
 * @param {Page} page
 * @param {string} what
 */
async function settledScale(page, what) {
  const deadline = Date.now() + WAIT.timeout;
  for (;;) {
    const seen = await shown(page);
    const fault = wholeMultipleFault(seen);
    if (fault === '') return Math.round(seen.canvas.width * seen.ratio / seen.width);
    if (Date.now() > deadline) assert.fail(`${what}: ${fault}`);
    await page.waitForTimeout(50);
  }
}

/**
 * Holds a run through the page before each of `frames` (window.gobblerHoldAt), from its start.
 * @param {Page} page
 * @param {number[]} frames
 */
const holdBefore = (page, frames) =>
  page.addInitScript((holds) => { window.gobblerHoldAt = (frame) => holds.includes(frame); }, frames);

/**
 * Waits until a run through the page holds before `frame`.
 * @param {Page} page
 * @param {number} frame
 */
const heldBefore = (page, frame) =>
  page.waitForFunction((next) => window.gobblerFrame === next && Boolean(window.gobblerRelease), frame, WAIT);

/**
 * A move a player makes in a run through the page, before its frame.
 * @typedef {{ frame: number, start?: boolean, pause?: boolean, way?: 'Up' | 'Down' | 'Left' | 'Right' }} Move
 */

/**
 * A run through the browser's own platform, held before each frame of `moves` while the move is
 * made as a player makes it: `act(page, move)` for each. The trace of every frame.
 * @param {Page} page
 * @param {Move[]} moves
 * @param {(page: Page, move: Move) => Promise<unknown>} act
 */
async function playThroughPage(page, moves, act, frames = 40) {
  await holdBefore(page, moves.map((move) => move.frame));
  await page.goto(`${base}/site/index.html?test=1&platform=web&seed=5&frames=${frames}&trace=1`);
  for (const move of moves) {
    await heldBefore(page, move.frame);
    await act(page, move);
    await releaseFrame(page);
  }
  await page.waitForFunction(() => document.title.startsWith('Gobbler: ') || window.gobblerProblem, null, WAIT);
  assert.equal(await page.evaluate(() => window.gobblerProblem), undefined);
  return await page.evaluate(() => window.gobblerTrace) ?? '';
}

/**
 * A finger drawn across the game area from its middle, as the touch screen reports it.
 * @param {Page} page
 * @param {number} dx
 * @param {number} dy
 */
async function swipe(page, dx, dy) {
  const { canvas } = await shown(page);
  const x = canvas.left + canvas.width / 2;
  const y = canvas.top + canvas.height / 2;
  const cdp = await page.context().newCDPSession(page);
  /**
   * @param {'touchStart' | 'touchMove' | 'touchEnd'} type
   * @param {{ x: number, y: number }[]} points
   */
  const touch = (type, points) => cdp.send('Input.dispatchTouchEvent', { type, touchPoints: points });
  await touch('touchStart', [{ x, y }]);
  for (let step = 1; step <= 4; ++step) await touch('touchMove', [{ x: x + dx * step / 4, y: y + dy * step / 4 }]);
  await touch('touchEnd', []);
  await cdp.detach();
}

/** @param {Page} page */
async function tapGame(page) {
  const { canvas } = await shown(page);
  await page.touchscreen.tap(canvas.left + canvas.width / 2, canvas.top + canvas.height / 2);
}

/**
 * @param {Page} page
 * @param {string} name
 */
async function tapPad(page, name) {
  const button = await boxOf(page, `#pad button[aria-label="${name}"]`);
  await page.touchscreen.tap(button.x + button.width / 2, button.y + button.height / 2);
}

describe('screens', () => {
  test('the game fills each screen at its largest whole multiple, recomputed as the screen turns and zooms', async () => {
    for (const [name, options] of Object.entries(screens)) {
      const page = await newPage(options);
      await startPlaying(page, 'site');
      const scale = await settledScale(page, name);
      await page.screenshot({ path: path.join(shots, `${name.replaceAll(' ', '-')}.png`) });
      // The examples a player can check: 5x on a 1920x1080 page; 5 device pixels a game pixel,
      // 350 CSS pixels wide, on a 390x844 phone at 3 device pixels a CSS pixel.
      if (name === 'desktop') assert.deepEqual([scale, (await shown(page)).canvas.width], [5, 1050]);
      if (name === 'phone') assert.deepEqual([scale, (await shown(page)).canvas.width], [5, 350]);
      // The touch pad and the words for fingers show on touch screens only.
      const touch = Boolean(options.hasTouch);
      assert.equal((await shown(page)).ratio, options.deviceScaleFactor ?? 1, name);
      assert.equal(await page.isVisible('#pad'), touch, `${name}: the pad`);
      assert.equal(await page.isVisible('#help .touch-words'), touch, `${name}: the words for fingers`);
      assert.equal(await page.isVisible('#help .key-words'), !touch, `${name}: the words for keys`);
      await page.close();
    }

    // Turned on its side, then moved to a screen of another device pixel ratio: laid out again
    // each time. Headless Chromium changes the ratio without announcing it, so the test announces
    // it as a browser does, on the page's own watch of the ratio.
    const page = await newPage(phone);
    await page.addInitScript(() => {
      const matchMedia = window.matchMedia.bind(window);
      window.ratioWatches = [];
      window.matchMedia = (query) => {
        const list = matchMedia(query);
        if (query.startsWith('(resolution')) window.ratioWatches.push(list);
        return list;
      };
    });
    await startPlaying(page, 'site');
    await page.setViewportSize({ width: 844, height: 390 });
    await page.waitForFunction(() => (document.querySelector('canvas')?.getBoundingClientRect().left ?? 0) > 100, null, WAIT);
    await settledScale(page, 'turned on its side');
    const cdp = await page.context().newCDPSession(page);
    await cdp.send('Emulation.setDeviceMetricsOverride', { width: 844, height: 390, deviceScaleFactor: 2, mobile: true });
    await page.waitForFunction(() => devicePixelRatio === 2, null, WAIT);
    await page.evaluate(() => window.ratioWatches.at(-1)?.dispatchEvent(new Event('change')));
    await settledScale(page, 'at 2 device pixels a CSS pixel');
    assert.equal(await page.evaluate(() => window.ratioWatches.length), 2, 'the new ratio is watched in turn');
    await page.close();
  });

  test('a phone plays by touch alone: a tap starts, swipes and the pad steer, the pad pauses, a tap resumes', async () => {
    const page = await newPage(phone);
    await page.goto(`${base}/site/index.html`);
    await page.waitForSelector('#gesture:not([hidden])', WAIT);
    assert.equal(await page.innerText('#gesture'), 'Tap to play');
    assert.match(await page.innerText('#help'), /^Swipe or use the pad/);
    await tapGame(page);
    await page.waitForSelector('#gesture', { ...WAIT, state: 'hidden' });
    await tapGame(page);  // the title says PRESS ENTER: a tap is Enter
    await page.waitForFunction(() => window.gobblerCueLog.some((entry) => entry.cue === 'sounds/gobchomp.wav'), null, WAIT);
    await swipe(page, 0, -60);
    await tapPad(page, 'Pause');
    await page.waitForSelector('#paused:not([hidden])', WAIT);
    assert.equal(await page.textContent('#paused'), 'Paused: tap to resume');
    assert.equal(await checked(page, 'mnuPause'), true, 'the pad pauses through File > Pause');
    await page.screenshot({ path: path.join(shots, 'phone-paused.png') });
    await tapGame(page);
    await page.waitForSelector('#paused', { ...WAIT, state: 'hidden' });
    assert.equal(await checked(page, 'mnuPause'), false);
    // No long-press menu, no scrolling, no zooming on the game and the pad.
    for (const part of ['#stage', '#pad'])
      assert.equal(await page.$eval(part, (element) => getComputedStyle(element).touchAction), 'none', part);
    assert.deepEqual(await page.evaluate(() => [scrollX, scrollY]), [0, 0]);
    assert.deepEqual(problems(page), []);
    await page.close();
  });

  test('the same moves by keys, by swipes and by the pad give byte-identical games', async () => {
    // Enter starts the game; four turns; a pause and a resume.
    /** @type {Move[]} */
    const moves = [
      { frame: 1, start: true }, { frame: 4, way: 'Up' }, { frame: 9, way: 'Left' }, { frame: 15, way: 'Down' },
      { frame: 21, way: 'Right' }, { frame: 26, pause: true }, { frame: 31, pause: true },
    ];
    /** @type {Record<string, [number, number]>} */
    const swipes = { Up: [0, -40], Down: [0, 40], Left: [-40, 0], Right: [40, 0] };
    const byKeys = await playThroughPage(await newPage(screens.desktop), moves, (page, move) =>
      page.keyboard.press(move.start ? 'Enter' : move.pause ? 'p' : `Arrow${move.way}`));
    const headings = traceLines(byKeys);
    assert.equal(headings[1]?.bInPlay, -1, 'Enter started a game');
    assert.deepEqual([4, 9, 15, 21].map((frame) => headings[frame]?.Gobbler?.pDirection), [2, 0, 3, 1]);
    assert.deepEqual([25, 26, 30, 31].map((frame) => headings[frame]?.bPaused), [0, -1, -1, 0]);

    const bySwipes = await playThroughPage(await newPage(phone), moves, (page, move) =>
      move.start || (move.pause && move.frame === 31) ? tapGame(page) : move.pause ? tapPad(page, 'Pause')
        : swipe(page, ...swipes[move.way ?? ''] ?? [0, 0]));
    assert.equal(firstDifferentLine(byKeys, bySwipes), '', 'swipes and taps');
    const byPad = await playThroughPage(await newPage(screens.tablet), moves, (page, move) =>
      move.start || (move.pause && move.frame === 31) ? tapGame(page) : move.pause ? tapPad(page, 'Pause')
        : tapPad(page, move.way ?? ''));
    assert.equal(firstDifferentLine(byKeys, byPad), '', 'the pad');
    assert.equal(bySwipes, byKeys);
    assert.equal(byPad, byKeys);
  });

  test('an open menu holds the game: ten seconds on Hard, no frame runs, and its command is served next', async () => {
    const page = await newPage(screens.laptop);
    await startPlaying(page, 'site');
    await choose(page, 'File', 'mnuNew', 'mnuHard');
    await page.waitForFunction(() => window.gobblerCueLog.some((entry) => entry.cue === 'sounds/gobchomp.wav'), null, WAIT);
    await framesPass(page, 1);
    await page.click('[data-name="File"]');
    const held = await page.$eval('canvas', (canvas) => canvas.toDataURL());
    const cues = await page.evaluate(() => window.gobblerCueLog.length);
    const frames = await page.evaluate(() => window.gobblerFramesDone);
    for (let second = 0; second < 10; ++second) {
      await page.waitForTimeout(1000);
      assert.equal(await page.$eval('canvas', (canvas) => canvas.toDataURL()), held, `the game moved after ${second + 1} s`);
    }
    assert.equal(await page.evaluate(() => window.gobblerFramesDone), frames, 'a frame ran while the menu was open');
    assert.equal(await page.evaluate(() => window.gobblerCueLog.length), cues, 'a sound played while the menu was open');
    await page.click('[data-name="mnuPause"]');
    await page.waitForSelector('#paused:not([hidden])', WAIT);
    assert.equal(await page.$eval('canvas', (canvas) => canvas.toDataURL()), held, 'the frame that served Pause moved');
    assert.equal(await checked(page, 'mnuPause'), true);
    // P resumes, and the game moves on.
    await page.keyboard.press('p');
    await page.waitForSelector('#paused', { ...WAIT, state: 'hidden' });
    await page.waitForFunction((still) => document.querySelector('canvas')?.toDataURL() !== still, held, WAIT);
    await page.close();
  });
});

describe('problems', () => {
  test('a page served without its .wasm or its data list, or given bad options, says so in the page', async () => {
    const cases = [
      { url: 'no-wasm/index.html', says: /gobbler\.[0-9a-f]+\.wasm: 404/ },
      { url: 'no-list/index.html', says: /data list could not be loaded .*files\.txt: 404/ },
      { url: 'site/index.html?test=1&seed=-1', says: /seed: expected a whole number from 0 to \d+, found "-1"/ },
      { url: 'site/index.html?test=1&seed=1&frames=many', says: /frames: expected a whole number from 0 to 1000000, found "many"/ },
      { url: 'site/index.html?test=1&seed=1&input=input/none.input', says: /input script could not be loaded .*404/ },
      { url: 'site/index.html?test=1&seed=1&input=scratch/huge.input',
        says: /input script could not be loaded \(scratch\/huge\.input: more than 33554432 bytes\)/ },
    ];
    // Comments alone, past the 32 MB an input script may hold.
    fs.writeFileSync(path.join(scratch, 'huge.input'), '# a comment, and nothing else\n'.repeat(1200000));
    const page = await newPage();
    for (const { url, says } of cases) {
      await page.goto(`${base}/${url}`);
      await page.waitForSelector('#problem:not([hidden])', WAIT);
      assert.match(await textOf(page, '#problem'), says, url);
    }
    await page.close();
  });

  test('a missing sprite sheet gets the desktop\'s message, then the ended screen', async () => {
    const expected = runSim({ name: 'no-sheet', variant: 'no-sheet', seed: 1, frames: 1, pngFrames: [0] });
    const box = traceLines(expected.trace)[0]?.events.find((event) => 'messageBox' in event);
    assert.ok(box, 'gobbler-sim shows a box');
    const page = await newPage();
    await page.goto(`${base}/no-sheet/index.html`);
    await page.waitForSelector('#gesture:not([hidden])', WAIT);
    await page.keyboard.press('Space');
    await page.waitForSelector('#box[open]', WAIT);
    // The same message, naming the page's program folder where gobbler-sim names its own.
    assert.equal(await page.textContent('#box-text'), box.messageBox?.replace(programFolder('no-sheet'), '/gobbler'));
    assert.equal(await page.textContent('#box-title'), box.title);
    await page.click('#box-ok');
    await page.waitForSelector('#ended:not([hidden])', WAIT);
    assert.equal(await page.evaluate(() => window.gobblerExitCode), 1);
    await page.close();
  });

  /**
   * A case: the test mode's options on the site, or the data list that the variant own-list
   * serves, and the whole message the page must show.
   * @typedef {{ options?: Record<string, string>, list?: string, says: string }} Refusal
   */

  /** @param {Refusal} refusal */
  const addressOf = ({ options = {}, list }) => {
    if (list !== undefined) fs.writeFileSync(path.join(scratch, 'files.txt'), list);
    return list !== undefined ? `${base}/own-list/index.html` : `${base}/site/index.html?${new URLSearchParams({ test: '1', ...options })}`;
  };

  /**
   * Shows each case's message, and checks that the page's script then stays idle: a refusal
   * leaves nothing running.
   * @param {Refusal[]} cases
   */
  async function expectRefusals(cases) {
    const page = await newPage();
    const session = await page.context().newCDPSession(page);
    await session.send('Performance.enable');
    const scriptSeconds = async () =>
      (await session.send('Performance.getMetrics')).metrics.find((metric) => metric.name === 'ScriptDuration')?.value ?? 0;
    for (const refusal of cases) {
      await page.goto(addressOf(refusal));
      await page.waitForSelector('#problem:not([hidden])', WAIT);
      assert.equal(await page.textContent('#problem'), refusal.says, JSON.stringify(refusal).slice(0, 200));
      const before = await scriptSeconds();
      await page.waitForTimeout(300);
      const busy = await scriptSeconds() - before;
      assert.ok(busy < 0.03, `${JSON.stringify(refusal).slice(0, 200)}: ${(busy * 1000).toFixed(0)} ms of script in 300 ms after the refusal`);
    }
    assert.deepEqual(problems(page), []);
    await page.close();
  }

  /**
   * A value as the messages show it: its first 40 characters, none cut in half.
   * @param {string} value
   */
  const cut = (value) => (Array.from(value).length > 40 ? `${Array.from(value).slice(0, 40).join('')}…` : value);
  /**
   * @param {string} name
   * @param {string | number} max
   * @param {string} found
   */
  const wholeNumber = (name, max, found) => `${name}: expected a whole number from 0 to ${max}, found "${cut(found)}"`;
  /** @param {string} found */
  const insideTheSite = (found) => `input: expected a relative path inside the site, found "${cut(found)}"`;
  /**
   * @param {number} line
   * @param {string} found
   */
  const listLine = (line, found) => `files.txt, line ${line}: expected a relative path inside the site, found "${cut(found)}".`;
  const seedMax = '18446744073709551615';

  test('numbers: a seed or a frame count out of range or not a whole number is refused', async () => {
    await expectRefusals([
      { options: { seed: '18446744073709551616' }, says: wholeNumber('seed', seedMax, '18446744073709551616') },
      { options: { seed: '' }, says: wholeNumber('seed', seedMax, '') },
      { options: { seed: '0x10' }, says: wholeNumber('seed', seedMax, '0x10') },
      { options: { frames: '1000001' }, says: wholeNumber('frames', 1000000, '1000001') },
      { options: { frames: '1.5' }, says: wholeNumber('frames', 1000000, '1.5') },
      { options: { frames: '+5' }, says: wholeNumber('frames', 1000000, '+5') },
    ]);
  });

  test('paths: an input or a data list line that is not a relative path inside the site is refused', async () => {
    const inputs = ['../index.html', 'input/../input/level_end.input', 'input//level_end.input', 'input/./level_end.input',
                    'https:input/level_end.input', 'data:,0 key Enter', '/site/input/level_end.input', 'input\\level_end.input'];
    await expectRefusals([
      ...inputs.map((input) => ({ options: { input }, says: insideTheSite(input) })),
      { list: 'gb.bmp\n../index.html\n', says: listLine(2, '../index.html') },
      { list: '/site/gb.bmp\n', says: listLine(1, '/site/gb.bmp') },
      { list: 'gb.bmp\nleveldata//level1.gob\n', says: listLine(2, 'leveldata//level1.gob') },
      { list: 'gb.bmp\r\n', says: listLine(1, 'gb.bmp\r') },
    ]);
  });

  test('origins: an input or a data list line naming another origin is refused, and never asked for', async () => {
    // The same server by another name is another origin.
    const elsewhere = `localhost:${new URL(base).port}`;
    requests.length = 0;
    await expectRefusals([
      ...[`http://${elsewhere}/site/input/level_end.input`, `//${elsewhere}/site/input/level_end.input`]
        .map((input) => ({ options: { input }, says: insideTheSite(input) })),
      ...[`http://${elsewhere}/site/gb.bmp`, `//${elsewhere}/site/gb.bmp`]
        .map((line) => ({ list: `gb.bmp\n${line}\n`, says: listLine(2, line) })),
    ]);
    assert.ok(requests.length > 0);
    assert.deepEqual(requests.filter((request) => request.host !== new URL(base).host), []);
  });

  test('sizes: a long value is cut in the message, and a trace that would pass 64 MB is refused at once', async () => {
    await expectRefusals([
      { options: { seed: '9'.repeat(60000) }, says: wholeNumber('seed', seedMax, '9'.repeat(60000)) },
      { options: { input: 'a/'.repeat(30000) }, says: insideTheSite('a/'.repeat(30000)) },
      { list: `../${'a'.repeat(60000)}\n`, says: listLine(1, `../${'a'.repeat(60000)}`) },
      // Cut after whole characters, however many bytes each takes.
      { options: { seed: 'é'.repeat(50) }, says: wholeNumber('seed', seedMax, 'é'.repeat(50)) },
      { options: { input: '\u{1F34E}'.repeat(45) }, says: insideTheSite('\u{1F34E}'.repeat(45)) },
      { list: `${'€'.repeat(41)}\n`, says: listLine(1, '€'.repeat(41)) },
      { options: { frames: '1000000', trace: '1' }, says: 'The trace would pass 64 MB: ask for fewer frames, or for no trace.' },
    ]);
  });
});

describe('site', () => {
  // The site's files as the build wrote them, without the compressed copies.
  const siteFiles = () => fs.readdirSync(siteDir, { recursive: true, withFileTypes: true })
    .filter((entry) => entry.isFile())
    .map((entry) => path.relative(siteDir, path.join(entry.parentPath, entry.name)))
    .filter((name) => !/\.(gz|br)$/.test(name)).sort();
  const worker = () => fs.readFileSync(path.join(siteDir, 'service-worker.js'), 'utf8');
  const workerBuild = () => JSON.parse(worker().match(/^const BUILD = (.*);$/m)?.[1] ?? 'null');

  test("the page's policy: the site's own scripts and styles alone, nothing inline, and the browser holds to it", async () => {
    const written = fs.readFileSync(path.join(siteDir, 'index.html'), 'utf8');
    assert.equal(written.match(/<meta http-equiv="Content-Security-Policy" content="([^"]*)">/)?.[1],
      "default-src 'self'; script-src 'self' 'wasm-unsafe-eval'; style-src 'self'; connect-src 'self'; img-src 'self' data:");
    assert.doesNotMatch(written, /<script(?![^>]*\ssrc=)|<style|\sstyle=|\son[a-z]+=/i, 'inline script or style in index.html');
    const page = await newPage();
    await page.goto(`${base}/site/index.html`);
    await page.waitForSelector('#gesture:not([hidden])', WAIT);
    await page.evaluate(() => {
      const inline = document.createElement('script');
      inline.textContent = 'document.title = "inline"';
      document.body.append(inline);
    });
    assert.equal(await page.title(), 'Gobbler');
    const deadline = Date.now() + WAIT.timeout;  // the policy's report comes as an event
    while (policyViolations.length === 0 && Date.now() < deadline) await page.waitForTimeout(50);
    assert.deepEqual(policyViolations.splice(0).map((violation) => violation.split(':')[0]), ['script-src-elem']);
    await page.close();
  });

  test('the build names the code by its content, lists the whole site for the worker, and compresses the files', () => {
    const page = fs.readFileSync(path.join(siteDir, 'index.html'), 'utf8');
    const named = siteFiles().filter((name) => /\.[0-9a-f]{16}\.\w+$/.test(name));
    // The game's code, the style and every room of the page.
    const rooms = fs.readdirSync(path.join(here, '../../src/platform/web/site'))
      .filter((name) => name.endsWith('.js') && name !== 'service-worker.js');
    assert.ok(rooms.includes('page.js'));
    assert.deepEqual(named.map((name) => name.replace(/\.[0-9a-f]{16}\./, '.')).sort(),
      ['gobbler.js', 'gobbler.wasm', 'page.css', ...rooms].sort());
    for (const name of named) {
      const digest = crypto.createHash('sha256').update(fs.readFileSync(path.join(siteDir, name))).digest('hex');
      assert.equal(name.split('.')[1], digest.slice(0, 16), `${name} is not named by its content`);
      assert.ok(page.includes(`"${name}"`), `index.html does not name ${name}`);
    }
    assert.deepEqual(workerBuild().files, siteFiles().filter((name) => name !== 'service-worker.js'));
    assert.match(workerBuild().version, /^[0-9a-f]{16}$/);
    for (const name of siteFiles().filter((file) => /\.(html|js|css|wasm|txt|gob|webmanifest)$/.test(file))) {
      const bytes = fs.readFileSync(path.join(siteDir, name));
      assert.deepEqual(zlib.gunzipSync(fs.readFileSync(path.join(siteDir, `${name}.gz`))), bytes, `${name}.gz`);
      assert.deepEqual(zlib.brotliDecompressSync(fs.readFileSync(path.join(siteDir, `${name}.br`))), bytes, `${name}.br`);
    }
  });

  test('the server sends what the request accepts, and lets browsers keep content-named files for good', async () => {
    /**
     * @param {string} name
     * @param {http.OutgoingHttpHeaders} headers
     */
    const get = (name, headers, from = `${base}/site`) =>
      request(new URL(from).origin, `${new URL(from).pathname.replace(/\/$/, '')}/${name}`, { headers });
    /** @type {Record<string, (bytes: Buffer) => Buffer>} */
    const decode = { br: zlib.brotliDecompressSync, gzip: zlib.gunzipSync, none: (bytes) => bytes };
    const wasm = fs.readFileSync(path.join(siteDir, wasmName));
    for (const [accepts, encoding] of [['gzip, deflate, br', 'br'], ['gzip', 'gzip'], ['br;q=0, gzip', 'gzip'], ['', undefined]]) {
      const response = await get(wasmName, { 'Accept-Encoding': accepts });
      assert.equal(response.headers['content-encoding'], encoding, `Accept-Encoding: ${accepts}`);
      assert.equal(response.headers['content-type'], 'application/wasm');
      assert.equal(response.headers['cache-control'], 'public, max-age=31536000, immutable');
      assert.deepEqual(decode[encoding ?? 'none']?.(response.body), wasm, `Accept-Encoding: ${accepts}`);
    }
    const page = await get('index.html', { 'Accept-Encoding': 'br' });
    assert.equal(page.headers['cache-control'], 'no-cache');
    assert.equal(page.headers['content-type'], 'text/html; charset=utf-8');
    const again = await get('index.html', { 'Accept-Encoding': 'br', 'If-None-Match': page.headers.etag });
    assert.equal(again.status, 304);
    assert.equal((await get('manifest.webmanifest', {})).headers['content-type'], 'application/manifest+json');

    // make web-run's server: the site at its root, nothing outside it.
    const own = await serveSite(siteDir);
    const root = `http://127.0.0.1:${portOf(own)}`;
    try {
      assert.deepEqual((await get('', {}, root)).body, fs.readFileSync(path.join(siteDir, 'index.html')));
      // The build's own files lie beside the site.
      assert.equal((await get('..%2F..%2Fbuild.ninja', {}, `${root}/icons`)).status, 404);
    } finally {
      own.close();
    }
  });

  /**
   * The page controlled by the site's service worker, once it has stored the site.
   * @param {Page} page
   * @param {string} variant
   */
  async function loadKept(page, variant) {
    await page.goto(`${base}/${variant}/index.html`);
    await page.waitForSelector('#gesture:not([hidden])', WAIT);
    await page.waitForFunction(() => navigator.serviceWorker.controller !== null, null, WAIT);
  }

  test('installable: the manifest names the game, its colours and its icons, and Chromium finds nothing missing', async () => {
    const page = await newPage();
    await loadKept(page, 'site');
    const session = await page.context().newCDPSession(page);
    // The tests' browser contexts are incognito, where nothing installs; nothing else may be missing.
    const { installabilityErrors } = await session.send('Page.getInstallabilityErrors');
    assert.deepEqual(installabilityErrors.filter((error) => error.errorId !== 'in-incognito'), []);
    const manifest = await session.send('Page.getAppManifest');
    assert.deepEqual(manifest.errors, []);
    /** @type {{ name: string, short_name: string, display: string, theme_color: string, background_color: string, icons: { src: string, sizes: string }[] }} */
    const { name, short_name: shortName, display, theme_color: theme, background_color: background, icons } = JSON.parse(manifest.data ?? '{}');
    assert.deepEqual({ name, shortName, display, theme, background }, {
      name: 'Gobbler', shortName: 'Gobbler', display: 'standalone', theme: '#000000', background: '#2b2b2b' });
    for (const icon of icons) {
      const png = fs.readFileSync(path.join(siteDir, icon.src));
      assert.equal(`${png.readUInt32BE(16)}x${png.readUInt32BE(20)}`, icon.sizes, icon.src);
    }
    assert.deepEqual(icons.map((icon) => icon.sizes), ['192x192', '512x512']);
    await page.close();
  });

  test('offline: once the site is stored, the page loads and plays without the server', async () => {
    const page = await newPage();
    await loadKept(page, 'offline');
    await page.context().setOffline(true);
    requests.length = 0;
    await startPlaying(page, 'offline');
    await page.keyboard.press('Enter');
    await page.waitForFunction(() => window.gobblerCueLog.some((entry) => entry.cue === 'sounds/gobchomp.wav'), null, WAIT);
    assert.deepEqual(requests, []);
    assert.deepEqual(problems(page), []);
    await page.close();
  });

  test('an update: the next visit after a new build gets the new files, and the old cache is gone', async () => {
    const page = await newPage();
    await loadKept(page, 'update');
    const cacheNames = () => page.evaluate(() => caches.keys());
    assert.equal((await cacheNames()).length, 1);
    // A next build: another version, another page.
    const nextWorker = path.join(scratch, 'next-service-worker.js');
    fs.writeFileSync(nextWorker, worker().replace(/"version":"[0-9a-f]+"/, '"version":"0123456789abcdef"'));
    const nextPage = path.join(scratch, 'next-index.html');
    fs.writeFileSync(nextPage, fs.readFileSync(path.join(siteDir, 'index.html'), 'utf8')
      .replace('<title>Gobbler</title>', '<title>Gobbler, next build</title>'));
    Object.assign(nextBuild, { 'service-worker.js': nextWorker, 'index.html': nextPage });

    // This visit is served from the stored build while the new one is stored.
    await page.goto(`${base}/update/index.html`);
    assert.equal(await page.title(), 'Gobbler');
    const deadline = Date.now() + WAIT.timeout;
    while (!(await cacheNames()).every((name) => name.endsWith(' 0123456789abcdef')))
      if (Date.now() > deadline) assert.fail(`the old cache stayed: ${await cacheNames()}`);
      else await page.waitForTimeout(100);
    assert.equal((await cacheNames()).length, 1);
    await page.goto(`${base}/update/index.html`);
    assert.equal(await page.title(), 'Gobbler, next build');
    await page.close();
  });
});
