// The browser build in headless Chromium (make bench), served as make web-run serves it
// (scripts/serve-site.mjs): the bytes a browser is sent, page load to the first title frame, the
// page's processor use over 10 s of a paused game, how much of a desktop page and of a phone the
// game covers at 1:1, the maze editor's time from a painted cell to the joined, checked and
// redrawn maze and the bytes it adds, Lighthouse's scores (mobile, simulated 4G), and with a long
// REPLAY the watch mode's jump from its first frame to its last. Writes them as JSON for
// bench_table.
//
// node bench/web_bench.mjs SITE_DIR REPORT.json [REPLAY]
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';
import { fileURLToPath, pathToFileURL } from 'node:url';

const [siteDir, reportFile, longReplay] = process.argv.slice(2);
if (!siteDir || !reportFile || !fs.existsSync(path.join(siteDir, 'index.html'))) {
  console.error('usage: node bench/web_bench.mjs SITE_DIR REPORT.json (make web builds the site)');
  process.exit(2);
}
const repo = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..');
const modules = path.join(repo, 'tests/web/node_modules');
const load = (file) => import(pathToFileURL(path.join(modules, file)).href);
const { chromium } = await load('playwright-core/index.mjs');
const { default: lighthouse } = await load('lighthouse/core/index.js');
const chromeLauncher = await load('chrome-launcher/dist/index.js');
const { serveSite } = await import(pathToFileURL(path.join(repo, 'scripts/serve-site.mjs')).href);
const { packLink } = await import(pathToFileURL(path.join(repo, 'src/platform/web/site/links.js')).href);

const LOADS = 9;  // page loads; the median counts
const PAINTS = 300;  // cells painted in the maze editor
const PAUSED_SECONDS = 10;
// This machine's closed network: no background traffic that it would refuse.
const CHROMIUM_FLAGS = ['--disable-background-networking', '--disable-component-update', '--disable-sync', '--no-first-run',
  ...(process.getuid && process.getuid() === 0 ? ['--no-sandbox'] : [])];

// The site's files as a browser that takes brotli gets them, beside them plain and gzipped.
function siteBytes(dir) {
  const bytes = { plain: 0, gzip: 0, brotli: 0 };
  const size = (file) => (fs.existsSync(file) ? fs.statSync(file).size : null);
  for (const entry of fs.readdirSync(dir, { withFileTypes: true, recursive: true })) {
    if (!entry.isFile() || /\.(gz|br)$/.test(entry.name)) continue;
    const file = path.join(entry.path ?? entry.parentPath, entry.name);
    bytes.plain += size(file);
    bytes.gzip += size(`${file}.gz`) ?? size(file);
    bytes.brotli += size(`${file}.br`) ?? size(file);
  }
  return bytes;
}

async function firstFrames(browser, url) {
  const loads = [];
  for (let i = 0; i < LOADS; ++i) {
    const page = await browser.newPage();
    await page.goto(url);
    await page.waitForFunction(() => performance.getEntriesByName('gobbler-first-frame').length > 0);
    loads.push(await page.evaluate(() => performance.getEntriesByName('gobbler-first-frame')[0].startTime));
    await page.close();
  }
  return loads.sort((a, b) => a - b);
}

// A game paused from the menu; the renderer's processor time over the spell, in cores.
async function pausedProcessorUse(browser, url) {
  const page = await browser.newPage();
  await page.goto(url);
  await page.waitForSelector('#gesture:not([hidden])');
  await page.keyboard.press('Space');  // the gesture that lets the page sound
  await page.waitForSelector('#gesture', { state: 'hidden' });
  await page.keyboard.press('Enter');
  await page.click('[data-name="File"]');
  await page.click('[data-name="mnuPause"]');
  await page.waitForFunction(() => document.querySelector('[data-name="mnuPause"]').classList.contains('checked'));
  const session = await page.context().newCDPSession(page);
  await session.send('Performance.enable');
  const processTime = async () =>
    (await session.send('Performance.getMetrics')).metrics.find((metric) => metric.name === 'ProcessTime').value;
  const before = await processTime();
  const started = Date.now();
  await page.waitForTimeout(PAUSED_SECONDS * 1000);
  return (await processTime() - before) / ((Date.now() - started) / 1000);
}

