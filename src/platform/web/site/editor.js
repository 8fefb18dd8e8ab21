// The maze editor, shown in place of the game from the "Edit maze" link or at index.html#edit:
// the maze drawn with the game's tiles at the largest whole multiple that fits, painted with
// the mouse, a finger or the keys; every change joined, checked and drawn by the game's own
// code (src/app/web_editor.cpp) and kept for undo and redo; Play, Download, Open and Share;
// and a maze link (#maze=...), offered to play or to edit. Imports screens.js (Play goes on
// from the screen that waits), canvas.js (the game's pixels), data.js, game.js, links.js,
// menu_bar.js, messages.js and parts.js.
import { copyPixels, wholeMultiple } from './canvas.js';
import { dataWritten } from './data.js';
import { game, gameFiles } from './game.js';
import { LinkError, linkKind, packLink, unpackLink } from './links.js';
import { closeMenus } from './menu_bar.js';
import { messageBox } from './messages.js';
import { canvas, part, show } from './parts.js';
import { goOnNow } from './screens.js';

/**
 * A maze as the editor holds it, as the game's reader reads its level file.
 * @typedef {object} Maze
 * @property {number} levelId  the level the next game loads
 * @property {{color: number, cell: Cell}[]} ghosts
 * @property {Cell} hero
 * @property {Cell[]} foods
 * @property {string[]} map  19 rows of 21 tile characters, "0" to "X"
 */
/** @typedef {[number, number]} Cell  column and row */
/**
 * What the checker found, in its own words.
 * @typedef {{error: boolean, line: number, column: number, cell: Cell | null, text: string}} Finding
 */
/**
 * The game's answer to a level text: the level as read and joined with its findings, or why it
 * could not be read.
 * @typedef {{level: Maze, findings: Finding[]} | {problem: string}} Answer
 */

const COLUMNS = 21;
const ROWS = 19;
const CELL = 10;  // pixels of the game's picture per cell
// Where the page puts the level text for the game's code to read (web_editor.h).
const EDITOR_FILE = '/editor/maze.gob';
const EDITOR_FOLDER = '/editor';
const MAX_LEVEL_BYTES = 64 * 1024;  // as the game's reader takes a level file
const HEADER = '[Ruvazav Gobbler Initailization File V1.0]';
const WALL = '1';  // any wall code: the joiner turns it into the piece that meets its neighbours
const PATH = '0';
const GATE = 'V';
const SHIPPED_LEVELS = 10;

/** @typedef {'wall' | 'path' | 'gate' | 'hero' | 'ghost' | 'food'} Tool */
/** @type {Record<string, Tool>} the key of each tool */
const TOOL_KEYS = { w: 'wall', p: 'path', g: 'gate', h: 'hero', o: 'ghost', f: 'food' };
/** @type {Record<string, string>} the reader's ghost colours that have pictures, by value */
const GHOST_COLOURS = { 0: 'red', 2: 'blue', 4: 'sea green' };

const editor = part('editor', HTMLElement);
const mazeCanvas = part('editor-maze', HTMLCanvasElement);
const mazeStage = part('editor-stage', HTMLElement);
const cellSaid = part('editor-cell', HTMLElement);
const message = part('editor-message', HTMLElement);
const ghostColour = part('ghost-color', HTMLSelectElement);
const nextLevel = part('next-level', HTMLInputElement);
const startFrom = part('start-from', HTMLSelectElement);
const errorList = part('editor-errors', HTMLUListElement);
const warningList = part('editor-warnings', HTMLUListElement);
const linkField = part('maze-link', HTMLInputElement);
const context = /** @type {CanvasRenderingContext2D} */ (mazeCanvas.getContext('2d'));
// The game's picture of the maze, pixel for pixel, before it is scaled onto the editor's canvas.
const picture = document.createElement('canvas');
const pictureContext = /** @type {CanvasRenderingContext2D} */ (picture.getContext('2d'));

/** @type {string[]} the undo history: the level text after each change, joined */
let steps = [];
let at = -1;  // the entry shown
/** @type {Maze | null} */
let maze = null;
/** @type {Finding[]} */
let findings = [];
/** @type {Cell} */
let cursor = [1, 1];
/** @type {Answer | null} the game's last answer, while it is being asked */
let answer = null;

