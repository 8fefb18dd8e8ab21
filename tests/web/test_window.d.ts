// What the browser tests add to the page's window for themselves (the page's own hooks are
// page_window.d.ts): type declarations only.
interface Window {
  /** Tells the test of a refusal by the page's Content-Security-Policy. */
  gobblerTestPolicyViolation(violation: string): void;
  /** The game controller a test plugs in and presses. */
  testPad: { index: number; buttons: { pressed: boolean }[]; axes: number[] };
  /** The page's watches of the device pixel ratio, as a test sees them made. */
  ratioWatches: MediaQueryList[];
}
