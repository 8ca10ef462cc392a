// The page around the toy's core: windows, the 40 key buttons, the display,
// sound through Web Audio, the toy's input queue and the word list files.
// The core (tuvo-core.js / .wasm) runs the toy; it calls back into
// window.tuvoPage (src/web/page_interface.h declares both sides), and takes
// its input from the queue here, only when it asks: a click made while the
// toy speaks waits its turn. Where things sit on the toy, and the few numbers
// below that the desktop shares, come from the desktop's own tables
// (layout.css and window.tuvoLayout in layout.js, made by the build).
'use strict';

(() => {
  const tracing = new URLSearchParams(location.search).has('trace');
  const $ = (id) => document.getElementById(id);
  const layout = window.tuvoLayout;
  const kFadeSeconds = 0.004;   // a cut clip fades out this long, never clicks

  // The toy's input in the order made: { key } or { list: { name, bytes } }.
  const queue = [];
  let core = null;          // the compiled core, once loaded
  let coreLoading = null;   // its promise
  let running = false;      // a call into the core is on its way (it may sleep)
  let toyOn = false;        // the toy window is up (between "Lets Go!" and OFF)
  const keyboard = new Map();  // keyboard key name -> zone index
  const zones = [];            // zone index -> button

  // Measurements for the benchmark: click to the clip's start, per click.
  const metrics = {
    clickToStart: [],
    lastInputAt: null,
    decodedAll: false,
    coreBytes: () => (core ? core.HEAPU8.length : 0),
    decodedBytes: async () => {
      let bytes = 0;
      for (const buffer of await Promise.all([...sound.decoded.values()].map((p) => p.catch(() => null)))) {
        if (buffer) bytes += buffer.length * buffer.numberOfChannels * 4;
      }
      return bytes;
    },
    audio: () => (sound.context ? { sampleRate: sound.context.sampleRate, baseLatency: sound.context.baseLatency,
                                    outputLatency: sound.context.outputLatency, state: sound.context.state } : null),
  };

  // ---- sound ---------------------------------------------------------------
  const sound = {
    context: null,
    index: null,        // clip key -> [offset, length] in the bundle (clip_index.js)
    bundle: null,       // the clips' bytes
    loading: null,      // promise of index and bundle
    decoded: new Map(), // clip key -> promise of AudioBuffer, each decoded once
    playing: null,      // { source, gain } of the clip now sounding
    request: 0,         // counts clip starts; a late decode starts only if still the latest
    ownWords: new Map(),  // clip key -> word spoken by the device's voice
  };

  function loadClips() {
    if (!sound.loading) {
      sound.loading = Promise.all([
        fetch('clips.json').then((r) => { if (!r.ok) throw new Error('clips.json: ' + r.status); return r.json(); }),
        fetch('clips.bin').then((r) => { if (!r.ok) throw new Error('clips.bin: ' + r.status); return r.arrayBuffer(); }),
      ]).then(([index, bundle]) => {
        sound.index = window.tuvoClipIndex.readClipIndex(index, bundle.byteLength);
        sound.bundle = bundle;
      });
    }
    return sound.loading;
  }

  // Made inside the first gesture ("Lets Go!"), so browsers let it sound.
  function audioContext() {
    if (!sound.context) {
      const Context = window.AudioContext || window.webkitAudioContext;
      sound.context = new Context({ latencyHint: 'interactive' });
    }
    if (sound.context.state !== 'running') sound.context.resume().catch(() => {});
    return sound.context;
  }

  function decode(key) {
    let buffer = sound.decoded.get(key);
    if (!buffer) {
      buffer = loadClips().then(() => {
        const where = sound.index.get(key);
        if (!where) return null;
        const bytes = sound.bundle.slice(where[0], where[0] + where[1]);
        return new Promise((resolve, reject) => audioContext().decodeAudioData(bytes, resolve, reject));
      });
      sound.decoded.set(key, buffer);
    }
    return buffer;
  }

  // Decodes every clip in the background, one at a time, once the toy is up.
  async function decodeAll() {
    await loadClips();
    for (const key of sound.index.keys()) {
      try { await decode(key); } catch (e) { /* played as a missing clip when asked */ }
    }
    metrics.decodedAll = true;
  }

  function stopSound() {
    const playing = sound.playing;
    sound.playing = null;
    if (playing) {
      const t = sound.context.currentTime;
      playing.gain.gain.setValueAtTime(playing.gain.gain.value, t);
      playing.gain.gain.linearRampToValueAtTime(0, t + kFadeSeconds);
      try { playing.source.stop(t + kFadeSeconds); } catch (e) { /* already ended */ }
    }
    if ('speechSynthesis' in window && (speechSynthesis.speaking || speechSynthesis.pending)) speechSynthesis.cancel();
  }

  function playBuffer(buffer) {
    const context = audioContext();
    const source = context.createBufferSource();
    const gain = context.createGain();
    source.buffer = buffer;
    source.connect(gain).connect(context.destination);
    source.onended = () => { if (sound.playing && sound.playing.source === source) sound.playing = null; };
    source.start();
    sound.playing = { source, gain };
    if (metrics.lastInputAt !== null) {
      metrics.clickToStart.push(performance.now() - metrics.lastInputAt);
      metrics.lastInputAt = null;
    }
  }

  // Starts the clip `key` (or the alert tone where there is none), cutting
  // the one playing; returns at once.
  function startClip(key) {
    stopSound();
    const request = ++sound.request;
    const word = sound.ownWords.get(key);
    if (word !== undefined) {
      speak(word);
      return;
    }
    decode(key)
      .then((buffer) => buffer || decode('alert'))
      .catch(() => decode('alert'))
      .then((buffer) => { if (buffer && request === sound.request) playBuffer(buffer); })
      .catch(() => {});
  }

  // ---- the device's own voice, for a family's words --------------------------
  function localEnglishVoice() {
    if (!('speechSynthesis' in window)) return null;
    return speechSynthesis.getVoices().find((v) => v.localService && /^en([-_]|$)/i.test(v.lang)) || null;
  }

  function speak(word) {
    metrics.lastInputAt = null;
    try {
      const voice = localEnglishVoice();
      if (!voice) throw new Error('no local English voice');
      const utterance = new SpeechSynthesisUtterance(word.toLowerCase());
      utterance.voice = voice;
      utterance.lang = voice.lang;
      speechSynthesis.speak(utterance);
    } catch (e) {
      // The voice went away: the word plays as a missing clip does.
      decode('alert').then((buffer) => { if (buffer) playBuffer(buffer); }).catch(() => {});
    }
  }

  // ---- the display ------------------------------------------------------------
  const cells = [];
  function buildDisplay() {
    const row = document.querySelector('#display .cells');
    for (let i = 0; i < layout.displayCells; ++i) {
      const cell = document.createElement('span');
      cell.className = 'cell';
      row.appendChild(cell);
      cells.push(cell);
    }
  }

  function paint(text) {
    for (let i = 0; i < cells.length; ++i) {
      const c = i < text.length ? text[i] : ' ';
      cells[i].textContent = c === ' ' ? '' : c;
    }
    $('display-text').textContent = text.trim();
  }

  // ---- the toy's input queue ---------------------------------------------------
  function enqueue(input, at) {
    if (!toyOn) return;
    if (!running && queue.length === 0) metrics.lastInputAt = at === undefined ? performance.now() : at;
    queue.push(input);
    runCore();
  }

  // Calls into the core while input waits and no call is on its way. The core
  // takes the input itself, after each handler and at its pump points.
  async function runCore() {
    if (running || !core) return;
    running = true;
    try {
      while (toyOn && queue.length > 0) await core.ccall('tuvo_run', null, [], [], { async: true });
    } catch (e) {
      fault('The toy stopped working. Reload the page to start again.', e);
    } finally {
      running = false;
    }
  }

  // ---- the key buttons and the keyboard ---------------------------------------
  function buildKeys(table) {
    const toy = $('toy');
    // The table's boxes are in the toy window's pixels at 100 %.
    const px = (v) => `calc(${v} * var(--px))`;
    table.forEach((zone, index) => {
      const button = document.createElement('button');
      button.type = 'button';
      button.className = 'zone';
      button.dataset.zone = zone.name;
      button.setAttribute('aria-label', zone.label);
      if (zone.keys.length) button.title = zone.label + ' (' + zone.keys.join(', ') + ')';
      const [x, y, w, h] = zone.box;
      button.style.left = px(x);
      button.style.top = px(y);
      button.style.width = px(w);
      button.style.height = px(h);
      button.addEventListener('pointerdown', () => button.classList.add('down'));
      for (const type of ['pointerup', 'pointercancel', 'pointerleave']) {
        button.addEventListener(type, () => button.classList.remove('down'));
      }
      button.addEventListener('click', (event) => enqueue({ key: index }, event.timeStamp));
      toy.appendChild(button);
      zones.push(button);
      for (const key of zone.keys) keyboard.set(key, index);
      const row = document.createElement('tr');
      row.innerHTML = '<td></td><td></td>';
      row.cells[0].textContent = zone.keys.length ? zone.keys.join(', ') : '—';
      row.cells[1].textContent = zone.label;
      $('about-keys').tBodies[0].appendChild(row);
    });
  }

  // The About panel's licence, as the build states it for every front end.
  function showAbout(about) {
    $('about-licence').textContent =
      `TUVO ${about.version}: its code, pictures and sounds are under the ${about.licence} (${about.spdx}).`;
    $('about-summary').textContent = about.summary;
    $('about-font').textContent = about.font;
  }

  // The name the key table knows a keyboard key by.
  function keyboardName(event) {
    const key = event.key;
    if (key === 'Enter') return event.code === 'NumpadEnter' ? 'Enter' : 'Return';
    if (key.length === 1) return key.toUpperCase();
    return key;
  }

  function pressLook(index) {
    const button = zones[index];
    button.classList.add('down');
    setTimeout(() => button.classList.remove('down'), layout.pressLookMs);
  }

  document.addEventListener('keydown', (event) => {
    if ($('about').open) return;
    if (!$('splash').hidden) {
      // Every key counts on the splash, as its button would take it, but
      // the page's own keys (Tab and the modifiers) move on as usual.
      if (['Tab', 'Shift', 'Control', 'Alt', 'Meta'].includes(event.key) || event.ctrlKey || event.altKey || event.metaKey) return;
      if (event.target === $('splash-licence')) return;
      event.preventDefault();
      letsGo();
      return;
    }
    if (!$('farewell').hidden) {
      if (['Enter', 'Escape'].includes(event.key)) {
        event.preventDefault();
        letMeOut();
      }
      return;
    }
    if (!toyOn || event.ctrlKey || event.altKey || event.metaKey) return;
    // Return and Space on the page's own buttons (the bar, a list's report) press those.
    const own = event.target instanceof Element && event.target.closest('#bar, #list-report');
    if (own && (event.key === 'Enter' || event.key === ' ')) return;
    const index = keyboard.get(keyboardName(event));
    if (index === undefined) return;
    event.preventDefault();
    if (event.repeat) return;  // a key held down presses once
    pressLook(index);
    enqueue({ key: index }, event.timeStamp);
  });

  // ---- word list files ----------------------------------------------------------
  const listReport = { lines: [] };

  async function readListFile(file) {
    if (!file || !toyOn || !core) return;
    const limit = core._tuvo_list_read_limit();
    let bytes;
    try {
      bytes = new Uint8Array(await file.slice(0, limit).arrayBuffer());
    } catch (e) {
      showListReport(false, file.name + ' cannot be read', [file.name + ': the browser could not read this file']);
      return;
    }
    enqueue({ list: { name: file.name, bytes } });
  }

  function showListReport(used, title, lines) {
    $('list-report').classList.toggle('used', used);
    $('list-report-title').textContent = title;
    const list = $('list-report-lines');
    list.replaceChildren(...lines.map((line) => {
      const item = document.createElement('li');
      item.textContent = line;
      return item;
    }));
    $('list-report').hidden = false;
  }

  // ---- windows ------------------------------------------------------------------
  function show(which) {
    for (const id of ['splash', 'toy', 'farewell']) $(id).hidden = id !== which;
    $('words-button').disabled = which !== 'toy';
  }

  function fault(message, error) {
    if (error) console.error(error);
    toyOn = false;
    queue.length = 0;
    show('splash');
    $('fault').textContent = message;
    $('fault').hidden = false;
  }

  let starting = false;
  async function letsGo() {
    if (starting || toyOn || running) return;  // never a call into the core while it runs
    starting = true;
    audioContext();  // inside the gesture: the first ON is heard
    try {
      await Promise.all([loadCore(), loadClips()]);
    } catch (e) {
      starting = false;
      fault('The toy could not be loaded. Check the connection and reload the page.', e);
      return;
    }
    $('fault').hidden = true;
    $('list-report').hidden = true;
    queue.length = 0;
    show('toy');
    toyOn = true;
    running = true;
    try {
      await core.ccall('tuvo_start', null, [], [], { async: true });
    } finally {
      running = false;
      starting = false;
    }
    $('toy').focus();
    decodeAll();
    runCore();
  }

  function letMeOut() {
    show('splash');
    $('letsgo').focus();
  }

  function loadCore() {
    if (!coreLoading) {
      coreLoading = new Promise((resolve, reject) => {
        const script = document.createElement('script');
        script.src = 'tuvo-core.js';
        script.onload = () => resolve();
        script.onerror = () => reject(new Error('tuvo-core.js did not load'));
        document.head.appendChild(script);
      })
        .then(() => createTuvoModule())
        .then((module) => {
          core = module;
          buildKeys(JSON.parse(core.UTF8ToString(core._tuvo_key_table())));
          showAbout(JSON.parse(core.UTF8ToString(core._tuvo_about())));
        });
      coreLoading.catch(() => { coreLoading = null; });
    }
    return coreLoading;
  }

  // ---- what the core calls ------------------------------------------------------
  window.tuvoPage = {
    takenList: null,
    // The next input: a zone's index, or the core's own answers for a word
    // list (then in takenList) and for none.
    take(noInput, listInput) {
      const next = queue.shift();
      if (!next) return noInput;
      if (next.list) {
        this.takenList = next.list;
        return listInput;
      }
      return next.key;
    },
    startClip(path) { startClip(path.toLowerCase()); },
    alert() { startClip('alert'); },
    paint,
    switchOff() {
      toyOn = false;
      queue.length = 0;
      stopSound();
      show('farewell');
      $('letmeout').focus();
    },
    trace(line) { if (tracing) console.log(line); },
    hasClip(path) { return sound.index !== null && sound.index.has(path.toLowerCase()); },
    canSpeak() { return localEnglishVoice() !== null; },
    listLine(problem, line) { listReport.lines.push(line); },
    listRead(used, count) {
      const name = this.takenList.name;
      const lines = listReport.lines.splice(0);
      showListReport(used, used ? 'Playing with the ' + count + ' words of ' + name
                                : 'The list ' + name + ' was not used; the toy keeps its words', lines);
    },
    useOwnWords(paths, words) {
      sound.ownWords = new Map(paths.map((path, i) => [path.toLowerCase(), words[i]]));
    },
    metrics,
  };

  // ---- start ------------------------------------------------------------------
  buildDisplay();
  $('letsgo').addEventListener('click', letsGo);
  $('letmeout').addEventListener('click', letMeOut);
  $('splash-licence').addEventListener('click', () => $('about').showModal());
  $('about-button').addEventListener('click', () => $('about').showModal());
  $('about-close').addEventListener('click', () => $('about').close());
  $('words-button').addEventListener('click', () => $('words-file').click());
  $('words-file').addEventListener('change', (event) => {
    readListFile(event.target.files[0]);
    event.target.value = '';
  });
  $('list-report-close').addEventListener('click', () => { $('list-report').hidden = true; });
  document.addEventListener('dragover', (event) => event.preventDefault());
  document.addEventListener('drop', (event) => {
    event.preventDefault();
    if (event.dataTransfer && event.dataTransfer.files.length) readListFile(event.dataTransfer.files[0]);
  });
  // A double tap or a long press on the toy never zooms or opens a menu.
  $('toy').addEventListener('contextmenu', (event) => event.preventDefault());
  if ('speechSynthesis' in window) speechSynthesis.getVoices();  // starts loading the voices
  performance.mark('tuvo-ready');
  $('letsgo').focus();

  // The core and the clips load while the splash is up; the page works
  // offline from the second visit on.
  window.addEventListener('load', () => {
    loadCore().catch(() => {});
    loadClips().catch(() => {});
    if ('serviceWorker' in navigator) navigator.serviceWorker.register('sw.js').catch(() => {});
  });
})();