// --- The level text, exactly as the shipped levels are written ---

/** @param {Cell} cell */
const position = ([x, y]) => `${String(x).padStart(2, '0')}${String(y).padStart(2, '0')}`;

/**
 * The level file of a maze: the shipped levels' sections in their order, CR LF line ends.
 * @param {Maze} of
 */
export function levelText(of) {
  const lines = [HEADER, '[LevelID]', String(of.levelId), '[NumberOfGhosts]', String(of.ghosts.length), '[GhostColors]',
    ...of.ghosts.map((ghost) => String(ghost.color)), '[GhostXYPositions]', ...of.ghosts.map((ghost) => position(ghost.cell)),
    '[GobblerXYPosition]', position(of.hero), '[NumberOfSpecialFood]', String(of.foods.length),
    '[SpecialFoodXYPositions]', ...of.foods.map(position), '[Map]', ...of.map];
  return lines.map((line) => `${line}\r\n`).join('');
}

/** A blank maze: walls all round, the pen in the middle with its gate, the hero below, a ghost above. */
function blankMaze() {
  /** @type {string[]} */
  const map = [];
  for (let y = 0; y < ROWS; ++y) {
    let row = '';
    for (let x = 0; x < COLUMNS; ++x) {
      const border = x === 0 || y === 0 || x === COLUMNS - 1 || y === ROWS - 1;
      const penWall = (y === 6 || y === 8) && x >= 6 && x <= 14 || y === 7 && (x === 6 || x === 14);
      row += border || penWall ? WALL : y === 7 && x > 6 && x < 14 ? GATE : PATH;
    }
    map.push(row);
  }
  /** @type {Maze} */
  const blank = { levelId: 1, ghosts: [{ color: 0, cell: [10, 5] }], hero: [10, 15], foods: [], map };
  return levelText(blank);
}

// --- The game's code: read, join, check and draw ---

/**
 * Hands a level text to the game's code, which answers through editorChecked.
 * @param {string | Uint8Array} text
 * @returns {Answer}
 */
function ask(text) {
  const files = gameFiles();
  files.mkdirTree(EDITOR_FOLDER);
  files.writeFile(EDITOR_FILE, typeof text === 'string' ? new TextEncoder().encode(text) : text);
  answer = null;
  game('editor_check');
  const got = answer;
  if (!got) throw new Error('The game did not check the maze.');
  return got;
}

/**
 * The game's answer (web_editor.cpp): the level read and joined, and its picture.
 * @param {string} json
 * @param {Uint32Array | null} pixels  0x00RRGGBB words, row by row
 * @param {number} width
 * @param {number} height
 */
export function editorChecked(json, pixels, width, height) {
  answer = /** @type {Answer} */ (JSON.parse(json));
  if (!pixels) return;
  picture.width = width;
  picture.height = height;
  const image = pictureContext.createImageData(width, height);
  copyPixels(pixels, image);
  pictureContext.putImageData(image, 0, 0);
}

// --- Undo and redo ---

/**
 * Shows a level text, joined and checked; with `keep` it becomes the newest step of the undo
 * history (replacing the one shown when `replace`, as each cell of one stroke does). Returns ''
 * or, for a text that is no level the game can read, the reader's words, changing nothing.
 * @param {string | Uint8Array} text
 * @param {{keep?: boolean, replace?: boolean}} how
 */
function showLevel(text, { keep = true, replace = false } = {}) {
  const got = ask(text);
  if ('problem' in got) return got.problem;
  maze = got.level;
  findings = got.findings;
  if (keep) {
    const joined = levelText(maze);
    if (replace && at >= 0) steps[at] = joined;
    else if (steps[at] !== joined) {
      steps = steps.slice(0, at + 1);
      steps.push(joined);
      at = steps.length - 1;
    }
  }
  nextLevel.value = String(maze.levelId);
  listFindings();
  sayCell();
  updateButtons();
  return '';
}

function updateButtons() {
  part('editor-undo', HTMLButtonElement).disabled = at <= 0;
  part('editor-redo', HTMLButtonElement).disabled = at >= steps.length - 1;
}

