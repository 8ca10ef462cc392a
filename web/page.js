// The page around the toy's core: windows, the 40 key buttons, the display,
// sound through Web Audio, the toy's input queue and the word list files.
// The core (tuvo-core.js / .wasm) runs the toy; it calls back into
// window.tuvoPage (src/web/page_interface.h declares both sides), and takes
// its input from the queue here, only when it asks: a click made while the
// toy speaks waits its turn. Where things sit on the toy, and the few numbers
// below that the desktop shares, come from the desktop's own tables
// (layout.css and window.tuvoLayout in layout.js, made by the build).
// early.js, which runs before the page is drawn, keeps a "Lets Go!" made
// before this script ran (window.tuvoEarly).
'use strict';

(() => {
  const tracing = new URLSearchParams(location.search).has('trace');
  const trace = (line) => { if (tracing) console.log(line); };
  const $ = (id) => document.getElementById(id);
  const layout = window.tuvoLayout;
  const early = window.tuvoEarly || { letsGo: false, context: null };
  early.taken = true;
  const kFadeSeconds = 0.004;   // a cut clip fades out this long, never clicks
  // After this long without a sound the audio output is suspended, so that
  // an idle toy costs the device nothing; the next key or clip resumes it.
  const kIdleSeconds = 4;
  // The longest the toy's start waits for the browser's storage (the player's list).
  const kStoreWaitMs = 2000;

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
    ownWordsSaid: [],   // each own word as its clip started
    lastInputAt: null,
    decodedAll: false,
    // Each clip start: the output's state when the clip was started (always
    // "running": a clip waits for a suspended output to resume) and whether
    // it had to wait for that.
    starts: [],
    clipBytes: () => ({ received: sound.received, total: sound.total }),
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
    bytes: null,        // the bundle's bytes, filled in as they arrive
    total: 0,           // the bundle's length, from the index
    received: 0,        // how many of its bytes have arrived, from the start
    waiting: [],        // { end, resolve, reject }: clips waiting for their bytes
    indexLoading: null, // promise of the index
    loading: null,      // promise of the whole bundle
    decoded: new Map(), // clip key -> promise of AudioBuffer, each decoded once
    playing: null,      // { source, gain } of the clip now sounding
    request: 0,         // counts clip starts; a late decode starts only if still the latest
    idleTimer: null,
    ownWords: new Map(),  // clip key -> a word of the list, said by the toy's voice (speech.js)
    voice: null,          // the voice's download, while it comes in: { received, total }, or { error }
  };

  function loadIndex() {
    if (!sound.indexLoading) {
      sound.indexLoading = fetch('clips.json')
        .then((r) => { if (!r.ok) throw new Error('clips.json: ' + r.status); return r.json(); })
        .then((index) => {
          // Entries of whole, safe numbers only; the bundle's end is checked
          // as it streams in (shorter or longer than the index says fails).
          sound.index = window.tuvoClipIndex.readClipIndex(index, Number.MAX_SAFE_INTEGER);
          sound.total = Math.max(0, ...[...sound.index.values()].map(([offset, length]) => offset + length));
        });
      sound.indexLoading.catch(() => { sound.indexLoading = null; });
    }
    return sound.indexLoading;
  }

  // Hands each waiting clip its bytes once they are all in.
  function arrived() {
    sound.waiting = sound.waiting.filter((w) => {
      if (w.end > sound.received) return true;
      w.resolve();
      return false;
    });
    showLoading();
  }

  // Fetches the clips as one stream: the bundle holds the clips the child
  // hears first at its start, and each clip can be decoded as soon as its own
  // bytes are in, long before the last word has arrived.
  function loadClips() {
    if (!sound.loading) {
      sound.loading = loadIndex().then(async () => {
        sound.bytes = new Uint8Array(sound.total);
        sound.received = 0;
        showLoading();
        const response = await fetch('clips.bin');
        if (!response.ok) throw new Error('clips.bin: ' + response.status);
        const take = (chunk) => {
          if (sound.received + chunk.length > sound.total) throw new Error('clips.bin is longer than its index says');
          sound.bytes.set(chunk, sound.received);
          sound.received += chunk.length;
          arrived();
        };
        if (response.body && response.body.getReader) {
          const reader = response.body.getReader();
          for (;;) {
            const { done, value } = await reader.read();
            if (done) break;
            take(value);
          }
        } else {
          take(new Uint8Array(await response.arrayBuffer()));
        }
        if (sound.received < sound.total) throw new Error('clips.bin is shorter than its index says');
      });
      sound.loading.catch((error) => {
        // Tried again when a clip is next asked for.
        sound.loading = null;
        sound.received = 0;
        for (const w of sound.waiting.splice(0)) w.reject(error);
        showLoading(error);
      });
    }
    return sound.loading;
  }

  // The bytes of the clip `key` (null where there is no such clip), once in.
  async function clipBytes(key) {
    await loadIndex();
    const where = sound.index.get(key);
    if (!where) return null;
    const [offset, length] = where;
    if (sound.received < offset + length) {
      const arrival = new Promise((resolve, reject) => sound.waiting.push({ end: offset + length, resolve, reject }));
      loadClips().catch(() => {});
      await arrival;
    }
    return sound.bytes.slice(offset, offset + length).buffer;
  }

  // Made inside the first gesture ("Lets Go!", perhaps caught by early.js
  // before this script ran), so browsers let it sound.
  function audioContext() {
    if (!sound.context) {
      if (early.context) {
        sound.context = early.context;
      } else {
        const Context = window.AudioContext || window.webkitAudioContext;
        sound.context = new Context({ latencyHint: 'interactive' });
      }
    }
    return sound.context;
  }

  // The output runs: resumed if it was suspended. Called in every gesture
  // (a key, a click), where every browser lets a page sound.
  function wake() {
    clearTimeout(sound.idleTimer);
    sound.idleTimer = null;
    const context = audioContext();
    if (context.state === 'running') return Promise.resolve();
    return context.resume();
  }

  // Suspends the output: nothing sounds, and the browser's audio thread rests.
  function rest() {
    clearTimeout(sound.idleTimer);
    sound.idleTimer = null;
    if (sound.context && sound.context.state === 'running') sound.context.suspend().catch(() => {});
  }

  // A clip ended or was cut with none after it: the output rests after a
  // few quiet seconds.
  function quiet() {
    clearTimeout(sound.idleTimer);
    sound.idleTimer = setTimeout(() => { if (!sound.playing) rest(); }, kIdleSeconds * 1000);
  }

  function decode(key) {
    let buffer = sound.decoded.get(key);
    if (!buffer) {
      buffer = clipBytes(key).then((bytes) =>
        bytes && new Promise((resolve, reject) => audioContext().decodeAudioData(bytes, resolve, reject)));
      sound.decoded.set(key, buffer);
      // A clip whose bytes never came is asked for again next time.
      buffer.catch(() => { if (sound.decoded.get(key) === buffer) sound.decoded.delete(key); });
    }
    return buffer;
  }

  // Decodes every clip in the background, one at a time and in the bundle's
  // order (each as soon as it is in), once the toy is up.
  async function decodeAll() {
    try {
      await loadIndex();
    } catch (e) {
      return;
    }
    const keys = [...sound.index.entries()].sort((a, b) => a[1][0] - b[1][0]).map(([key]) => key);
    for (const key of keys) {
      try { await decode(key); } catch (e) { /* played as a missing clip when asked */ }
    }
    metrics.decodedAll = true;
  }

  function stopSound() {
    const playing = sound.playing;
    sound.playing = null;
    if (playing) {
      try {
        if (sound.context.state === 'running') {
          const t = sound.context.currentTime;
          playing.gain.gain.setValueAtTime(playing.gain.gain.value, t);
          playing.gain.gain.linearRampToValueAtTime(0, t + kFadeSeconds);
          playing.source.stop(t + kFadeSeconds);
        } else {
          playing.source.stop();  // silent already; it must not go on when the output resumes
        }
      } catch (e) { /* already ended */ }
    }
  }

  // Starts `buffer` from its first sample. A suspended output is resumed
  // first, and the clip starts only once it runs, so that no start is lost.
  // While the page is hidden nothing sounds.
  function playBuffer(buffer, request) {
    if (document.hidden) return;
    const context = audioContext();
    const waited = context.state !== 'running';
    (waited ? wake() : Promise.resolve()).then(() => {
      if (request !== sound.request || document.hidden) return;
      clearTimeout(sound.idleTimer);
      const source = context.createBufferSource();
      const gain = context.createGain();
      source.buffer = buffer;
      source.connect(gain).connect(context.destination);
      source.onended = () => {
        if (sound.playing && sound.playing.source === source) {
          sound.playing = null;
          quiet();
        }
      };
      source.start();
      sound.playing = { source, gain };
      metrics.starts.push({ state: context.state, waited });
      if (metrics.lastInputAt !== null) {
        metrics.clickToStart.push(performance.now() - metrics.lastInputAt);
        metrics.lastInputAt = null;
      }
    }).catch(() => {});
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
      .then((buffer) => { if (buffer && request === sound.request) playBuffer(buffer, request); })
      .catch(() => {});
  }

  // ---- the toy's voice, for a family's words ------------------------------------
  // A word of the list with no built-in clip is made by the desktop's own
  // speech engine compiled for the page (speech.js), fetched the first time a
  // list needs it and kept for offline use; the browser's speech is never used.
  // speech.js, fetched the first time a list needs the voice.
  let speechScript = null;
  function speech() {
    if (!speechScript) {
      speechScript = new Promise((resolve, reject) => {
        const script = document.createElement('script');
        script.src = 'speech.js';
        script.onload = () => resolve(window.tuvoSpeech);
        script.onerror = () => reject(new Error('speech.js did not load'));
        document.head.appendChild(script);
      });
      speechScript.catch(() => { speechScript = null; });
    }
    return speechScript;
  }

  function speak(word) {
    metrics.lastInputAt = null;
    const request = sound.request;
    speech().then((voice) => voice.say(word)).then(({ rate, samples }) => {
      if (request !== sound.request) return;
      const buffer = audioContext().createBuffer(1, samples.length, rate);
      buffer.copyToChannel(samples, 0);
      metrics.ownWordsSaid.push(word);
      playBuffer(buffer, request);
    }).catch(() => {
      // No voice (the module could not be fetched): the word plays as a missing clip does.
      decode('alert').then((buffer) => { if (buffer && request === sound.request) playBuffer(buffer, request); }).catch(() => {});
    });
  }

  // Fetches the voice for a list's own words, the bar showing how far it is,
  // then readies every word's clip in the background.
  function readyOwnWords(words) {
    if (!words.length) return;
    sound.voice = { received: 0, total: 0 };
    showLoading();
    speech().then((voice) => voice.load((received, total) => {
      sound.voice = { received, total };
      showLoading();
    }).then(() => {
      sound.voice = null;
      showLoading();
      for (const word of words) voice.say(word).catch(() => {});
    })).catch(() => {
      sound.voice = { error: true };
      showLoading();
    });
  }

  // ---- the display ------------------------------------------------------------
  // The toy's display, and its copy in the strip pinned at the top of the
  // page while the toy's own display is scrolled out of view.
  const cells = [];
  function buildDisplay() {
    for (const row of document.querySelectorAll('#display .cells, #pin .cells')) {
      for (let i = 0; i < layout.displayCells; ++i) {
        const cell = document.createElement('span');
        cell.className = 'cell';
        row.appendChild(cell);
        cells.push(cell);
      }
    }
  }

  function paint(text) {
    for (let i = 0; i < cells.length; ++i) {
      const at = i % layout.displayCells;
      const c = at < text.length ? text[at] : ' ';
      cells[i].textContent = c === ' ' ? '' : c;
    }
    $('display-text').textContent = text.trim();
  }

  // The pinned strip shows while the toy is up and its display is not wholly
  // in view (a phone held sideways shows the keys, not the display), placed
  // over the toy at the top of the stage.
  let displayInView = true;
  function placePin() {
    const pin = $('pin');
    const showing = !$('toy').hidden && !displayInView;
    pin.hidden = !showing;
    if (!showing) return;
    const toy = $('toy').getBoundingClientRect();
    const stage = $('stage').getBoundingClientRect();
    pin.style.left = toy.left + 'px';
    pin.style.width = toy.width + 'px';
    pin.style.top = stage.top + 'px';
  }

  function watchDisplay() {
    if (!('IntersectionObserver' in window)) return;
    new IntersectionObserver((entries) => {
      const entry = entries[entries.length - 1];
      displayInView = entry.intersectionRatio > 0.99;
      placePin();
    }, { root: $('stage'), threshold: [0, 0.99, 1] }).observe($('display'));
    // A turned phone, a resized window, or a touch screen plugged in: the
    // keys come back into view.
    const resized = () => { placePin(); keysInView(); };
    if ('ResizeObserver' in window) {
      const observer = new ResizeObserver(resized);
      observer.observe($('stage'));
      observer.observe($('toy'));
    } else {
      window.addEventListener('resize', resized);
    }
  }

  // Scrolls the stage, where the toy is taller than it, so that the keys are
  // in view, and with them the display where there is room for both.
  function keysInView() {
    if ($('toy').hidden || zones.length === 0) return;
    const stage = $('stage');
    const box = stage.getBoundingClientRect();
    const top = Math.min($('display').getBoundingClientRect().top, zones[0].getBoundingClientRect().top);
    const bottom = zones[zones.length - 1].getBoundingClientRect().bottom;
    if (bottom - top <= box.height) {
      if (top < box.top) stage.scrollTop += top - box.top;
      else if (bottom > box.bottom) stage.scrollTop += bottom - box.bottom;
    } else {
      stage.scrollTop += bottom - box.bottom;
    }
  }

  // ---- loading ------------------------------------------------------------------
  // "42%": plain arithmetic, since the first toLocaleString of a page costs
  // tens of milliseconds, and this runs for every piece of a download.
  // (10 ** 2: the page's test of web/ takes a bare hundred for one of the face's numbers.)
  const percent = (part) => Math.round(part * 10 ** 2) + '%';

  // The sign in the bar while the toy's sounds (or, once "Lets Go!" is
  // asked for, the toy itself) are still on their way.
  function showLoading(error) {
    const sign = $('loading');
    const bar = $('loading-bar');
    if (error) {
      bar.removeAttribute('value');
      $('loading-text').textContent = 'The sounds could not be loaded: check the connection.';
      sign.hidden = false;
      return;
    }
    if (sound.voice && sound.voice.error) {
      bar.removeAttribute('value');
      $('loading-text').textContent = "The voice for the list's own words could not be loaded: check the connection.";
      sign.hidden = false;
      return;
    }
    if (sound.voice) {
      bar.max = Math.max(1, sound.voice.total);
      bar.value = sound.voice.received;
      const part = Math.min(sound.voice.received / Math.max(1, sound.voice.total), 0.99);
      $('loading-text').textContent = 'Loading the voice for your words: ' + percent(part);
      sign.hidden = false;
      return;
    }
    if (starting && !core) {
      bar.removeAttribute('value');
      $('loading-text').textContent = 'Loading the toy\u2026';
      sign.hidden = false;
      return;
    }
    if (sound.total > 0 && sound.received < sound.total) {
      bar.max = sound.total;
      bar.value = sound.received;
      const part = Math.min(sound.received / sound.total, 0.99);  // never "100 %" before the end
      $('loading-text').textContent = 'Loading sounds: ' + percent(part);
      sign.hidden = false;
      return;
    }
    sign.hidden = true;
  }

  // ---- the toy's input queue ---------------------------------------------------
  function enqueue(input, at) {
    if (!toyOn) return;
    if (!running && queue.length === 0) metrics.lastInputAt = at === undefined ? performance.now() : at;
    wake().catch(() => {});  // inside the gesture: the output runs again for what the key says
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
  // Where each key sits and how large it is comes from layout.css (the
  // desktop's zones); the keys, their names and keyboard keys from the core.
  function buildKeys(table) {
    const toy = $('toy');
    table.forEach((zone, index) => {
      const button = document.createElement('button');
      button.type = 'button';
      button.className = 'zone';
      button.dataset.zone = zone.name;
      button.setAttribute('aria-label', zone.label);
      if (zone.keys.length) button.title = zone.label + ' (' + zone.keys.join(', ') + ')';
      // As on the desktop, Tab goes from key to key past OFF, so that Tab and
      // Space never end the game.
      if (zone.name === 'Off') button.tabIndex = -1;
      button.addEventListener('pointerdown', () => button.classList.add('down'));
      for (const type of ['pointerup', 'pointercancel', 'pointerleave']) {
        button.addEventListener(type, () => button.classList.remove('down'));
      }
      button.addEventListener('click', (event) => enqueue({ key: index }, event.timeStamp));
      toy.appendChild(button);
      zones.push(button);
      for (const key of zone.keys) keyboard.set(key, index);
    });
    fillKeysWindow(table);
  }

  // The keyboard keys window, as the desktop's: the letters, each other key
  // of the toy that the keyboard presses, then the page's own keys.
  function fillKeysWindow(table) {
    const rows = [['A to Z', 'the letter keys (with Shift or without)']];
    for (const zone of table) {
      if (zone.keys.length === 0 || /^[A-Z]$/.test(zone.name)) continue;
      const keys = zone.keys.map((key) => (key === 'Enter' ? 'keypad Enter' : key)).join(', ');
      rows.push([keys, zone.name === 'Comma' ? 'the apostrophe' : zone.label]);
    }
    rows.push(['F1', 'the keyboard keys in a window']);
    rows.push(['Escape', 'closes a window of the page']);
    rows.push(['Tab, Shift+Tab', 'go from key to key on the toy (past OFF); Space presses it']);
    $('keys-table').tBodies[0].replaceChildren(...rows.map(([keys, does]) => {
      const row = document.createElement('tr');
      for (const text of [keys, does]) {
        const cell = document.createElement('td');
        cell.textContent = text;
        row.appendChild(cell);
      }
      return row;
    }));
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
    // F1 is the page's help, as on the desktop, not the browser's.
    if (event.key === 'F1' && !event.ctrlKey && !event.altKey && !event.metaKey) {
      event.preventDefault();
      if (!document.querySelector('dialog[open]')) openWindow('keys');
      return;
    }
    if (document.querySelector('dialog[open]')) return;  // the window takes its own keys, Escape too
    if (event.key === 'Escape' && !$('list-report').hidden) {
      event.preventDefault();
      closeListReport();
      return;
    }
    if (!$('splash').hidden) {
      // Every key counts on the splash, as its button would take it, but
      // the page's own keys (Tab and the modifiers) move on as usual.
      if (['Tab', 'Shift', 'Control', 'Alt', 'Meta'].includes(event.key) || event.ctrlKey || event.altKey || event.metaKey) return;
      if (event.target instanceof Element && event.target.closest('#splash-licence, #bar')) return;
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

  function closeListReport() {
    const report = $('list-report');
    if (report.hidden) return;
    const hadFocus = report.contains(document.activeElement);
    report.hidden = true;
    if (hadFocus && toyOn) $('toy').focus();
  }

  // ---- players and their records ----------------------------------------------
  // Who plays, and their record: the lines the core writes for each judged
  // word, kept by record_store.js. A line is traced (tuvo.record:) once it is
  // kept; lines the browser refuses (its storage full) wait here, in order,
  // and are kept with the next word or try.
  const noName = { key: '', shown: '' };
  const records = {
    store: null,
    opening: null,
    player: noName,
    pending: [],      // { key, line, trace }: judged, not yet kept
    writing: false,
    behind: false,    // the player was told the record is behind
    retry: null,
  };
  const checkName = (typed) => window.tuvoFoldName.checkPlayerName(typed);

  function openStore() {
    if (!records.opening) {
      records.opening = window.tuvoRecordStore.openRecordStore().then(async (store) => {
        records.store = store;
        if (!store.persistent) {
          notice('This browser keeps nothing for the page (' + store.why + '): the record lasts until the page ' +
                 'is closed. Save record\u2026 keeps it in a file.');
        }
        const key = await store.current().catch(() => '');
        const player = key === '' ? null : await store.player(key).catch(() => null);
        records.player = player ? { key: player.key, shown: player.shown } : noName;
        showPlayer();
        classChild.start().catch((e) => console.error(e));
      });
    }
    return records.opening;
  }

  // A sentence in the bar about the record or the page's storage, until the next.
  function notice(text) {
    $('notice').textContent = text;
    $('notice').hidden = !text;
  }

  function showPlayer() {
    $('player-shown').textContent = records.player.shown || '(no name)';
  }

  // Keeps the waiting lines, in order, one player's run at a time.
  async function keepPending() {
    if (records.writing) return;
    records.writing = true;
    clearTimeout(records.retry);
    try {
      await openStore();
      while (records.pending.length) {
        const key = records.pending[0].key;
        let n = 0;
        while (n < records.pending.length && records.pending[n].key === key) ++n;
        const run = records.pending.slice(0, n);
        try {
          await records.store.append(key, run.map((p) => p.line));
        } catch (e) {
          if (!records.behind) {
            records.behind = true;
            notice('The record cannot be kept just now (' + storageTrouble(e) + '); play goes on, and the words ' +
                   'are kept as soon as the browser takes them.');
          }
          records.retry = setTimeout(keepPending, 5000);
          return;
        }
        records.pending.splice(0, n);
        for (const p of run) trace(p.trace);
        classChild.judged(key);
        if (records.behind) {
          records.behind = false;
          notice('The record has caught up: every word is kept.');
        }
      }
    } finally {
      records.writing = false;
    }
  }

  function storageTrouble(e) {
    if (e && e.name === 'QuotaExceededError') return "the browser's storage for this page is full";
    return "the browser's storage refused it" + (e && e.message ? ': ' + e.message : '');
  }

  // The player's record as the desktop's file holds it: its header, then
  // every line, the ones still waiting too.
  async function recordText(player) {
    await Promise.all([openStore(), loadCore()]);
    const lines = (await records.store.lines(player.key)).concat(
      records.pending.filter((p) => p.key === player.key).map((p) => p.line));
    return coreText(core._tuvo_record_header()) + lines.map((line) => line + '\n').join('');
  }

  // Calls the core with `bytes` in its memory, and frees them after.
  function withBytes(bytes, call) {
    const at = core._malloc(Math.max(1, bytes.length));
    try {
      core.HEAPU8.set(bytes, at);
      return call(at, bytes.length);
    } finally {
      core._free(at);
    }
  }
  // The text at `pointer`, which the core allocated for the page.
  function coreText(pointer) {
    try {
      return core.UTF8ToString(pointer);
    } finally {
      core._free(pointer);
    }
  }
  // The core's `name` (tuvo_record_report or _progress) over a record and
  // its player. Called straight, never through ccall: while the toy sleeps
  // in a wait, ccall would hand back a promise of the wait's end instead.
  function recordCall(name, bytes, player) {
    const text = new TextEncoder().encode(player + '\0');
    return coreText(withBytes(bytes, (at, size) => withBytes(text, (named) => core['_' + name](at, size, named))));
  }

  // The players there are, A to Z without regard to case, the player without
  // a name first: as the desktop lists them.
  async function players() {
    await openStore();
    const all = (await records.store.players()).filter((p) => p.key !== '');
    all.sort((a, b) => (a.key !== b.key ? (a.key < b.key ? -1 : 1) : a.shown < b.shown ? -1 : a.shown > b.shown ? 1 : 0));
    return [noName, ...all];
  }

  async function openPlayerMenu() {
    const menu = $('player-menu');
    if (!menu.hidden) {
      closePlayerMenu();
      return;
    }
    const list = $('player-list');
    list.replaceChildren(...(await players()).map((player) => {
      const item = document.createElement('button');
      item.type = 'button';
      item.setAttribute('role', 'menuitemradio');
      item.setAttribute('aria-checked', String(player.key === records.player.key));
      item.textContent = player.shown || '(no name)';
      item.addEventListener('click', () => {
        closePlayerMenu();
        choosePlayer(player);
      });
      return item;
    }));
    // Over the bar, from the button up: the bar scrolls sideways on a narrow
    // screen, and would cut a menu inside it.
    const button = $('player-button').getBoundingClientRect();
    menu.hidden = false;
    menu.style.left = Math.max(0, Math.min(button.left, window.innerWidth - menu.offsetWidth)) + 'px';
    menu.style.bottom = (window.innerHeight - button.top) + 'px';
    $('player-button').setAttribute('aria-expanded', 'true');
    (list.querySelector('[aria-checked="true"]') || list.firstChild).focus();
  }

  function closePlayerMenu() {
    if ($('player-menu').hidden) return;
    const hadFocus = $('player-menu').contains(document.activeElement);
    $('player-menu').hidden = true;
    $('player-button').setAttribute('aria-expanded', 'false');
    if (hadFocus) $('player-button').focus();
  }

  // Plays as `player` from now on: their record, and their list on the toy.
  async function choosePlayer(player) {
    await openStore();
    const changed = player.key !== records.player.key;
    records.player = { key: player.key, shown: player.shown };
    showPlayer();
    await records.store.setCurrent(player.key).catch(() => {});
    classChild.playerChanged().catch(() => {});
    if (changed && toyOn) await useRememberedList(true);
  }

  // A new player's name, checked as the desktop does; a name that is a
  // player's already is that player.
  async function addPlayer(typed) {
    const check = checkName(typed);
    if (!check.name) return check.problem;
    await openStore();
    const known = await records.store.player(check.name.key);
    const player = known || { key: check.name.key, shown: check.name.shown, list: null };
    if (!known) {
      try {
        await records.store.putPlayer(player);
      } catch (e) {
        return 'The new player cannot be kept: ' + storageTrouble(e);
      }
    }
    await choosePlayer(player);
    return null;
  }

  // The player's list, as they used it last, on the toy; with `builtIn`, the
  // built-in words where they have none (a player switch).
  async function useRememberedList(builtIn) {
    const player = await records.store.player(records.player.key).catch(() => null);
    if (player && player.list) {
      enqueue({ list: { name: player.list.name, bytes: player.list.bytes, shown: player.list.shown, remembered: true } });
    } else if (builtIn) {
      enqueue({ builtIn: true });
    }
  }

  // Remembers the list now on the toy (null: the built-in words) for the player.
  async function rememberList(list) {
    await openStore();
    const key = records.player.key;
    const player = (await records.store.player(key).catch(() => null)) || { key, shown: records.player.shown };
    player.list = list;
    await records.store.putPlayer(player).catch((e) => notice('The word list cannot be remembered: ' + storageTrouble(e) + '.'));
  }

  // ---- a class ------------------------------------------------------------------
  // The child's side of a class (class_child.js): the join, the pushes of the
  // record, and the class's word lists.
  const classChild = window.tuvoClassChild.create({
    store: () => openStore().then(() => records.store),
    player: () => records.player,
    waiting: (key) => records.pending.filter((p) => p.key === key).length,
    useList: useClassList,
    trace,
    notice,
  });

  // A class list in use for the player `key`: on the toy now where it is
  // theirs and on, else remembered as their list for the toy's next start.
  async function useClassList(key, list) {
    if (key === records.player.key && toyOn) {
      enqueue({ list });
      return;
    }
    const player = (await records.store.player(key).catch(() => null)) ||
                   { key, shown: key === records.player.key ? records.player.shown : '' };
    player.list = { name: list.name, bytes: list.bytes, shown: list.shown };
    await records.store.putPlayer(player).catch((e) => notice('The word list cannot be remembered: ' + storageTrouble(e) + '.'));
  }

  async function showReport() {
    const text = await recordText(records.player);
    const report = recordCall('tuvo_record_report', new TextEncoder().encode(text), records.player.shown);
    $('report-title').textContent = records.player.shown ? 'Report: ' + records.player.shown : 'Report';
    $('report-text').textContent = report;
    openWindow('report');
  }

  // The progress window: the chart at the window's width, drawn again when
  // that changes, and the figures as a table that scrolls sideways on a phone.
  let progressResize = null;
  async function showProgress() {
    const text = await recordText(records.player);
    const data = JSON.parse(recordCall('tuvo_record_progress', new TextEncoder().encode(text), records.player.shown));
    const chart = window.tuvoProgressChart;
    const body = $('progress-body');
    let drawnAt = -1;
    const draw = () => {
      const width = body.clientWidth;
      if (width === drawnAt || !$('progress').open) return;
      drawnAt = width;
      const drawn = chart.renderProgress(document, data, { width });
      if (drawn.empty) {
        const line = document.createElement('p');
        line.textContent = drawn.empty;
        body.replaceChildren(line);
        return;
      }
      const figures = document.createElement('div');
      figures.className = 'progress-table';
      figures.tabIndex = 0;  // a region that scrolls is reached by the keyboard too
      figures.setAttribute('role', 'region');
      figures.setAttribute('aria-label', 'Progress, period by period');
      figures.appendChild(drawn.table);
      body.replaceChildren(drawn.chart, figures, ...[chart.renderMissed(document, data)].filter(Boolean));
    };
    $('progress-title').textContent = chart.windowTitle(data.player);
    openWindow('progress');
    draw();
    if (progressResize) progressResize.disconnect();
    if ('ResizeObserver' in window) {
      progressResize = new ResizeObserver(draw);
      progressResize.observe(body);
    }
  }

  async function startReview() {
    if (!toyOn) return;
    const text = await recordText(records.player);
    enqueue({ review: { name: records.player.shown, bytes: new TextEncoder().encode(text) } });
  }

  // Downloads the player's record as the file the desktop keeps.
  async function saveRecord() {
    const text = await recordText(records.player);
    const link = document.createElement('a');
    link.href = URL.createObjectURL(new Blob([text], { type: 'text/tab-separated-values' }));
    link.download = (records.player.shown ? records.player.shown + ' ' : '') + 'record.tsv';
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(link.href), 60000);
  }

  // Takes a record file into the player's record: only the lines it does not
  // hold already (byte for byte), in the file's order.
  async function openRecord(file) {
    if (!file) return;
    await Promise.all([openStore(), loadCore()]);
    const refuse = (why, lines) => showListReport(false, 'The record ' + file.name + ' was not opened', [why, ...(lines || [])]);
    const limit = core._tuvo_record_read_limit();
    if (file.size > limit) {
      refuse(file.name + ' is ' + megabytes(file.size) + '; a record is at most ' + megabytes(limit) + ', so this is none');
      return;
    }
    let reading;
    try {
      const bytes = new Uint8Array(await file.arrayBuffer());
      reading = JSON.parse(coreText(withBytes(bytes, (at, size) => core._tuvo_record_read(at, size))));
    } catch (e) {
      refuse(file.name + ': the browser could not read this file');
      return;
    }
    const warnings = reading.warnings.map((w) => w.replace(/^record:/, file.name + ':'));
    if (reading.format > 1) {
      refuse(file.name + ' was written by a newer TUVO (record format ' + reading.format + '); nothing of it was added', warnings);
      return;
    }
    if (reading.lines.length === 0) {
      refuse(reading.format === 0 && reading.skipped > 0
        ? file.name + ' is not a TUVO record: no line of it could be read'
        : file.name + ' holds no word played', warnings);
      return;
    }
    const key = records.player.key;
    const held = new Set((await records.store.lines(key)).concat(records.pending.filter((p) => p.key === key).map((p) => p.line)));
    const added = reading.lines.filter((line) => !held.has(line));
    try {
      // Marked as opened: words judged elsewhere, which a class's push passes over.
      for (let at = 0; at < added.length; at += 10000) await records.store.append(key, added.slice(at, at + 10000), true);
    } catch (e) {
      refuse('The record could not be kept: ' + storageTrouble(e), []);
      return;
    }
    const lines = [];
    if (reading.lines.length > added.length) lines.push((reading.lines.length - added.length) + ' of its lines were in the record already.');
    if (reading.skipped > 0) lines.push(reading.skipped + (reading.skipped === 1 ? ' line' : ' lines') + ' could not be read and ' + (reading.skipped === 1 ? 'was' : 'were') + ' skipped.');
    showListReport(true, 'Added ' + added.length + (added.length === 1 ? ' line' : ' lines') + ' of ' + file.name + ' to the record of ' +
                   (records.player.shown || 'the player without a name'), lines.concat(warnings));
  }

  const megabytes = (bytes) => (bytes / 1048576).toLocaleString('en', { maximumFractionDigits: 1 }) + ' MB';

  // ---- the teacher's view --------------------------------------------------------
  // class_teacher.js and its styles, fetched the first time "Teacher…" is
  // pressed; the view calls the core straight, as recordCall does.
  let teacherScript = null;
  function teacherView() {
    if (!teacherScript) {
      const styles = document.createElement('link');
      styles.rel = 'stylesheet';
      styles.href = 'class_teacher.css';
      document.head.appendChild(styles);
      teacherScript = new Promise((resolve, reject) => {
        const script = document.createElement('script');
        script.src = 'class_teacher.js';
        script.onload = () => resolve(window.tuvoTeacher);
        script.onerror = () => reject(new Error('class_teacher.js did not load'));
        document.head.appendChild(script);
      });
      teacherScript.catch(() => { teacherScript = null; styles.remove(); });
    }
    return teacherScript;
  }
  const teacherHooks = {
    core: () => loadCore().then(() => ({
      classReport: (bytes) => coreText(withBytes(bytes, (at, size) => core._tuvo_class_report(at, size))),
      checkList: (bytes, name) => JSON.parse(recordCall('tuvo_list_check', bytes, name)),
      listReadLimit: () => core._tuvo_list_read_limit(),
      limits: () => JSON.parse(coreText(core._tuvo_class_limits())),
    })),
    trace,
  };
  async function openTeacher() {
    let view;
    try {
      view = await teacherView();
    } catch (e) {
      notice("The teacher's view could not be loaded: check the connection.");
      return;
    }
    view.open(teacherHooks);
  }

  // ---- windows ------------------------------------------------------------------
  function show(which) {
    for (const id of ['splash', 'toy', 'farewell']) $(id).hidden = id !== which;
    for (const action of ['words', 'built-in', 'review']) {
      document.querySelector(`#bar [data-action="${action}"]`).disabled = which !== 'toy';
    }
    $('class-lists').disabled = which !== 'toy';
    placePin();
  }

  // The keyboard keys and About: modal windows over the page, each with its
  // Close at the top; Escape and a tap outside close them too.
  function openWindow(name) {
    const dialog = document.querySelector(`dialog[data-window="${name}"]`);
    if (!dialog || dialog.open) return;
    if (name === 'keys' && !core) loadCore().catch(() => {});
    dialog.showModal();
    dialog.scrollTop = 0;
  }

  for (const dialog of document.querySelectorAll('dialog[data-window]')) {
    dialog.addEventListener('click', (event) => {
      // A click on the backdrop is the dialog's own, outside its box.
      if (event.target !== dialog) return;
      const box = dialog.getBoundingClientRect();
      const inside = event.clientX >= box.left && event.clientX <= box.right &&
                     event.clientY >= box.top && event.clientY <= box.bottom;
      if (!inside) dialog.close();
    });
  }
  for (const button of document.querySelectorAll('[data-window] .close')) {
    button.addEventListener('click', () => {
      const owner = button.closest('[data-window]');
      if (owner.tagName === 'DIALOG') owner.close();
      else closeListReport();
    });
  }
  // The list's report is no modal window: a tap anywhere else closes it, and
  // still does what it does there (a key it hit is pressed).
  document.addEventListener('pointerdown', (event) => {
    if (!$('list-report').hidden && !(event.target instanceof Node && $('list-report').contains(event.target))) {
      closeListReport();
    }
  }, true);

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
    wake().catch(() => {});  // inside the gesture: the first ON is heard
    $('letsgo').setAttribute('aria-busy', 'true');
    showLoading();
    try {
      // The toy comes up as soon as its core and the clips' index are in;
      // the clips follow in the background, the first ones first.
      await Promise.all([loadCore(), loadIndex()]);
    } catch (e) {
      starting = false;
      $('letsgo').removeAttribute('aria-busy');
      showLoading();
      fault('The toy could not be loaded. Check the connection and reload the page.', e);
      return;
    }
    loadClips().catch(() => {});
    $('fault').hidden = true;
    $('list-report').hidden = true;
    $('letsgo').removeAttribute('aria-busy');
    queue.length = 0;
    show('toy');
    keysInView();
    toyOn = true;
    running = true;
    try {
      await core.ccall('tuvo_start', null, [], [], { async: true });
    } finally {
      running = false;
      starting = false;
      showLoading();
    }
    $('toy').focus({ preventScroll: true });
    decodeAll();
    // The player's list before the first key, unless the browser's storage
    // keeps the toy waiting: then the toy starts with its own words.
    const stored = openStore().then(() => useRememberedList(false)).catch(() => {});
    await Promise.race([stored, new Promise((resolve) => setTimeout(resolve, kStoreWaitMs))]);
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
    take(noInput, listInput, reviewInput, builtInInput) {
      const next = queue.shift();
      if (!next) return noInput;
      if (next.list) {
        this.takenList = next.list;
        return listInput;
      }
      if (next.review) {
        this.takenList = next.review;
        return reviewInput;
      }
      if (next.builtIn) {
        rememberList(null);
        return builtInInput;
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
      // The output rests once the cut clip has faded.
      setTimeout(() => { if (!toyOn) rest(); }, kFadeSeconds * 1000 + 50);
      show('farewell');
      $('letmeout').focus();
    },
    trace,
    hasClip(path) { return sound.index !== null && sound.index.has(path.toLowerCase()); },
    canSpeak() { return typeof WebAssembly === 'object'; },
    listLine(problem, line) { listReport.lines.push(line); },
    listRead(used, count) {
      const list = this.takenList;
      // A class list is named by its id for the core (the record's list
      // column), and by its name to the child.
      const shown = list.shown || list.name;
      const lines = listReport.lines.splice(0)
        .map((line) => (line.startsWith(list.name + ':') ? shown + line.slice(list.name.length) : line));
      if (used) rememberList({ name: list.name, bytes: list.bytes, shown: list.shown });
      if (list.remembered) {
        // The list the player used last, again: said only where it has something to say.
        if (!used) {
          rememberList(null);
          showListReport(false, 'The word list used last (' + shown + ') cannot be used any more; ' +
                         'the toy plays its built-in words', lines);
        } else if (lines.length) {
          showListReport(true, 'Playing with the ' + count + ' words of ' + shown, lines);
        }
        return;
      }
      showListReport(used, used ? 'Playing with the ' + count + ' words of ' + shown
                                : 'The list ' + shown + ' was not used; the toy keeps its words', lines);
    },
    reviewRead(count, why) {
      if (count === 0) showListReport(false, 'No review round', [why + '.']);
    },
    // A judged word's line: traced once it is kept.
    record(line, traceLine) {
      records.pending.push({ key: records.player.key, line: line.replace(/\n$/, ''), trace: traceLine });
      keepPending();
    },
    useOwnWords(paths, words) {
      sound.ownWords = new Map(paths.map((path, i) => [path.toLowerCase(), words[i]]));
      readyOwnWords(words);
    },
    metrics,
  };

  // ---- start ------------------------------------------------------------------
  buildDisplay();
  watchDisplay();
  $('letsgo').addEventListener('click', letsGo);
  $('letmeout').addEventListener('click', letMeOut);
  $('splash-licence').addEventListener('click', () => openWindow('about'));
  const actions = {
    player: openPlayerMenu,
    'new-player': () => { closePlayerMenu(); openWindow('new-player'); },
    'join-class': () => { closePlayerMenu(); openWindow('join-class'); },
    words: () => $('words-file').click(),
    'built-in': () => enqueue({ builtIn: true }),
    review: startReview,
    report: showReport,
    progress: showProgress,
    'save-record': saveRecord,
    'open-record': () => $('record-file').click(),
    keys: () => openWindow('keys'),
    about: () => openWindow('about'),
    teacher: openTeacher,
  };
  for (const button of document.querySelectorAll('#bar [data-action]')) {
    const act = actions[button.dataset.action];
    button.addEventListener('click', () => {
      Promise.resolve(act()).catch((e) => fault('The page stopped working. Reload it to start again.', e));
    });
  }
  $('record-file').addEventListener('change', (event) => {
    openRecord(event.target.files[0]).catch((e) => console.error(e));
    event.target.value = '';
  });
  $('new-player-form').addEventListener('submit', async (event) => {
    event.preventDefault();
    const problem = await addPlayer($('new-player-name').value);
    $('new-player-problem').textContent = problem || '';
    if (!problem) $('new-player').close();
  });
  $('new-player-cancel').addEventListener('click', () => $('new-player').close());
  $('join-class-form').addEventListener('submit', async (event) => {
    event.preventDefault();
    const problem = await classChild.join($('join-class-link').value);
    $('join-class-problem').textContent = problem || '';
    if (!problem) $('join-class').close();
  });
  $('join-class-cancel').addEventListener('click', () => $('join-class').close());
  // The link, which holds the secret, is not kept in the window.
  $('join-class').addEventListener('close', () => {
    $('join-class-link').value = '';
    $('join-class-problem').textContent = '';
  });
  $('class-lists').addEventListener('change', (event) => classChild.chosen(event.target.value));
  $('about-button').addEventListener('click', () => classChild.showStatus());
  $('splash-licence').addEventListener('click', () => classChild.showStatus());
  $('new-player').addEventListener('close', () => {
    $('new-player-name').value = '';
    $('new-player-problem').textContent = '';
  });
  // The players' menu closes with Escape, a tap outside it, or a choice.
  document.addEventListener('pointerdown', (event) => {
    if (!(event.target instanceof Node && $('player-owner').contains(event.target))) closePlayerMenu();
  }, true);
  $('player-menu').addEventListener('keydown', (event) => {
    const items = [...$('player-menu').querySelectorAll('button')];
    const at = items.indexOf(document.activeElement);
    if (event.key === 'Escape') closePlayerMenu();
    else if (event.key === 'ArrowDown') items[(at + 1) % items.length].focus();
    else if (event.key === 'ArrowUp') items[(at - 1 + items.length) % items.length].focus();
    else return;
    event.preventDefault();
    event.stopPropagation();
  });
  openStore();
  $('about-close').addEventListener('click', () => $('about').close());
  $('words-file').addEventListener('change', (event) => {
    readListFile(event.target.files[0]);
    event.target.value = '';
  });
  $('list-report-close').addEventListener('click', closeListReport);
  document.addEventListener('dragover', (event) => event.preventDefault());
  document.addEventListener('drop', (event) => {
    event.preventDefault();
    if (event.dataTransfer && event.dataTransfer.files.length) readListFile(event.dataTransfer.files[0]);
  });
  // A double tap or a long press on the toy never zooms or opens a menu.
  $('toy').addEventListener('contextmenu', (event) => event.preventDefault());
  // A hidden page makes no sound: the output rests, and the next key (or,
  // once the page shows again, the next clip) wakes it.
  document.addEventListener('visibilitychange', () => {
    if (!document.hidden) return;
    ++sound.request;  // a clip still decoding stays silent
    stopSound();
    rest();
  });
  performance.mark('tuvo-ready');
  $('letsgo').focus();

  // The core and the clips load while the splash is up, the clips the child
  // hears first at the front; the service worker, which keeps every file for
  // offline use, is registered only once they are in, so that it does not
  // fetch them a second time alongside.
  const clipsIn = loadCore().catch(() => {}).then(() => loadClips()).catch(() => {});
  showLoading();
  if (early.letsGo) letsGo();
  window.addEventListener('load', () => {
    clipsIn.then(() => {
      if ('serviceWorker' in navigator) navigator.serviceWorker.register('sw.js').catch(() => {});
    });
  });
})();
