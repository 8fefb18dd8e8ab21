// The page's side of the web platform (src/platform/web): the menu bar and the message box in
// HTML, the canvas, Web Audio, the gesture and ended screens, and the test mode's options. What
// the player does is only queued here; the game takes it once per frame (takeInput).
'use strict';

const GobblerPage = (() => {
  // What takeInput hands the game, as web_platform.cpp reads it: a key is its code, 1 to 255.
  const NO_INPUT = -1;
  const MENU_BASE = 1000;
  const FOCUS_LOST = 3000;
  const ENTER = 13;
  const ESCAPE = 27;
  // Where the game reads its data (kWebProgramFolder) and the test mode its input script.
  const PROGRAM_FOLDER = '/gobbler';
  const TEST_INPUT = '/test-input.txt';
  // A game controller's buttons (the standard mapping) as the keys they stand for.
  const PAD_KEYS = [[14, 37], [15, 39], [12, 38], [13, 40], [9, ENTER], [0, ENTER]];
  const STICK_PRESSED = 0.5;   // the left stick counts as an arrow past half way ...
  const STICK_RELEASED = 0.25; // ... and rests again under a quarter
  const PAD_POLL_MS = 16;      // a quick tap of a button lasts a few of these
  const CUE_LOG_LENGTH = 100;  // the latest sound requests kept for anyone checking the page

  const el = (id) => document.getElementById(id);
  const canvas = el('game');
  const context = canvas.getContext('2d');
  let picture = null;  // ImageData of the canvas's size

  const inputs = [];     // queued for the game, oldest first
  let running = false;   // a game runs: keys go to it
  let swallowedKey = 0;  // closed a message box: its repeats are dropped
  let openTop = null;    // the open menu of the bar
  const items = new Map();  // item name to its <li>
  let closeBox = null;   // resolves the open message box's promise
  let padTimer = 0;      // polls the pads while one is plugged in
  const pads = new Map();  // pad index to {buttons, stickKey}

  let audio = null;    // the AudioContext, made on the first gesture
  const cueBuffers = new Map();  // path to decoded AudioBuffer
  let alertBuffer = null;
  let source = null;   // the cue playing
  const cueLog = [];

  // --- The test mode: index.html?seed=N&input=FILE&frames=N&trace=1 ---
  const params = new URLSearchParams(location.search);
  const wholeNumber = (name, fallback) => {
    if (!params.has(name)) return fallback;
    const text = params.get(name);
    const value = Number(text);
    if (!/^[0-9]+$/.test(text) || !Number.isSafeInteger(value) || (name === 'frames' && value > 2147483647))
      throw new Error(`${name}: expected a whole number from 0, found "${text}"`);
    return value;
  };
  let test = null;
  let badOptions = null;
  if (params.has('seed')) {
    try {
      test = { seed: wholeNumber('seed', 1), frames: wholeNumber('frames', 100), input: params.get('input'),
               trace: params.get('trace') === '1' };
    } catch (error) {
      badOptions = error.message;
    }
  }

  function show(id, shown) { el(id).hidden = !shown; }

  function problem(text) {
    window.gobblerProblem = text;
    for (const id of ['loading', 'gesture', 'ended']) show(id, false);
    el('problem').textContent = text;
    show('problem', true);
    running = false;
  }

  // --- Data: every file of files.txt into the program folder ---
  async function fetchBytes(name) {
    const response = await fetch(name);
    if (!response.ok) throw new Error(`${name}: ${response.status} ${response.statusText}`);
    return new Uint8Array(await response.arrayBuffer());
  }

  // Fetched at once, while the browser still compiles the game: every file of files.txt, and
  // the test mode's input script. A file the server lacks is left out for the game to find
  // missing. The title needs only the sprite sheet: the levels and the sounds, the larger part,
  // are needed once the player has given the gesture, so it does not wait for them (the test
  // mode starts at once, so it waits for the levels).
  const neededAfterGesture = (name) => name.startsWith('sounds/') || (!test && name.startsWith('leveldata/'));
  const fetchFile = (name) => fetchBytes(name).then((bytes) => ({ name, bytes }), (error) => ({ name, error }));
  async function fetchList() {
    try {
      const list = new TextDecoder().decode(await fetchBytes('files.txt'));
      return list.split('\n').filter((name) => name !== '');
    } catch (error) {
      throw new Error(`The game's data list could not be loaded from the server (${error.message}).`);
    }
  }
  async function fetchData(names) {
    const files = await Promise.all(names.filter((name) => !neededAfterGesture(name)).map(fetchFile));
    let input = null;
    if (test && test.input) {
      try {
        input = await fetchBytes(test.input);
      } catch (error) {
        throw new Error(`The input script could not be loaded (${error.message}).`);
      }
    }
    return { files, input };
  }
  const listed = badOptions ? null : fetchList();
  const fetched = listed && listed.then(fetchData);
  const laterFetched = listed && listed.then((names) => Promise.all(names.filter(neededAfterGesture).map(fetchFile)));
  for (const promise of [fetched, laterFetched]) if (promise) promise.catch(() => {});  // reported when awaited
  let laterWritten = Promise.resolve();

  // The game's code, compiled as it arrives. A server without it gets a clear word on the page.
  const compiled = fetch('gobbler.wasm').then((response) => {
    if (!response.ok) throw new Error(`gobbler.wasm: ${response.status} ${response.statusText}`);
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

  function writeFiles(FS, files) {
    for (const { name, bytes, error } of files) {
      if (error) {
        console.error(`gobbler: ${error.message}`);
        continue;
      }
      FS.mkdirTree(`${PROGRAM_FOLDER}/${name.split('/').slice(0, -1).join('/')}`);
      FS.writeFile(`${PROGRAM_FOLDER}/${name}`, bytes);
    }
  }

  // Puts what was fetched where the game reads it; the levels and sounds follow when they arrive.
  async function loadData(FS) {
    const { files, input } = await fetched;
    FS.mkdirTree(PROGRAM_FOLDER);
    writeFiles(FS, files);
    if (input) FS.writeFile(TEST_INPUT, input);
    laterWritten = laterFetched.then((files) => writeFiles(FS, files));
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
    if (performance.getEntriesByName('gobbler-first-frame').length === 0) performance.mark('gobbler-first-frame');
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
          if (running && !closeBox) inputs.push(MENU_BASE + Number(item));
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
  function messageBox(text, title) {
    closeMenus();
    el('box-title').textContent = title;
    el('box-text').textContent = text;
    const box = el('box');
    return new Promise((resolve) => {
      closeBox = () => { if (box.open) box.close(); };
      box.addEventListener('close', () => {
        closeBox = null;
        resolve();
      }, { once: true });
      box.showModal();
      // Over the middle of the game window, as far as the page allows.
      const around = el('window').getBoundingClientRect();
      box.style.left = `${Math.max(0, around.left + (around.width - box.offsetWidth) / 2)}px`;
      box.style.top = `${Math.max(0, around.top + (around.height - box.offsetHeight) / 2)}px`;
      el('box-ok').focus();
    });
  }

  // --- Input ---
  function queueKey(code) {
    if (closeBox && code === ENTER) closeBox();  // like Enter, the pad's button closes the box
    else if (running && !openTop) inputs.push(code);
  }

  function pollPads() {
    const list = navigator.getGamepads ? navigator.getGamepads() : [];
    for (const pad of list) {
      if (!pad) continue;
      if (!pads.has(pad.index)) pads.set(pad.index, { buttons: [], stickKey: 0 });
      const state = pads.get(pad.index);
      for (const [button, code] of PAD_KEYS) {
        const down = Boolean(pad.buttons[button] && pad.buttons[button].pressed);
        if (down && !state.buttons[button]) queueKey(code);
        state.buttons[button] = down;
      }
      const x = pad.axes[0] || 0;
      const y = pad.axes[1] || 0;
      const push = Math.max(Math.abs(x), Math.abs(y));
      let key = state.stickKey;
      if (push < STICK_RELEASED) key = 0;
      else if (push >= STICK_PRESSED) key = Math.abs(x) >= Math.abs(y) ? (x < 0 ? 37 : 39) : (y < 0 ? 38 : 40);
      // A push is one key press; holding the stick there sends no more.
      if (key !== state.stickKey && key !== 0) queueKey(key);
      state.stickKey = key;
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

  function takeInput() {
    return inputs.length > 0 ? inputs.shift() : NO_INPUT;
  }

  window.addEventListener('keydown', (event) => {
    if (test) return;
    const code = event.keyCode;
    if (event.key === 'F11' || (code === ENTER && event.altKey)) {
      event.preventDefault();
      if (!event.repeat) toggleFullScreen();
      return;
    }
    if (closeBox) {
      if (code === ENTER || code === ESCAPE) {
        // The box takes its closing key: the game never sees it, nor its repeats.
        event.preventDefault();
        swallowedKey = code;
        closeBox();
        return;
      }
    } else if (openTop) {
      if (code === ESCAPE) closeMenus();
      event.preventDefault();
      return;  // keys belong to the open menu
    }
    if (!running || (event.repeat && code === swallowedKey)) return;
    if (code > 0 && code < 256) {
      inputs.push(code);
      if ([ENTER, 32, 37, 38, 39, 40].includes(code)) event.preventDefault();  // no scrolling
    }
  }, true);
  window.addEventListener('keyup', (event) => { if (event.keyCode === swallowedKey) swallowedKey = 0; }, true);
  document.addEventListener('click', (event) => { if (openTop && !el('menubar').contains(event.target)) closeMenus(); });
  // The player looked away: another window took the keyboard, or the tab went out of sight.
  const lookedAway = () => { if (running) inputs.push(FOCUS_LOST); };
  window.addEventListener('blur', lookedAway);
  document.addEventListener('visibilitychange', () => { if (document.hidden) lookedAway(); });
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
        running = true;
        canvas.focus();
        laterWritten.then(resolve);
      };
      window.addEventListener('pointerdown', begin, true);
      window.addEventListener('keydown', begin, true);
    });
  }

  function waitForRestart(exitCode) {
    running = false;
    inputs.length = 0;
    closeMenus();
    silence();
    window.gobblerExitCode = exitCode;
    show('ended', true);
    return new Promise((resolve) => {
      el('restart').addEventListener('click', () => {
        show('ended', false);
        running = true;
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
    logCue({ cue: path.startsWith(`${PROGRAM_FOLDER}/`) ? path.slice(PROGRAM_FOLDER.length + 1) : path });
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

  // --- The test mode's results ---
  function recordCue(name, flags) { window.gobblerCues.push({ sound: name, flags }); }

  function testDone(trace, frames, exitCode) {
    if (test.trace) window.gobblerTrace = trace;
    window.gobblerFrames = frames;
    window.gobblerExitCode = exitCode;
    document.title = `Gobbler: ${frames} frames`;
  }

  if (test) {
    window.gobblerCues = [];
    show('loading', false);
  }
  window.gobblerCueLog = cueLog;

  return {
    test, problem, badOptions, loadData, instantiateWasm, present, buildMenus, setChecked, messageBox, takeInput,
    waitForGesture, waitForRestart, loadCue, startCue, makeAlert, startAlert, silence,
    playing: () => source !== null,
    sampleRate: () => (audio ? audio.sampleRate : 44100),
    wakeSound, restSound, recordCue, testDone,
  };
})();

var Module = {
  preRun: [() => {
    if (GobblerPage.badOptions) {
      GobblerPage.problem(GobblerPage.badOptions);
      throw new Error(GobblerPage.badOptions);
    }
    Module.addRunDependency('data');
    GobblerPage.loadData(Module.FS).then(
      () => Module.removeRunDependency('data'),
      (error) => GobblerPage.problem(error.message));
  }],
  instantiateWasm: (imports, receiveInstance) => GobblerPage.instantiateWasm(imports, receiveInstance),
  print: (text) => console.log(text),
  printErr: (text) => console.error(text),
  onAbort: (what) => GobblerPage.problem(`The game could not run: ${what}`),
};
