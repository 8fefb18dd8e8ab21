// The three browsers the page is tested in, behind one small driver, so that a case is written
// once and runs in each: Chromium (Debian's chromium, by playwright-core), Firefox (Debian's
// firefox-esr, by puppeteer-core over WebDriver BiDi) and WebKit (WebKitGTK's MiniBrowser on a
// display of its own under Xvfb, by webkit2gtk-driver's WebKitWebDriver through
// selenium-webdriver). A page is opened on a screen (its size, pixel ratio and whether it is a
// touch screen) and then loaded, clicked, given keys and fingers, asked to evaluate a function
// and photographed. What an engine cannot do here is handled inside its driver:
// - Firefox is a touch screen only by its launch preferences: a page on the other kind of screen
//   starts it again.
// - WebKit cannot be told of a touch screen nor given touches: its fingers are touch pointer
//   events dispatched in the page (the page sees a touch screen from the first of them). Its
//   pixel ratio is GDK_SCALE's when its driver starts (whole numbers): a page at another ratio
//   starts it again. Its window is at least 447 CSS px wide. Its driver reads no console and
//   runs no script before the page's own: the tests' site server puts such scripts into the page
//   it sends, and they keep what the page's scripts report as errors.
// Every page keeps its faults (what the page's policy refused, its uncaught errors and the
// errors it logs) for the suite to check after each case.
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import net from 'node:net';
import { chromium } from 'playwright-core';
import puppeteer from 'puppeteer-core';
import { Builder, Key, Origin } from 'selenium-webdriver';
import { WAIT } from './harness.mjs';

/**
 * The screen a page is shown on: the viewport in CSS pixels, device pixels a CSS pixel, and
 * whether a finger is its main pointer.
 * @typedef {{ width: number, height: number, ratio: number, touch: boolean }} Screen
 */

/**
 * What a page of an engine takes from outside: a key by its KeyboardEvent.key (one character,
 * ' ' for Space, or a name such as 'Enter', 'ArrowUp', 'Alt', 'F10').
 * @typedef {string} KeyName
 */

/** @typedef {'start' | 'move' | 'end'} TouchPhase */

/**
 * An engine of the tests: its pages, one open at a time.
 * @typedef {object} Engine
 * @property {string} name
 * @property {string[]} faults  its pages' faults, as they are found
 * @property {(screen: Screen) => Promise<EnginePage>} open
 * @property {() => Promise<void>} close
 * @property {() => string} browserOutput  what the browser itself printed since the last open, for a failure
 * @property {() => Promise<boolean>} lostThePage  whether the browser has lost the page that
 *   failed (its web process crashed or was killed), rather than the page failing by itself
 */

/**
 * What the site server does for an engine that runs no script of its own before the page's.
 * @typedef {{ setFirstScripts(sources: string[]): void }} FirstScripts
 */

export const ENGINE_NAMES = /** @type {const} */ (['chromium', 'firefox', 'webkit']);
/** @typedef {typeof ENGINE_NAMES[number]} EngineName */

/**
 * Runs in the page before its own scripts: keeps what the page's policy refused and, with
 * `errorsToo`, the page's uncaught errors and the errors it logs, for takeFaults.
 * @param {boolean} errorsToo
 */
function watchFaults(errorsToo) {
  /** @type {string[]} */
  const faults = [];
  window.gobblerTestFaults = faults;
  document.addEventListener('securitypolicyviolation', (event) =>
    faults.push(`the policy refused ${event.blockedURI} (${event.violatedDirective}, ${event.sourceFile}:${event.lineNumber})`));
  if (!errorsToo) return;
  window.addEventListener('error', (event) => faults.push(`uncaught: ${event.message} (${event.filename}:${event.lineno})`));
  window.addEventListener('unhandledrejection', (event) => faults.push(`unhandled rejection: ${event.reason}`));
  const logError = console.error.bind(console);
  console.error = (...args) => {
    faults.push(`console error: ${args.join(' ')}`);
    logError(...args);
  };
}

