// The player's raw input, each event handed at once to the game's input policy (game.js, to
// web_input.cpp), which says what it means and queues it for the next frame: keys, game
// controllers, fingers on the game (swipes and taps), the touch screen's direction pad, and the
// player looking away. The window's keys go on to the menu bar (menuBarKey). Imports parts.js,
// game.js and menu_bar.js.
import { game } from './game.js';
import { menuBarKey } from './menu_bar.js';
import { part } from './parts.js';

// --- Game controllers ---
const PAD_POLL_MS = 16;  // a quick tap of a button lasts a few of these
let padTimer = 0;        // polls the pads while one is plugged in
/** @type {Map<number, { buttons: boolean[], x: number, y: number }>} by the pad's index, as last read */
const pads = new Map();

const connectedPads = () => (navigator.getGamepads ? navigator.getGamepads() : []);

function pollPads() {
  for (const pad of connectedPads()) {
    if (!pad) continue;
    const state = pads.get(pad.index) ?? { buttons: [], x: 0, y: 0 };
    pads.set(pad.index, state);
    pad.buttons.forEach((button, index) => {
      const down = Boolean(button && button.pressed);
      if (down && !state.buttons[index]) game('pad_button', index);
      state.buttons[index] = down;
    });
    const x = pad.axes[0] || 0;
    const y = pad.axes[1] || 0;
    if (x !== state.x || y !== state.y) game('pad_stick', pad.index, x, y);
    state.x = x;
    state.y = y;
  }
}

// The browser tells of no button presses, only of pads coming and going: while one is
// plugged in, its buttons and stick are read often enough to catch a quick tap.
function watchPads() {
  const any = Array.from(connectedPads()).some(Boolean);
  if (any && !padTimer) padTimer = window.setInterval(pollPads, PAD_POLL_MS);
  if (!any && padTimer) {
    clearInterval(padTimer);
    padTimer = 0;
  }
}
window.addEventListener('gamepadconnected', watchPads);
window.addEventListener('gamepaddisconnected', watchPads);

// --- Keys ---
/**
 * Windows' shift-state bits of a key message: 1 Shift, 2 Ctrl, 4 Alt.
 * @param {KeyboardEvent} event
 */
const shiftState = (event) => (event.shiftKey ? 1 : 0) | (event.ctrlKey ? 2 : 0) | (event.altKey ? 4 : 0);

window.addEventListener('keydown', (event) => {
  // Enter and Space on a focused button are the button's, as anywhere on the web.
  if ((event.key === 'Enter' || event.key === ' ') && !event.altKey && event.target instanceof HTMLButtonElement) return;
  if (game('key_down', event.keyCode, Number(event.repeat), Number(event.altKey), shiftState(event))) event.preventDefault();
  menuBarKey(event);
}, true);
window.addEventListener('keyup', (event) => game('key_up', event.keyCode), true);

// The player looked away: another window took the keyboard, or the tab went out of sight.
window.addEventListener('blur', () => game('looked_away'));
document.addEventListener('visibilitychange', () => { if (document.hidden) game('looked_away'); });

// --- Touch: swipes and taps on the game, and the direction pad ---
// A touch screen shows the pad and speaks of taps: one whose main pointer is a finger, or any
// once a finger has touched it.
function touchScreen() { document.body.classList.add('touch'); }
if (matchMedia('(pointer: coarse)').matches) touchScreen();

const stage = part('stage', HTMLElement);
const pad = part('pad', HTMLElement);
/** @type {{ id: number, x: number, y: number, swiped: boolean } | null} where the finger on the game touched down or last swiped */
let finger = null;
stage.addEventListener('pointerdown', (event) => {
  if (event.pointerType === 'mouse') return;
  touchScreen();
  if (finger) return;  // a second finger is no new gesture
  finger = { id: event.pointerId, x: event.clientX, y: event.clientY, swiped: false };
  stage.setPointerCapture(event.pointerId);
});
stage.addEventListener('pointermove', (event) => {
  if (!finger || event.pointerId !== finger.id) return;
  if (game('finger_moved', event.clientX - finger.x, event.clientY - finger.y)) {
    // Steering on without lifting the finger: the next swipe counts from here.
    Object.assign(finger, { x: event.clientX, y: event.clientY, swiped: true });
  }
});
stage.addEventListener('pointerup', (event) => {
  if (!finger || event.pointerId !== finger.id) return;
  if (!finger.swiped) game('tapped');
  finger = null;
});
stage.addEventListener('pointercancel', () => { finger = null; });
for (const part of [stage, pad]) part.addEventListener('contextmenu', (event) => event.preventDefault());

/**
 * The pad's buttons, from the game's table (web_input.cpp): "place|caption|name" a line; each
 * press is one key.
 * @param {string} table
 */
export function buildTouchPad(table) {
  pad.textContent = '';
  table.split('\n').filter(Boolean).forEach((line, index) => {
    const [place = '', caption = '', name = ''] = line.split('|');
    const button = document.createElement('button');
    button.type = 'button';
    button.dataset.place = place;
    button.textContent = caption;
    button.setAttribute('aria-label', name);
    button.addEventListener('pointerdown', (event) => {
      event.preventDefault();  // the pad keeps no focus: the keys stay the game's
      game('touch_pad_button', index);
    });
    pad.append(button);
  });
}
