// The game as the page's rooms reach it: its exported input functions (web_input.cpp, and the
// maze editor's of src/app), typed, and its file system, once its code runs. page.js hands the running game over (gameRuns);
// before that there is no game to take input. And the game's wait for input, which the watch
// mode's controls end early (web_platform.cpp). Imports nothing.

/**
 * The game's input functions, as web_input.cpp exports them (as gobbler_NAME): each raw input
 * goes to the game's input policy, which says what it means. A flag is 1 or 0.
 * @typedef {object} GameInput
 * @property {(keyCode: number, repeat: number, alt: number, shift: number) => number} key_down
 *   1 when the game or the window used the key: the page then keeps it from the browser
 * @property {(keyCode: number) => void} key_up
 * @property {(button: number) => void} pad_button  by its index in the browser's standard mapping
 * @property {(pad: number, x: number, y: number) => void} pad_stick  from -1 to 1 each way
 * @property {(dx: number, dy: number) => number} finger_moved
 *   CSS pixels since the finger touched down or last swiped; 1 when this was a swipe
 * @property {() => void} tapped
 * @property {() => void} clicked  the mouse's button pressed on the game
 * @property {(button: number) => void} touch_pad_button  by its index in the pad's table
 * @property {(item: number) => void} menu_chosen  by its number in the game's menu table
 * @property {() => void} looked_away
 * @property {() => void} session_replay  hands the session's replay to the page (web_replays.cpp)
 * @property {() => void} leave_game  the game ends at its next frame, for the watch mode
 * @property {(command: number) => void} watch_control  by its place in the game's WatchCommand
 * @property {(frame: number) => void} watch_jump  the watch mode's next frame to play
 * @property {() => void} editor_check  the maze editor's level file read, joined, checked and
 *   drawn (web_editor.cpp), answered through GobblerPage.editorChecked
 * @property {() => number} play_maze  the editor's level file played by a new run at once, on the
 *   difficulty checked (web_main.cpp); 0 when it could not be read
 */

/**
 * The game's file system, where its program folder lies.
 * @typedef {object} GameFiles
 * @property {(path: string) => void} mkdirTree
 * @property {(path: string, bytes: Uint8Array) => void} writeFile
 * @property {(path: string) => Uint8Array} readFile
 */

/**
 * The game's module as Emscripten's glue leaves it: the exports and the file system.
 * @typedef {{ [Name in keyof GameInput as `_gobbler_${Name}`]?: GameInput[Name] } & { FS: GameFiles }} RunningGame
 */

/** @type {RunningGame | null} */
let running = null;

/**
 * The game's code runs: input goes to it from now on.
 * @param {RunningGame} module
 */
export function gameRuns(module) {
  running = module;
}

/**
 * Hands an input to the game; 0 while no game runs. A name the game does not export is an error
 * at the first call (and, spelt wrong in the page, one of the type check).
 * @template {keyof GameInput} Name
 * @param {Name} name
 * @param {Parameters<GameInput[Name]>} args
 * @returns {ReturnType<GameInput[Name]> | 0}
 */
export function game(name, ...args) {
  if (!running) return 0;
  const call = /** @type {((...args: Parameters<GameInput[Name]>) => ReturnType<GameInput[Name]>) | undefined} */ (
    running[`_gobbler_${name}`]);
  if (typeof call !== 'function') throw new Error(`The game has no input function gobbler_${name}.`);
  return call(...args);
}

/** @type {(() => void) | null} */
let wakeWaiting = null;

/**
 * The game's wait for input: over after `milliseconds`, or sooner when wakeWait ends it.
 * @param {number} milliseconds
 * @returns {Promise<void>}
 */
export function waitForInput(milliseconds) {
  return new Promise((resolve) => {
    const timer = setTimeout(() => wakeWait(), milliseconds);
    wakeWaiting = () => {
      clearTimeout(timer);
      wakeWaiting = null;
      resolve();
    };
  });
}

/** Ends the game's wait for input at once, if it is waiting. */
export function wakeWait() {
  wakeWaiting?.();
}

/** The game's file system; only once its code runs. */
export function gameFiles() {
  if (!running) throw new Error('The game\'s files were asked for before its code ran.');
  return running.FS;
}
