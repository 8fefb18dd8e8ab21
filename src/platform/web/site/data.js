// The game's data, fetched from the site into its program folder: every file that files.txt
// names, at once, while the browser still compiles the game; and the test mode's input script.
// Imports site_rules.js (what the list may name), test_hooks.js (whether the test mode runs),
// messages.js (a list that cannot be had stops the page) and game.js (the game's files).
import { gameFiles } from './game.js';
import { problem } from './messages.js';
import { insideTheSite, shown } from './site_rules.js';
import { testMode } from './test_hooks.js';

/** @typedef {{ name: string, bytes: Uint8Array } | { name: string, error: Error }} Fetched */

let programFolder = '';  // where the game reads its data, as it said in loadData

/**
 * A file of the site, whole; with maxBytes, refused once it passes that many.
 * @param {string} name
 * @param {number} maxBytes
 */
async function fetchBytes(name, maxBytes = Infinity) {
  const response = await fetch(name);
  if (!response.ok) throw new Error(`${name}: ${response.status} ${response.statusText}`);
  if (maxBytes === Infinity || !response.body) return new Uint8Array(await response.arrayBuffer());
  /** @type {Uint8Array[]} */
  const chunks = [];
  let length = 0;
  const reader = response.body.getReader();
  for (let read = await reader.read(); !read.done; read = await reader.read()) {
    length += read.value.length;
    if (length > maxBytes) {
      await reader.cancel();
      throw new Error(`${name}: more than ${maxBytes} bytes`);
    }
    chunks.push(read.value);
  }
  const bytes = new Uint8Array(length);
  chunks.reduce((at, chunk) => (bytes.set(chunk, at), at + chunk.length), 0);
  return bytes;
}

// The title needs only the sprite sheet: the levels and the sounds, the larger part, are needed
// once the player has given the gesture, so it does not wait for them (the test mode starts at
// once, so it waits for them all: a sound not yet written would be a missing one).
/** @param {string} name */
const neededAfterGesture = (name) => !testMode && (name.startsWith('sounds/') || name.startsWith('leveldata/'));
/**
 * A file the server lacks is left out for the game to find missing.
 * @param {string} name
 * @returns {Promise<Fetched>}
 */
const fetchFile = (name) => fetchBytes(name).then((bytes) => ({ name, bytes }),
                                                  (error) => ({ name, error: asError(error) }));

/** @param {unknown} error */
const asError = (error) => (error instanceof Error ? error : new Error(String(error)));

// The list names relative paths inside the site; any other line is refused before anything is
// fetched.
async function fetchList() {
  let list;
  try {
    list = new TextDecoder().decode(await fetchBytes('files.txt'));
  } catch (error) {
    throw new Error(`The game's data list could not be loaded from the server (${asError(error).message}).`);
  }
  const lines = list.split('\n');
  const stray = lines.findIndex((name) => name !== '' && !insideTheSite(name));
  if (stray >= 0)
    throw new Error(`files.txt, line ${stray + 1}: expected a relative path inside the site, found ${shown(lines[stray] ?? '')}.`);
  return lines.filter((name) => name !== '');
}
const listed = fetchList();
const fetched = listed.then((names) => Promise.all(names.filter((name) => !neededAfterGesture(name)).map(fetchFile)));
const laterFetched = listed.then((names) => Promise.all(names.filter(neededAfterGesture).map(fetchFile)));
for (const promise of [fetched, laterFetched]) promise.catch(() => {});  // reported when awaited
/** @type {(written: Promise<void>) => void} */
let settleWritten = () => {};
// Settles once loadData has run and written the later files too.
const laterWritten = new Promise((resolve) => { settleWritten = resolve; });

/** @param {Fetched[]} files */
function writeFiles(files) {
  const fs = gameFiles();
  for (const file of files) {
    if ('error' in file) {
      console.error(`gobbler: ${file.error.message}`);
      continue;
    }
    fs.mkdirTree(`${programFolder}/${file.name.split('/').slice(0, -1).join('/')}`);
    fs.writeFile(`${programFolder}/${file.name}`, file.bytes);
  }
}

/**
 * Puts what was fetched where the game reads it (`folder`, as the game names it); the levels
 * and sounds follow when they arrive (dataWritten). False when the data list could not be had.
 * @param {string} folder
 */
export async function loadData(folder) {
  programFolder = folder;
  try {
    const files = await fetched;
    gameFiles().mkdirTree(programFolder);
    writeFiles(files);
    settleWritten(laterFetched.then(writeFiles));
    return true;
  } catch (error) {
    problem(asError(error).message);
    return false;
  }
}

/** Settles once every file of the list is where the game reads it. */
export const dataWritten = () => laterWritten;

/**
 * The site's name of a file of the program folder.
 * @param {string} path
 */
export const siteName = (path) => (path.startsWith(`${programFolder}/`) ? path.slice(programFolder.length + 1) : path);

/**
 * The test mode's input script into the game's files: '' when it is there, else what failed.
 * @param {string} url
 * @param {string} path
 * @param {number} maxBytes
 */
export async function fetchToFile(url, path, maxBytes) {
  try {
    const bytes = await fetchBytes(url, maxBytes);
    const fs = gameFiles();
    fs.mkdirTree(path.split('/').slice(0, -1).join('/'));
    fs.writeFile(path, bytes);
    return '';
  } catch (error) {
    return asError(error).message;
  }
}
