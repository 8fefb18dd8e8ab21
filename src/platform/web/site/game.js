// The game as the page's rooms reach it: its exported input functions (web_input.cpp), typed,
// and its file system, once its code runs. page.js hands the running game over (gameRuns);
// before that there is no game to take input. Imports nothing.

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
 * @property {(button: number) => void} touch_pad_button  by its index in the pad's table
 * @property {(item: number) => void} menu_chosen  by its number in the game's menu table
 * @property {() => void} looked_away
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

/** The game's file system; only once its code runs. */
export function gameFiles() {
  if (!running) throw new Error('The game\'s files were asked for before its code ran.');
  return running.FS;
}