/** A page of an engine: the primitives each driver gives, and what the cases build on them. */
export class EnginePage {
  /**
   * @param {Screen} screen
   * @param {string[]} faults  where this page's faults go
   */
  constructor(screen, faults) {
    this.screen = screen;
    this.faults = faults;
  }

  // --- Each driver's own ---
  /**
   * Loads the address and waits for the page's load event.
   * @param {string} url
   * @returns {Promise<void>}
   */
  async navigate(url) { throw new Error(`no navigate(${url})`); }

  /**
   * The function's result, run in the page with `arg` (both as JSON: WebKit's driver gives
   * undefined back as null).
   * @template A, R
   * @param {(arg: A) => R} fn  a function of its own: it sees nothing of the test's
   * @param {A} arg
   * @returns {Promise<Awaited<R>>}
   */
  async evaluate(fn, arg) { throw new Error(`no evaluate(${fn.name}, ${arg})`); }

  /**
   * The function runs in every page this page loads from now on, before the page's own scripts.
   * @template A
   * @param {(arg: A) => void} fn
   * @param {A} arg
   * @returns {Promise<void>}
   */
  async addInitScript(fn, arg) { throw new Error(`no addInitScript(${fn.name}, ${arg})`); }

  /**
   * A click of the mouse's main button at a point of the viewport (CSS pixels).
   * @param {number} x
   * @param {number} y
   * @returns {Promise<void>}
   */
  async click(x, y) { throw new Error(`no click(${x}, ${y})`); }

  /**
   * @param {KeyName} key
   * @param {boolean} down
   * @returns {Promise<void>}
   */
  async key(key, down) { throw new Error(`no key(${key}, ${down})`); }

  /**
   * One finger on the screen: it touches down, moves or lifts at a point of the viewport.
   * @param {TouchPhase} phase
   * @param {number} x
   * @param {number} y
   * @returns {Promise<void>}
   */
  async touch(phase, x, y) { throw new Error(`no touch(${phase}, ${x}, ${y})`); }

  /**
   * The viewport as a PNG file.
   * @param {string} file
   * @returns {Promise<void>}
   */
  async screenshot(file) { throw new Error(`no screenshot(${file})`); }

  /** @returns {Promise<void>} */
  async closeDriverPage() {}

  // --- Built on them ---
  /**
   * Loads the address; the faults of the page it leaves are kept first.
   * @param {string} url
   */
  async goto(url) {
    await this.takeFaults();
    await this.navigate(url);
  }

  /** Closes the page; the site's worker and what it kept go with it, as a new visitor's would. */
  async close() {
    await this.takeFaults();
    await this.evaluate(async () => {
      if (!location.protocol.startsWith('http') || !('serviceWorker' in navigator)) return;  // a browser's error page
      await Promise.all((await navigator.serviceWorker.getRegistrations()).map((registration) => registration.unregister()));
      await Promise.all((await caches.keys()).map((name) => caches.delete(name)));
    }, null);
    await this.closeDriverPage();
  }

  /** Moves the faults the page has kept into this page's list. */
  async takeFaults() {
    this.faults.push(...await this.evaluate(() => (window.gobblerTestFaults ?? []).splice(0), null));
  }

  /**
   * Waits until the function, run in the page, gives something true; fails after WAIT.
   * @template A
   * @param {string} what  what is awaited, for the failure
   * @param {(arg: A) => unknown} fn
   * @param {A} arg
   */
  async waitFor(what, fn, arg) {
    const deadline = Date.now() + WAIT.timeout;
    while (!await this.evaluate(fn, arg)) {
      if (Date.now() > deadline) throw new Error(`${what}: not within ${WAIT.timeout / 1000} s`);
      await new Promise((resolve) => setTimeout(resolve, 50));
    }
  }

