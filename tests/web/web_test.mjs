// The browser build in the system's headless Chromium, served from 127.0.0.1: the page's test
// mode gives gobbler-sim's trace and pictures exactly, and the page itself plays as the
// desktop window does (menus, check marks, message box, sizes, pause, quit, full screen); bad
// options and data lists are refused; the site installs, plays offline and is served compressed.
//
// node web_test.mjs SITE_DIR GOBBLER_SIM REPLAY_DIR   (label web in ctest; exit 77: no site)
import { after, afterEach, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync, spawnSync } from 'node:child_process';
import crypto from 'node:crypto';
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import zlib from 'node:zlib';
import { AxeBuilder } from '@axe-core/playwright';
import { chromium } from 'playwright-core';
import { serveSite } from '../../scripts/serve-site.mjs';
import { WAIT, canvasDifferenceInPage, firstDifferentLine, portOf, testSite, traceLines, withoutEvents } from './harness.mjs';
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

const site = testSite({ siteDir, replayDir, simPath });
const { scratch, variants, requests, wasmName, programFolder, runSim } = site;
// Screenshots of the page on each screen, kept beside the site for a person to look at.
const shots = path.join(siteDir, '..', 'screenshots');
fs.mkdirSync(shots, { recursive: true });

// The site under /NAME/, with files replaced or taken away per variant.
/** @type {Record<string, string | null>} the next build's files, when the test puts them in */
const nextBuild = {};
Object.assign(variants, {
  deadly: { 'leveldata/level1.gob': path.join(here, 'data/deadly.gob') },
  'no-wasm': { [wasmName]: null },
  'no-list': { 'files.txt': null },
  'no-sheet': { 'gb.bmp': null },
  'own-list': { 'files.txt': path.join(scratch, 'files.txt') },  // a data list the test writes
  update: nextBuild,
});

let base = '';
/** @type {import('playwright-core').Browser | null} */
let browser = null;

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
const canvasDifference = (page, pngUrl) => page.evaluate(canvasDifferenceInPage, pngUrl);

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
 * @param {string} fragment  of the page's address: a link's
 */
async function startPlaying(page, variant, titleUrl = null, fragment = '') {
  await page.goto(`${base}/${variant}/index.html${fragment}`);
  await page.waitForSelector('#gesture:not([hidden])', WAIT);
  if (titleUrl) assert.equal(await canvasDifference(page, titleUrl), '', 'the title behind the gesture');
  // A plain click where the player sees the words: the overlay goes at the press.
  const words = await boxOf(page, '#gesture');
  await page.mouse.click(words.x + words.width / 2, words.y + words.height / 2);
  await page.waitForSelector('#gesture', { ...WAIT, state: 'hidden' });
}

before(async () => {
  base = await site.start();
  const args = ['--autoplay-policy=no-user-gesture-required'];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  browser = await chromium.launch({ executablePath: '/usr/bin/chromium', args });
});

after(async () => {
  if (browser) await browser.close();
  site.close();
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
       'Settings', 'ScreenSz', 'pageFit', 'mnuTimesHalf', 'mnuTimesOne', 'mnuTimesTwo', 'mnuThreeTimesOne',
       'SNDs', 'mnuSoundOn', 'mnuSoundOff']);
    assert.deepEqual(
      await Promise.all(['mnuEasy', 'mnuPause', 'pageFit', 'mnuTimesOne', 'mnuSoundOn', 'mnuNormal'].map((name) => checked(page, name))),
      [true, false, true, false, true, false]);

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
    assert.equal(await checked(page, 'pageFit'), false);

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

    // Looking away pauses the game as File > Pause does; the notice speaks of keys and clicks,
    // and a click on the game resumes.
    await page.evaluate(() => window.dispatchEvent(new Event('blur')));
    await page.waitForFunction(() => document.querySelector('[data-name="mnuPause"]')?.classList.contains('checked'), null, WAIT);
    await page.waitForSelector('#paused:not([hidden])', WAIT);
    assert.equal(await page.innerText('#paused'), 'Paused: press P or click to resume');
    await page.click('canvas', { position: { x: 5, y: 5 } });
    await page.waitForSelector('#paused', { ...WAIT, state: 'hidden' });
    assert.equal(await checked(page, 'mnuPause'), false, 'a click resumes through File > Pause');

    // Full screen from the button: the game area at a whole multiple; the button again leaves it.
    await page.click('#fullscreen');
    await page.waitForFunction(() => document.fullscreenElement !== null, null, WAIT);
    const [width, shownWidth, height, shownHeight] = await page.$eval('canvas', (canvas) => {
      const box = canvas.getBoundingClientRect();
      return [canvas.width, box.width * devicePixelRatio, canvas.height, box.height * devicePixelRatio];
    });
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
    assert.equal(await checked(page, 'pageFit'), true, 'the game starts again at 1:1, filling the page');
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
    await page.waitForFunction(() => !document.getElementById('box')?.hasAttribute('open'), null, WAIT);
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
    await page.waitForFunction(() => !document.getElementById('box')?.hasAttribute('open'), null, WAIT);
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
    assert.equal(await focused(), 'pageFit');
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
    await page.waitForFunction(() => !document.getElementById('box')?.hasAttribute('open'), null, WAIT);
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
 * A finger's tap on the middle of an element of the page.
 * @param {Page} page
 * @param {string} selector
 */
async function tapOn(page, selector) {
  const box = await boxOf(page, selector);
  await page.touchscreen.tap(box.x + box.width / 2, box.y + box.height / 2);
}

/**
 * @param {Page} page
 * @param {string} name
 */