/** @param {number} step  -1 undoes, 1 redoes */
function travel(step) {
  const to = at + step;
  const text = steps[to];
  if (text === undefined) return;
  at = to;
  say('');
  showLevel(text, { keep: false });
}

// --- Painting ---

/**
 * @param {Cell} a
 * @param {Cell} b
 */
const same = (a, b) => a[0] === b[0] && a[1] === b[1];

/** @returns {Tool} */
function currentTool() {
  const chosen = editor.querySelector('input[name="tool"]:checked');
  return /** @type {Tool} */ (chosen instanceof HTMLInputElement ? chosen.value : 'wall');
}

/**
 * The maze with the tool used on a cell, or a reason it cannot be.
 * @param {Maze} from
 * @param {Tool} tool
 * @param {Cell} cell
 * @returns {Maze | string}
 */
function painted(from, tool, cell) {
  const [x, y] = cell;
  /** @type {Maze} */
  const to = structuredClone(from);
  const code = { wall: WALL, path: PATH, gate: GATE }[/** @type {string} */ (tool)];
  if (code) {
    const row = to.map[y] ?? '';
    to.map[y] = row.slice(0, x) + code + row.slice(x + 1);
  } else if (tool === 'hero') {
    to.hero = cell;
  } else if (tool === 'food') {
    const index = to.foods.findIndex((food) => same(food, cell));
    if (index >= 0) to.foods.splice(index, 1);
    else to.foods.push(cell);
  } else {
    const color = Number(ghostColour.value);
    const ghost = to.ghosts.find((one) => same(one.cell, cell));
    if (!ghost) to.ghosts.push({ color, cell });
    else if (ghost.color !== color) ghost.color = color;
    else if (to.ghosts.length === 1) return 'A maze needs at least one ghost: place another before taking this one away.';
    else to.ghosts.splice(to.ghosts.indexOf(ghost), 1);
  }
  return to;
}

/**
 * Uses the current tool on a cell; within a stroke every cell after the first joins its step
 * of the undo history.
 * @param {Cell} cell
 * @param {boolean} stroke
 */
function paint(cell, stroke = false) {
  if (!maze) return;
  const started = performance.now();
  const to = painted(maze, currentTool(), cell);
  if (typeof to === 'string') {
    say(to);
    return;
  }
  say('');
  showLevel(levelText(to), { replace: stroke });
  // For make bench: a painted cell to the joined, checked and redrawn maze.
  performance.measure('gobbler-editor-paint', { start: started });
}

// --- Drawing ---

// The game's picture at the largest whole multiple, in device pixels, that fits the editor's
// stage, with each finding marked on its cell and the cursor.
function draw() {
  if (!picture.width) return;
  const box = mazeStage.getBoundingClientRect();
  const ratio = window.devicePixelRatio || 1;
  const scale = wholeMultiple(box, picture.width, picture.height);
  const width = picture.width * scale;
  const height = picture.height * scale;
  if (mazeCanvas.width !== width || mazeCanvas.height !== height) {
    mazeCanvas.width = width;
    mazeCanvas.height = height;
  }
  // Centred across the stage, on whole device pixels, so that every pixel of the game's is a
  // square of the same ones.
  mazeCanvas.style.width = `${width / ratio}px`;
  mazeCanvas.style.height = `${height / ratio}px`;
  mazeCanvas.style.left = `${Math.round(box.left * ratio + (box.width * ratio - width) / 2) / ratio - box.left}px`;
  mazeCanvas.style.top = `${Math.round(box.top * ratio) / ratio - box.top}px`;
  context.imageSmoothingEnabled = false;
  context.drawImage(picture, 0, 0, width, height);
  const side = CELL * scale;
  const line = Math.max(1, Math.round(scale / 2));
  context.lineWidth = line;
  for (const finding of [...findings].sort((a, b) => Number(a.error) - Number(b.error))) {
    if (!finding.cell) continue;
    context.strokeStyle = finding.error ? '#ff3030' : '#ffd000';
    context.strokeRect(finding.cell[0] * side + line / 2, finding.cell[1] * side + line / 2, side - line, side - line);
  }
  if (document.activeElement === mazeCanvas) {
    context.strokeStyle = '#ffffff';
    context.setLineDash([line * 2, line * 2]);
    context.strokeRect(cursor[0] * side + line * 1.5, cursor[1] * side + line * 1.5, side - line * 3, side - line * 3);
    context.setLineDash([]);
  }
}

