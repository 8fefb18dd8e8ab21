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

  // The canvas is shown at the largest whole multiple of its pixels, in device pixels, that fits
  // the stage, centred, on whole device pixels: every game pixel is a square of the same device
  // pixels, in or out of full screen, at any zoom. A stage too small for even one shows it 1:1.
  function layout() {
    const stage = el('stage').getBoundingClientRect();
    const ratio = window.devicePixelRatio || 1;
    const scale = Math.max(1, Math.floor(Math.min(stage.width * ratio / canvas.width,
                                                  stage.height * ratio / canvas.height)));
    const width = canvas.width * scale;
    const height = canvas.height * scale;
    const left = Math.round(stage.left * ratio + (stage.width * ratio - width) / 2);
    const top = Math.round(stage.top * ratio + (stage.height * ratio - height) / 2);
    canvas.style.width = `${width / ratio}px`;
    canvas.style.height = `${height / ratio}px`;
    canvas.style.left = `${left / ratio - stage.left}px`;
    canvas.style.top = `${top / ratio - stage.top}px`;
  }

  // Laid out again when the stage changes size (the window, a rotation, full screen, the pad
  // showing) and when the device pixel ratio changes (zoom, another screen).
  new ResizeObserver(layout).observe(el('stage'));
  function watchPixelRatio() {
    matchMedia(`(resolution: ${window.devicePixelRatio}dppx)`).addEventListener('change', () => {
      layout();
      watchPixelRatio();
    }, { once: true });
  }
  watchPixelRatio();

  function toggleFullScreen() {
    if (document.fullscreenElement) document.exitFullscreen().catch(() => {});
    else el('window').requestFullscreen().catch((error) => console.error(`gobbler: no full screen: ${error.message}`));
  }

  // --- The menu bar, from the game's menu table, as a menubar a keyboard and a screen reader
  // can use: F10 or Alt alone reach it, Alt and a menu's first letter open that menu, the arrows
  // move, Enter or Space choose, and Escape (the game's key for it, see escapeMenus) closes a
  // level and at last gives the keys back to the game. While the bar has the keys or a menu is
  // open, the game waits at its message step (menusClosed). ---
  const bar = el('menubar');
  let menusClosedWaiters = [];  // the game's message step, held while the bar has the keys
  let altAlone = false;          // Alt is down and no other key came since

  const menuOf = (opener) => opener.nextElementSibling;           // an opener's list
  const tops = () => [...bar.querySelectorAll(':scope > [role=none] > [role=menuitem]')];
  const entriesOf = (list) => [...list.querySelectorAll(':scope > li > [role^=menuitem], :scope > [role^=menuitem]')];
  const isOpen = (opener) => opener.getAttribute('aria-expanded') === 'true';
  const menuHasKeys = () => openTop !== null || bar.contains(document.activeElement);

  function setOpen(opener, open) {
    opener.setAttribute('aria-expanded', String(open));
    menuOf(opener).hidden = !open;
  }

  // Lets the game's held message step go on once no menu is open and the bar has no keys.
  function settleMenus() {
    if (menuHasKeys()) return;
    for (const resolve of menusClosedWaiters) resolve();
    menusClosedWaiters = [];
  }

  function menusClosed() {
    return menuHasKeys() ? new Promise((resolve) => menusClosedWaiters.push(resolve)) : Promise.resolve();
  }

  // Closes every menu; the keys go back to the game unless `keepKeys`.
  function closeMenus(keepKeys = false) {
    for (const opener of bar.querySelectorAll('[aria-expanded=true]')) setOpen(opener, false);
    openTop = null;
    if (!keepKeys && bar.contains(document.activeElement)) canvas.focus();
    settleMenus();
  }

  // Escape: the innermost open menu closes, the keys on its opener if the bar has them (a menu
  // the mouse opened leaves them with the game); with none open, the bar gives the keys back to
  // the game.
  function escapeMenus() {
    const open = [...bar.querySelectorAll('[aria-expanded=true]')];
    if (open.length === 0) {
      closeMenus();
      return;
    }
    const innermost = open[open.length - 1];
    setOpen(innermost, false);
    if (innermost.parentElement.parentElement === bar) openTop = null;
    if (bar.contains(document.activeElement)) innermost.focus();
    settleMenus();
  }

  function openMenu(top, focus = null) {
    closeMenus(true);
    openTop = top;
    setOpen(top, true);
    for (const other of tops()) other.tabIndex = other === top ? 0 : -1;
    if (focus) focusEntry(entriesOf(menuOf(top)), focus);
  }

  function openSubmenu(opener, focus = null) {
    closeSiblingSubmenus(opener);
    setOpen(opener, true);
    if (focus) focusEntry(entriesOf(menuOf(opener)), focus);
  }

  function closeSiblingSubmenus(entry) {
    const list = entry.closest('ul');
    for (const opener of list.querySelectorAll(':scope > li > [aria-expanded=true]')) if (opener !== entry) setOpen(opener, false);
  }

  function focusEntry(entries, which) {
    const entry = which === 'last' ? entries[entries.length - 1] : which === 'first' ? entries[0] : which;
    if (entry) entry.focus();
  }

  // The entry `step` places from `entry` among its siblings, round the ends.
  function stepFrom(entries, entry, step) {
    return entries[(entries.indexOf(entry) + step + entries.length) % entries.length];
  }

  function choose(entry) {
    closeMenus();
    game('menu_chosen', Number(entry.dataset.item));
  }

  function focusBar(top = tops()[0]) {
    closeMenus(true);
    for (const other of tops()) other.tabIndex = other === top ? 0 : -1;
    top.focus();
  }

  function buildMenus(table) {
    bar.textContent = '';
    items.clear();
    const lists = [bar];
    for (const line of table.split('\n')) {
      if (line === '') continue;
      const [kind, name, caption, item] = line.split('|');
      if (kind === 'end') {
        lists.pop();
        continue;
      }
      const into = lists[lists.length - 1];
      // Every entry is a list item that holds the entry itself, and a list if it opens one.
      const holder = document.createElement(into === bar ? 'div' : 'li');
      holder.setAttribute('role', 'none');
      if (kind === 'separator') {
        holder.setAttribute('role', 'separator');
        holder.className = 'separator';
        holder.dataset.name = name;
        into.append(holder);
        continue;
      }
      const entry = document.createElement('span');
      entry.dataset.name = name;
      entry.textContent = caption;
      entry.tabIndex = -1;
      entry.setAttribute('role', kind === 'choice' ? 'menuitemradio' : 'menuitem');
      holder.append(entry);
      into.append(holder);
      if (kind === 'menu' || kind === 'submenu') {
        entry.className = kind === 'menu' ? 'top' : 'submenu';
        entry.setAttribute('aria-haspopup', 'menu');
        entry.setAttribute('aria-expanded', 'false');
        const list = document.createElement('ul');
        list.setAttribute('role', 'menu');
        list.setAttribute('aria-label', caption);
        list.hidden = true;
        holder.append(list);
        lists.push(list);
      } else {
        entry.dataset.item = item;
        if (kind === 'choice') entry.setAttribute('aria-checked', 'false');
        items.set(name, entry);
      }
    }
    tops()[0].tabIndex = 0;  // the bar is one stop of the Tab order
  }

  // The mouse: a menu opens and closes with a click on its name, follows the pointer along the
  // bar while one is open; a submenu opens under the pointer; a click chooses. The pointer never
  // takes the keys from the game.
  bar.addEventListener('mousedown', (event) => event.preventDefault());
  bar.addEventListener('click', (event) => {
    const entry = event.target.closest('[role^=menuitem]');
    if (!entry) return;
    if (entry.classList.contains('top')) {
      if (isOpen(entry)) closeMenus();
      else openMenu(entry);
    } else if (entry.classList.contains('submenu')) {
      openSubmenu(entry);
    } else {
      choose(entry);
    }
  });
  bar.addEventListener('mouseover', (event) => {
    const entry = event.target.closest('[role^=menuitem]');
    if (!entry || !openTop) return;
    if (entry.classList.contains('top')) {
      if (entry !== openTop) openMenu(entry);
    } else if (entry.classList.contains('submenu')) {
      openSubmenu(entry);
    } else {
      closeSiblingSubmenus(entry);
    }
  });

  // The keyboard, inside the bar (Escape is the game's key for menus: escapeMenus).
  bar.addEventListener('keydown', (event) => {
    const entry = event.target.closest('[role^=menuitem]');
    if (!entry || event.altKey || event.ctrlKey || event.metaKey) return;
    const onBar = entry.classList.contains('top');
    const list = onBar ? null : entry.closest('ul');
    const entries = onBar ? tops() : entriesOf(list);
    const nextTop = (step) => {
      const top = stepFrom(tops(), openTop || entry, step);
      openMenu(top, 'first');
    };
    let handled = true;
    switch (event.key) {
      case 'ArrowRight':
        if (onBar) focusBar(stepFrom(entries, entry, 1));
        else if (entry.classList.contains('submenu')) openSubmenu(entry, 'first');
        else nextTop(1);
        break;
      case 'ArrowLeft':
        if (onBar) focusBar(stepFrom(entries, entry, -1));
        else if (list.parentElement.closest('ul')) escapeMenus();  // a submenu: back to its opener
        else nextTop(-1);
        break;
      case 'ArrowDown':
        if (onBar) openMenu(entry, 'first');
        else focusEntry(entries, stepFrom(entries, entry, 1));
        break;
      case 'ArrowUp':
        if (onBar) openMenu(entry, 'last');
        else focusEntry(entries, stepFrom(entries, entry, -1));
        break;
      case 'Home':
        if (onBar) focusBar(entries[0]);
        else focusEntry(entries, 'first');
        break;
      case 'End':
        if (onBar) focusBar(entries[entries.length - 1]);
        else focusEntry(entries, 'last');
        break;
      case 'Enter':
      case ' ':
        if (onBar) openMenu(entry, 'first');
        else if (entry.classList.contains('submenu')) openSubmenu(entry, 'first');
        else choose(entry);
        break;
      case 'Tab':
        closeMenus(true);
        handled = false;
        break;
      default:
        handled = false;
    }
    if (handled) event.preventDefault();
  });
  // Wherever the keys go next (a click on the game, Tab away), the menus close.
  bar.addEventListener('focusout', () => setTimeout(() => {
    if (!bar.contains(document.activeElement) && openTop) closeMenus(true);
    settleMenus();
  }, 0));

  // The window's keys for the bar: F10 or Alt alone reach it; Alt and a menu's first letter open
  // that menu.
  function menuBarKey(event) {
    if (event.key === 'Alt') {
      altAlone = !event.repeat || altAlone;
      return;
    }
    altAlone = false;
    if (event.key === 'F10' && !event.altKey && !event.ctrlKey && !event.shiftKey) {
      event.preventDefault();
      focusBar();
      return;
    }
    if (event.altKey && !event.ctrlKey && !event.metaKey && event.key.length === 1) {
      const top = tops().find((candidate) => candidate.textContent[0].toLowerCase() === event.key.toLowerCase());
      if (top) {
        event.preventDefault();
        openMenu(top, 'first');
      }
    }
  }
  window.addEventListener('keyup', (event) => {
    if (event.key === 'Alt' && altAlone) {
      altAlone = false;
      event.preventDefault();
      if (bar.contains(document.activeElement)) closeMenus();
      else focusBar();
    }
  });

  function setChecked(name, checked) {
    const entry = items.get(name);
    if (entry) {
      entry.classList.toggle('checked', checked);
      if (entry.hasAttribute('aria-checked')) entry.setAttribute('aria-checked', String(checked));
    }
  }

  // The game's notice over a paused game, or null to take it away.
  function showPaused(notice) {
    el('paused').textContent = notice || '';
    show('paused', notice !== null);
  }

  // --- What a screen reader hears: the score line, as it changes ---
  const SCORE_SAYING_MS = 2000;  // a score that climbs by the dot is read out at most this often
  let lastSaid = { level: 0, lives: 0, at: -Infinity };
  let sayLater = 0;
  function showScoreLine(level, score, lives) {
    clearTimeout(sayLater);
    const say = () => {
      el('status').textContent = `Level ${level}, score ${score}, ${lives} ${lives === 1 ? 'life' : 'lives'}`;
      lastSaid = { level, lives, at: performance.now() };
    };
    const news = level !== lastSaid.level || lives !== lastSaid.lives;
    const wait = news ? 0 : lastSaid.at + SCORE_SAYING_MS - performance.now();
    if (wait <= 0) say();
    else sayLater = setTimeout(say, wait);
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
    // Enter and Space on a focused button are the button's, as anywhere on the web.
    if ((event.key === 'Enter' || event.key === ' ') && !event.altKey && event.target instanceof HTMLButtonElement) return;
    if (game('key_down', event.keyCode, event.repeat, event.altKey, shiftState(event))) event.preventDefault();
    menuBarKey(event);
  }, true);
  window.addEventListener('keyup', (event) => game('key_up', event.keyCode), true);
  document.addEventListener('click', (event) => { if (openTop && !bar.contains(event.target)) closeMenus(); });
  // The player looked away: another window took the keyboard, or the tab went out of sight.
  window.addEventListener('blur', () => game('looked_away'));
  document.addEventListener('visibilitychange', () => { if (document.hidden) game('looked_away'); });
  window.addEventListener('resize', layout);
  el('fullscreen').addEventListener('click', () => { toggleFullScreen(); canvas.focus(); });

  // --- Touch: swipes and taps on the game, and the direction pad ---
  // A touch screen shows the pad and speaks of taps: one whose main pointer is a finger, or any
  // once a finger has touched it.
  function touchScreen() { document.body.classList.add('touch'); }
  if (matchMedia('(pointer: coarse)').matches) touchScreen();

  // The finger on the game: where it touched down or last swiped, and whether it has swiped.
  let finger = null;
  const stage = el('stage');
  stage.addEventListener('pointerdown', (event) => {
    if (event.pointerType === 'mouse') return;
    touchScreen();
    if (finger) return;  // a second finger is no new gesture
    finger = { id: event.pointerId, x: event.clientX, y: event.clientY, swiped: false };
    stage.setPointerCapture(event.pointerId);
  });
  stage.addEventListener('pointermove', (event) => {
    if (!finger || event.pointerId !== finger.id) return;
    if (game('finger_moved', event.clientX - finger.x, event.clientY - finger.y)) {
      // Steering on without lifting the finger: the next swipe counts from here.
      Object.assign(finger, { x: event.clientX, y: event.clientY, swiped: true });
    }
  });
  stage.addEventListener('pointerup', (event) => {
    if (!finger || event.pointerId !== finger.id) return;
    if (!finger.swiped) game('tapped');
    finger = null;
  });
  stage.addEventListener('pointercancel', () => { finger = null; });

  // The pad's buttons, from the game's table: "place|caption|name" a line; each press is one key.
  function buildTouchPad(table) {
    const pad = el('pad');
    pad.textContent = '';
    table.split('\n').filter(Boolean).forEach((line, index) => {
      const [place, caption, name] = line.split('|');
      const button = document.createElement('button');
      button.type = 'button';
      button.dataset.place = place;
      button.textContent = caption;
      button.setAttribute('aria-label', name);
      button.addEventListener('pointerdown', (event) => {
        event.preventDefault();  // the pad keeps no focus: the keys stay the game's
        game('touch_pad_button', index);
      });
      pad.append(button);
    });
  }
  for (const part of [stage, el('pad')]) part.addEventListener('contextmenu', (event) => event.preventDefault());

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
    el('restart').focus();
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
    problem, loadData, fetchToFile, instantiateWasm, present, buildMenus, buildTouchPad, setChecked, closeMenus,
    menusClosed,
    showPaused, messageBox, closeBox,
    toggleFullScreen, menuOpen: menuHasKeys, escapeMenus, waitForGesture, waitForRestart, loadCue, startCue, makeAlert,
    startAlert, silence, playing: () => source !== null, sampleRate: () => (audio ? audio.sampleRate : 44100),
    showScoreLine, wakeSound, restSound, param: (name) => params.get(name), testStarted, recordCue, beforeTestFrame, testDone,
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
