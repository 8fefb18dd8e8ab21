// The game area on the page: the canvas shows each picture the game presents, centred, at the
// largest whole multiple of its pixels, in device pixels, that fits the stage (Fit), or at its
// size in CSS pixels (one of the game's screen sizes); full screen; and once the first picture
// shows, the site kept for playing offline (service-worker.js). Imports parts.js.
import { canvas, part } from './parts.js';

const context = /** @type {CanvasRenderingContext2D} */ (canvas.getContext('2d'));
const stage = part('stage', HTMLElement);
/** @type {ImageData | null} of the canvas's size */
let picture = null;
let fills = true;  // Fit: the canvas fills the stage; else it shows at its size

/**
 * Fit, or the game area at its size.
 * @param {boolean} fit
 */
export function fillStage(fit) {
  fills = fit;
  layout();
}

/**
 * The game's 0x00RRGGBB words into a canvas's R, G, B, A bytes.
 * @param {Uint32Array} pixels  row by row, as many as the image holds
 * @param {ImageData} image
 */
export function copyPixels(pixels, image) {
  const out = new Uint32Array(image.data.buffer);
  for (let i = 0; i < out.length; ++i) {
    const p = pixels[i] ?? 0;
    out[i] = 0xFF000000 | ((p & 0xFF) << 16) | (p & 0xFF00) | ((p >>> 16) & 0xFF);
  }
}

/**
 * A picture of the game: the canvas takes its size, pixel for pixel.
 * @param {Uint32Array} pixels  0x00RRGGBB words, row by row
 * @param {number} width
 * @param {number} height
 */
export function present(pixels, width, height) {
  if (canvas.width !== width || canvas.height !== height) {
    canvas.width = width;
    canvas.height = height;
  }
  if (!picture || picture.width !== width || picture.height !== height) picture = context.createImageData(width, height);
  copyPixels(pixels, picture);
  context.putImageData(picture, 0, 0);
  layout();
  // For make bench: page load to the first picture.
  if (performance.getEntriesByName('gobbler-first-frame').length === 0) {
    performance.mark('gobbler-first-frame');
    keepForOffline();
  }
}

// The service worker keeps the site for playing offline. Asked for once the title shows, so
// that storing the site never holds the first picture back.
function keepForOffline() {
  if (!('serviceWorker' in navigator)) return;
  navigator.serviceWorker.register('service-worker.js')
    .catch((error) => console.warn(`gobbler: the site is not kept for offline play: ${error.message}`));
}

/**
 * The largest whole multiple of a picture's pixels, in device pixels, that fits a box of CSS
 * pixels; 1 when not even one does.
 * @param {{width: number, height: number}} box
 * @param {number} width
 * @param {number} height
 */
export function wholeMultiple(box, width, height) {
  const ratio = window.devicePixelRatio || 1;
  return Math.max(1, Math.floor(Math.min(box.width * ratio / width, box.height * ratio / height)));
}

// The canvas is shown at a whole multiple of its pixels in device pixels, centred, on whole
// device pixels: every game pixel is a square of the same device pixels, in or out of full
// screen, at any zoom. Fit takes the largest multiple that fits the stage; a screen size the
// one nearest its size in CSS pixels, as long as it fits. A stage too small for even one shows
// it 1:1. The canvas keeps its own size in CSS pixels and is moved and scaled by a transform,
// which the browser takes exactly: a CSS size such as 316.667 px would be rounded to the
// layout's 1/64 px, and rows of device pixels would show the neighbouring game row.
function layout() {
  const box = stage.getBoundingClientRect();
  const ratio = window.devicePixelRatio || 1;
  const largest = wholeMultiple(box, canvas.width, canvas.height);
  const scale = fills ? largest : Math.max(1, Math.min(Math.round(ratio), largest));
  const width = canvas.width * scale;
  const height = canvas.height * scale;
  const left = Math.round(box.left * ratio + (box.width * ratio - width) / 2);
  const top = Math.round(box.top * ratio + (box.height * ratio - height) / 2);
  canvas.style.width = `${canvas.width}px`;
  canvas.style.height = `${canvas.height}px`;
  canvas.style.transform = `translate(${left / ratio - box.left}px, ${top / ratio - box.top}px) scale(${scale / ratio})`;
}

// Laid out again when the stage changes size (the window, a rotation, full screen, the pad
// showing) and when the device pixel ratio changes (zoom, another screen). The observer's own
// turn only asks for it: a layout there, which reads the stage's box, made WebKit report a loop
// of undelivered size changes as an error of the page.
new ResizeObserver(() => requestAnimationFrame(layout)).observe(stage);
function watchPixelRatio() {
  matchMedia(`(resolution: ${window.devicePixelRatio}dppx)`).addEventListener('change', () => {
    layout();
    watchPixelRatio();
  }, { once: true });
}
watchPixelRatio();
window.addEventListener('resize', layout);

export function toggleFullScreen() {
  if (document.fullscreenElement) document.exitFullscreen().catch(() => {});
  else part('window', HTMLElement).requestFullscreen().catch((error) => console.error(`gobbler: no full screen: ${error.message}`));
}
part('fullscreen', HTMLButtonElement).addEventListener('click', () => { toggleFullScreen(); canvas.focus(); });