/** @param {Finding} finding */
function findingWords(finding) {
  const place = finding.line > 0 ? `line ${finding.line}, column ${finding.column}` : '';
  const cell = finding.cell ? `cell (${finding.cell[0]}, ${finding.cell[1]})` : '';
  return `${[cell, place].filter(Boolean).join(', ')}: ${finding.text}`;
}

function listFindings() {
  for (const [list, errors] of /** @type {[HTMLUListElement, boolean][]} */ ([[errorList, true], [warningList, false]])) {
    list.textContent = '';
    for (const finding of findings.filter((one) => one.error === errors)) {
      const item = document.createElement('li');
      const cell = finding.cell;
      if (cell) {
        // A click takes the cursor to the cell.
        const button = document.createElement('button');
        button.type = 'button';
        button.className = 'cell-link';
        button.textContent = findingWords(finding);
        button.addEventListener('click', () => {
          cursor = [...cell];
          mazeCanvas.focus();
          sayCell();
        });
        item.append(button);
      } else {
        item.textContent = findingWords(finding);
      }
      list.append(item);
    }
    if (!list.childElementCount) {
      const none = document.createElement('li');
      none.textContent = 'None';
      list.append(none);
    }
  }
}

// --- What a screen reader hears ---

/** @param {string} words */
function say(words) {
  message.textContent = words;
}

/** What lies on a cell, in words. */
function cellWords() {
  if (!maze) return '';
  const [x, y] = cursor;
  const code = maze.map[y]?.[x] ?? PATH;
  /** @type {string[]} */
  const things = [code === PATH ? 'path' : code === GATE ? 'pen gate' : 'wall'];
  if (same(maze.hero, cursor)) things.push("the hero's start");
  for (const ghost of maze.ghosts)
    if (same(ghost.cell, cursor)) things.push(`a ${GHOST_COLOURS[ghost.color] ?? `colour ${ghost.color}`} ghost's start`);
  if (maze.foods.some((food) => same(food, cursor))) things.push('a special food');
  for (const finding of findings)
    if (finding.cell && same(finding.cell, cursor)) things.push(`${finding.error ? 'error' : 'warning'}: ${finding.text}`);
  return `Column ${x}, row ${y}: ${things.join('; ')}. Tool: ${toolName(currentTool())}.`;
}

/** @param {Tool} tool */
function toolName(tool) {
  const input = editor.querySelector(`input[name="tool"][value="${tool}"]`);
  return input?.parentElement?.textContent?.trim() ?? tool;
}

function sayCell() {
  cellSaid.textContent = cellWords();
  draw();
}

// --- The mouse and fingers: a click or tap paints a cell, a drag paints on ---

/** @param {PointerEvent} event @returns {Cell | null} */
function cellAt(event) {
  const box = mazeCanvas.getBoundingClientRect();
  const x = Math.floor((event.clientX - box.left) / box.width * COLUMNS);
  const y = Math.floor((event.clientY - box.top) / box.height * ROWS);
  return x >= 0 && x < COLUMNS && y >= 0 && y < ROWS ? [x, y] : null;
}

/** @type {{id: number, last: Cell} | null} */
let stroke = null;
mazeCanvas.addEventListener('pointerdown', (event) => {
  if (stroke || event.button > 0) return;
  const cell = cellAt(event);
  if (!cell) return;
  event.preventDefault();
  mazeCanvas.focus({ preventScroll: true });
  mazeCanvas.setPointerCapture(event.pointerId);
  stroke = { id: event.pointerId, last: cell };
  cursor = cell;
  paint(cell);
});
mazeCanvas.addEventListener('pointermove', (event) => {
  if (!stroke || event.pointerId !== stroke.id) return;
  event.preventDefault();
  const cell = cellAt(event);
  // Only the map's tools paint on along a drag: one hero, ghost or food a press.
  if (!cell || same(cell, stroke.last) || !['wall', 'path', 'gate'].includes(currentTool())) return;
  stroke.last = cell;
  cursor = cell;
  paint(cell, true);
});
const endStroke = (/** @type {PointerEvent} */ event) => {
  if (stroke && event.pointerId === stroke.id) stroke = null;
};
mazeCanvas.addEventListener('pointerup', endStroke);
mazeCanvas.addEventListener('pointercancel', endStroke);
mazeCanvas.addEventListener('contextmenu', (event) => event.preventDefault());
mazeCanvas.addEventListener('focus', sayCell);
mazeCanvas.addEventListener('blur', draw);

