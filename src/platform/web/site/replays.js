// The page's replays. The game records every session in memory; once a game has ended, the bar
// below the game offers "Watch the last game" and "Share": Share packs the session's replay into
// a link of the site (links.js) and shows it, labelled "Replay link", with a Copy button (and the
// system's own sharing where there is one). The watch mode shows a replay (the last game's, or the
// one a link to the page carries) on the canvas, and its bar works the replay's controls as the
// keys do (the game's input policy decides those): pause, one frame on, slower and faster, a
// slider to any frame with each game's start marked, and Play, which leaves it for a game. A
// replay that cannot be shown says why here, and the game goes on. The game's side is
// src/app/web_replays.cpp. Imports screens.js (the ended screen), messages.js, game.js,
// parts.js and links.js.
import { game } from './game.js';
import { linkKind, packLink, unpackLink } from './links.js';
import { showPaused } from './messages.js';
import { canvas, part } from './parts.js';
import { waitForRestart as endedScreen } from './screens.js';

/** The watch mode's controls, by their place in the game's WatchCommand (input_policy.h). */
const WATCH = { playOrPause: 0, stepFrame: 1, faster: 2, slower: 3, restart: 4, end: 5 };

const afterGame = part('after-game', HTMLElement);
const watchBar = part('watch', HTMLElement);
const pauseButton = part('watch-pause', HTMLButtonElement);
const stepButton = part('watch-step', HTMLButtonElement);
const slider = part('watch-frame', HTMLInputElement);
const starts = part('watch-starts', HTMLDataListElement);
const where = part('watch-where', HTMLElement);
const speedShown = part('watch-speed', HTMLOutputElement);
const message = part('replay-message', HTMLElement);
const shareBox = part('share-box', HTMLDialogElement);
const shareLink = part('share-link', HTMLInputElement);
const shareSaid = part('share-said', HTMLElement);

let aGameWasPlayed = false;  // since the session began: the last game can be watched and shared
let watching = false;
let frames = 0;
/** @type {((choice: number) => void) | null} settles the ended screen's wait when Watch is chosen there */
let chooseWatch = null;
let leavingToWatch = false;

/** @param {boolean} shown */
function offerLastGame(shown) {
  afterGame.hidden = !shown;
}

/**
 * Says over the game why a replay cannot be shown, until the next game starts.
 * @param {string} reason
 */
export function replayRefused(reason) {
  message.textContent = `This replay cannot be shown: ${reason}`;
  message.hidden = false;
}

// --- The session: Share and Watch ---

/** @type {string} what the game last handed over */
let sessionReplay = '';
/** @param {string} text  the session's replay, from the game */
export function takeSessionReplay(text) {
  sessionReplay = text;
}

/**
 * A game came into play, or ended (the title after it, or the ended screen).
 * @param {boolean} inPlay
 */
export function gameInPlay(inPlay) {
  if (inPlay) {
    aGameWasPlayed = true;
    message.hidden = true;
  }
  offerLastGame(!inPlay && aGameWasPlayed && !watching);
}

/** The site's own address: the page's, without its query and fragment. */
const siteAddress = () => `${location.origin}${location.pathname}`;

async function share() {
  game('session_replay');
  shareLink.value = await packLink(siteAddress(), 'replay', sessionReplay);
  shareSaid.textContent = '';
  if (!shareBox.open) shareBox.showModal();
  shareLink.focus();
  shareLink.select();
  if (typeof navigator.share === 'function')
    navigator.share({ title: 'A game of Gobbler', url: shareLink.value }).catch(() => {});
}

async function copyLink() {
  try {
    await navigator.clipboard.writeText(shareLink.value);
    shareSaid.textContent = 'Copied.';
  } catch {
    shareLink.focus();
    shareLink.select();
    shareSaid.textContent = 'Press Ctrl+C to copy the selected link.';
  }
}

function watchLastGame() {
  offerLastGame(false);
  if (chooseWatch) {
    chooseWatch(1);  // from the ended screen: the game has already ended
    return;
  }
  leavingToWatch = true;
  game('leave_game');  // the game on the title ends at its next frame
}

part('watch-last', HTMLButtonElement).addEventListener('click', watchLastGame);
part('share', HTMLButtonElement).addEventListener('click', () => { share().catch((error) => replayRefused(error.message)); });
part('share-copy', HTMLButtonElement).addEventListener('click', () => { copyLink(); });