const tapPad = (page, name) => tapOn(page, `#pad button[aria-label="${name}"]`);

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

  test('the page holds still as it loads: its layout shifts add up to less than 0.02 on every screen', async () => {
    for (const [name, options] of Object.entries(screens)) {
      const page = await newPage(options);
      await page.addInitScript(() => {
        window.gobblerLayoutShift = 0;
        new PerformanceObserver((list) => {
          for (const entry of /** @type {(PerformanceEntry & { value: number, hadRecentInput: boolean })[]} */ (list.getEntries()))
            if (!entry.hadRecentInput) window.gobblerLayoutShift += entry.value;
        }).observe({ type: 'layout-shift', buffered: true });
      });
      // The game's code held back until the page has drawn itself once, as on a slow network.
      /** @type {(value?: unknown) => void} */
      let letCodeIn = () => {};
      const codeHeld = new Promise((resolve) => { letCodeIn = resolve; });
      await page.route(/gobbler\.[0-9a-f]+\.wasm$/, async (route) => {
        await codeHeld;
        await route.continue();
      });
      await page.goto(`${base}/site/index.html`, { waitUntil: 'commit' });
      await page.waitForFunction(() => performance.getEntriesByType('paint').length > 0, null, WAIT);
      letCodeIn();
      await page.waitForSelector('#gesture:not([hidden])', WAIT);
      await page.waitForFunction(() => performance.getEntriesByName('gobbler-first-frame').length > 0, null, WAIT);
      const scale = await settledScale(page, name);
      // Shifts are reported with the next frames the browser draws.
      await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));
      const shift = await page.evaluate(() => window.gobblerLayoutShift);
      assert.ok(shift < 0.02, `${name}: layout shift ${shift}`);
      // The 1280x800 laptop has just the room for the game at 4x, if the lines around it give it.
      if (name === 'laptop') assert.equal(scale, 4, 'the laptop');
      await page.close();
    }
  });

  test('every game pixel is a square of the same device pixels: the screen as shown against the canvas, at six device pixel ratios', async () => {
    for (const ratio of [1, 1.25, 1.5, 2, 2.625, 3]) {
      const page = await newPage({ ...phone, deviceScaleFactor: ratio });
      await startPlaying(page, 'site');
      await settledScale(page, `at ${ratio}`);
      const screenshot = (await page.screenshot()).toString('base64');
      // Each device pixel of the canvas's box on the screen beside the game pixel it shows.
      const fault = await page.evaluate(async (png) => {
        const game = document.querySelector('canvas');
        const context = game?.getContext('2d');
        if (!game || !context) return 'no canvas';
        const image = new Image();
        image.src = `data:image/png;base64,${png}`;
        await image.decode();
        const screen = new OffscreenCanvas(image.width, image.height).getContext('2d');
        if (!screen) return 'no 2D context';
        screen.drawImage(image, 0, 0);
        const box = game.getBoundingClientRect();
        const [left, top] = [Math.round(box.left * devicePixelRatio), Math.round(box.top * devicePixelRatio)];
        const scale = Math.round(box.width * devicePixelRatio / game.width);
        const [width, height] = [game.width * scale, game.height * scale];
        const seen = new Uint32Array(screen.getImageData(left, top, width, height).data.buffer);
        const drawn = new Uint32Array(context.getImageData(0, 0, game.width, game.height).data.buffer);
        let wrong = 0;
        let first = '';
        for (let y = 0; y < height; ++y) {
          for (let x = 0; x < width; ++x) {
            if (seen[y * width + x] === drawn[Math.floor(y / scale) * game.width + Math.floor(x / scale)]) continue;
            wrong += 1;
            first ||= `(${x}, ${y})`;
          }
        }
        return wrong === 0 ? '' : `${wrong} of ${width * height} device pixels wrong, the first at ${first}, ${scale} a game pixel`;
      }, screenshot);
      assert.equal(fault, '', `at ${ratio} device pixels a CSS pixel`);
      await page.close();
    }
  });

  test('screen sizes: Fit fills the stage, the game\'s four show the game area at their size, the marks say which', async () => {
    // CSS pixels across for each item: a whole multiple of device pixels, the one nearest the
    // size that fits. A phone of 3 device pixels a CSS pixel has room for 2:1 but not for 3:1; a
    // desktop zoomed to 1.25 shows 1:1 one device pixel a game pixel.
    /** @type {Record<string, number>} the game area's pixels across at each item: Fit is the game's 1:1 */
    const gameWidths = { pageFit: 210, mnuTimesHalf: 105, mnuTimesOne: 210, mnuTimesTwo: 420, mnuThreeTimesOne: 630 };
    const sizes = [
      { screen: 'desktop', widths: { pageFit: 1050, mnuTimesHalf: 105, mnuTimesOne: 210, mnuTimesTwo: 420, mnuThreeTimesOne: 630 } },
      { screen: 'phone', widths: { pageFit: 350, mnuTimesHalf: 105, mnuTimesOne: 210, mnuTimesTwo: 280, mnuThreeTimesOne: 210 } },
      { screen: 'desktop at 1.25', options: { ...screens.desktop, deviceScaleFactor: 1.25 },
        widths: { pageFit: 1008, mnuTimesHalf: 84, mnuTimesOne: 168, mnuTimesTwo: 336, mnuThreeTimesOne: 504 } },
    ];
    for (const { screen, options = screens[screen], widths } of sizes) {
      const page = await newPage(options);
      await startPlaying(page, 'site');
      /** @type {[string, number][]} each item in turn, and Fit again */
      const steps = [...Object.entries(widths), ['pageFit', widths.pageFit]];
      for (const [name, width] of steps) {
        const what = `${screen}, ${name}`;
        if (name !== 'pageFit' || (await shown(page)).width !== 210) await choose(page, 'Settings', 'ScreenSz', name);
        const [cssWidth, gameWidth] = [width, gameWidths[name] ?? 0];
        await page.waitForFunction(({ css, game }) => {
          const canvas = document.querySelector('canvas');
          return canvas !== null && canvas.width === game && Math.abs(canvas.getBoundingClientRect().width - css) < 0.01;
        }, { css: cssWidth, game: gameWidth }, WAIT).catch(async () => {
          const seen = await shown(page);
          assert.fail(`${what}: ${seen.width} pixels shown ${seen.canvas.width} CSS px wide, expected ${gameWidth} shown ${cssWidth}`);
        });
        // Boxes are measured in 1/64 CSS pixel.
        const { canvas, stage, ratio, width: across, height: down } = await shown(page);
        /** @param {number} cssPixels */
        const wholeDevicePixels = (cssPixels) => Math.abs(cssPixels * ratio - Math.round(cssPixels * ratio)) <= ratio / 64;
        const scale = canvas.width * ratio / across;
        assert.ok(Number.isInteger(scale) && Math.abs(canvas.height * ratio - scale * down) <= ratio / 64,
          `${what}: ${scale} device pixels a game pixel, both ways`);
        for (const edge of [canvas.left, canvas.top]) assert.ok(wholeDevicePixels(edge), `${what}: an edge at ${edge}`);
        assert.ok(Math.abs(canvas.left + canvas.width / 2 - (stage.left + stage.width / 2)) <= 1, `${what}: centred across`);
        assert.ok(Math.abs(canvas.top + canvas.height / 2 - (stage.top + stage.height / 2)) <= 1, `${what}: centred down`);
        // One of the five is checked, for the eye and for a screen reader alike.
        const marks = await page.$$eval('[data-name="ScreenSz"] + ul [role=menuitemradio]', (entries) =>
          entries.map((entry) => [entry.getAttribute('data-name'), entry.getAttribute('aria-checked'), entry.classList.contains('checked')]));
        assert.deepEqual(marks, Object.keys(widths).map((item) => [item, String(item === name), item === name]), what);
        if (screen === 'desktop') await page.screenshot({ path: path.join(shots, `desktop-${name}.png`) });
      }
      await page.close();
    }
  });

  test('the first tap or key is the gesture alone: a tap leaves the title waiting, F10 and Alt reach the menu bar', async () => {
    const title = runSim({ name: 'gesture-title', variant: 'site', seed: 1, frames: 1 });
    const page = await newPage(phone);
    await page.goto(`${base}/site/index.html`);
    await page.waitForSelector('#gesture:not([hidden])', WAIT);
    await tapGame(page);
    await page.waitForFunction(() => window.gobblerCueLog.some((entry) => entry.cue === 'sounds/GAMEBEGINNING.wav'), null, WAIT);
    await framesPass(page, 5);  // a game the tap had started would have left its title by now
    assert.equal(await canvasDifference(page, title.pngUrl), '', 'the title after the first tap');
    await page.screenshot({ path: path.join(shots, 'phone-first-tap.png') });
    await page.close();

    for (const key of ['F10', 'Alt']) {
      const keys = await newPage(screens.laptop);
      await keys.goto(`${base}/site/index.html`);
      await keys.waitForSelector('#gesture:not([hidden])', WAIT);
      await keys.keyboard.press(key);
      await keys.waitForSelector('#gesture', { ...WAIT, state: 'hidden' });
      await waitForCanvas(keys, title.pngUrl);
      assert.equal(await keys.evaluate(() => document.activeElement?.getAttribute('data-name')), 'File', `${key} first`);
      await keys.keyboard.press('ArrowDown');
      assert.equal(await keys.getAttribute('[data-name="File"]', 'aria-expanded'), 'true', `${key} first, then Down`);
      await keys.close();
    }
  });

  test('menus by touch: a tap opens a menu, a tap on another title opens that one, a tap on an item chooses', async () => {
    const page = await newPage(phone);
    await startPlaying(page, 'site');
    /** @returns {Promise<string[]>} the names of the open menus and submenus */
    const open = () => page.$$eval('#menubar [aria-expanded=true]', (openers) => openers.map((opener) => opener.getAttribute('data-name') ?? ''));
    await tapOn(page, '[data-name="File"]');
    assert.deepEqual(await open(), ['File']);
    await tapOn(page, '[data-name="Settings"]');
    assert.deepEqual(await open(), ['Settings'], 'a tap on Settings while File is open');
    await tapOn(page, '[data-name="SNDs"]');
    assert.deepEqual(await open(), ['Settings', 'SNDs']);
    await page.screenshot({ path: path.join(shots, 'phone-menus.png') });
    await tapOn(page, '[data-name="File"]');
    assert.deepEqual(await open(), ['File'], 'a tap on File while Settings is open');
    await tapOn(page, '[data-name="File"]');
    assert.deepEqual(await open(), [], 'a tap on the open menu\'s title closes it');
    await tapOn(page, '[data-name="Settings"]');
    await tapOn(page, '[data-name="SNDs"]');
    await tapOn(page, '[data-name="mnuSoundOff"]');
    assert.deepEqual(await open(), []);
    await page.waitForFunction(() => document.querySelector('[data-name="mnuSoundOff"]')?.classList.contains('checked'), null, WAIT);
    assert.deepEqual(problems(page), []);
    await page.close();
  });

  test('the ended screen on a phone: Play again fits a finger, and no menu item seems to work that cannot', async () => {
    const title = runSim({ name: 'ended-title', variant: 'site', seed: 1, frames: 1 });
    const page = await newPage(phone);
    await startPlaying(page, 'site');
    for (const name of ['File', 'mnuQuit']) await tapOn(page, `[data-name="${name}"]`);
    await page.waitForSelector('#ended:not([hidden])', WAIT);
    const restart = await boxOf(page, '#restart');
    assert.ok(restart.height >= 44, `Play again is ${restart.height} CSS px high`);
    /** @param {string} name */
    const disabled = (name) => page.getAttribute(`[data-name="${name}"]`, 'aria-disabled');
    for (const name of ['File', 'mnuNew']) await tapOn(page, `[data-name="${name}"]`);
    assert.equal(await disabled('mnuEasy'), 'true', 'New Game > Easy after Quit');
    const [shade, plain] = await page.$$eval('[data-name="mnuEasy"], [data-name="Settings"]', (entries) =>
      entries.map((entry) => getComputedStyle(entry).color));
    assert.notEqual(shade, plain, 'Easy is greyed beside the name of Settings');
    await page.screenshot({ path: path.join(shots, 'phone-ended.png') });
    await tapOn(page, '[data-name="mnuEasy"]');
    assert.equal(await page.isVisible('#ended'), true, 'the ended screen stays');
    await tapOn(page, '#restart');
    await waitForCanvas(page, title.pngUrl);
    assert.equal(await disabled('mnuEasy'), null, 'the game runs again: its items work');
    assert.deepEqual(problems(page), []);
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
    assert.equal(await page.innerText('#paused'), 'Paused: tap to resume');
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

  test('installable and findable: the manifest names the game, its colours and its icons, Chromium finds nothing missing, and the page describes itself', async () => {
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
    // What a search result shows under the page's title.
    assert.match(await page.$eval('meta[name="description"]', (meta) => meta.getAttribute('content') ?? ''), /^A small arcade maze game: .{20,}/);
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

  test('an update: the next visit after a new build gets it, a tab open on the old build keeps it until reloaded, then its cache goes', async () => {
    const old = await newPage();
    await loadKept(old, 'update');
    // The builds' caches, beside the one that says which build each tab runs.
    /** @param {Page} tab */
    const buildCaches = (tab) => tab.evaluate(() => caches.keys()).then((names) => names.filter((name) => !name.startsWith('gobbler tabs ')));
    const cacheNames = () => buildCaches(old);
    assert.equal((await cacheNames()).length, 1);
    /**
     * What a file of the site holds, asked for by that tab.
     * @param {Page} tab
     * @param {string} name
     */
    const fetched = (tab, name) => tab.evaluate((file) => fetch(file).then((response) => response.ok ? response.text() : `${response.status}`), name);
    const oldLevel = await fetched(old, 'leveldata/level1.gob');
    const taken = old.evaluate(() => new Promise((resolve) => navigator.serviceWorker.addEventListener('controllerchange', () => resolve(true), { once: true })));
    // A next build: another version, another page, another first level, and the game's code
    // under another name (the old one is gone from the server).
    const nextWorker = path.join(scratch, 'next-service-worker.js');
    fs.writeFileSync(nextWorker, worker().replace(/"version":"[0-9a-f]+"/, '"version":"0123456789abcdef"').replace(`"${wasmName}",`, ''));
    const nextPage = path.join(scratch, 'next-index.html');
    fs.writeFileSync(nextPage, fs.readFileSync(path.join(siteDir, 'index.html'), 'utf8')
      .replace('<title>Gobbler</title>', '<title>Gobbler, next build</title>'));
    Object.assign(nextBuild, { 'service-worker.js': nextWorker, 'index.html': nextPage,
                               'leveldata/level1.gob': path.join(here, 'data/short.gob'), [wasmName]: null });

    // A visit in another tab is served from the stored build while the new one is stored; the
    // new worker then takes over both tabs.
    const visit = await old.context().newPage();
    await visit.goto(`${base}/update/index.html`);
    assert.equal(await visit.title(), 'Gobbler');
    assert.equal(await taken, true);
    // The open tab still gets its own build: its data, and its game's code the server lost.
    assert.equal(await fetched(old, 'leveldata/level1.gob'), oldLevel, 'the old tab\'s first level');
    assert.equal((await fetched(old, wasmName)).length > 1000, true, 'the old tab\'s game code');
    // Reloaded, the tab gets the new build; once no tab runs the old build, its cache goes.
    await visit.goto(`${base}/update/index.html`);
    assert.equal(await visit.title(), 'Gobbler, next build');
    assert.equal(await fetched(visit, 'leveldata/level1.gob'), fs.readFileSync(path.join(here, 'data/short.gob'), 'utf8'));
    assert.equal((await cacheNames()).length, 2, 'the old build stays while a tab runs it');
    await old.goto('about:blank');
    await visit.goto(`${base}/update/index.html`);
    const deadline = Date.now() + WAIT.timeout;
    for (;;) {
      const names = await buildCaches(visit);
      if (names.length === 1 && names[0]?.endsWith(' 0123456789abcdef')) break;
      if (Date.now() > deadline) assert.fail(`the old cache stayed: ${names}`);
      await visit.waitForTimeout(100);
    }
    await old.close();  // and its context, with the other tab
  });
});

// --- Replays: Share's link, the watch mode, and links the page refuses ---

/**
 * The replay a link carries, unpacked as the desktop's programs do (zlib).
 * @param {string} link
 */
const replayOf = (link) => zlib.inflateRawSync(Buffer.from(link.slice(link.indexOf('#replay=') + 8), 'base64url')).toString();

/**
 * A wait for the frames of a game to pass, and a little more: the next key then arrives at an
 * irregular moment within a frame, as a player's does.
 * @param {Page} page
 * @param {number} frames
 */
async function aPlayersPause(page, frames) {
  await framesPass(page, frames);
  await page.waitForTimeout(Math.floor(Math.random() * 180));
}

/**
 * The link Share shows, once the page has packed it.
 * @param {Page} page
 */
async function sharedLink(page) {
  await page.click('#share');
  await page.waitForSelector('#share-box[open]', WAIT);
  await page.waitForFunction(() => /** @type {HTMLInputElement} */ (document.querySelector('#share-link')).value !== '', null, WAIT);
  return page.$eval('#share-link', (field) => /** @type {HTMLInputElement} */ (field).value);
}

describe('replays', () => {
  test('a game played in the page, shared by its link, plays in gobbler-sim as it went; the watch mode ends on its picture', async () => {
    const page = await newPage();
    await page.addInitScript(() => { window.gobblerLiveTrace = []; });
    await startPlaying(page, 'deadly');
    assert.equal(await page.isVisible('#after-game'), false, 'nothing to watch before a game');
    await aPlayersPause(page, 2);
    await page.keyboard.press('Enter');  // the first game: the ghost in the corridor soon catches the hero
    await aPlayersPause(page, 2);
    await page.evaluate(() => window.dispatchEvent(new Event('blur')));  // looking away pauses it
    await page.waitForSelector('#paused:not([hidden])', WAIT);
    await aPlayersPause(page, 2);
    await page.keyboard.press('p');
    await aPlayersPause(page, 1);
    await choose(page, 'Settings', 'ScreenSz', 'mnuTimesOne');
    await aPlayersPause(page, 1);
    // Steering into the walls: the hero waits in its corner for the ghost.
    await page.keyboard.press('ArrowLeft');
    await aPlayersPause(page, 1);
    await page.keyboard.press('ArrowUp');
    // The title after the death offers the game, without hunting.
    await page.waitForSelector('#after-game:not([hidden])', { timeout: 60000 });
    assert.deepEqual(await page.$$eval('#after-game button', (buttons) => buttons.map((button) => button.textContent)),
      ['Watch the last game', 'Share']);
    await page.screenshot({ path: path.join(shots, 'replays-title-after-a-game.png') });
    await page.keyboard.press('Enter');  // the second game
    await page.waitForSelector('#after-game', { ...WAIT, state: 'hidden' });
    await aPlayersPause(page, 3);
    await choose(page, 'File', 'mnuQuit');
    await page.waitForSelector('#ended:not([hidden])', WAIT);
    assert.equal(await page.isVisible('#after-game'), true, 'the ended screen offers the last game');
    await page.screenshot({ path: path.join(shots, 'replays-ended.png') });

    const link = await sharedLink(page);
    const pageAddress = new URL(page.url());
    assert.equal(link.slice(0, link.indexOf('#')), `${pageAddress.origin}${pageAddress.pathname}`, 'the site\'s own address');
    assert.equal(await page.getAttribute('#share-link', 'readonly'), '');
    assert.equal(await page.textContent('label[for="share-link"]'), 'Replay link');
    const shareBox = await boxOf(page, '#share-box');
    const viewport = page.viewportSize() ?? { width: 0, height: 0 };
    assert.ok(Math.abs(shareBox.x + shareBox.width / 2 - viewport.width / 2) <= 1 &&
              Math.abs(shareBox.y + shareBox.height / 2 - viewport.height / 2) <= 1,
              `Share's box in the middle of the page: ${JSON.stringify(shareBox)} in ${JSON.stringify(viewport)}`);
    const replay = replayOf(link);
    const file = path.join(scratch, 'shared.replay');
    fs.writeFileSync(file, replay);
    const frames = Number(/^frames (\d+)$/m.exec(replay)?.[1]);
    const pictures = path.join(scratch, 'shared');
    const simTrace = path.join(scratch, 'shared.trace');
    // The Quit frame ends the game before it draws: the frame before it shows the last picture.
    const run = spawnSync(simPath, ['--data', programFolder('deadly'), '--input', file, '--trace', simTrace,
      '--png', pictures, '--png-frames', String(frames - 2)], { encoding: 'utf8' });
    assert.equal(run.status, 0, run.stderr);
    const simLines = fs.readFileSync(simTrace, 'utf8').split('\n').filter(Boolean);
    assert.deepEqual(JSON.parse(simLines[simLines.length - 1] ?? '{}').events.at(-1), { end: 0 }, 'the replay ends with Quit');
    const live = (await page.evaluate(() => window.gobblerLiveTrace ?? [])).join('\n');
    const played = withoutEvents(simLines.slice(0, -1).join('\n'));
    assert.equal(firstDifferentLine(played, live), '', 'gobbler-sim played the link as the live game went');
    const sim = traceLines(simLines.join('\n'));
    assert.ok(sim.some((line) => line.gScreenWidth === 210), 'the replay holds the screen size chosen');
    assert.ok(sim.some((line) => line.bPaused === -1), 'the replay holds the pause of looking away');
    await page.keyboard.press('Escape');
    await page.waitForSelector('#share-box:not([open])', { ...WAIT, state: 'attached' });

    // Watch the last game at 8 times the speed, to its end.
    await page.click('#watch-last');
    await page.waitForSelector('#watch:not([hidden])', WAIT);
    for (let i = 0; i < 3; ++i) await page.keyboard.press('+');
    await page.waitForFunction(() => document.querySelector('#watch-speed')?.textContent === '8×', null, WAIT);
    await page.waitForFunction(() => document.querySelector('#watch-where')?.textContent?.endsWith(', ended'), null, { timeout: 60000 });
    const last = `/site/scratch/shared/frame-${String(frames - 2).padStart(5, '0')}.png`;
    assert.equal(await canvasDifference(page, last), '', 'the watch mode ends on gobbler-sim\'s last picture');
    await page.screenshot({ path: path.join(shots, 'replays-watch-desktop.png') });
    const axe = await new AxeBuilder({ page }).include('#replays').analyze();
    assert.deepEqual(axe.violations.map((violation) => violation.id), [], 'axe on the watch bar');

    // Play leaves the watch mode for a game.
    await page.click('#watch-play');
    await page.waitForSelector('#watch', { ...WAIT, state: 'hidden' });
    await page.keyboard.press('Enter');
    await page.waitForFunction(() => /^Level /.test(document.querySelector('#status')?.textContent ?? ''), null, WAIT);
    assert.deepEqual(problems(page), []);
    await page.close();
  });

  test('on a phone: a game shared, its link opened, the watch mode worked by touch, then a game', async () => {
    const page = await newPage(phone);
    await page.goto(`${base}/deadly/index.html`);
    await page.waitForSelector('#gesture:not([hidden])', WAIT);
    await tapGame(page);
    await page.waitForSelector('#gesture', { ...WAIT, state: 'hidden' });
    await tapGame(page);  // a tap is Enter: a game, soon caught
    await page.waitForSelector('#after-game:not([hidden])', { timeout: 60000 });
    /** @param {string} selector */
    const tap = async (selector) => {
      const box = await boxOf(page, selector);
      await page.touchscreen.tap(box.x + box.width / 2, box.y + box.height / 2);
    };
    await tap('#share');
    await page.waitForSelector('#share-box[open]', WAIT);
    await page.waitForFunction(() => /** @type {HTMLInputElement} */ (document.querySelector('#share-link')).value !== '', null, WAIT);
    const link = await page.$eval('#share-link', (field) => /** @type {HTMLInputElement} */ (field).value);
    const frames = Number(/^frames (\d+)$/m.exec(replayOf(link))?.[1]);
    await page.screenshot({ path: path.join(shots, 'replays-share-phone.png') });
    await tap('#share-box button:not([id])');
    await page.waitForSelector('#share-box:not([open])', { ...WAIT, state: 'attached' });

    // Watched from the title, the game on it ends in its place: the session so far, ended.
    await tap('#watch-last');
    await page.waitForSelector('#watch:not([hidden])', WAIT);
    assert.ok(Number(await page.getAttribute('#watch-frame', 'max')) >= frames, 'the session up to the title it left');
    await page.waitForFunction(() => document.querySelector('#watch-where')?.textContent?.startsWith('Frame '), null, WAIT);

    await page.goto('about:blank');
    await page.goto(link);
    await page.waitForSelector('#gesture:not([hidden])', WAIT);
    await tapGame(page);
    await page.waitForSelector('#watch:not([hidden])', WAIT);
    assert.equal(await page.getAttribute('#watch-frame', 'max'), String(frames));
    await tap('#watch-pause');
    await page.waitForFunction(() => document.querySelector('#watch-pause')?.getAttribute('aria-pressed') === 'true', null, WAIT);
    const at = Number(await page.$eval('#watch-frame', (slider) => /** @type {HTMLInputElement} */ (slider).value));
    await tap('#watch-step');
    await page.waitForFunction((next) => document.querySelector('#watch-where')?.textContent?.startsWith(`Frame ${next} of`), at + 1, WAIT);
    await tapGame(page);  // a tap on the game plays again
    await page.waitForFunction(() => document.querySelector('#watch-pause')?.getAttribute('aria-pressed') === 'false', null, WAIT);
    await tap('#watch-slower');
    await page.waitForFunction(() => document.querySelector('#watch-speed')?.textContent === '1/2×', null, WAIT);
    // The game starts are marked on the slider.
    await page.waitForFunction(() => document.querySelectorAll('#watch-starts option').length > 0, null, WAIT);
    await page.screenshot({ path: path.join(shots, 'replays-watch-phone.png') });
    await tap('#watch-play');
    await page.waitForSelector('#watch', { ...WAIT, state: 'hidden' });
    await tapGame(page);
    await page.waitForFunction(() => /^Level /.test(document.querySelector('#status')?.textContent ?? ''), null, WAIT);
    assert.deepEqual(problems(page), []);
    await page.close();
  });

  test('a replay link that cannot be shown says why on the page, and the game plays on', async () => {
    /** @param {string} text */
    const packed = (text) => zlib.deflateRawSync(text).toString('base64url');
    const replay = (/** @type {string} */ body) => `replay 1\nseed 5\nlevels 0123456789abcdef\n${body}`;
    const good = packed(replay('2 key Enter\nframes 10\n'));
    const cases = [
      { fragment: good.slice(0, good.length / 2), says: /cut short or damaged/ },
      { fragment: `${good.slice(0, -2)}$!`, says: /not base64url/ },
      { fragment: packed('a'.repeat(2 << 20)), says: /larger than 1024 KiB once unpacked/ },
      { fragment: 'A'.repeat(257 * 1024), says: /longer than 256 KiB/ },
      { fragment: packed('replay 2\nseed 5\nlevels 0123456789abcdef\nframes 10\n'), says: /another version of the game's rules/ },
      { fragment: good, says: /a replay of a game on other levels/ },
      { fragment: packed(replay('frames 1000001\n')), says: /expected a frame count from 0 to 1000000/ },
      { fragment: packed(replay('12 key Enter\nframes 10\n')), says: /an event in frame 12/ },
      { fragment: packed(replay('hello there\nframes 10\n')), says: /unknown line "hello"/ },
    ];
    const page = await newPage();
    for (const [index, { fragment, says }] of cases.entries()) {
      await page.goto('about:blank');
      await startPlaying(page, 'site', null, `#replay=${fragment}`);
      await page.waitForSelector('#replay-message:not([hidden])', WAIT);
      assert.match(await textOf(page, '#replay-message'), says, fragment.slice(0, 40));
      assert.equal(await page.isVisible('#watch'), false);
      if (index === 0) {
        await page.screenshot({ path: path.join(shots, 'replays-damaged-link.png') });
        await page.keyboard.press('Enter');  // the game plays: a game starts and the word goes
        await page.waitForFunction(() => /^Level /.test(document.querySelector('#status')?.textContent ?? ''), null, WAIT);
        await page.waitForSelector('#replay-message', { ...WAIT, state: 'hidden' });
      } else {
        await framesPass(page, 2);
      }
    }
    assert.deepEqual(problems(page), []);
    await page.close();
  });
});

// --- The maze editor (editor.js, web_editor.cpp) ---
const COLUMNS = 21;
const ROWS = 19;

/**
 * Opens the editor at `address` (index.html#edit) and waits for its maze.
 * @param {Page} page
 * @param {string} address
 */
async function openEditor(page, address = `${base}/site/index.html#edit`) {
  await page.goto(address);
  // The checker's lists are filled once the maze is read, joined, checked and drawn.
  await page.waitForSelector('#editor-errors li', WAIT);
}

/**
 * Where a cell of the editor's maze lies on the page, at its middle.
 * @param {Page} page
 * @param {number} x
 * @param {number} y
 */
async function cellPoint(page, x, y) {
  const box = await boxOf(page, '#editor-maze');
  return { x: box.x + (x + 0.5) * box.width / COLUMNS, y: box.y + (y + 0.5) * box.height / ROWS };
}

/**
 * Chooses a tool and clicks the cells with it, as a player with a mouse does.
 * @param {Page} page
 * @param {string} tool
 * @param {[number, number][]} cells
 */
async function clickCells(page, tool, cells) {
  await page.check(`input[name="tool"][value="${tool}"]`);
  for (const [x, y] of cells) {
    const point = await cellPoint(page, x, y);
    await page.mouse.click(point.x, point.y);
  }
}

/**
 * The file a click on the button downloads, as bytes.
 * @param {Page} page
 * @param {string} selector
 */
async function downloaded(page, selector = '#editor-download') {
  const [download] = await Promise.all([page.waitForEvent('download', WAIT), page.click(selector)]);
  const file = await download.path();
  if (!file) throw new Error('the download has no file');
  return fs.readFileSync(file);
}

/**
 * The checker's findings as the editor lists them: errors and warnings, one text each.
 * @param {Page} page
 */
const listed = (page) => page.evaluate(() => ({
  errors: [...document.querySelectorAll('#editor-errors li')].map((item) => item.textContent ?? ''),
  warnings: [...document.querySelectorAll('#editor-warnings li')].map((item) => item.textContent ?? ''),
}));

/**
 * The colour of the editor's canvas at a cell's left edge, halfway down, where a finding marks it.
 * @param {Page} page
 * @param {number} x
 * @param {number} y
 */
const markAt = (page, x, y) => page.evaluate(([cellX = 0, cellY = 0]) => {
  const maze = /** @type {HTMLCanvasElement} */ (document.getElementById('editor-maze'));
  const side = maze.width / 21;
  const [r = 0, g = 0, b = 0] = /** @type {CanvasRenderingContext2D} */ (maze.getContext('2d'))
    .getImageData(Math.floor(cellX * side), Math.floor((cellY + 0.5) * side), 1, 1).data;
  return `#${[r, g, b].map((value) => value.toString(16).padStart(2, '0')).join('')}`;
}, [x, y]);

/**
 * The map rows of a level file.
 * @param {Buffer | string} level
 */
const mapRows = (level) => {
  const lines = level.toString('latin1').split('\r\n');
  return lines.slice(lines.indexOf('[Map]') + 1, lines.indexOf('[Map]') + 1 + ROWS);
};

describe('editor', () => {
  test('every shipped level opens in the editor and downloads as its own bytes; its maze link, opened in a new page, downloads the same', async () => {
    const page = await newPage({ viewport: { width: 1280, height: 800 } });
    await openEditor(page);
    for (let level = 1; level <= 10; ++level) {
      await page.selectOption('#start-from', String(level));
      await page.click('#editor-start');
      const file = fs.readFileSync(path.join(siteDir, 'leveldata', `level${level}.gob`));
      assert.deepEqual(await downloaded(page), file, `level ${level}`);
    }
    await page.selectOption('#start-from', '4');
    await page.click('#editor-start');
    await page.click('#editor-share');
    // The link is packed with the browser's deflate, which takes its time; then it shows.
    await page.waitForSelector('#editor-share-box:not([hidden])', WAIT);
    const link = await page.inputValue('#maze-link');
    assert.match(link, new RegExp(`^${base}/site/index\\.html#maze=[A-Za-z0-9_-]+$`));
    assert.equal(await page.getAttribute('#maze-link', 'readonly'), '');
    assert.equal(await textOf(page, 'label[for="maze-link"]'), 'Maze link');

    const linked = await newPage();
    await linked.goto(link);
    await linked.waitForSelector('#maze-offer:not([hidden])', WAIT);
    await linked.click('#offer-edit');
    await linked.waitForSelector('#editor:not([hidden])', WAIT);
    assert.deepEqual(await downloaded(linked), fs.readFileSync(path.join(siteDir, 'leveldata', 'level4.gob')));
    assert.deepEqual([...problems(page), ...problems(linked)], []);
    await linked.close();
    await page.close();
  });

  test('a maze drawn from blank by the keys alone plays, and the replay of its game carries it and plays as gobbler-sim plays the downloaded file', async () => {
    const page = await newPage({ viewport: { width: 1280, height: 800 } });
    await openEditor(page);
    // The cursor starts at (1, 1) on the focused maze.
    const keys = ['h', 'Space',                                             // the hero at (1, 1)
      'w', 'ArrowDown', 'ArrowDown', 'ArrowRight', 'Space', 'ArrowRight', 'Space', 'ArrowRight', 'Space',  // walls (2..4, 3)
      'f', 'ArrowDown', 'Space',                                            // a special food at (4, 4)
      'o', 'c', 'c', ...Array(10).fill('ArrowRight'), 'Space'];             // a sea green ghost at (14, 4)
    for (const key of keys) await page.keyboard.press(key);
    assert.match(await textOf(page, '#editor-cell'),
      /^Column 14, row 4: path; a sea green ghost's start\. Tool: Ghost's start \(O\)\.$/);
    // Ctrl+Z takes the ghost away, Ctrl+Y puts it back.
    await page.keyboard.press('Control+z');
    assert.match(await textOf(page, '#editor-cell'), /^Column 14, row 4: path\. /);
    await page.keyboard.press('Control+y');
    assert.deepEqual(await listed(page), { errors: ['None'], warnings: ['None'] });

    const drawn = await downloaded(page);
    const text = drawn.toString('latin1');
    assert.match(text, /\[NumberOfGhosts\]\r\n2\r\n\[GhostColors\]\r\n0\r\n4\r\n\[GhostXYPositions\]\r\n1005\r\n1404\r\n/);
    assert.match(text, /\[GobblerXYPosition\]\r\n0101\r\n\[NumberOfSpecialFood\]\r\n1\r\n\[SpecialFoodXYPositions\]\r\n0404\r\n/);
    // The walls joined as drawn: a piece joined right, one joined both ways, one joined left.
    assert.equal(mapRows(drawn)[3]?.slice(2, 5), '3;9');

    await page.click('#editor-play');
    await page.waitForSelector('#editor', { ...WAIT, state: 'hidden' });
    await page.waitForFunction(() => /^Level \d+, score/.test(document.getElementById('status')?.textContent ?? ''), null, WAIT);
    await page.keyboard.press('ArrowDown');
    await framesPass(page, 12);
    const replay = await page.evaluate(() => window.gobblerSessionReplay());
    // The replay carries the maze as it was downloaded, a line at a time.
    const mazeLines = replay.split('\n').filter((line) => line.startsWith('maze ')).map((line) => line.slice(5));
    assert.equal(mazeLines.map((line) => `${line}\r\n`).join(''), text);
    assert.match(replay, /menu mnuEasy/);

    // gobbler-sim plays the replay; and, on the downloaded file as its first level, the same
    // game opens on the same maze.
    const replayFile = path.join(scratch, 'drawn.replay');
    fs.writeFileSync(replayFile, replay);
    const played = path.join(scratch, 'drawn-replay.trace');
    execFileSync(simPath, ['--data', programFolder('site'), '--input', replayFile, '--trace', played], { stdio: 'pipe' });
    const folder = path.join(scratch, 'data-drawn');
    fs.cpSync(programFolder('site'), folder, { recursive: true });
    fs.writeFileSync(path.join(folder, 'leveldata', 'level1.gob'), drawn);
    fs.writeFileSync(path.join(scratch, 'easy.input'), '0 menu mnuEasy\n');
    const fromFile = path.join(scratch, 'drawn-file.trace');
    execFileSync(simPath, ['--data', folder, '--seed', '1', '--frames', '2', '--input', path.join(scratch, 'easy.input'),
      '--trace', fromFile], { stdio: 'pipe' });
    /** @param {string} file */
    const opening = (file) => {
      const line = traceLines(fs.readFileSync(file, 'utf8')).find((one) => one.bInPlay);
      assert.ok(line, `${file} has no game in play`);
      return { foodsLeft: line.gFoodsLeft, foods: line.Foods, hero: [line.Gobbler?.pSrcX, line.Gobbler?.pSrcY],
        ghosts: line.Ghosts.map((ghost) => [ghost.ghSrcX, ghost.ghSrcY, ghost.ghColorPointer]) };
    };
    const fromReplay = opening(played);
    assert.deepEqual(fromReplay, opening(fromFile));
    assert.deepEqual(fromReplay.hero, [1, 1]);
    assert.deepEqual(fromReplay.ghosts.map(([, , colour]) => colour), [0, 4]);
    // The hero was steered down in the page, and walked so in gobbler-sim's replay.
    assert.ok(traceLines(fs.readFileSync(played, 'utf8')).some((line) => (line.Gobbler?.pSrcY ?? 0) > 1), 'the hero never moved down');

    // Edit brings the maze and its history back.
    await page.click('#edit-maze');
    await page.waitForSelector('#editor:not([hidden])', WAIT);
    assert.deepEqual(await downloaded(page), drawn);
    await page.click('#editor-undo');
    const undone = (await downloaded(page)).toString('latin1');
    assert.doesNotMatch(undone, /1404/);
    // Play again ends the game in play: a new session begins on the maze as it is now.
    await page.click('#editor-play');
    await page.waitForSelector('#editor', { ...WAIT, state: 'hidden' });
    // The new session's replay holds the maze as it is now (and a seed of its own).
    await page.waitForFunction(() => !window.gobblerSessionReplay().includes('maze 1404'), null, WAIT);
    await framesPass(page, 3);
    const again = await page.evaluate(() => window.gobblerSessionReplay());
    assert.equal(again.split('\n').filter((line) => line.startsWith('maze ')).map((line) => `${line.slice(5)}\r\n`).join(''), undone);
    assert.match(again, /menu mnuEasy/);
    assert.deepEqual(problems(page), []);
    await page.close();
  });

  // Each fault drawn on a blank maze with the mouse: the checker's words on the list, the mark
  // on the cell it names, and Play refused until it is undone.
  /** @type {{ name: string, tool: string, cells: [number, number][], at: [number, number], words: RegExp }[]} */
  const faults = [
    { name: 'an open border', tool: 'path', cells: [[0, 9]], at: [0, 9], words: /the border is open at \(0, 9\)/ },
    { name: 'an unreachable dot', tool: 'wall', cells: [[2, 1], [1, 2]], at: [1, 1], words: /the hero cannot reach the dot at \(1, 1\)/ },
    { name: 'a closed pen', tool: 'wall', cells: [[10, 7]], at: [13, 7], words: /ghosts cannot get from the pen cell \(7, 7\) to \(13, 7\)/ },
  ];
  for (const fault of faults) {
    test(`${fault.name} is shown on its cell in the checker's words, and the maze cannot be played`, async () => {
      const page = await newPage({ viewport: { width: 1280, height: 800 } });
      await openEditor(page);
      const [x, y] = fault.at;
      assert.notEqual(await markAt(page, x, y), '#ff3030');
      await clickCells(page, fault.tool, fault.cells);
      const { errors } = await listed(page);
      assert.equal(errors.length, 1, errors.join('\n'));
      assert.match(errors[0] ?? '', new RegExp(`^cell \\(${x}, ${y}\\), line \\d+, column \\d+: `));
      assert.match(errors[0] ?? '', fault.words);
      assert.equal(await markAt(page, x, y), '#ff3030');
      await page.click('#editor-play');
      assert.match(await textOf(page, '#editor-message'), /^This maze cannot be played: /);
      assert.equal(await page.isVisible('#editor'), true);
      if (fault.name === 'a closed pen')
        await page.screenshot({ path: path.join(shots, 'editor-error-on-its-cell.png') });
      for (const _ of fault.cells) await page.click('#editor-undo');
      assert.deepEqual(await listed(page), { errors: ['None'], warnings: ['None'] });
      assert.notEqual(await markAt(page, x, y), '#ff3030');
      assert.deepEqual(problems(page), []);
      await page.close();
    });
  }

  test('a phone paints walls by dragging a finger, and neither scrolls nor zooms; axe finds nothing in the editor', async () => {
    const page = await newPage(phone);
    await openEditor(page);
    await page.check('input[name="tool"][value="wall"]');
    const from = await cellPoint(page, 2, 16);
    const to = await cellPoint(page, 8, 16);
    const cdp = await page.context().newCDPSession(page);
    /**
     * @param {'touchStart' | 'touchMove' | 'touchEnd'} type
     * @param {{ x: number, y: number }[]} points
     */
    const touch = (type, points) => cdp.send('Input.dispatchTouchEvent', { type, touchPoints: points });
    await touch('touchStart', [from]);
    for (let step = 1; step <= 12; ++step) await touch('touchMove', [{ x: from.x + (to.x - from.x) * step / 12, y: from.y }]);
    await touch('touchEnd', []);
    await cdp.detach();
    assert.equal(mapRows(await downloaded(page))[16]?.slice(2, 9), '3;;;;;9');
    assert.deepEqual(await page.evaluate(() => [window.scrollX, window.scrollY, window.visualViewport?.scale]), [0, 0, 1]);
    // One stroke is one step back.
    await page.click('#editor-undo');
    assert.equal(mapRows(await downloaded(page))[16]?.slice(2, 9), '0000000');
    await page.screenshot({ path: path.join(shots, 'editor-phone.png') });
    const { violations } = await new AxeBuilder({ page }).analyze();
    assert.deepEqual(violations.map((violation) => violation.id), []);
    const desktop = await newPage(screens.desktop);
    await openEditor(desktop);
    await desktop.screenshot({ path: path.join(shots, 'editor-desktop.png') });
    const found = await new AxeBuilder({ page: desktop }).analyze();
    assert.deepEqual(found.violations.map((violation) => violation.id), []);
    assert.deepEqual([...problems(page), ...problems(desktop)], []);
    await desktop.close();
    await page.close();
  });

  /** @param {string} text */
  const packed = (text) => zlib.deflateRawSync(Buffer.from(text)).toString('base64url');
  const damagedLinks = [
    { name: 'not base64url', fragment: 'maze=ab$d', words: /not base64url/ },
    { name: 'cut short', fragment: `maze=${packed('x'.repeat(300)).slice(0, 5)}`, words: /cut short or damaged/ },
    { name: 'over 64 KiB of level text', fragment: `maze=${packed('0'.repeat(64 * 1024 + 1))}`, words: /larger than 64 KiB/ },
    { name: 'no level', fragment: `maze=${packed('[LevelID]\r\n1\r\n')}`, words: /not a level the game can read \(line 1, column 1: / },
  ];
  for (const link of damagedLinks) {
    test(`a maze link ${link.name} gets its message, then the usual game`, async () => {
      const page = await newPage();
      await page.goto(`${base}/site/index.html#${link.fragment}`);
      await page.waitForSelector('#box[open]', WAIT);
      assert.match(await textOf(page, '#box-text'), /^The maze link cannot be opened: /);
      assert.match(await textOf(page, '#box-text'), link.words);
      await page.click('#box-ok');
      // The click was the gesture: the usual game's title runs, with no maze offered.
      await framesPass(page, 3);
      assert.equal(await page.isVisible('#maze-offer'), false);
      assert.equal(await page.isVisible('#editor'), false);
      assert.deepEqual(problems(page), []);
      await page.close();
    });
  }

  test('a file that is no level, or too large for one, is refused in the reader\'s words; the maze stays', async () => {
    const page = await newPage();
    await openEditor(page);
    const before = await downloaded(page);
    const files = [
      { name: 'notes.gob', buffer: Buffer.from('hello\r\n'), words: /^notes\.gob cannot be opened: line 1, column 1: / },
      { name: 'huge.gob', buffer: Buffer.alloc(64 * 1024 + 10, '0'), words: /^huge\.gob cannot be opened: it is larger than 65536 bytes$/ },
      { name: 'wide.gob', buffer: Buffer.from(fs.readFileSync(path.join(siteDir, 'leveldata', 'level2.gob'), 'latin1').replace('[Map]\r\n', '[Map]\r\n0000000000000000000000\r\n'), 'latin1'),
        words: /^wide\.gob cannot be opened: line \d+, column 22: map row 0 has more than 21 characters$/ },
    ];
    for (const file of files) {
      await page.setInputFiles('#editor-open', { name: file.name, mimeType: 'application/octet-stream', buffer: file.buffer });
      await page.waitForFunction(() => (document.getElementById('editor-message')?.textContent ?? '') !== '', null, WAIT);
      assert.match(await textOf(page, '#editor-message'), file.words);
      assert.deepEqual(await downloaded(page), before, file.name);
    }
    // A level file opens, and one step back is the maze before it.
    await page.setInputFiles('#editor-open', { name: 'level7.gob', mimeType: 'application/octet-stream',
      buffer: fs.readFileSync(path.join(siteDir, 'leveldata', 'level7.gob')) });
    await page.waitForFunction(() => (document.getElementById('editor-message')?.textContent ?? 'x') === '', null, WAIT);
    assert.deepEqual(await downloaded(page), fs.readFileSync(path.join(siteDir, 'leveldata', 'level7.gob')));
    await page.click('#editor-undo');
    assert.deepEqual(await downloaded(page), before);
    assert.deepEqual(problems(page), []);
    await page.close();
  });
});