// --- The keys: arrows move the cursor, a key per tool, Space or Enter paints ---

/** @type {Record<string, Cell>} */
const MOVES = { ArrowLeft: [-1, 0], ArrowRight: [1, 0], ArrowUp: [0, -1], ArrowDown: [0, 1] };

/** @param {Tool} tool */
function chooseTool(tool) {
  const input = editor.querySelector(`input[name="tool"][value="${tool}"]`);
  if (input instanceof HTMLInputElement) input.checked = true;
  sayCell();
}

mazeCanvas.addEventListener('keydown', (event) => {
  if (event.altKey || event.metaKey) return;
  const move = MOVES[event.key];
  const key = event.key.toLowerCase();
  if (move && !event.ctrlKey) {
    cursor = [Math.min(COLUMNS - 1, Math.max(0, cursor[0] + move[0])), Math.min(ROWS - 1, Math.max(0, cursor[1] + move[1]))];
    sayCell();
  } else if ((event.key === ' ' || event.key === 'Enter') && !event.ctrlKey) {
    paint(cursor);
  } else if (!event.ctrlKey && TOOL_KEYS[key]) {
    chooseTool(/** @type {Tool} */ (TOOL_KEYS[key]));
  } else if (!event.ctrlKey && key === 'c') {
    ghostColour.selectedIndex = (ghostColour.selectedIndex + 1) % ghostColour.options.length;
    sayCell();
  } else {
    return;
  }
  event.preventDefault();
});

// Undo and redo from anywhere in the editor but its fields.
editor.addEventListener('keydown', (event) => {
  if (!event.ctrlKey || event.altKey || event.target instanceof HTMLInputElement && event.target.type !== 'radio') return;
  const key = event.key.toLowerCase();
  if (key === 'z' && !event.shiftKey) travel(-1);
  else if (key === 'y' || key === 'z' && event.shiftKey) travel(1);
  else return;
  event.preventDefault();
});

for (const input of editor.querySelectorAll('input[name="tool"]')) input.addEventListener('change', sayCell);
ghostColour.addEventListener('change', sayCell);
nextLevel.addEventListener('change', () => {
  const value = Number(nextLevel.value);
  if (!maze || !Number.isInteger(value) || value < 1 || value > 32767) {
    say('The next level is a whole number from 1 to 32767.');
    if (maze) nextLevel.value = String(maze.levelId);
    return;
  }
  say('');
  showLevel(levelText({ ...maze, levelId: value }));
});
part('editor-undo', HTMLButtonElement).addEventListener('click', () => travel(-1));
part('editor-redo', HTMLButtonElement).addEventListener('click', () => travel(1));

// --- Start, Play, Download, Open, Share ---

for (let level = 1; level <= SHIPPED_LEVELS; ++level) startFrom.add(new Option(`Level ${level}`, String(level)));
part('editor-start', HTMLButtonElement).addEventListener('click', () => {
  say('');
  if (startFrom.value === 'blank') {
    showLevel(blankMaze());
    return;
  }
  const bytes = gameFiles().readFile(`/gobbler/leveldata/level${startFrom.value}.gob`);
  const problem = showLevel(bytes);
  if (problem) say(`Level ${startFrom.value} cannot be read: ${problem}`);
});

/** Plays the maze shown, unless the checker found errors in it. */
function play() {
  if (!maze) return;
  const errors = findings.filter((finding) => finding.error);
  if (errors.length) {
    say(`This maze cannot be played: ${errors.map(findingWords).join('; ')}`);
    return;
  }
  ask(levelText(maze));
  if (!game('play_maze')) {
    say('The maze could not be handed to the game.');
    return;
  }
  close();
  goOnNow();
}
part('editor-play', HTMLButtonElement).addEventListener('click', play);

