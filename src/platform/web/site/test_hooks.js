// The page's hooks for the browser tests (tests/web/), and its test mode's side
// (index.html?test=1&..., run by src/app/web_test_mode.cpp): the page's address, the cues and
// the trace a test run leaves on the window, a run held frame by frame, and the count of frames
// the game has finished. What the tests read is typed in page_window.d.ts. Imports parts.js and
// site_rules.js.
import { show } from './parts.js';
import { shown } from './site_rules.js';

const params = new URLSearchParams(location.search);

/** The page runs the test mode: it starts at once, muted, and says so. */
export const testMode = params.has('test');

/**
 * A value of the page's address, or null.
 * @param {string} name
 */
export function param(name) {
  return params.get(name);
}

/**
 * A value of the page's address as a refusal shows it.
 * @param {string} name
 */
export function shownParam(name) {
  return shown(params.get(name) ?? '');
}

window.gobblerFramesDone = 0;
/** After every frame of the game, in play or not. */
export function frameDone() {
  window.gobblerFramesDone += 1;
}

export function testStarted() {
  window.gobblerCues = [];
  show('test-mode', true);
}

/**
 * A cue the test run's game asked for.
 * @param {string} name
 * @param {number} flags
 */
export function recordCue(name, flags) {
  window.gobblerCues.push({ sound: name, flags });
}

/**
 * A run through the page stops before each frame that the browser tests ask to hold
 * (window.gobblerHoldAt), until they call window.gobblerRelease().
 * @param {number} frame
 * @returns {Promise<void>}
 */
export function beforeTestFrame(frame) {
  window.gobblerFrame = frame;
  if (!window.gobblerHoldAt || !window.gobblerHoldAt(frame)) return new Promise((resolve) => setTimeout(resolve, 0));
  return new Promise((resolve) => { window.gobblerRelease = resolve; });
}

/**
 * @param {string} trace  the trace's lines, kept when the address asks for trace=1
 * @param {number} frames  the frames run
 * @param {number} exitCode
 */
export function testDone(trace, frames, exitCode) {
  if (params.get('trace') === '1') window.gobblerTrace = trace;
  window.gobblerFrames = frames;
  window.gobblerExitCode = exitCode;
  document.title = `Gobbler: ${frames} frames`;
}

if (testMode) show('loading', false);
