// The screens over the game before and after it runs: the gesture that lets the page sound
// ("Click or press a key to play"), and the ended screen after Quit with its "Play again".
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
    restart.addEventListener('click', () => {
      show('ended', false);
      canvas.focus();
      resolve();
    }, { once: true });
  });
}
