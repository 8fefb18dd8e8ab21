// The screens over the game before and after it runs: the gesture that lets the page sound
// ("Click or press a key to play"), and the ended screen after Quit with its "Play again";
// either goes on at once when the page plays a maze (goOnNow). A click or key in a part of the
// page with input of its own (the maze editor, a maze link's offer) is no gesture to start.
// Imports parts.js, sound.js (the gesture starts the audio; the end silences it), menu_bar.js
// and data.js (the game starts once its data is written).
import { dataWritten } from './data.js';
import { closeMenus } from './menu_bar.js';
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

/** @returns {Promise<void>} settled by the player's first click, tap or key, once the data is in */
export function waitForGesture() {
  show('loading', false);
  show('gesture', true);
  return new Promise((resolve) => {
    /** @param {Event | null} event */
    const begin = (event) => {
      if (event && ownInput(event)) return;
      event?.preventDefault();
      goOn = null;
      window.removeEventListener('pointerdown', begin, true);
      window.removeEventListener('keydown', begin, true);
      startAudio();  // browsers let a page sound only from a gesture
      show('gesture', false);
      canvas.focus();
      dataWritten().then(resolve);
    };
    goOn = () => begin(null);
    window.addEventListener('pointerdown', begin, true);
    window.addEventListener('keydown', begin, true);
  });
}

/**
 * The ended screen, until its button starts the game again.
 * @param {number} exitCode
 * @returns {Promise<void>}
 */
export function waitForRestart(exitCode) {
  closeMenus();
  silence();
  window.gobblerExitCode = exitCode;
  show('ended', true);
  const restart = part('restart', HTMLButtonElement);
  restart.focus();
  return new Promise((resolve) => {
    const again = () => {
      goOn = null;
      restart.removeEventListener('click', again);
      show('ended', false);
      canvas.focus();
      resolve();
    };
    restart.addEventListener('click', again);
    goOn = again;
  });
}