// The game at 1:1 once the title shows: the share of a 1920x1080 page's area, and of a 390x844
// phone's width (3 device pixels a CSS pixel, touch), that the canvas covers.
async function coverage(browser, url) {
  const shown = async (options) => {
    const context = await browser.newContext(options);
    const page = await context.newPage();
    await page.goto(url);
    await page.waitForFunction(() => performance.getEntriesByName('gobbler-first-frame').length > 0);
    await page.waitForTimeout(500);  // the layout after the first picture
    const box = await page.evaluate(() => {
      const canvas = document.getElementById('game').getBoundingClientRect();
      return { width: canvas.width, height: canvas.height, pageWidth: innerWidth, pageHeight: innerHeight };
    });
    await context.close();
    return box;
  };
  const desktop = await shown({ viewport: { width: 1920, height: 1080 } });
  const phone = await shown({ viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, isMobile: true, hasTouch: true });
  return {
    desktop_area_percent: (100 * desktop.width * desktop.height) / (desktop.pageWidth * desktop.pageHeight),
    phone_width_percent: (100 * phone.width) / phone.pageWidth,
  };
}

const JUMPS = 5;  // jumps from the first frame to the last; the median counts
// The watch mode on a link to the replay: the time from the slider's move to the last frame until
// the page shows that frame, the replay paused and its games' starts found.
async function jumpToTheEnd(browser, url, replay) {
  const page = await browser.newPage();
  await page.goto(await packLink(url, 'replay', replay));
  await page.waitForSelector('#gesture:not([hidden])');
  await page.keyboard.press('Space');  // the gesture
  await page.waitForSelector('#watch:not([hidden])');
  await page.click('#watch-pause');
  await page.waitForFunction(() => document.getElementById('watch-starts').children.length > 0, null, { timeout: 120000 });
  const frames = Number(await page.getAttribute('#watch-frame', 'max'));
  const jump = (to) => page.evaluate((frame) => new Promise((resolve) => {
    const slider = document.getElementById('watch-frame');
    const where = document.getElementById('watch-where');
    const start = performance.now();
    new MutationObserver((changes, observer) => {
      if (!where.textContent.startsWith(`Frame ${frame} of`)) return;
      observer.disconnect();
      resolve(performance.now() - start);
    }).observe(where, { childList: true, characterData: true, subtree: true });
    slider.value = String(frame);
    slider.dispatchEvent(new Event('input'));
  }), to);
  const times = [];
  for (let i = 0; i < JUMPS; ++i) {
    await jump(0);
    times.push(await jump(frames));
  }
  await page.close();
  times.sort((a, b) => a - b);
  return { frames, median_ms: times[Math.floor(JUMPS / 2)], jumps: JUMPS };
}

// The maze editor: cells clicked with the wall tool, then with the path tool, along the rows
// inside the border; each paint from the click to the maze joined, checked by the game's code and
// drawn on the canvas, as the editor measures it ('gobbler-editor-paint'). Milliseconds, sorted.
async function editorPaints(browser, url) {
  const page = await browser.newPage({ viewport: { width: 1280, height: 800 } });
  await page.goto(`${url}#edit`);
  await page.waitForSelector('#editor-errors li');
  const box = await page.locator('#editor-maze').boundingBox();
  for (let i = 0; i < PAINTS; ++i) {
    if (i % 19 === 0) await page.check(`input[name="tool"][value="${Math.floor(i / 19) % 2 ? 'path' : 'wall'}"]`);
    const x = 1 + (i % 19);
    const y = 1 + (Math.floor(i / 38) % 17);
    await page.mouse.click(box.x + (x + 0.5) * box.width / 21, box.y + (y + 0.5) * box.height / 19);
  }
  const times = await page.evaluate(() => performance.getEntriesByName('gobbler-editor-paint').map((entry) => entry.duration));
  await page.close();
  return times.sort((a, b) => a - b);
}

