// What the browser tests add to the page's window for themselves (the page's own hooks are
// page_window.d.ts): type declarations only.
interface Window {
  /** Tells the test of a refusal by the page's Content-Security-Policy. */
  gobblerTestPolicyViolation(violation: string): void;
  /** The game controller a test plugs in and presses. */
  testPad: { index: number; buttons: { pressed: boolean }[]; axes: number[] };
  /** The page's watches of the device pixel ratio, as a test sees them made. */
  ratioWatches: MediaQueryList[];
  /** What the page's policy refused, and its errors where the driver reads no console (engines.mjs). */
  gobblerTestFaults?: string[];
  /** The finger a test dispatches in a browser that cannot be given touches, and the element that took it. */
  gobblerTestFinger?: { capturedBy: Element | null; moved: boolean };
}
