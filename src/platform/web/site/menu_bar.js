// The menu bar, built from the game's menu table, as a menubar a keyboard and a screen reader
// can use: F10 or Alt alone reach it, Alt and a menu's first letter open that menu, the arrows
// move, Enter or Space choose, and Escape (the game's key for it, see escapeMenus) closes a
// level and at last gives the keys back to the game. While the bar has the keys or a menu is
// open, the game waits at its message step (menusClosed); a chosen item goes to the game.
// Imports parts.js and game.js; input.js hands it the window's keys (menuBarKey).
import { game } from './game.js';
import { canvas, part } from './parts.js';

const bar = part('menubar', HTMLElement);
/** @type {HTMLElement | null} the open menu's name on the bar */
let openTop = null;
/** @type {Map<string, HTMLElement>} the items by name */
const items = new Map();
/** @type {(() => void)[]} the game's message step, held while the bar has the keys */
let menusClosedWaiters = [];
let altAlone = false;  // Alt is down and no other key came since

/**
 * An opener's list.
 * @param {HTMLElement} opener
 */
const menuOf = (opener) => /** @type {HTMLElement} */ (opener.nextElementSibling);
/** @returns {HTMLElement[]} */
const tops = () => [...bar.querySelectorAll(':scope > [role=none] > [role=menuitem]')].map(asElement);
/**
 * @param {HTMLElement} list
 * @returns {HTMLElement[]}
 */
const entriesOf = (list) =>
  [...list.querySelectorAll(':scope > li > [role^=menuitem], :scope > [role^=menuitem]')].map(asElement);
/** @param {HTMLElement} opener */
const isOpen = (opener) => opener.getAttribute('aria-expanded') === 'true';
/** @returns {HTMLElement[]} every open opener, outermost first */
const openers = () => [...bar.querySelectorAll('[aria-expanded=true]')].map(asElement);

/**
 * The bar holds only HTML elements.
 * @param {Element} element
 */
function asElement(element) {
  if (!(element instanceof HTMLElement)) throw new Error(`the menu bar holds a ${element.tagName}`);
  return element;
}

/**
 * The entry an event happened in, if any.
 * @param {Event} event
 */
function entryOf(event) {
  const found = event.target instanceof Element ? event.target.closest('[role^=menuitem]') : null;
  return found instanceof HTMLElement ? found : null;
}

/** True while a menu is open or the bar has the keys: the game then waits. */
export const menuHasKeys = () => openTop !== null || bar.contains(document.activeElement);

/**
 * @param {HTMLElement} opener
 * @param {boolean} open
 */
function setOpen(opener, open) {
  opener.setAttribute('aria-expanded', String(open));
  menuOf(opener).hidden = !open;
}

// Lets the game's held message step go on once no menu is open and the bar has no keys.
function settleMenus() {
  if (menuHasKeys()) return;
  for (const resolve of menusClosedWaiters) resolve();
  menusClosedWaiters = [];
}

/** @returns {Promise<void>} settled once no menu is open and the bar has no keys */
export function menusClosed() {
  return menuHasKeys() ? new Promise((resolve) => menusClosedWaiters.push(resolve)) : Promise.resolve();
}

/**
 * Closes every menu; the keys go back to the game unless `keepKeys`.
 * @param {boolean} keepKeys
 */
export function closeMenus(keepKeys = false) {
  for (const opener of openers()) setOpen(opener, false);
  openTop = null;
  if (!keepKeys && bar.contains(document.activeElement)) canvas.focus();
  settleMenus();
}

// Escape: the innermost open menu closes, the keys on its opener if the bar has them (a menu
// the mouse opened leaves them with the game); with none open, the bar gives the keys back to
// the game.
export function escapeMenus() {
  const open = openers();
  const innermost = open[open.length - 1];
  if (!innermost) {
    closeMenus();
    return;
  }
  setOpen(innermost, false);
  if (innermost.parentElement?.parentElement === bar) openTop = null;
  if (bar.contains(document.activeElement)) innermost.focus();
  settleMenus();
}

/**
 * Where the keys go in a list: its first entry, its last, or that one.
 * @typedef {'first' | 'last' | HTMLElement} EntryChoice
 */

/**
 * @param {HTMLElement} top
 * @param {EntryChoice | null} focus
 */
