// The page's parts: index.html's elements by id, each checked once for the kind it must be, the
// game's canvas, and showing or hiding a part. Every room finds the page through here. Imports
// nothing.

/**
 * index.html's element of that id and kind; a page without it fails at once, naming it.
 * @template {typeof HTMLElement} Kind
 * @param {string} id
 * @param {Kind} kind
 * @returns {InstanceType<Kind>}
 */
export function part(id, kind) {
  const element = document.getElementById(id);
  if (!(element instanceof kind)) throw new Error(`index.html has no ${kind.name} with the id "${id}"`);
  return /** @type {InstanceType<Kind>} */ (element);
}

/** The game area: its backing store is the game's picture, pixel for pixel. */
export const canvas = part('game', HTMLCanvasElement);

/**
 * @param {string} id
 * @param {boolean} shown
 */
export function show(id, shown) {
  part(id, HTMLElement).hidden = !shown;
}