  /**
   * Keys pressed together: each goes down in order, then up in the reverse order.
   * @param {KeyName[]} keys
   */
  async press(...keys) {
    for (const key of keys) await this.key(key, true);
    for (const key of [...keys].reverse()) await this.key(key, false);
  }

  /**
   * The middle of the element as it is shown now.
   * @param {string} selector
   */
  async middleOf(selector) {
    const middle = await this.evaluate((query) => {
      const box = document.querySelector(query)?.getBoundingClientRect();
      return box && box.width > 0 ? { x: box.left + box.width / 2, y: box.top + box.height / 2 } : null;
    }, selector);
    if (!middle) throw new Error(`${selector} is not shown`);
    return middle;
  }

  /** @param {string} selector */
  async clickOn(selector) {
    const { x, y } = await this.middleOf(selector);
    await this.click(x, y);
  }

  /**
   * A finger's tap: down and up at the same point.
   * @param {number} x
   * @param {number} y
   */
  async tap(x, y) {
    await this.touch('start', x, y);
    await this.touch('end', x, y);
  }

  /** @param {string} selector */
  async tapOn(selector) {
    const { x, y } = await this.middleOf(selector);
    await this.tap(x, y);
  }

  /**
   * A finger drawn from the element's middle by (dx, dy) CSS pixels, in four moves.
   * @param {string} selector
   * @param {number} dx
   * @param {number} dy
   */
  async swipeOn(selector, dx, dy) {
    const { x, y } = await this.middleOf(selector);
    await this.touch('start', x, y);
    for (let step = 1; step <= 4; ++step) await this.touch('move', x + dx * step / 4, y + dy * step / 4);
    await this.touch('end', x + dx, y + dy);
  }

  /**
   * The text of the element, '' when there is none.
   * @param {string} selector
   */
  textOf(selector) {
    return this.evaluate((query) => document.querySelector(query)?.textContent ?? '', selector);
  }

  /**
   * Whether the element takes up room on the page.
   * @param {string} selector
   */
  isShown(selector) {
    return this.evaluate((query) => {
      const box = document.querySelector(query)?.getBoundingClientRect();
      return Boolean(box && box.width > 0 && box.height > 0);
    }, selector);
  }
}

/**
 * A function and its argument as a script's source that calls it.
 * @template A
 * @param {(arg: A) => void} fn
 * @param {A} arg
 */
const callSource = (fn, arg) => `(${fn})(${JSON.stringify(arg)});`;

// --- Chromium ---
/** @typedef {import('playwright-core').Page} PlaywrightPage */

class ChromiumPage extends EnginePage {
  /**
   * @param {Screen} screen
   * @param {string[]} faults
   * @param {PlaywrightPage} page
   */
  constructor(screen, faults, page) {
    super(screen, faults);
    this.page = page;
    /** @type {import('playwright-core').CDPSession | null} the fingers' channel, opened at the first */
    this.touchSession = null;
    page.on('pageerror', (error) => faults.push(`uncaught: ${error.message}`));
    page.on('console', (message) => { if (message.type() === 'error') faults.push(`console error: ${message.text()}`); });
  }

  /** @override @param {string} url */
  async navigate(url) { await this.page.goto(url); }

  /**
   * @template A, R
   * @param {(arg: A) => R} fn
   * @param {A} arg
   * @returns {Promise<Awaited<R>>}
   * @override
   */
  async evaluate(fn, arg) {
    return /** @type {Awaited<R>} */ (await this.page.evaluate(/** @type {(arg: unknown) => unknown} */ (fn), arg));
  }

  /**
   * @template A
   * @param {(arg: A) => void} fn
   * @param {A} arg
   * @override
   */
  async addInitScript(fn, arg) { await this.page.addInitScript(callSource(fn, arg)); }

  /**
   * @param {number} x
   * @param {number} y
   * @override
   */
  async click(x, y) { await this.page.mouse.click(x, y); }

  /**
   * @param {KeyName} key
   * @param {boolean} down
   * @override
   */
  async key(key, down) {
    const name = key === ' ' ? 'Space' : key;
    await (down ? this.page.keyboard.down(name) : this.page.keyboard.up(name));
  }