// What the maze editor adds to the site as sent: its room, and its markup and style in
// index.html and page.css, each brotli-compressed alone.
function editorBytes(dir) {
  const brotli = (text) => zlib.brotliCompressSync(Buffer.from(text)).length;
  const room = fs.readdirSync(dir).find((name) => /^editor\.[0-9a-f]+\.js$/.test(name));
  const html = fs.readFileSync(path.join(dir, 'index.html'), 'utf8');
  const css = fs.readFileSync(path.join(dir, fs.readdirSync(dir).find((name) => /^page\.[0-9a-f]+\.css$/.test(name))), 'utf8');
  const markup = [...html.matchAll(/<main id="editor"[^]*?<\/main>|<a id="edit-maze"[^>]*>[^<]*<\/a>|<div id="maze-offer"[^]*?<\/div>/g)]
    .map((match) => match[0]).join('');
  const style = css.slice(css.indexOf('/* The maze editor'));
  return { room: fs.statSync(path.join(dir, `${room}.br`)).size, markup: brotli(markup), style: brotli(style) };
}

// Lighthouse's default run: a phone on simulated 4G. The scores out of 100, time to interactive,
// and each weighed audit that fell short.
async function lighthouseRun(url) {
  const chrome = await chromeLauncher.launch({ chromePath: '/usr/bin/chromium', chromeFlags: ['--headless=new', ...CHROMIUM_FLAGS] });
  try {
    const { lhr } = await lighthouse(url, {
      port: chrome.port, logLevel: 'error', onlyCategories: ['performance', 'accessibility', 'best-practices'],
    });
    const score = (category) => Math.round(lhr.categories[category].score * 100);
    const shortfalls = Object.values(lhr.categories).flatMap((category) => category.auditRefs
      .filter((ref) => ref.weight > 0 && lhr.audits[ref.id].score !== null && lhr.audits[ref.id].score < 1)
      .map((ref) => `${category.id}: ${ref.id}${lhr.audits[ref.id].displayValue ? ` (${lhr.audits[ref.id].displayValue})` : ''}`));
    return {
      version: lhr.lighthouseVersion,
      performance: score('performance'),
      accessibility: score('accessibility'),
      best_practices: score('best-practices'),
      interactive_ms: lhr.audits.interactive.numericValue,
      shortfalls,
    };
  } finally {
    await chrome.kill();
  }
}

// The median, the 95th percentile and the largest of sorted figures.
function percentiles(sorted) {
  const at = (share) => sorted[Math.min(sorted.length - 1, Math.floor(share * sorted.length))];
  return { median: at(0.5), p95: at(0.95), max: sorted[sorted.length - 1] };
}

const server = await serveSite(siteDir);
const url = `http://127.0.0.1:${server.address().port}/index.html`;
const browser = await chromium.launch({ executablePath: '/usr/bin/chromium', args: CHROMIUM_FLAGS });
try {
  const loads = await firstFrames(browser, url);
  const report = {
    site_bytes: siteBytes(siteDir),
    first_title_frame_ms: { median: loads[Math.floor(LOADS / 2)], loads: LOADS },
    paused_cpu_percent: (await pausedProcessorUse(browser, url)) * 100,
    paused_seconds: PAUSED_SECONDS,
    coverage: await coverage(browser, url),
    editor_paint_ms: { ...percentiles(await editorPaints(browser, url)), paints: PAINTS },
    editor_bytes: editorBytes(siteDir),
    lighthouse: await lighthouseRun(url),
  };
  if (longReplay) report.replay_jump = await jumpToTheEnd(browser, url, fs.readFileSync(longReplay, 'utf8'));
  fs.writeFileSync(reportFile, `${JSON.stringify(report, null, 2)}\n`);
} finally {
  await browser.close();
  server.close();
}