function openMenu(top, focus = null) {
  closeMenus(true);
  openTop = top;
  setOpen(top, true);
  for (const other of tops()) other.tabIndex = other === top ? 0 : -1;
  if (focus) focusEntry(entriesOf(menuOf(top)), focus);
}

/**
 * @param {HTMLElement} opener
 * @param {EntryChoice | null} focus
 */
function openSubmenu(opener, focus = null) {
  closeSiblingSubmenus(opener);
  setOpen(opener, true);
  if (focus) focusEntry(entriesOf(menuOf(opener)), focus);
}

/** @param {HTMLElement} entry */
function closeSiblingSubmenus(entry) {
  const list = entry.closest('ul');
  if (!list) return;
  for (const opener of list.querySelectorAll(':scope > li > [aria-expanded=true]'))
    if (opener !== entry) setOpen(asElement(opener), false);
}

/**
 * @param {HTMLElement[]} entries
 * @param {EntryChoice} which
 */
function focusEntry(entries, which) {
  const entry = which === 'last' ? entries[entries.length - 1] : which === 'first' ? entries[0] : which;
  if (entry) entry.focus();
}

/**
 * The entry `step` places from `entry` among its siblings, round the ends.
 * @param {HTMLElement[]} entries
 * @param {HTMLElement} entry
 * @param {number} step
 */
function stepFrom(entries, entry, step) {
  return /** @type {HTMLElement} */ (entries[(entries.indexOf(entry) + step + entries.length) % entries.length]);
}

/** @param {HTMLElement} entry */
function choose(entry) {
  closeMenus();
  game('menu_chosen', Number(entry.dataset.item));
}

/** @param {HTMLElement | undefined} top */
function focusBar(top = tops()[0]) {
  if (!top) return;
  closeMenus(true);
  for (const other of tops()) other.tabIndex = other === top ? 0 : -1;
  top.focus();
}

/**
 * The bar from the game's menu table: "kind|name|caption|item number" a line (web_platform.cpp).
 * @param {string} table
 */
export function buildMenus(table) {
  bar.textContent = '';
  items.clear();
  /** @type {HTMLElement[]} */
  const lists = [bar];
  for (const line of table.split('\n')) {
    if (line === '') continue;
    const [kind = '', name = '', caption = '', item = ''] = line.split('|');
    if (kind === 'end') {
      lists.pop();
      continue;
    }
    const into = lists[lists.length - 1] ?? bar;
    // Every entry is a list item that holds the entry itself, and a list if it opens one.
    const holder = document.createElement(into === bar ? 'div' : 'li');
    holder.setAttribute('role', 'none');
    if (kind === 'separator') {
      holder.setAttribute('role', 'separator');
      holder.className = 'separator';
      holder.dataset.name = name;
      into.append(holder);
      continue;
    }
    const entry = document.createElement('span');
    entry.dataset.name = name;
    entry.textContent = caption;
    entry.tabIndex = -1;
    entry.setAttribute('role', kind === 'choice' ? 'menuitemradio' : 'menuitem');
    holder.append(entry);
    into.append(holder);
    if (kind === 'menu' || kind === 'submenu') {
      entry.className = kind === 'menu' ? 'top' : 'submenu';
      entry.setAttribute('aria-haspopup', 'menu');
      entry.setAttribute('aria-expanded', 'false');
      const list = document.createElement('ul');
      list.setAttribute('role', 'menu');
      list.setAttribute('aria-label', caption);
      list.hidden = true;
      holder.append(list);
      lists.push(list);
    } else {
      entry.dataset.item = item;
      if (kind === 'choice') entry.setAttribute('aria-checked', 'false');
      items.set(name, entry);
    }
  }
  const first = tops()[0];
  if (first) first.tabIndex = 0;  // the bar is one stop of the Tab order
}

/**
 * An item's check mark, as the game sets it.
 * @param {string} name
 * @param {boolean} checked
 */
export function setChecked(name, checked) {
  const entry = items.get(name);
  if (entry) {
    entry.classList.toggle('checked', checked);
    if (entry.hasAttribute('aria-checked')) entry.setAttribute('aria-checked', String(checked));
  }
}