/**
 * After a run of the game: the ended screen until "Play again" (0), or at once 1 when the
 * player chose to watch the last game.
 * @param {number} exitCode
 * @returns {Promise<number>}
 */
export async function waitForNextRun(exitCode) {
  let choice = 1;
  if (leavingToWatch) {
    leavingToWatch = false;
  } else {
    offerLastGame(aGameWasPlayed);
    choice = await endedScreen(exitCode, new Promise((resolve) => { chooseWatch = resolve; }));
    chooseWatch = null;
  }
  // The next run records a session of its own.
  aGameWasPlayed = false;
  offerLastGame(false);
  return choice;
}

// --- A link to the page ---

/** @type {Promise<{ text: string }> | null} the replay of the link that opened the page, unpacking */
const linked = linkKind(location.href) === 'replay' ? unpackLink(location.href) : null;
linked?.catch(() => {});  // said when the game asks for it
let linkedText = '';

/** @returns {Promise<string | null>} the replay of the link that opened the page; null for none, or one that cannot be read (said) */
export async function linkReplay() {
  if (!linked) return null;
  try {
    linkedText = (await linked).text;
    return linkedText;
  } catch (error) {
    replayRefused(error instanceof Error ? error.message : String(error));
    return null;
  }
}
export const linkReplayText = () => linkedText;
// A replay link given to the open page (its address changed but for the fragment, which loads
// nothing) is opened as the page opens one: afresh.
window.addEventListener('hashchange', () => { if (linkKind(location.href) === 'replay') location.reload(); });

// --- The watch mode ---

/** @param {number} speed */
const speedName = (speed) => (speed < 1 ? '1/2×' : `${speed}×`);

/** @param {number} framesInReplay */
export function watchBegan(framesInReplay) {
  watching = true;
  frames = framesInReplay;
  offerLastGame(false);
  message.hidden = true;
  slider.max = String(frames);
  slider.value = '0';
  starts.textContent = '';
  watchBar.hidden = false;
  document.body.classList.add('watching');
  pauseButton.focus();
}

let dragging = false;
/**
 * What the replay does now.
 * @param {number} frame  the next to play
 * @param {number} speed
 * @param {boolean} paused
 * @param {boolean} ended
 */
export function watchState(frame, speed, paused, ended) {
  if (!dragging && slider.value !== String(frame)) slider.value = String(frame);
  const said = `Frame ${frame} of ${frames}${ended ? ', ended' : paused ? ', paused' : ''}`;
  if (where.textContent !== said) where.textContent = said;
  slider.setAttribute('aria-valuetext', `Frame ${frame} of ${frames}`);
  if (speedShown.value !== speedName(speed)) speedShown.value = speedName(speed);
  pauseButton.setAttribute('aria-pressed', String(paused));
  pauseButton.textContent = ended ? 'Again' : 'Pause';
  pauseButton.setAttribute('aria-label', ended ? 'Play again' : 'Pause');
  stepButton.disabled = !paused || ended;
}

/**
 * The frames at which its games start, marked on the slider.
 * @param {number[]} gameStarts
 */
export function watchGameStarts(gameStarts) {
  starts.replaceChildren(...gameStarts.map((frame) => {
    const option = document.createElement('option');
    option.value = String(frame);
    option.label = `Game at frame ${frame}`;
    return option;
  }));
  slider.title = gameStarts.length ? `Games start at frames ${gameStarts.join(', ')}` : 'No game starts in this replay';
}

/**
 * A box's words over the replayed game while it shows, or null.
 * @param {string | null} words
 */
export function watchWords(words) {
  showPaused(words === null ? null : { keys: words, touch: words });  // the same on any device
}

export function watchEnded() {
  watching = false;
  watchBar.hidden = true;
  document.body.classList.remove('watching');
  showPaused(null);
  canvas.focus();
}

/** @param {keyof typeof WATCH} control */
const use = (control) => game('watch_control', WATCH[control]);
pauseButton.addEventListener('click', () => use('playOrPause'));
stepButton.addEventListener('click', () => use('stepFrame'));
part('watch-slower', HTMLButtonElement).addEventListener('click', () => use('slower'));
part('watch-faster', HTMLButtonElement).addEventListener('click', () => use('faster'));
part('watch-play', HTMLButtonElement).addEventListener('click', () => use('end'));
slider.addEventListener('input', () => game('watch_jump', Number(slider.value)));
slider.addEventListener('pointerdown', () => { dragging = true; });
slider.addEventListener('pointerup', () => { dragging = false; });
