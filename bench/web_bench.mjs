// The browser build in headless Chromium (make bench): the site's bytes as a server would send
// them gzipped, page load to the first title frame, and the page's processor use over 10 s of
// a paused game.
//
// node bench/web_bench.mjs SITE_DIR
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';
import { fileURLToPath } from 'node:url';

const siteDir = process.argv[2];
if (!siteDir || !fs.existsSync(path.join(siteDir, 'index.html'))) {
  console.error('usage: node bench/web_bench.mjs SITE_DIR (make web builds it)');
  process.exit(2);
}
const repo = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..');
const { chromium } = await import(path.join(repo, 'tests/web/node_modules/playwright-core/index.mjs'));
const { serveSite } = await import(path.join(repo, 'scripts/serve-site.mjs'));

const LOADS = 5;           // page loads; the median counts
const PAUSED_SECONDS = 10;

// Every file of the site, gzipped at the strongest level.
function siteBytes(dir) {
  let plain = 0;
  let gzipped = 0;
  for (const entry of fs.readdirSync(dir, { withFileTypes: true, recursive: true })) {
    if (!entry.isFile() || /\.(gz|br)$/.test(entry.name)) continue;  // the build's compressed copies
    const bytes = fs.readFileSync(path.join(entry.path ?? entry.parentPath, entry.name));
    plain += bytes.length;
    gzipped += zlib.gzipSync(bytes, { level: 9 }).length;
  }
  return { plain, gzipped };
}

const server = await serveSite(siteDir);
const url = `http://127.0.0.1:${server.address().port}/index.html`;

const args = process.getuid && process.getuid() === 0 ? ['--no-sandbox'] : [];
const browser = await chromium.launch({ executablePath: '/usr/bin/chromium', args });
try {
  const loads = [];
  for (let i = 0; i < LOADS; ++i) {
    const page = await browser.newPage();
    await page.goto(url);
    await page.waitForFunction(() => performance.getEntriesByName('gobbler-first-frame').length > 0);
    loads.push(await page.evaluate(() => performance.getEntriesByName('gobbler-first-frame')[0].startTime));
    await page.close();
  }
  loads.sort((a, b) => a - b);

  // A game paused from the menu; the renderer's processor time over the spell.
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
  const cpu = (await processTime() - before) / ((Date.now() - started) / 1000);

  const { plain, gzipped } = siteBytes(siteDir);
  const firstFrame = loads[Math.floor(LOADS / 2)];
  const row = (what, value, aim, met) => console.log(`| ${what} | ${value} | ${aim} | ${met ? 'met' : 'NOT met'} |`);
  console.log('| Browser build (headless Chromium) | measured | aim | |');
  console.log('|---|---|---|---|');
  row('site, gzipped (plain)', `${(gzipped / 1024).toFixed(0)} KiB (${(plain / 1024).toFixed(0)} KiB)`, 'under 1 MB',
      gzipped < 1024 * 1024);
  row(`page load to the first title frame, median of ${LOADS}`, `${firstFrame.toFixed(0)} ms`, 'under 300 ms',
      firstFrame < 300);
  row(`renderer's processor use, paused game, ${PAUSED_SECONDS} s`, `${(cpu * 100).toFixed(2)} % of a core`,
      'under 2 %', cpu < 0.02);
} finally {
  await browser.close();
  server.close();
}
