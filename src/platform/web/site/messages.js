// What the page says beside and over the game: a problem that stops it, the paused notice, the
// score line read to screen readers as it changes, and the game's message box. Imports parts.js
// and menu_bar.js (a box closes the menus).
import { closeMenus } from './menu_bar.js';
import { part, show } from './parts.js';

/**
 * Something stops the game from running: said in its place, and left for the tests.
 * @param {string} text
 */
export function problem(text) {
  window.gobblerProblem = text;
  for (const id of ['loading', 'gesture', 'ended']) show(id, false);
  part('problem', HTMLElement).textContent = text;
  show('problem', true);
}

/**
 * The game's notice over a paused game, or null to take it away.
 * @param {string | null} notice
 */
export function showPaused(notice) {
  part('paused', HTMLElement).textContent = notice ?? '';
  show('paused', notice !== null);
}

const SCORE_SAYING_MS = 2000;  // a score that climbs by the dot is read out at most this often
let lastSaid = { level: 0, lives: 0, at: -Infinity };
let sayLater = 0;

/**
 * The score line for a screen reader: at once when the level or the lives change, else at most
 * every two seconds.
 * @param {number} level
 * @param {number} score
 * @param {number} lives
 */
export function showScoreLine(level, score, lives) {
  clearTimeout(sayLater);
  const say = () => {
    part('status', HTMLElement).textContent = `Level ${level}, score ${score}, ${lives} ${lives === 1 ? 'life' : 'lives'}`;
    lastSaid = { level, lives, at: performance.now() };
  };
  const news = level !== lastSaid.level || lives !== lastSaid.lives;
  const wait = news ? 0 : lastSaid.at + SCORE_SAYING_MS - performance.now();
  if (wait <= 0) say();
  else sayLater = window.setTimeout(say, wait);
}

const box = part('box', HTMLDialogElement);

export function closeBox() {
  if (box.open) box.close();
}

/**
 * The game's modal box over the middle of the game window; settles when it is closed.
 * @param {string} text
 * @param {string} title
 * @returns {Promise<void>}
 */
export function messageBox(text, title) {
  closeMenus();
  part('box-title', HTMLElement).textContent = title;
  part('box-text', HTMLElement).textContent = text;
  return new Promise((resolve) => {
    box.addEventListener('close', () => resolve(), { once: true });
    box.showModal();
    // Over the middle of the game window, as far as the page allows.
    const around = part('window', HTMLElement).getBoundingClientRect();
    box.style.left = `${Math.max(0, around.left + (around.width - box.offsetWidth) / 2)}px`;
    box.style.top = `${Math.max(0, around.top + (around.height - box.offsetHeight) / 2)}px`;
    part('box-ok', HTMLButtonElement).focus();
  });
}
