// The page's side of the web platform (src/platform/web): the menu bar and the message box in
// HTML, the canvas, Web Audio, the gesture and ended screens, and the test mode's hooks. Each
// raw input (a key, a pad, a menu item, a look away) goes at once to the game's exported
// functions, whose input policy decides what it means and queues it for the next frame.
'use strict';

const GobblerPage = (() => {
  const PAD_POLL_MS = 16;      // a quick tap of a button lasts a few of these
  const CUE_LOG_LENGTH = 100;  // the latest sound requests kept for anyone checking the page

  const el = (id) => document.getElementById(id);
  const canvas = el('game');
  const context = canvas.getContext('2d');
  let picture = null;  // ImageData of the canvas's size

  let openTop = null;    // the open menu of the bar
  const items = new Map();  // item name to its <li>
  let padTimer = 0;      // polls the pads while one is plugged in
  const pads = new Map();  // pad index to {buttons, x, y} as last read

  let audio = null;    // the AudioContext, made on the first gesture
  const cueBuffers = new Map();  // path to decoded AudioBuffer
  let alertBuffer = null;
  let source = null;   // the cue playing
  const cueLog = [];

  // --- The test mode (index.html?test=1&...): the game reads and judges its options ---
  const params = new URLSearchParams(location.search);
  const test = params.has('test');
  let programFolder = '';  // where the game reads its data, as it said in loadData

  // The game's input functions, once its code runs; before that there is no game to take input.
  function game(name, ...args) {
    const call = typeof Module !== 'undefined' && Module[`_gobbler_${name}`];
    return call ? call(...args) : 0;
  }

  function show(id, shown) { el(id).hidden = !shown; }

  function problem(text) {
    window.gobblerProblem = text;
    for (const id of ['loading', 'gesture', 'ended']) show(id, false);
    el('problem').textContent = text;
    show('problem', true);
  }

  // --- Data: every file of files.txt into the program folder ---
  async function fetchBytes(name) {
    const response = await fetch(name);
    if (!response.ok) throw new Error(`${name}: ${response.status} ${response.statusText}`);
    return new Uint8Array(await response.arrayBuffer());
  }

  // Fetched at once, while the browser still compiles the game: every file of files.txt. A file
  // the server lacks is left out for the game to find missing. The title needs only the sprite
  // sheet: the levels and the sounds, the larger part, are needed once the player has given the
  // gesture, so it does not wait for them (the test mode starts at once, so it waits for the
  // levels).
  const neededAfterGesture = (name) => name.startsWith('sounds/') || (!test && name.startsWith('leveldata/'));
  const fetchFile = (name) => fetchBytes(name).then((bytes) => ({ name, bytes }), (error) => ({ name, error }));
  // The list names relative paths inside the site, by the test mode's rule for its input
  // (InsideTheSite in web_test_mode.cpp): letters, digits, '.', '-' and '_' in names between
  // single slashes, none of them "." or "..". Any other line is refused before anything is fetched.
  const insideTheSite = (name) => name.split('/').every((part) => /^[A-Za-z0-9._-]+$/.test(part) && part !== '.' && part !== '..');
  const SHOWN_LENGTH = 40;  // characters of a refused line the message shows
  async function fetchList() {
    let list;
    try {
      list = new TextDecoder().decode(await fetchBytes('files.txt'));
    } catch (error) {
      throw new Error(`The game's data list could not be loaded from the server (${error.message}).`);
    }
    const lines = list.split('\n');
    const stray = lines.findIndex((name) => name !== '' && !insideTheSite(name));
    if (stray >= 0) {
      const characters = Array.from(lines[stray]);
      const shown = characters.length > SHOWN_LENGTH ? `${characters.slice(0, SHOWN_LENGTH).join('')}…` : lines[stray];
      throw new Error(`files.txt, line ${stray + 1}: expected a relative path inside the site, found "${shown}".`);
    }
    return lines.filter((name) => name !== '');
  }
  const listed = fetchList();
  const fetched = listed.then((names) => Promise.all(names.filter((name) => !neededAfterGesture(name)).map(fetchFile)));
  const laterFetched = listed.then((names) => Promise.all(names.filter(neededAfterGesture).map(fetchFile)));
  for (const promise of [fetched, laterFetched]) promise.catch(() => {});  // reported when awaited
  let laterWritten = Promise.resolve();

  // The game's code, compiled as it arrives. A server without it gets a clear word on the page.
  const wasmName = preloaded('[type="application/wasm"]');
  const compiled = fetch(wasmName).then((response) => {
    if (!response.ok) throw new Error(`${wasmName}: ${response.status} ${response.statusText}`);
    const type = response.headers.get('Content-Type') || '';
    return type.startsWith('application/wasm') ? WebAssembly.compileStreaming(response)
                                               : response.arrayBuffer().then((bytes) => WebAssembly.compile(bytes));
  });
  compiled.catch(() => {});  // reported when the module asks for it

  function instantiateWasm(imports, receiveInstance) {
    compiled.then((module) => WebAssembly.instantiate(module, imports))
      .then((instance) => receiveInstance(instance),
            (error) => problem(`The game could not be loaded from the server (${error.message}).`));
    return {};
  }

  function writeFiles(files) {
    for (const { name, bytes, error } of files) {
      if (error) {
        console.error(`gobbler: ${error.message}`);
        continue;
      }
      Module.FS.mkdirTree(`${programFolder}/${name.split('/').slice(0, -1).join('/')}`);
      Module.FS.writeFile(`${programFolder}/${name}`, bytes);
    }
  }

  // Puts what was fetched where the game reads it (`folder`, as the game names it); the levels
  // and sounds follow when they arrive. False when the data list could not be had.
  async function loadData(folder) {
    programFolder = folder;
    try {
      const files = await fetched;
      Module.FS.mkdirTree(programFolder);
      writeFiles(files);
      laterWritten = laterFetched.then(writeFiles);
      return true;
    } catch (error) {
      problem(error.message);
      return false;
    }
  }

  // The test mode's input script into the file system: '' when it is there, else what failed.
  async function fetchToFile(url, path) {
    try {
      const bytes = await fetchBytes(url);
      Module.FS.mkdirTree(path.split('/').slice(0, -1).join('/'));
      Module.FS.writeFile(path, bytes);
      return '';
    } catch (error) {
      return error.message;
    }
  }

  // --- The canvas: its backing store is the game area, pixel for pixel ---
  function present(pixels, width, height) {
    if (canvas.width !== width || canvas.height !== height) {
      canvas.width = width;
      canvas.height = height;
    }
    if (!picture || picture.width !== width || picture.height !== height) picture = context.createImageData(width, height);
    // 0x00RRGGBB words into the canvas's R, G, B, A bytes.
    const out = new Uint32Array(picture.data.buffer);
    for (let i = 0; i < out.length; ++i) {
      const p = pixels[i];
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

  // In full screen the canvas is shown at the largest whole multiple that fits, else as it is.
  function layout() {
    let scale = 1;
    if (document.fullscreenElement) {
      const stage = el('stage');
      scale = Math.max(1, Math.floor(Math.min(stage.clientWidth / canvas.width, stage.clientHeight / canvas.height)));
    }
    canvas.style.width = `${canvas.width * scale}px`;
    canvas.style.height = `${canvas.height * scale}px`;
  }

  function toggleFullScreen() {
    if (document.fullscreenElement) document.exitFullscreen().catch(() => {});
    else el('window').requestFullscreen().catch((error) => console.error(`gobbler: no full screen: ${error.message}`));
  }

  // --- The menu bar, from the game's menu table ---
  function closeMenus() {
    if (openTop) openTop.classList.remove('open');
    for (const open of el('menubar').querySelectorAll('li.open')) open.classList.remove('open');
    openTop = null;
    syncMenuLists();
  }

  function buildMenus(table) {
    const bar = el('menubar');
    bar.textContent = '';
    items.clear();
    const lists = [];
    for (const line of table.split('\n')) {
      if (line === '') continue;
      const [kind, name, caption, item] = line.split('|');
      const into = lists[lists.length - 1];
      if (kind === 'menu') {
        const top = document.createElement('div');
        top.className = 'top';
        top.dataset.name = name;
        top.textContent = caption;
        const list = document.createElement('ul');
        list.hidden = true;
        top.append(list);
        top.addEventListener('click', (event) => {
          if (event.target !== top) return;
          const wasOpen = openTop === top;
          closeMenus();
          if (!wasOpen) openMenu(top);
        });
        top.addEventListener('mouseenter', () => { if (openTop && openTop !== top) { closeMenus(); openMenu(top); } });
        bar.append(top);
        lists.push(list);
      } else if (kind === 'submenu') {
        const entry = document.createElement('li');
        entry.className = 'submenu';
        entry.dataset.name = name;
        entry.append(caption);
        const list = document.createElement('ul');
        list.hidden = true;
        entry.append(list);
        entry.addEventListener('mouseenter', () => openSubmenu(entry));
        entry.addEventListener('click', (event) => { if (event.target === entry) openSubmenu(entry); });
        into.append(entry);
        lists.push(list);
      } else if (kind === 'item') {
        const entry = document.createElement('li');
        entry.dataset.name = name;
        entry.setAttribute('role', 'menuitemcheckbox');
        entry.textContent = caption;
        entry.addEventListener('mouseenter', () => closeSiblingSubmenus(entry));
        entry.addEventListener('click', () => {
          closeMenus();
          game('menu_chosen', Number(item));
        });
        items.set(name, entry);
        into.append(entry);
      } else if (kind === 'separator') {
        const entry = document.createElement('li');
        entry.className = 'separator';
        entry.dataset.name = name;
        into.append(entry);
      } else if (kind === 'end') {
        lists.pop();
      }
    }
    syncMenuLists();
  }

  function openMenu(top) {
    openTop = top;
    top.classList.add('open');
    syncMenuLists();
  }

  function closeSiblingSubmenus(entry) {
    for (const sibling of entry.parentElement.children) if (sibling !== entry) sibling.classList.remove('open');
    syncMenuLists();
  }

  function openSubmenu(entry) {
    closeSiblingSubmenus(entry);
    entry.classList.add('open');
    syncMenuLists();
  }

  // A list shows while its menu or submenu is open.
  function syncMenuLists() {
    for (const list of el('menubar').querySelectorAll('ul')) list.hidden = !list.parentElement.classList.contains('open');
  }

  function setChecked(name, checked) {
    const entry = items.get(name);
    if (entry) {
      entry.classList.toggle('checked', checked);
      entry.setAttribute('aria-checked', String(checked));
    }
  }

  // --- The message box ---
  function closeBox() {
    const box = el('box');
    if (box.open) box.close();
  }

  function messageBox(text, title) {
    closeMenus();
    el('box-title').textContent = title;
    el('box-text').textContent = text;
    const box = el('box');
    return new Promise((resolve) => {
      box.addEventListener('close', resolve, { once: true });
      box.showModal();
      // Over the middle of the game window, as far as the page allows.
      const around = el('window').getBoundingClientRect();
      box.style.left = `${Math.max(0, around.left + (around.width - box.offsetWidth) / 2)}px`;
      box.style.top = `${Math.max(0, around.top + (around.height - box.offsetHeight) / 2)}px`;
      el('box-ok').focus();
    });
  }

  // --- Input: each raw event goes to the game's input policy, which says what it means ---
  function pollPads() {
    const list = navigator.getGamepads ? navigator.getGamepads() : [];
    for (const pad of list) {
      if (!pad) continue;
      if (!pads.has(pad.index)) pads.set(pad.index, { buttons: [], x: 0, y: 0 });
      const state = pads.get(pad.index);
      pad.buttons.forEach((button, index) => {
        const down = Boolean(button && button.pressed);
        if (down && !state.buttons[index]) game('pad_button', index);
        state.buttons[index] = down;
      });
      const x = pad.axes[0] || 0;
      const y = pad.axes[1] || 0;
      if (x !== state.x || y !== state.y) game('pad_stick', pad.index, x, y);
      state.x = x;
      state.y = y;
    }
  }

  // The browser tells of no button presses, only of pads coming and going: while one is
  // plugged in, its buttons and stick are read often enough to catch a quick tap.
  function watchPads() {
    const any = Array.from(navigator.getGamepads ? navigator.getGamepads() : []).some(Boolean);
    if (any && !padTimer) padTimer = setInterval(pollPads, PAD_POLL_MS);
    if (!any && padTimer) {
      clearInterval(padTimer);
      padTimer = 0;
    }
  }
  window.addEventListener('gamepadconnected', watchPads);
  window.addEventListener('gamepaddisconnected', watchPads);

  // Windows' shift-state bits of a key message: 1 Shift, 2 Ctrl, 4 Alt.
  const shiftState = (event) => (event.shiftKey ? 1 : 0) | (event.ctrlKey ? 2 : 0) | (event.altKey ? 4 : 0);

  window.addEventListener('keydown', (event) => {
    if (test) return;
    if (openTop && event.key === 'Escape') closeMenus();
    if (game('key_down', event.keyCode, event.repeat, event.altKey, shiftState(event))) event.preventDefault();
  }, true);
  window.addEventListener('keyup', (event) => game('key_up', event.keyCode), true);
  document.addEventListener('click', (event) => { if (openTop && !el('menubar').contains(event.target)) closeMenus(); });
  // The player looked away: another window took the keyboard, or the tab went out of sight.
  window.addEventListener('blur', () => game('looked_away'));
  document.addEventListener('visibilitychange', () => { if (document.hidden) game('looked_away'); });
  document.addEventListener('fullscreenchange', layout);
  window.addEventListener('resize', layout);
  el('fullscreen').addEventListener('click', () => { toggleFullScreen(); canvas.focus(); });

  // --- Screens before and after a game ---
  function waitForGesture() {
    show('loading', false);
    show('gesture', true);
    return new Promise((resolve) => {
      const begin = (event) => {
        event.preventDefault();
        window.removeEventListener('pointerdown', begin, true);
        window.removeEventListener('keydown', begin, true);
        // Browsers let a page sound only from a gesture: the audio starts here.
        try {
          audio = new AudioContext();
          audio.resume();
        } catch (error) {
          console.error(`gobbler: no sound: ${error.message}`);
        }
        show('gesture', false);
        canvas.focus();
        laterWritten.then(resolve);
      };
      window.addEventListener('pointerdown', begin, true);
      window.addEventListener('keydown', begin, true);
    });
  }

  function waitForRestart(exitCode) {
    closeMenus();
    silence();
    window.gobblerExitCode = exitCode;
    show('ended', true);
    return new Promise((resolve) => {
      el('restart').addEventListener('click', () => {
        show('ended', false);
        canvas.focus();
        resolve();
      }, { once: true });
    });
  }

  // --- Sound: one cue at a time (the rules are the game's, in cue_rules.cpp) ---
  function logCue(entry) {
    cueLog.push(entry);
    if (cueLog.length > CUE_LOG_LENGTH) cueLog.shift();
  }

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

  async function loadCue(path) {
    if (!audio) return 0;
    try {
      const bytes = Module.FS.readFile(path);
      cueBuffers.set(path, await audio.decodeAudioData(bytes.buffer.slice(bytes.byteOffset, bytes.byteOffset + bytes.byteLength)));
      return 1;
    } catch (error) {
      return 0;
    }
  }

  function startCue(path) {
    logCue({ cue: path.startsWith(`${programFolder}/`) ? path.slice(programFolder.length + 1) : path });
    start(cueBuffers.get(path));
  }

  function makeAlert(samples, rate) {
    if (!audio) return;
    alertBuffer = audio.createBuffer(1, samples.length, rate);
    const channel = alertBuffer.getChannelData(0);
    for (let i = 0; i < samples.length; ++i) channel[i] = samples[i] / 32768;
  }

  function startAlert() {
    logCue({ alert: true });
    start(alertBuffer);
  }

  function silence() {
    if (source) logCue({ silence: true });
    start(null);
  }

  async function wakeSound() {
    if (!audio) return false;
    // A browser that never answers leaves this cue silent rather than holding the game.
    await Promise.race([audio.resume(), new Promise((resolve) => setTimeout(resolve, 500))]);
    logCue({ wake: audio.state });
    return audio.state === 'running';
  }

  // After a quiet spell: the browser's audio thread stops feeding silence.
  function restSound() {
    if (!audio) return;
    logCue({ rest: true });
    audio.suspend();
  }

  // --- The test mode ---
  function testStarted() {
    window.gobblerCues = [];
    show('test-mode', true);
  }

  function recordCue(name, flags) { window.gobblerCues.push({ sound: name, flags }); }

  // A run through the page stops before each frame that the browser tests ask to hold
  // (window.gobblerHoldAt), until they call window.gobblerRelease().
  function beforeTestFrame(frame) {
    window.gobblerFrame = frame;
    if (!window.gobblerHoldAt || !window.gobblerHoldAt(frame)) return new Promise((resolve) => setTimeout(resolve, 0));
    return new Promise((resolve) => { window.gobblerRelease = resolve; });
  }

  function testDone(trace, frames, exitCode) {
    if (params.get('trace') === '1') window.gobblerTrace = trace;
    window.gobblerFrames = frames;
    window.gobblerExitCode = exitCode;
    document.title = `Gobbler: ${frames} frames`;
  }

  if (test) show('loading', false);
  window.gobblerCueLog = cueLog;

  return {
    problem, loadData, fetchToFile, instantiateWasm, present, buildMenus, setChecked, messageBox, closeBox,
    toggleFullScreen, menuOpen: () => openTop !== null, waitForGesture, waitForRestart, loadCue, startCue, makeAlert,
    startAlert, silence, playing: () => source !== null, sampleRate: () => (audio ? audio.sampleRate : 44100),
    wakeSound, restSound, param: (name) => params.get(name), testStarted, recordCue, beforeTestFrame, testDone,
  };
})();

// The address of a file that index.html preloads: the build names the game's code by its content.
function preloaded(selector) { return document.querySelector(`link[rel="preload"]${selector}`).getAttribute('href'); }

// The game's code: its glue script loads the module compiled above.
{
  const script = document.createElement('script');
  script.src = preloaded('[as="script"]');
  script.async = true;
  script.addEventListener('error', () => GobblerPage.problem(`${script.getAttribute('src')} could not be loaded from the server.`));
  document.body.append(script);
}

var Module = {
  instantiateWasm: (imports, receiveInstance) => GobblerPage.instantiateWasm(imports, receiveInstance),
  print: (text) => console.log(text),
  printErr: (text) => console.error(text),
  onAbort: (what) => GobblerPage.problem(`The game could not run: ${what}`),
};