  /**
   * @param {TouchPhase} phase
   * @param {number} x
   * @param {number} y
   * @override
   */
  async touch(phase, x, y) {
    this.touchSession ??= await this.page.context().newCDPSession(this.page);
    const type = /** @type {const} */ ({ start: 'touchStart', move: 'touchMove', end: 'touchEnd' })[phase];
    await this.touchSession.send('Input.dispatchTouchEvent', { type, touchPoints: phase === 'end' ? [] : [{ x, y }] });
  }

  /** @override @param {string} file */
  async screenshot(file) { await this.page.screenshot({ path: file }); }

  /** @override */
  async closeDriverPage() { await this.page.context().close(); }
}

/** @returns {Promise<Engine>} */
async function launchChromium() {
  const args = ['--autoplay-policy=no-user-gesture-required'];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  const browser = await chromium.launch({ executablePath: '/usr/bin/chromium', args });
  /** @type {string[]} */
  const faults = [];
  return {
    name: 'chromium',
    faults,
    async open(screen) {
      const context = await browser.newContext({
        viewport: { width: screen.width, height: screen.height }, deviceScaleFactor: screen.ratio,
        hasTouch: screen.touch, isMobile: screen.touch,
      });
      const page = new ChromiumPage(screen, faults, await context.newPage());
      await page.addInitScript(watchFaults, false);
      return page;
    },
    close: () => browser.close(),
    browserOutput: () => '',  // Playwright reports a crash itself
    lostThePage: async () => false,
  };
}

// --- Firefox ---
/** @typedef {import('puppeteer-core').Page} PuppeteerPage */
/** @typedef {import('puppeteer-core').Browser} PuppeteerBrowser */
/** @typedef {import('puppeteer-core').KeyInput} PuppeteerKey */

class FirefoxPage extends EnginePage {
  /**
   * @param {Screen} screen
   * @param {string[]} faults
   * @param {PuppeteerPage} page
   */
  constructor(screen, faults, page) {
    super(screen, faults);
    this.page = page;
    page.on('pageerror', (error) => faults.push(`uncaught: ${error instanceof Error ? error.message : error}`));
    page.on('console', (message) => { if (message.type() === 'error') faults.push(`console error: ${message.text()}`); });
  }

  /** @override @param {string} url */
  async navigate(url) { await this.page.goto(url); }

  /**
   * @template A, R
   * @param {(arg: A) => R} fn
   * @param {A} arg
   * @returns {Promise<Awaited<R>>}
   * @override
   */
  async evaluate(fn, arg) {
    return /** @type {Awaited<R>} */ (await this.page.evaluate(/** @type {(arg: unknown) => unknown} */ (fn), arg));
  }

  /**
   * @template A
   * @param {(arg: A) => void} fn
   * @param {A} arg
   * @override
   */
  async addInitScript(fn, arg) { await this.page.evaluateOnNewDocument(callSource(fn, arg)); }

  /**
   * @param {number} x
   * @param {number} y
   * @override
   */
  async click(x, y) { await this.page.mouse.click(x, y); }

  /**
   * @param {KeyName} key
   * @param {boolean} down
   * @override
   */
  async key(key, down) {
    const name = /** @type {PuppeteerKey} */ (key);
    await (down ? this.page.keyboard.down(name) : this.page.keyboard.up(name));
  }

  /**
   * @param {TouchPhase} phase
   * @param {number} x
   * @param {number} y
   * @override
   */
  async touch(phase, x, y) {
    const { touchscreen } = this.page;
    if (phase === 'start') await touchscreen.touchStart(x, y);
    else if (phase === 'move') await touchscreen.touchMove(x, y);
    else await touchscreen.touchEnd();
  }

  /** @override @param {string} file */
  async screenshot(file) { await this.page.screenshot({ path: /** @type {`${string}.png`} */ (file) }); }

