// What the page leaves on the window for the browser tests (tests/web/) to read and set: typed
// once for the page's rooms and for the tests. Type declarations only: not part of the site.

/** An entry of the page's sound log, one of: a cue started (its site name), the alert, silence,
 *  the audio woken (its state then) or rested. */
interface GobblerCueLogEntry {
  cue?: string;
  alert?: true;
  silence?: true;
  wake?: AudioContextState;
  rest?: true;
}

interface Window {
  /** What the page said went wrong, once it did (messages.js). */
  gobblerProblem?: string;
  /** The latest sound requests, oldest first (sound.js). */
  gobblerCueLog: GobblerCueLogEntry[];
  /** Frames the game has finished since the page loaded (test_hooks.js). */
  gobblerFramesDone: number;
  /** The game's exit code once it ended (the ended screen, or a test run's end). */
  gobblerExitCode?: number;
  /** The test mode's cues asked for, in order. */
  gobblerCues: { sound: string; flags: number }[];
  /** A test run's trace, with trace=1; its frames run. */
  gobblerTrace?: string;
  gobblerFrames?: number;
  /** A run through the page: the frame about to run, the tests' choice of frames to hold before,
   *  and the call that lets a held frame run. */
  gobblerFrame?: number;
  gobblerHoldAt?: (frame: number) => boolean;
  gobblerRelease?: (() => void) | null;
}
