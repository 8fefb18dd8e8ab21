// The screens over the game before and after it runs: the gesture that lets the page sound
// ("Click or press a key to play"), and the ended screen after Quit with its "Play again" (or
// another choice, such as watching the last game); either goes on at once when the page plays a
// maze (goOnNow). A click or key in a part of the page with input of its own (the maze editor, a
// maze link's offer) is no gesture to start.
// Imports parts.js, sound.js (the gesture starts the audio; the end silences it), menu_bar.js,
// input.js (a finger's gesture tells of a touch screen) and data.js (the game starts once its
// data is written).
import { dataWritten } from './data.js';
import { touchScreen } from './input.js';
import { closeMenus, enableItems, menuHasKeys } from './menu_bar.js';
import { canvas, editing, part, show } from './parts.js';
import { silence, startAudio } from './sound.js';

/** @type {(() => void) | null} the screen that waits, gone on from at once */
let goOn = null;

/** The gesture or ended screen that waits goes on, as its click would (the click on Play was a gesture). */
export function goOnNow() {
  goOn?.();
}

/** @param {Event} event */
const ownInput = (event) => editing() || (event.target instanceof Element && event.target.closest('#maze-offer') !== null);

/**
 * Settled by the player's first click, tap or key, once the data is in. The gesture is only that:
 * a click or a tap goes no further (the game, which starts now, would take a tap for Enter and
 * leave its title at once), and a key is the window's as ever (input.js had it first: F10 or
 * Alt reach the menu bar), but no key of the game's.
 * @returns {Promise<void>}
 */
export function waitForGesture() {
  show('loading', false);
  show('gesture', true);
  return new Promise((resolve) => {
    /** @param {Event | null} event */
    const begin = (event) => {
      if (event && ownInput(event)) return;
      event?.preventDefault();
      // The press that lets the page sound is no touch on the game: its finger lifts as the game
      // (or a replay) already runs, where its tap would count. A first key goes on (F10 or Alt
      // reaches the menu bar).
      if (event instanceof PointerEvent) {
        event.stopPropagation();
        if (event.pointerType !== 'mouse') touchScreen();  // the game's stage never sees this finger
      }
      goOn = null;
      window.removeEventListener('pointerdown', begin, true);
      window.removeEventListener('keydown', begin, true);
      startAudio();  // browsers let a page sound only from a gesture
      show('gesture', false);
      if (!menuHasKeys()) canvas.focus();
      dataWritten().then(resolve);
    };
    goOn = () => begin(null);
    window.addEventListener('pointerdown', begin, true);
    window.addEventListener('keydown', begin, true);
  });
}

/**
 * The ended screen, until its button (or goOnNow) starts the game again (0), or until `other`
 * settles with another choice of the player's; meanwhile the menu bar's items, which no game
 * would serve, show disabled.
 * @param {number} exitCode
 * @param {Promise<number>} other
 * @returns {Promise<number>}
 */
export function waitForRestart(exitCode, other) {
  closeMenus();
  enableItems(false);
  silence();
  window.gobblerExitCode = exitCode;
  show('ended', true);
  const restart = part('restart', HTMLButtonElement);
  restart.focus();
  /** @type {Promise<number>} */
  const playAgain = new Promise((resolve) => {
    const again = () => resolve(0);
    restart.addEventListener('click', again, { once: true });
    goOn = again;
  });
  return Promise.race([playAgain, other]).then((choice) => {
    goOn = null;
    show('ended', false);
    enableItems(true);
    canvas.focus();
    return choice;
  });
}