  /** @override */
  async closeDriverPage() { await this.page.close(); }
}

/** @returns {Promise<Engine>} */
async function launchFirefox() {
  /** @type {{ browser: PuppeteerBrowser, touch: boolean } | null} */
  let running = null;
  /** @type {string[]} */
  const faults = [];
  /** @param {boolean} touch */
  const launch = async (touch) => {
    // A finger as the main and only pointer: the page's (pointer: coarse) holds.
    const touchScreen = { 'ui.primaryPointerCapabilities': 1, 'ui.allPointerCapabilities': 1 };
    const browser = await puppeteer.launch({ browser: 'firefox', executablePath: '/usr/bin/firefox-esr', headless: true,
                                             extraPrefsFirefox: touch ? touchScreen : {} });
    return { browser, touch };
  };
  return {
    name: 'firefox',
    faults,
    async open(screen) {
      if (running?.touch !== screen.touch) {
        await running?.browser.close();
        running = null;
        running = await launch(screen.touch);
      }
      const page = new FirefoxPage(screen, faults, await running.browser.newPage());
      await page.page.setViewport({ width: screen.width, height: screen.height, deviceScaleFactor: screen.ratio });
      await page.addInitScript(watchFaults, false);
      return page;
    },
    async close() { await running?.browser.close(); },
    browserOutput: () => '',  // Puppeteer reports a crash itself
    lostThePage: async () => false,
  };
}

// --- WebKit ---
/** @typedef {import('selenium-webdriver').WebDriver} WebDriver */

/** The keys by name as WebDriver sends them. @type {Record<string, string>} */
const WEBDRIVER_KEYS = {
  Enter: Key.ENTER, Escape: Key.ESCAPE, Alt: Key.ALT, Shift: Key.SHIFT, Control: Key.CONTROL, Tab: Key.TAB,
  ArrowUp: Key.ARROW_UP, ArrowDown: Key.ARROW_DOWN, ArrowLeft: Key.ARROW_LEFT, ArrowRight: Key.ARROW_RIGHT,
  Home: Key.HOME, End: Key.END, F10: Key.F10, F11: Key.F11,
};

/**
 * Runs in the page: one finger's event as a touch screen would send it, a pointer event of
 * pointerType 'touch' at the element under the point, or at the element that took the finger
 * (setPointerCapture, which only the browser's own pointers may call: the finger's is kept
 * here). A tap ends with the click a browser sends after it.
 * @param {{ phase: TouchPhase, x: number, y: number }} touch
 */
function dispatchFinger({ phase, x, y }) {
  const FINGER = 1001;
  if (!window.gobblerTestFinger) {
    const finger = { capturedBy: /** @type {Element | null} */ (null), moved: false };
    window.gobblerTestFinger = finger;
    const setCapture = Element.prototype.setPointerCapture;
    Element.prototype.setPointerCapture = function setPointerCapture(/** @type {number} */ id) {
      if (id === FINGER) finger.capturedBy = this;
      else setCapture.call(this, id);
    };
  }
  const finger = window.gobblerTestFinger;
  const under = document.elementFromPoint(x, y);
  const target = finger.capturedBy ?? under;
  if (!target) throw new Error(`nothing at (${x}, ${y})`);
  const type = { start: 'pointerdown', move: 'pointermove', end: 'pointerup' }[phase];
  const ends = phase === 'end';
  target.dispatchEvent(new PointerEvent(type, {
    pointerId: FINGER, pointerType: 'touch', isPrimary: true, clientX: x, clientY: y, width: 20, height: 20,
    pressure: ends ? 0 : 0.5, button: phase === 'move' ? -1 : 0, buttons: ends ? 0 : 1,
    bubbles: true, cancelable: true, composed: true,
  }));
  if (phase === 'start') finger.moved = false;
  if (phase === 'move') finger.moved = true;
  if (ends) {
    finger.capturedBy = null;
    if (!finger.moved && under) under.dispatchEvent(new MouseEvent('click', { clientX: x, clientY: y, bubbles: true, cancelable: true, composed: true }));
  }
}