// The mouse: a menu opens and closes with a click on its name, follows the pointer along the
// bar while one is open; a submenu opens under the pointer; a click chooses. The pointer never
// takes the keys from the game.
bar.addEventListener('mousedown', (event) => event.preventDefault());
bar.addEventListener('click', (event) => {
  const entry = entryOf(event);
  if (!entry) return;
  if (entry.classList.contains('top')) {
    if (isOpen(entry)) closeMenus();
    else openMenu(entry);
  } else if (entry.classList.contains('submenu')) {
    openSubmenu(entry);
  } else {
    choose(entry);
  }
});
bar.addEventListener('mouseover', (event) => {
  const entry = entryOf(event);
  if (!entry || !openTop) return;
  if (entry.classList.contains('top')) {
    if (entry !== openTop) openMenu(entry);
  } else if (entry.classList.contains('submenu')) {
    openSubmenu(entry);
  } else {
    closeSiblingSubmenus(entry);
  }
});
// A click anywhere else closes the menus.
document.addEventListener('click', (event) => {
  if (openTop && !(event.target instanceof Node && bar.contains(event.target))) closeMenus();
});

// The keyboard, inside the bar (Escape is the game's key for menus: escapeMenus).
bar.addEventListener('keydown', (event) => {
  const entry = entryOf(event);
  if (!entry || event.altKey || event.ctrlKey || event.metaKey) return;
  const onBar = entry.classList.contains('top');
  const list = onBar ? null : entry.closest('ul');
  const entries = list ? entriesOf(list) : tops();
  /** @param {number} step */
  const nextTop = (step) => openMenu(stepFrom(tops(), openTop || entry, step), 'first');
  let handled = true;
  switch (event.key) {
    case 'ArrowRight':
      if (onBar) focusBar(stepFrom(entries, entry, 1));
      else if (entry.classList.contains('submenu')) openSubmenu(entry, 'first');
      else nextTop(1);
      break;
    case 'ArrowLeft':
      if (onBar) focusBar(stepFrom(entries, entry, -1));
      else if (list?.parentElement?.closest('ul')) escapeMenus();  // a submenu: back to its opener
      else nextTop(-1);
      break;
    case 'ArrowDown':
      if (onBar) openMenu(entry, 'first');
      else focusEntry(entries, stepFrom(entries, entry, 1));
      break;
    case 'ArrowUp':
      if (onBar) openMenu(entry, 'last');
      else focusEntry(entries, stepFrom(entries, entry, -1));
      break;
    case 'Home':
      if (onBar) focusBar(entries[0]);
      else focusEntry(entries, 'first');
      break;
    case 'End':
      if (onBar) focusBar(entries[entries.length - 1]);
      else focusEntry(entries, 'last');
      break;
    case 'Enter':
    case ' ':
      if (onBar) openMenu(entry, 'first');
      else if (entry.classList.contains('submenu')) openSubmenu(entry, 'first');
      else choose(entry);
      break;
    case 'Tab':
      closeMenus(true);
      handled = false;
      break;
    default:
      handled = false;
  }
  if (handled) event.preventDefault();
});
// Wherever the keys go next (a click on the game, Tab away), the menus close.
bar.addEventListener('focusout', () => setTimeout(() => {
  if (!bar.contains(document.activeElement) && openTop) closeMenus(true);
  settleMenus();
}, 0));

/**
 * The window's keys for the bar, after the game's input policy has seen them: F10 or Alt alone
 * reach it; Alt and a menu's first letter open that menu.
 * @param {KeyboardEvent} event
 */
export function menuBarKey(event) {
  if (event.key === 'Alt') {
    altAlone = !event.repeat || altAlone;
    return;
  }
  altAlone = false;
  if (event.key === 'F10' && !event.altKey && !event.ctrlKey && !event.shiftKey) {
    event.preventDefault();
    focusBar();
    return;
  }
  if (event.altKey && !event.ctrlKey && !event.metaKey && event.key.length === 1) {
    const top = tops().find((candidate) => (candidate.textContent ?? '').slice(0, 1).toLowerCase() === event.key.toLowerCase());
    if (top) {
      event.preventDefault();
      openMenu(top, 'first');
    }
  }
}
window.addEventListener('keyup', (event) => {
  if (event.key === 'Alt' && altAlone) {
    altAlone = false;
    event.preventDefault();
    if (bar.contains(document.activeElement)) closeMenus();
    else focusBar();
  }
});
