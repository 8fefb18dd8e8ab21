// The screens over the game before and after it runs: the gesture that lets the page sound
// ("Click or press a key to play"), and the ended screen after Quit with its "Play again" (or
// another choice, such as watching the last game).
// Imports parts.js, sound.js (the gesture starts the audio; the end silences it), menu_bar.js
// and data.js (the game starts once its data is written).
import { dataWritten } from './data.js';
import { closeMenus } from './menu_bar.js';
import { canvas, part, show } from './parts.js';
import { silence, startAudio } from './sound.js';

/** @returns {Promise<void>} settled by the player's first click, tap or key, once the data is in */
export function waitForGesture() {
  show('loading', false);
  show('gesture', true);
  return new Promise((resolve) => {
    /** @param {Event} event */
    const begin = (event) => {
      event.preventDefault();
      // The press that lets the page sound is no touch on the game: its finger lifts as the game
      // (or a replay) already runs, where its tap would count.
      event.stopPropagation();
      window.removeEventListener('pointerdown', begin, true);
      window.removeEventListener('keydown', begin, true);
      startAudio();  // browsers let a page sound only from a gesture
      show('gesture', false);
      canvas.focus();
      dataWritten().then(resolve);
    };
    window.addEventListener('pointerdown', begin, true);
    window.addEventListener('keydown', begin, true);
  });
}

/**
 * The ended screen, until its button starts the game again (0), or until `other` settles with
 * another choice of the player's.
 * @param {number} exitCode
 * @param {Promise<number>} other
 * @returns {Promise<number>}
 */
export function waitForRestart(exitCode, other) {
  closeMenus();
  silence();
  window.gobblerExitCode = exitCode;
  show('ended', true);
  const restart = part('restart', HTMLButtonElement);
  restart.focus();
  /** @type {Promise<number>} */
  const playAgain = new Promise((resolve) => restart.addEventListener('click', () => resolve(0), { once: true }));
  return Promise.race([playAgain, other]).then((choice) => {
    show('ended', false);
    canvas.focus();
    return choice;
  });
}