class WebKitPage extends EnginePage {
  /**
   * @param {Screen} screen
   * @param {string[]} faults
   * @param {WebDriver} driver
   * @param {FirstScripts} site
   */
  constructor(screen, faults, driver, site) {
    super(screen, faults);
    this.driver = driver;
    this.site = site;
    /** @type {string[]} */
    this.firstScripts = [];
  }

  /** @override @param {string} url */
  async navigate(url) {
    this.site.setFirstScripts(this.firstScripts);
    await this.driver.get(url);
  }

  /**
   * @template A, R
   * @param {(arg: A) => R} fn
   * @param {A} arg
   * @returns {Promise<Awaited<R>>}
   * @override
   */
  async evaluate(fn, arg) {
    // WebDriver waits for a promise that the script gives back.
    return /** @type {Awaited<R>} */ (await this.driver.executeScript(`return (${fn}).apply(null, arguments);`, arg));
  }

  /**
   * @template A
   * @param {(arg: A) => void} fn
   * @param {A} arg
   * @override
   */
  async addInitScript(fn, arg) { this.firstScripts.push(callSource(fn, arg)); }

  /**
   * @param {number} x
   * @param {number} y
   * @override
   */
  async click(x, y) {
    await this.driver.actions({ async: true }).move({ x: Math.round(x), y: Math.round(y), origin: Origin.VIEWPORT, duration: 0 })
      .press().release().perform();
  }

  /**
   * @param {KeyName} key
   * @param {boolean} down
   * @override
   */
  async key(key, down) {
    const sent = WEBDRIVER_KEYS[key] ?? key;
    if (sent.length !== 1) throw new Error(`WebDriver knows no key "${key}"`);
    const actions = this.driver.actions({ async: true });
    await (down ? actions.keyDown(sent) : actions.keyUp(sent)).perform();
  }

  /**
   * @param {TouchPhase} phase
   * @param {number} x
   * @param {number} y
   * @override
   */
  async touch(phase, x, y) { await this.evaluate(dispatchFinger, { phase, x, y }); }

  /** @override @param {string} file */
  async screenshot(file) { fs.writeFileSync(file, Buffer.from(await this.driver.takeScreenshot(), 'base64')); }

  /** @override */
  async closeDriverPage() {
    this.site.setFirstScripts([]);
    await this.driver.get('about:blank');
  }
}

/**
 * A child process of ours, ended when the tests end.
 * @param {string} command
 * @param {string[]} args
 * @param {NodeJS.ProcessEnv} env
 */
function startProcess(command, args, env = process.env) {
  const child = spawn(command, args, { env, stdio: ['ignore', 'ignore', 'pipe', 'pipe'] });
  /** @type {string[]} */
  const said = [];
  child.stderr?.on('data', (chunk) => said.push(String(chunk)));
  return { child, said };
}

/**
 * An X display of its own for MiniBrowser, large enough for a window at ratio 3: Xvfb names a
 * free display itself; one that lost the race for it to another starting at once is started
 * again.
 */
async function startDisplay() {
  for (let attempt = 1; ; ++attempt) {
    const { child, said } = startProcess('Xvfb', ['-displayfd', '3', '-screen', '0', '4000x3000x24', '-nolisten', 'tcp', '-noreset']);
    const display = await new Promise((resolve) => {
      let text = '';
      child.stdio[3]?.on('data', (chunk) => {
        text += String(chunk);
        if (text.endsWith('\n')) resolve(`:${text.trim()}`);
      });
      child.on('exit', () => resolve(null));
    });
    if (display) return { display: String(display), stop: () => child.kill() };
    if (attempt === 4) throw new Error(`Xvfb did not start: ${said.join('')}`);
  }
}

