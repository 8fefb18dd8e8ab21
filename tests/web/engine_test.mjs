// The page in one browser engine (engines.mjs: chromium, firefox or webkit), through the small
// driver every engine shares, so that each case is written once: the title after the gesture,
// keys that start and steer a game, the menus by keyboard alone, the test mode's trace and the
// browser's own platform giving gobbler-sim's game byte for byte and pixel for pixel, replay and
// maze links packed and read with the engine's own deflate, a replay link watched to gobbler-sim's
// last picture and a maze link played, a reload with the server gone after
// one visit, and a touch screen whose pad, taps and swipes play as the keys do. Every case ends with no policy violation and no error in the page. What only
// Chromium can do here (axe, Lighthouse, fractional pixel ratios, phone-width windows) is in
// web_test.mjs.
//
// node engine_test.mjs ENGINE SITE_DIR GOBBLER_SIM REPLAY_DIR   (labels web, web-firefox,
// web-webkit in ctest; exit 77: no site)
import { after, afterEach, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import zlib from 'node:zlib';
import { ENGINE_NAMES, launchEngine } from './engines.mjs';
import { WAIT, canvasDifferenceInPage, firstDifferentLine, testSite, traceLines, withoutEvents } from './harness.mjs';

/** @typedef {import('./engines.mjs').Engine} Engine */
/** @typedef {import('./engines.mjs').EnginePage} EnginePage */
/** @typedef {import('./engines.mjs').Screen} Screen */

const [engineName = '', siteDir = '', simPath = '', replayDir = ''] = process.argv.slice(2);
const name = ENGINE_NAMES.find((known) => known === engineName);
if (!name || !siteDir || !simPath || !replayDir) {
  console.error(`usage: node engine_test.mjs ${ENGINE_NAMES.join('|')} SITE_DIR GOBBLER_SIM REPLAY_DIR`);
  process.exit(2);
}
if (!fs.existsSync(path.join(siteDir, 'index.html'))) {
  console.error(`${siteDir} has no site: make web builds it`);
  process.exit(77);
}

// Screenshots of the page in each engine, kept beside the site for a person to look at.
const shots = path.join(siteDir, '..', 'screenshots');
fs.mkdirSync(shots, { recursive: true });

const here = path.dirname(fileURLToPath(import.meta.url));
const site = testSite({ siteDir, replayDir, simPath });

/** The screens of the cases: a laptop's, and a tablet's whose main pointer is a finger. */
const screens = /** @type {const} */ ({
  laptop: { width: 1280, height: 800, ratio: 1, touch: false },
  tablet: { width: 820, height: 1180, ratio: 2, touch: true },
});

let base = '';
/** @type {Engine | null} */
let engine = null;

before(async () => {
  base = await site.start();
  engine = await launchEngine(name, site);
});

after(async () => {
  await engine?.close();
  site.close();
});

// What the page's policy refused, its uncaught errors and the errors it logged (where the
// engine lets the test see them): none in any case.
afterEach(() => assert.deepEqual(engine?.faults.splice(0), [], `${name}: the page's faults`));

/**
 * What the function makes of a page on the screen for the case, closed after it however it ends.
 * A page that the browser itself lost (its web process died) gets one more go in a new browser,
 * with what the browser said printed: a second loss fails the case.
 * @template R
 * @param {Screen} screen
 * @param {(page: EnginePage) => Promise<R>} use
 */
async function onPage(screen, use) {
  if (!engine) throw new Error('the engine has not started');
  try {
    return await onPageOnce(engine, screen, use);
  } catch (error) {
    if (!await engine.lostThePage()) throw error;
    console.log(`# ${name} lost the page; the case goes once more. ${String(error).replaceAll('\n', '\n# ')}`);
    return onPageOnce(engine, screen, use);
  }
}

/**
 * @template R
 * @param {Engine} currentEngine
 * @param {Screen} screen
 * @param {(page: EnginePage) => Promise<R>} use
 */
async function onPageOnce(currentEngine, screen, use) {
  const page = await currentEngine.open(screen);
  /** @param {unknown} error */
  const withBrowserOutput = (error) => {
    const output = currentEngine.browserOutput();
    if (output && error instanceof Error) error.message += `\nThe browser said:\n${output}`;
    return error;
  };
  let result;
  try {
    result = await use(page);
  } catch (error) {
    // The case's own failure is the one to see.
    const closing = await page.close().then(() => '', (closeError) => `\nClosing the page then failed too: ${closeError}`);
    if (error instanceof Error) error.message += closing;
    throw withBrowserOutput(error);
  }
  await page.close().catch((error) => { throw withBrowserOutput(error); });
  return result;
}

/**
 * Waits for a sound the game asked for.
 * @param {EnginePage} page
 * @param {string} cue
 */
const heard = (page, cue) =>
  page.waitFor(cue, (wanted) => window.gobblerCueLog.some((entry) => entry.cue === wanted), cue);

/**
 * Waits until the canvas shows the PNG; fails with the last difference.
 * @param {EnginePage} page
 * @param {string} pngUrl
 */
async function waitForCanvas(page, pngUrl) {
  const deadline = Date.now() + WAIT.timeout;
  for (;;) {
    const difference = await page.evaluate(canvasDifferenceInPage, pngUrl);
    if (difference === '') return;
    if (Date.now() > deadline) assert.fail(`the canvas never showed ${pngUrl}: ${difference}`);
    await page.waitFor('a frame', (from) => window.gobblerFramesDone > from, await page.evaluate(() => window.gobblerFramesDone, null));
  }
}

/**
 * Waits until a test run ends, and its trace.
 * @param {EnginePage} page
 * @param {number} frames
 */
async function traceOfRun(page, frames) {
  await page.waitFor('the run to end', () => document.title.startsWith('Gobbler: ') || window.gobblerProblem, null);
  assert.equal(await page.evaluate(() => window.gobblerProblem ?? '', null), '');
  assert.equal(await page.evaluate(() => document.title, null), `Gobbler: ${frames} frames`);
  return page.evaluate(() => window.gobblerTrace ?? '', null);
}

/**
 * Loads the variant's page and gives the gesture the screen asks for: a click or a tap where
 * the player sees the words.
 * @param {EnginePage} page
 * @param {string} variant
 */
async function startPlaying(page, variant) {
  await page.goto(`${base}/${variant}/index.html`);
  await page.waitFor('the gesture screen', () => !document.getElementById('gesture')?.hidden, null);
  await (page.screen.touch ? page.tapOn('#gesture') : page.clickOn('#gesture'));
  await gameRunning(page);
}

/**
 * Waits until the gesture screen has gone and the game has run a frame: from then on it takes keys.
 * @param {EnginePage} page
 */
const gameRunning = (page) =>
  page.waitFor('the game to run', () => document.getElementById('gesture')?.hidden && window.gobblerFramesDone > 0, null);

/**
 * The menu item or control that has the keys: its name in the menu table, or its id.
 * @param {EnginePage} page
 */
const focused = (page) => page.evaluate(() => {
  const active = document.activeElement;
  return active instanceof HTMLElement ? active.dataset.name || active.id : '';
}, null);

/**
 * @param {EnginePage} page
 * @param {string} item
 */
const checked = (page, item) =>
  page.evaluate((query) => document.querySelector(`[data-name="${query}"]`)?.classList.contains('checked') ?? false, item);

/**
 * Holds a run through the page before each of `frames`, from its start.
 * @param {EnginePage} page
 * @param {number[]} frames
 */
const holdBefore = (page, frames) =>
  page.addInitScript((holds) => { window.gobblerHoldAt = (frame) => holds.includes(frame); }, frames);

/**
 * Waits until a run through the page holds before `frame`; then lets it run on.
 * @param {EnginePage} page
 * @param {number} frame
 * @param {() => Promise<unknown>} whileHeld
 */
async function atHeldFrame(page, frame, whileHeld) {
  await page.waitFor(`the run held before frame ${frame}`,
    (next) => window.gobblerFrame === next && Boolean(window.gobblerRelease), frame);
  await whileHeld();
  await page.evaluate(() => {
    const release = window.gobblerRelease;
    window.gobblerRelease = null;
    if (release) release();
  }, null);
}

describe(name, () => {
  test('the title after the gesture as gobbler-sim draws it; Enter starts a game and the arrows steer it to "Level Complete"', async () => {
    const title = site.runSim({ name: 'short-title', variant: 'short', seed: 1, frames: 1 });
    await onPage(screens.laptop, async (page) => {
      await startPlaying(page, 'short');
      await waitForCanvas(page, title.pngUrl);
      await page.screenshot(path.join(shots, `${name}-title.png`));
      // The page's own button in the bar's colours, whatever the system's theme gives buttons.
      assert.deepEqual(await page.evaluate(() => ['#bar', '#fullscreen'].map((query) => {
        const element = document.querySelector(query);
        return element ? getComputedStyle(element).color : 'none';
      }), null), ['rgb(0, 0, 0)', 'rgb(0, 0, 0)'], 'the bar and the Full screen button');
      await page.press('Enter');
      await heard(page, 'sounds/gobchomp.wav');
      await page.press('ArrowRight');  // the one corridor: every dot
      await page.waitFor('the message box', () => document.getElementById('box')?.hasAttribute('open'), null);
      assert.equal(await page.textOf('#box-text'), 'Level Complete');
      await page.screenshot(path.join(shots, `${name}-level-complete.png`));
      await page.press('Enter');
      await page.waitFor('the message box to close', () => !document.getElementById('box')?.hasAttribute('open'), null);
      await waitForCanvas(page, title.pngUrl);
    });
  });

  test('the menus by keyboard alone: a difficulty and a screen size chosen, and the keys go back to the game', async () => {
    await onPage(screens.laptop, async (page) => {
      await page.goto(`${base}/site/index.html`);
      await page.waitFor('the gesture screen', () => !document.getElementById('gesture')?.hidden, null);
      await page.press(' ');
      await gameRunning(page);
      await page.press('F10');
      assert.equal(await focused(page), 'File');
      await page.press('ArrowDown');
      assert.equal(await focused(page), 'mnuNew');
      await page.press('ArrowRight');
      await page.press('ArrowDown');
      await page.press('ArrowDown');
      assert.equal(await focused(page), 'mnuHard');
      await page.press('Enter');
      await heard(page, 'sounds/gobchomp.wav');
      assert.equal(await focused(page), 'game', 'the keys go back to the game');
      assert.deepEqual([await checked(page, 'mnuHard'), await checked(page, 'mnuEasy')], [true, false]);

      // Alt and a menu's first letter open it; up from the first goes round to the last.
      await page.press('Alt', 's');
      assert.equal(await focused(page), 'ScreenSz');
      await page.press('Enter');
      await page.press('ArrowUp');
      assert.equal(await focused(page), 'mnuThreeTimesOne');
      await page.press('ArrowUp');
      await page.press(' ');
      await page.waitFor('2:1', () => document.querySelector('canvas')?.width === 420, null);
      assert.equal(await focused(page), 'game');

      // Escape closes a level at a time; Alt alone reaches the bar and leaves it.
      await page.press('F10');
      await page.press('ArrowDown');
      await page.press('Escape');
      assert.equal(await focused(page), 'File');
      await page.press('Escape');
      assert.equal(await focused(page), 'game');
      await page.press('Alt');
      assert.equal(await focused(page), 'File');
      await page.press('Alt');
      assert.equal(await focused(page), 'game');

      // Quit from the keyboard: "Play again" has the keys.
      await page.press('Alt', 'f');
      await page.press('End');
      assert.equal(await focused(page), 'mnuQuit');
      await page.press('Enter');
      await page.waitFor('the ended screen', () => !document.getElementById('ended')?.hidden, null);
      assert.equal(await focused(page), 'restart');
    });
  });

  test("game1 in the test mode and through the browser's own platform: gobbler-sim's trace and pictures exactly", async () => {
    const frames = 160;
    // Before the first turns, at both ends of super mode, in the death scene, and the last frame.
    const pictures = [0, 5, 61, 100, 146, 159];
    const expected = site.runSim({ name: 'game1', variant: 'replay', seed: 7, frames,
                                   input: path.join(replayDir, 'game1.input'), pngFrames: pictures });
    const sounds = traceLines(expected.trace).flatMap((line) =>
      line.events.filter((event) => 'sound' in event).map((event) => ({ sound: event.sound, flags: event.flags })));
    assert.ok(sounds.length > 0);
    const run = `seed=7&frames=${frames}&trace=1&input=input/replays/game1.input`;
    await onPage(screens.laptop, async (page) => {
      await page.goto(`${base}/replay/index.html?test=1&${run}`);
      const trace = await traceOfRun(page, frames);
      assert.equal(firstDifferentLine(expected.trace, trace), '', 'the trace differs');
      assert.equal(trace, expected.trace);
      assert.equal(await page.evaluate(canvasDifferenceInPage, expected.pngUrlOf(frames - 1)), '', 'the last frame');
      assert.deepEqual(await page.evaluate(() => window.gobblerCues, null), sounds);
    });
    await onPage(screens.laptop, async (page) => {
      // The run stops before the frame after each picture, so that the canvas can be read.
      await holdBefore(page, pictures.map((frame) => frame + 1));
      await page.goto(`${base}/replay/index.html?test=1&platform=web&${run}`);
      for (const frame of pictures.filter((frame) => frame + 1 < frames)) {
        await atHeldFrame(page, frame + 1, async () =>
          assert.equal(await page.evaluate(canvasDifferenceInPage, expected.pngUrlOf(frame)), '', `frame ${frame}`));
      }
      const trace = await traceOfRun(page, frames);
      assert.equal(await page.evaluate(canvasDifferenceInPage, expected.pngUrlOf(frames - 1)), '', 'the last frame');
      // The same states frame by frame; the browser's platform records no events.
      assert.equal(firstDifferentLine(withoutEvents(expected.trace), withoutEvents(trace)), '');
    });
  });

  test('after one visit the page reloads and plays with its server gone', async () => {
    await onPage(screens.laptop, async (page) => {
      await page.goto(`${base}/offline/index.html`);
      await page.waitFor('the site kept by its worker', () => navigator.serviceWorker.controller !== null, null);
      site.setGone('offline', true);
      try {
        const asked = site.requests.length;
        await startPlaying(page, 'offline');
        await page.press('Enter');
        await heard(page, 'sounds/gobchomp.wav');
        // Only the browser's own look for a newer worker may ask, and the tests' own first
        // scripts (scratch/), which are still served.
        const asking = site.requests.slice(asked).map((request) => request.url ?? '')
          .filter((url) => url.startsWith('/offline/') && url !== '/offline/service-worker.js' && !url.startsWith('/offline/scratch/'));
        assert.deepEqual(asking, [],
          'the page asked the server that has gone');
      } finally {
        site.setGone('offline', false);
      }
    });
  });

  test("replay and maze links: the page packs them as zlib unpacks them, reads zlib's back and refuses a cut one", async () => {
    const texts = { replay: fs.readFileSync(path.join(replayDir, 'game1.input'), 'utf8'),
                    maze: fs.readFileSync(path.join(here, 'data/short.gob'), 'latin1') };
    /** @param {Buffer} bytes */
    const base64url = (bytes) => bytes.toString('base64url');
    const fromZlib = Object.entries(texts).map(([kind, text]) =>
      `${base}/site/index.html#${kind}=${base64url(zlib.deflateRawSync(Buffer.from(text, 'latin1')))}`);
    const cut = /** @type {string} */ (fromZlib[0]).slice(0, -8);
    await onPage(screens.laptop, async (page) => {
      await page.goto(`${base}/site/index.html`);
      const seen = await page.evaluate(async ({ texts, fromZlib, cut }) => {
        const room = document.querySelector('link[rel=modulepreload][href^="links."]')?.getAttribute('href');
        /** @type {typeof import('../../src/platform/web/site/links.js')} */
        const links = await import(`./${room}`);
        const packed = await Promise.all(Object.entries(texts).map(([kind, text]) =>
          links.packLink(location.origin, /** @type {'replay' | 'maze'} */ (kind), text)));
        const read = await Promise.all(fromZlib.map((link) => links.unpackLink(link)));
        const refusal = await links.unpackLink(cut).then(() => 'read', (error) => `${error.name}: ${error.message}`);
        return { packed, read, refusal };
      }, { texts, fromZlib, cut });
      for (const [index, [kind, text]] of Object.entries(texts).entries()) {
        const data = seen.packed[index]?.split(`#${kind}=`)[1] ?? '';
        assert.equal(zlib.inflateRawSync(Buffer.from(data, 'base64url')).toString('latin1'), text, `the page's ${kind} link`);
        assert.deepEqual(seen.read[index], { kind, text }, `zlib's ${kind} link`);
      }
      assert.equal(seen.refusal, 'Error: the link is cut short or damaged (its replay does not unpack)');
    });
  });

  test('a replay link plays in the watch mode to gobbler-sim\'s last picture; a maze link plays its maze', async () => {
    // game1's input as a replay of the levels the page serves: gobbler-sim names their digest.
    const frames = 160;
    const probe = path.join(site.scratch, 'probe.replay');
    fs.writeFileSync(probe, 'replay 1\nseed 7\nlevels 0000000000000000\nframes 1\n');
    const refused = spawnSync(simPath, ['--data', site.programFolder('replay'), '--input', probe], { encoding: 'utf8' });
    const digest = /leveldata are ([0-9a-f]{16})\)/.exec(refused.stderr)?.[1];
    assert.ok(digest, refused.stderr);
    const replay = `replay 1\nseed 7\nlevels ${digest}\n${fs.readFileSync(path.join(replayDir, 'game1.input'), 'utf8')}frames ${frames}\n`;
    const file = path.join(site.scratch, 'engine-game1.replay');
    fs.writeFileSync(file, replay);
    const last = site.runSim({ name: 'engine-game1', variant: 'replay', seed: 7, frames, input: file });
    /** @param {string} text */
    const packed = (text) => zlib.deflateRawSync(Buffer.from(text, 'latin1')).toString('base64url');

    await onPage(screens.laptop, async (page) => {
      await page.goto(`${base}/replay/index.html#replay=${packed(replay)}`);
      await page.waitFor('the gesture screen', () => !document.getElementById('gesture')?.hidden, null);
      await page.clickOn('#gesture');
      await page.waitFor('the watch mode', () => !document.getElementById('watch')?.hidden, null);
      // A click on the replayed game pauses it, and another plays it on.
      for (const state of ['paused', 'playing']) {
        await page.clickOn('canvas');
        await page.waitFor(`the replay ${state}`, (pressed) => document.getElementById('watch-pause')?.getAttribute('aria-pressed') === pressed,
          state === 'paused' ? 'true' : 'false');
      }
      for (let i = 0; i < 3; ++i) await page.clickOn('#watch-faster');
      await page.waitFor('8 times the speed', () => document.getElementById('watch-speed')?.textContent === '8×', null);
      await page.waitFor('the replay\'s end', () => document.getElementById('watch-where')?.textContent?.endsWith(', ended'), null);
      await waitForCanvas(page, last.pngUrl);
      await page.screenshot(path.join(shots, `${name}-replay-ended.png`));
    });

    await onPage(screens.laptop, async (page) => {
      await page.goto(`${base}/site/index.html#maze=${packed(fs.readFileSync(path.join(here, 'data/short.gob'), 'latin1'))}`);
      await page.waitFor('the maze link\'s offer', () => !document.getElementById('maze-offer')?.hidden, null);
      await page.clickOn('#offer-play');
      await heard(page, 'sounds/gobchomp.wav');  // a game on the maze, at once
      await page.press('ArrowRight');  // the maze's one corridor: every dot
      await page.waitFor('the message box', () => document.getElementById('box')?.hasAttribute('open'), null);
      assert.equal(await page.textOf('#box-text'), 'Level Complete');
    });
  });

  test("the page's policy is held, and what it refuses, logs as an error or throws is seen", async () => {
    await onPage(screens.laptop, async (page) => {
      await page.goto(`${base}/site/index.html`);
      await page.waitFor('the gesture screen', () => !document.getElementById('gesture')?.hidden, null);
      await page.evaluate(() => {
        const inline = document.createElement('script');
        inline.textContent = 'document.title = "inline"';
        document.body.append(inline);
        console.error('a test error');
        setTimeout(() => { throw new Error('a test throw'); });
      }, null);
      // Each comes in its own time: the refusal as an event, the rest maybe through the driver.
      /** @type {string[]} */
      const seen = [];
      const faults = [/^the policy refused inline \(script-src/, /^console error: a test error/, /^uncaught: .*a test throw/];
      const deadline = Date.now() + WAIT.timeout;
      for (;;) {
        await page.takeFaults();
        seen.push(...engine?.faults.splice(0) ?? []);
        const missing = faults.filter((fault) => !seen.some((found) => fault.test(found)));
        if (missing.length === 0) break;
        if (Date.now() > deadline) assert.fail(`${missing.join(', ')} not among:\n${seen.join('\n')}`);
        await new Promise((resolve) => setTimeout(resolve, 50));
      }
      assert.equal(await page.evaluate(() => document.title, null), 'Gobbler');
    });
  });

  test('a touch screen shows the pad; taps, swipes and the pad play the game byte for byte as the keys do', async () => {
    // Enter starts the game; four turns; a pause and a resume.
    /** @typedef {{ frame: number, start?: boolean, pause?: boolean, way?: 'Up' | 'Down' | 'Left' | 'Right' }} Move */
    /** @type {Move[]} */
    const moves = [
      { frame: 1, start: true }, { frame: 4, way: 'Up' }, { frame: 9, way: 'Left' }, { frame: 15, way: 'Down' },
      { frame: 21, way: 'Right' }, { frame: 26, pause: true }, { frame: 31, pause: true },
    ];
    /**
     * The run with each move made by `act` while the run is held before its frame.
     * @param {EnginePage} page
     * @param {(move: Move) => Promise<unknown>} act
     */
    const play = async (page, act) => {
      await holdBefore(page, moves.map((move) => move.frame));
      await page.goto(`${base}/site/index.html?test=1&platform=web&seed=5&frames=40&trace=1`);
      for (const move of moves) await atHeldFrame(page, move.frame, () => act(move));
      return traceOfRun(page, 40);
    };
    /** @type {Record<string, [number, number]>} */
    const swipes = { Up: [0, -40], Down: [0, 40], Left: [-40, 0], Right: [40, 0] };

    await onPage(screens.tablet, async (page) => {
      await startPlaying(page, 'site');
      for (const part of ['#pad', '#help .touch-words']) assert.ok(await page.isShown(part), `${part} is not shown`);
      assert.equal(await page.isShown('#help .key-words'), false, 'the words for keys');
      assert.equal(await page.evaluate(() => devicePixelRatio, null), screens.tablet.ratio);
      await page.screenshot(path.join(shots, `${name}-touch.png`));
    });
    const byKeys = await onPage(screens.tablet, (page) =>
      play(page, (move) => page.press(move.start ? 'Enter' : move.pause ? 'p' : `Arrow${move.way}`)));
    const headings = traceLines(byKeys);
    assert.equal(headings[1]?.bInPlay, -1, 'Enter started a game');
    assert.deepEqual([4, 9, 15, 21].map((frame) => headings[frame]?.Gobbler?.pDirection), [2, 0, 3, 1]);
    assert.deepEqual([25, 26, 30, 31].map((frame) => headings[frame]?.bPaused), [0, -1, -1, 0]);
    for (const [steer, by] of /** @type {const} */ ([['swipes', 'swipe'], ['the pad', 'pad']])) {
      const byTouch = await onPage(screens.tablet, (page) => play(page, (move) =>
        move.start || (move.pause && move.frame === 31) ? page.tapOn('#stage')
          : move.pause ? page.tapOn('#pad button[aria-label="Pause"]')
          : by === 'pad' ? page.tapOn(`#pad button[aria-label="${move.way}"]`)
          : page.swipeOn('#stage', ...swipes[move.way ?? ''] ?? [0, 0])));
      assert.equal(firstDifferentLine(byKeys, byTouch), '', steer);
    }
  });
});

