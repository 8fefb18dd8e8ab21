// The game area on the page: the canvas shows each picture the game presents, at the largest
// whole multiple of its pixels, in device pixels, that fits the stage, centred; full screen;
// and once the first picture shows, the site kept for playing offline (service-worker.js).
// Imports parts.js.
import { canvas, part } from './parts.js';

const context = /** @type {CanvasRenderingContext2D} */ (canvas.getContext('2d'));
const stage = part('stage', HTMLElement);
/** @type {ImageData | null} of the canvas's size */
let picture = null;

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
  // 0x00RRGGBB words into the canvas's R, G, B, A bytes.
  const out = new Uint32Array(picture.data.buffer);
  for (let i = 0; i < out.length; ++i) {
    const p = pixels[i] ?? 0;
    out[i] = 0xFF000000 | ((p & 0xFF) << 16) | (p & 0xFF00) | ((p >>> 16) & 0xFF);
  }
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

// The canvas is shown at the largest whole multiple of its pixels, in device pixels, that fits
// the stage, centred, on whole device pixels: every game pixel is a square of the same device
// pixels, in or out of full screen, at any zoom. A stage too small for even one shows it 1:1.
function layout() {
  const box = stage.getBoundingClientRect();
  const ratio = window.devicePixelRatio || 1;
  const scale = Math.max(1, Math.floor(Math.min(box.width * ratio / canvas.width, box.height * ratio / canvas.height)));
  const width = canvas.width * scale;
  const height = canvas.height * scale;
  const left = Math.round(box.left * ratio + (box.width * ratio - width) / 2);
  const top = Math.round(box.top * ratio + (box.height * ratio - height) / 2);
  canvas.style.width = `${width / ratio}px`;
  canvas.style.height = `${height / ratio}px`;
  canvas.style.left = `${left / ratio - box.left}px`;
  canvas.style.top = `${top / ratio - box.top}px`;
}

// Laid out again when the stage changes size (the window, a rotation, full screen, the pad
// showing) and when the device pixel ratio changes (zoom, another screen).
new ResizeObserver(layout).observe(stage);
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