/** A port no one listens on now. */
async function freePort() {
  const probe = net.createServer();
  await new Promise((resolve) => probe.listen(0, '127.0.0.1', () => resolve(undefined)));
  const address = probe.address();
  await new Promise((resolve) => probe.close(() => resolve(undefined)));
  if (!address || typeof address === 'string') throw new Error('no free port');
  return address.port;
}

/** MiniBrowser, which WebKitGTK's library package ships in its own folder. */
function miniBrowser() {
  const folder = fs.readdirSync('/usr/lib').map((name) => `/usr/lib/${name}/webkit2gtk-4.1/MiniBrowser`).find((file) => fs.existsSync(file));
  if (!folder) throw new Error('no MiniBrowser in /usr/lib/*/webkit2gtk-4.1 (scripts/install-deps --web installs it)');
  return folder;
}

/**
 * WebKitWebDriver at a pixel ratio, and a session of MiniBrowser's.
 * @param {string} display
 * @param {number} ratio
 */
async function startWebKitSession(display, ratio) {
  const port = await freePort();
  const { child, said } = startProcess('WebKitWebDriver', [`--port=${port}`], { ...process.env, DISPLAY: display, GDK_SCALE: String(ratio) });
  const server = `http://127.0.0.1:${port}`;
  const deadline = Date.now() + WAIT.timeout;
  while (!await fetch(`${server}/status`).then((response) => response.ok, () => false)) {
    if (Date.now() > deadline || child.exitCode !== null) throw new Error(`WebKitWebDriver did not start: ${said.join('')}`);
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
  const driver = await new Builder().usingServer(server).withCapabilities({
    browserName: 'MiniBrowser',
    'webkitgtk:browserOptions': { binary: miniBrowser(), args: ['--automation'] },
  }).build();
  return {
    driver,
    ratio,
    said,  // WebKitWebDriver's and MiniBrowser's own messages
    alive: () => driver.executeScript('return true').then(() => true, () => false),
    async stop() {
      await driver.quit();
      child.kill();
    },
  };
}

/**
 * @param {FirstScripts} site
 * @returns {Promise<Engine>}
 */
async function launchWebKit(site) {
  const { display, stop: stopDisplay } = await startDisplay();
  /** @type {Awaited<ReturnType<typeof startWebKitSession>> | null} */
  let session = null;
  let saidBeforeOpen = 0;
  /** @type {string[]} */
  const faults = [];
  return {
    name: 'webkit',
    faults,
    async open(screen) {
      // A session whose page crashed is gone: the next case gets a new one.
      if (session?.ratio !== screen.ratio || !await session.alive()) {
        await session?.stop().catch(() => {});
        session = null;
        session = await startWebKitSession(display, screen.ratio);
      }
      saidBeforeOpen = session.said.length;
      const { driver } = session;
      // The window's size is its outside: grown by what the window's frame takes.
      const window = driver.manage().window();
      await window.setRect({ width: screen.width, height: screen.height });
      const inside = await driver.executeScript('return [innerWidth, innerHeight];');
      const [width = 0, height = 0] = /** @type {number[]} */ (inside);
      await window.setRect({ width: 2 * screen.width - width, height: 2 * screen.height - height });
      const page = new WebKitPage(screen, faults, driver, site);
      await page.addInitScript(watchFaults, true);
      return page;
    },
    async close() {
      await session?.stop();
      stopDisplay();
    },
    browserOutput: () => session?.said.slice(saidBeforeOpen).join('') ?? '',
    // WebKitWebDriver ends the session when MiniBrowser's web process dies ("session deleted
    // because of page crash or hang").
    lostThePage: async () => session !== null && !await session.alive(),
  };
}

/**
 * Starts an engine of the tests.
 * @param {EngineName} name
 * @param {FirstScripts} site  the site server, which puts first scripts into pages for WebKit
 * @returns {Promise<Engine>}
 */
export function launchEngine(name, site) {
  if (name === 'chromium') return launchChromium();
  if (name === 'firefox') return launchFirefox();
  return launchWebKit(site);
}