part('editor-download', HTMLButtonElement).addEventListener('click', () => {
  if (!maze) return;
  const file = new Blob([levelText(maze)], { type: 'application/octet-stream' });
  const link = document.createElement('a');
  link.href = URL.createObjectURL(file);
  link.download = 'maze.gob';
  link.click();
  setTimeout(() => URL.revokeObjectURL(link.href), 0);
});

const openInput = part('editor-open', HTMLInputElement);
openInput.addEventListener('change', async () => {
  const file = openInput.files?.[0];
  openInput.value = '';
  if (!file) return;
  // The reader refuses a file larger than a level may be: it need not be read whole to know.
  const bytes = new Uint8Array(await file.slice(0, MAX_LEVEL_BYTES + 1).arrayBuffer());
  const problem = showLevel(bytes);
  // The reader names the file it read: the page's own copy, which the player never saw.
  say(problem ? `${file.name} cannot be opened: ${problem.replaceAll(EDITOR_FILE, 'the file')}` : '');
});

/** The site's own address: no query, no fragment. */
const siteAddress = () => `${location.origin}${location.pathname}`;

part('editor-share', HTMLButtonElement).addEventListener('click', async () => {
  if (!maze) return;
  linkField.value = await packLink(siteAddress(), 'maze', levelText(maze));
  show('editor-share-box', true);
  part('system-share', HTMLButtonElement).hidden = typeof navigator.share !== 'function';
  linkField.focus();
  linkField.select();
});
part('copy-link', HTMLButtonElement).addEventListener('click', () => {
  linkField.select();
  navigator.clipboard.writeText(linkField.value).then(() => say('The maze link is copied.'),
    () => say('The link could not be copied: select it and copy it yourself.'));
});
part('system-share', HTMLButtonElement).addEventListener('click', () => {
  navigator.share({ title: 'A Gobbler maze', url: linkField.value }).catch(() => {});
});

// --- Showing the editor ---

/** Shows the editor, the game paused behind it; the first time, with a blank maze. */
async function open() {
  closeMenus();  // an open menu would hold the game, which waits paused behind the editor
  document.body.classList.add('editing');
  show('editor', true);
  show('maze-offer', false);
  game('looked_away');
  await dataWritten();
  if (!maze) showLevel(blankMaze());
  draw();
  mazeCanvas.focus();
}

/** Back to the game, which stays paused until the player resumes it. */
function close() {
  document.body.classList.remove('editing');
  show('editor', false);
  show('editor-share-box', false);
  if (location.hash === '#edit') dropFragment();
  canvas.focus();
}
part('editor-close', HTMLButtonElement).addEventListener('click', close);

/** The address without its fragment, so that a reload shows the game. */
function dropFragment() {
  window.history.replaceState(null, '', `${location.pathname}${location.search}`);
}

new ResizeObserver(draw).observe(mazeStage);

// --- The page's address: #edit opens the editor, a maze link offers Play and Edit ---

/**
 * A maze link: read within bounds and through the game's reader, then offered; a link that
 * cannot be read says why, and the game goes on as usual.
 * @param {string} address
 */
async function openLink(address) {
  let text;
  try {
    ({ text } = await unpackLink(address));
  } catch (error) {
    if (!(error instanceof LinkError)) throw error;
    await dataWritten();
    await messageBox(`The maze link cannot be opened: ${error.message}.`, 'Gobbler');
    return;
  }
  await dataWritten();
  const problem = showLevel(text);
  if (problem) {
    await messageBox(`The maze link cannot be opened: its maze is not a level the game can read (${problem}).`, 'Gobbler');
    return;
  }
  show('maze-offer', true);
  part('offer-play', HTMLButtonElement).focus();
}
part('offer-play', HTMLButtonElement).addEventListener('click', () => {
  show('maze-offer', false);
  // A maze with errors opens in the editor, which says why it cannot be played.
  if (findings.some((finding) => finding.error)) open().then(play);
  else play();
});
part('offer-edit', HTMLButtonElement).addEventListener('click', () => { open(); });

function followAddress() {
  if (location.hash === '#edit') open();
  else if (linkKind(location.href) === 'maze') openLink(location.href);
}
window.addEventListener('hashchange', followAddress);
followAddress();
