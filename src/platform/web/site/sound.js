// The game's sound in Web Audio: one cue at a time, the alert, silence, and the audio rested
// after a quiet spell and woken for the next cue (the rules are the game's, in cue_rules.cpp).
// The browser lets a page sound only after a gesture: screens.js starts the audio then. Keeps
// a log of the latest requests for anyone checking the page (window.gobblerCueLog). Imports
// game.js (the sound files) and data.js (their names in the site).
import { siteName } from './data.js';
import { gameFiles } from './game.js';

const CUE_LOG_LENGTH = 100;  // the latest sound requests kept
/** @type {AudioContext | null} made on the first gesture */
let audio = null;
/** @type {Map<string, AudioBuffer>} by path */
const cueBuffers = new Map();
/** @type {AudioBuffer | null} */
let alertBuffer = null;
/** @type {AudioBufferSourceNode | null} the cue playing */
let source = null;
/** @type {GobblerCueLogEntry[]} */
const cueLog = [];
window.gobblerCueLog = cueLog;

/** @param {GobblerCueLogEntry} entry */
function logCue(entry) {
  cueLog.push(entry);
  if (cueLog.length > CUE_LOG_LENGTH) cueLog.shift();
}

/** From the player's gesture: the page may sound from now on. */
export function startAudio() {
  try {
    audio = new AudioContext();
    audio.resume();
  } catch (error) {
    console.error(`gobbler: no sound: ${error instanceof Error ? error.message : error}`);
  }
}

/**
 * Stops what plays, and starts the buffer if there is one.
 * @param {AudioBuffer | null | undefined} buffer
 */
function start(buffer) {
  if (source) {
    source.onended = null;
    source.stop();
    source = null;
  }
  if (!audio || !buffer) return;
  const playing = audio.createBufferSource();
  playing.buffer = buffer;
  playing.connect(audio.destination);
  playing.onended = () => { if (source === playing) source = null; };
  playing.start();
  source = playing;
}

/**
 * Decodes a sound file of the game's: 1 when it can be played, 0 when not (the alert plays).
 * @param {string} path
 */
export async function loadCue(path) {
  if (!audio) return 0;
  try {
    const bytes = gameFiles().readFile(path);
    cueBuffers.set(path, await audio.decodeAudioData(bytes.slice().buffer));  // a copy: decoding takes it
    return 1;
  } catch {
    return 0;
  }
}

/** @param {string} path */
export function startCue(path) {
  logCue({ cue: siteName(path) });
  start(cueBuffers.get(path));
}

/**
 * The alert's samples, made by the game at the audio's rate.
 * @param {Int16Array} samples
 * @param {number} rate
 */
export function makeAlert(samples, rate) {
  if (!audio) return;
  alertBuffer = audio.createBuffer(1, samples.length, rate);
  const channel = alertBuffer.getChannelData(0);
  for (let i = 0; i < samples.length; ++i) channel[i] = (samples[i] ?? 0) / 32768;
}

export function startAlert() {
  logCue({ alert: true });
  start(alertBuffer);
}

export function silence() {
  if (source) logCue({ silence: true });
  start(null);
}

export const playing = () => source !== null;
export const sampleRate = () => (audio ? audio.sampleRate : 44100);

/** True once the audio runs again. */
export async function wakeSound() {
  if (!audio) return false;
  // A browser that never answers leaves this cue silent rather than holding the game.
  await Promise.race([audio.resume(), new Promise((resolve) => setTimeout(resolve, 500))]);
  logCue({ wake: audio.state });
  return audio.state === 'running';
}

// After a quiet spell: the browser's audio thread stops feeding silence.
export function restSound() {
  if (!audio) return;
  logCue({ rest: true });
  audio.suspend();
}
