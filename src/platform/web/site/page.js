// The page's start-up, and the one door between the game's code and the page: it compiles the
// game's code (gobbler.wasm) while the page still loads, runs it through Emscripten's glue
// (gobbler.js) and hands it to game.js; and it gathers GobblerPage, every call the game makes of
// the page (the EM_JS functions of src/platform/web/ and src/app/web_*), from the rooms that
// answer them. The only room that imports the others; none imports it. README.md beside site/
// maps the rooms, and where a new one goes.
import { present, toggleFullScreen } from './canvas.js';
import { fetchToFile, loadData } from './data.js';
import { editorChecked } from './editor.js';
import { gameRuns, waitForInput, wakeWait } from './game.js';
import { buildTouchPad } from './input.js';
import { buildMenus, escapeMenus, menuHasKeys, menusClosed, setChecked } from './menu_bar.js';
import { closeBox, messageBox, problem, showPaused, showScoreLine } from './messages.js';
import {
  gameInPlay, linkReplay, linkReplayText, replayRefused, takeSessionReplay, waitForNextRun, watchBegan, watchEnded,
  watchGameStarts, watchState, watchWords,
} from './replays.js';
import { waitForGesture } from './screens.js';
import { insideTheSite } from './site_rules.js';
import {
  loadCue, makeAlert, playing, restSound, sampleRate, silence, startAlert, startCue, wakeSound,
} from './sound.js';
import {
  beforeTestFrame, frameDone, liveTraceLine, liveTraceWanted, param, recordCue, sessionReplay, shownParam, testDone,
  testStarted,
} from './test_hooks.js';

/**
 * The address of a file that index.html preloads: the build names the game's code by its content.
 * @param {string} selector
 */
function preloaded(selector) {
  const link = document.querySelector(`link[rel="preload"]${selector}`);
  const address = link?.getAttribute('href');
  if (!address) throw new Error(`index.html preloads no link[rel="preload"]${selector}`);
  return address;
}

// The game's code, compiled as it arrives. A server without it gets a clear word on the page.
const wasmName = preloaded('[type="application/wasm"]');
const compiled = fetch(wasmName).then((response) => {
  if (!response.ok) throw new Error(`${wasmName}: ${response.status} ${response.statusText}`);
  const type = response.headers.get('Content-Type') || '';
  return type.startsWith('application/wasm') ? WebAssembly.compileStreaming(response)
                                             : response.arrayBuffer().then((bytes) => WebAssembly.compile(bytes));
});
compiled.catch(() => {});  // reported when the module asks for it

/**
 * Emscripten's glue asks for the module through here, instead of fetching it itself.
 * @param {WebAssembly.Imports} imports
 * @param {(instance: WebAssembly.Instance) => void} receiveInstance
 */
function instantiateWasm(imports, receiveInstance) {
  compiled.then((module) => WebAssembly.instantiate(module, imports))
    .then((instance) => receiveInstance(instance),
          (error) => problem(`The game could not be loaded from the server (${error.message}).`));
  return {};
}

// What the glue reads from the global Module as it starts; it adds the game's exports and file
// system to the same object, which game.js takes once the runtime is up.
const settings = {
  instantiateWasm,
  /** @param {string} text */
  print: (text) => console.log(text),
  /** @param {string} text */
  printErr: (text) => console.error(text),
  /** @param {unknown} what */
  onAbort: (what) => problem(`The game could not run: ${what}`),
  onRuntimeInitialized: () => gameRuns(/** @type {import('./game.js').RunningGame} */ (/** @type {unknown} */ (settings))),
};

/** Every call the game's code makes of the page, by the name it calls. */
export const GobblerPage = {
  // The window: web_platform.cpp and web_input.cpp.
  buildMenus, setChecked, menuOpen: menuHasKeys, menusClosed, escapeMenus, buildTouchPad,
  present, toggleFullScreen, showPaused, showScoreLine, messageBox, closeBox, frameDone, gameInPlay,
  waitForInput, wakeWait,
  // Sound: web_platform.cpp.
  loadCue, startCue, makeAlert, startAlert, silence, playing, sampleRate, wakeSound, restSound,
  // The program: web_main.cpp.
  loadData, waitForGesture, waitForRestart: waitForNextRun, problem,
  // Replays: web_replays.cpp. The session's replay goes to Share and to the browser tests.
  /** @param {string} text */
  takeSessionReplay: (text) => {
    takeSessionReplay(text);
    sessionReplay(text);
  },
  linkReplay, linkReplayText, replayRefused, watchBegan, watchState, watchGameStarts, watchWords, watchEnded,
  // The browser tests' live trace: web_main.cpp.
  liveTraceWanted, liveTraceLine,
  // The maze editor: web_editor.cpp.
  editorChecked,
  // The test mode: web_test_mode.cpp.
  param, shownParam, insideTheSite, fetchToFile, testStarted, recordCue, beforeTestFrame, testDone,
};

Object.assign(window, { Module: settings, GobblerPage });

// The game's code: its glue script loads the module compiled above.
const glue = document.createElement('script');
glue.src = preloaded('[as="script"]');
glue.async = true;
glue.addEventListener('error', () => problem(`${glue.getAttribute('src')} could not be loaded from the server.`));
document.body.append(glue);
