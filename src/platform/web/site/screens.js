// The screens over the game before and after it runs: the gesture that lets the page sound
// ("Click or press a key to play"), and the ended screen after Quit with its "Play again".
// Imports parts.js, sound.js (the gesture starts the audio; the end silences it), menu_bar.js
// and data.js (the game starts once its data is written).
import { dataWritten } from './data.js';
import { closeMenus, enableItems, menuHasKeys } from './menu_bar.js';
import { canvas, part, show } from './parts.js';
import { silence, startAudio } from './sound.js';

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
    /** @param {Event} event */
    const begin = (event) => {
      event.preventDefault();
      if (event.type === 'pointerdown') event.stopPropagation();
      window.removeEventListener('pointerdown', begin, true);
      window.removeEventListener('keydown', begin, true);
      startAudio();  // browsers let a page sound only from a gesture
      show('gesture', false);
      if (!menuHasKeys()) canvas.focus();
      dataWritten().then(resolve);
    };
    window.addEventListener('pointerdown', begin, true);
    window.addEventListener('keydown', begin, true);
  });
}

/**
 * The ended screen, until its button starts the game again; meanwhile the menu bar's items,
 * which no game would serve, show disabled.
 * @param {number} exitCode
 * @returns {Promise<void>}
 */
export function waitForRestart(exitCode) {
  closeMenus();
  enableItems(false);
  silence();
  window.gobblerExitCode = exitCode;
  show('ended', true);
  const restart = part('restart', HTMLButtonElement);
  restart.focus();
  return new Promise((resolve) => {
    restart.addEventListener('click', () => {
      show('ended', false);
      enableItems(true);
      canvas.focus();
      resolve();
    }, { once: true });
  });
}
