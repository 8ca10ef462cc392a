// The toy's own voice for the words of a family's list that have no built-in
// clip: the desktop's speech engine compiled for the page (tuvo-speech.js and
// tuvo-speech.wasm), fetched only when such a word is first said. A word
// comes out as on the desktop: the same pronunciations, the same finishing,
// 16-bit samples at the clip rate, here as floats.
//
//   tuvoSpeech.load(onProgress) -> Promise: the module fetched and started;
//     onProgress(received, total) in bytes while it comes in.
//   tuvoSpeech.say(word) -> Promise<{ rate, samples: Float32Array }>: the
//     word's finished clip; rejects with an Error saying why it cannot.
//
// Clips are kept (in memory, and in the browser's cache storage under the
// module's own key, as the desktop keeps them in its cache folder), so a
// list said before needs no module at all. The service worker keeps the
// module for offline use once it has been fetched.
'use strict';
(function () {
  // Filled in by assemble.sh: the module's size, for the progress of a
  // download whatever the server's encoding, and a key that changes with it.
  const kWasmBytes = Number('@SPEECH_WASM_BYTES@') || 0;
  const kClipCache = 'speech-clips-@SPEECH_KEY@';
  const kClipPrefix = 'speech-clips-';

  let started = null;      // Promise of the running module
  const clips = new Map(); // word -> Promise of its clip

  function loadScript(src) {
    return new Promise((resolve, reject) => {
      const script = document.createElement('script');
      script.src = src;
      script.async = true;
      script.onload = () => resolve();
      script.onerror = () => reject(new Error('the voice could not be fetched (' + src + ')'));
      document.head.appendChild(script);
    });
  }

  // Whoever waits for the module with a progress callback, and how far it is.
  const listeners = new Set();
  let lastReport = null;
  function tell(listener, received, total) {
    try { listener(received, total); } catch (e) { /* the bar's fault, not the load's */ }
  }

  // The module's code, counted as it comes in.
  async function fetchWasm() {
    const response = await fetch('tuvo-speech.wasm');
    if (!response.ok) throw new Error('the voice could not be fetched (HTTP ' + response.status + ')');
    const total = kWasmBytes || Number(response.headers.get('Content-Length')) || 0;
    const report = (received) => {
      lastReport = [received, Math.max(total, received)];
      for (const listener of listeners) tell(listener, ...lastReport);
    };
    report(0);
    if (!response.body || typeof response.body.getReader !== 'function') {
      const bytes = new Uint8Array(await response.arrayBuffer());
      report(bytes.length);
      return bytes;
    }
    const reader = response.body.getReader();
    const parts = [];
    let received = 0;
    for (;;) {
      const { done, value } = await reader.read();
      if (done) break;
      parts.push(value);
      received += value.length;
      report(received);
    }
    const bytes = new Uint8Array(received);
    let at = 0;
    for (const part of parts) {
      bytes.set(part, at);
      at += part.length;
    }
    return bytes;
  }

  async function start() {
    const code = typeof createTuvoSpeech === 'function' ? Promise.resolve() : loadScript('tuvo-speech.js');
    const [wasmBinary] = await Promise.all([fetchWasm(), code]);
    const module = await createTuvoSpeech({ wasmBinary, print: () => {}, printErr: () => {} });
    forgetOldClips();
    return module;
  }

  // One start for every caller; each onProgress hears the download from
  // where it is (a module running already: its whole size at once).
  function load(onProgress) {
    if (typeof onProgress === 'function') {
      if (lastReport) tell(onProgress, ...lastReport);
      listeners.add(onProgress);
    }
    if (!started) {
      lastReport = null;
      started = start().catch((e) => {
        started = null;  // a later call tries again, when the network is back
        throw e instanceof Error ? e : new Error('the voice could not start: ' + e);
      }).finally(() => listeners.clear());
    }
    return started;
  }

  // ---- kept clips ------------------------------------------------------------
  let store = null;  // Promise of the cache of kept clips, null where there is none
  function clipStore() {
    if (!store) store = typeof caches === 'undefined' ? Promise.resolve(null) : caches.open(kClipCache).catch(() => null);
    return store;
  }

  function clipUrl(word) {
    return new URL('speech-clips/' + encodeURIComponent(word), self.location.href).href;
  }

  // Clips of an older module, never played again.
  function forgetOldClips() {
    if (typeof caches === 'undefined') return;
    caches.keys()
      .then((names) => Promise.all(names.filter((n) => n.startsWith(kClipPrefix) && n !== kClipCache)
        .map((n) => caches.delete(n))))
      .catch(() => {});
  }

  async function keptClip(word) {
    const kept = await clipStore();
    if (!kept) return null;
    try {
      const hit = await kept.match(clipUrl(word));
      if (!hit) return null;
      const rate = Number(hit.headers.get('X-Rate'));
      const pcm = new Int16Array(await hit.arrayBuffer());
      return rate > 0 ? toClip(pcm, rate) : null;
    } catch (e) {
      return null;
    }
  }

  function keep(word, pcm, rate) {
    clipStore().then((kept) => kept && kept.put(clipUrl(word), new Response(pcm.slice().buffer, {
      headers: { 'Content-Type': 'application/octet-stream', 'X-Rate': String(rate) },
    }))).catch(() => {});
  }

  function toClip(pcm, rate) {
    const samples = new Float32Array(pcm.length);
    for (let i = 0; i < pcm.length; ++i) samples[i] = pcm[i] / 32768;
    return { rate, samples };
  }

  // ---- speaking ----------------------------------------------------------------
  function speak(module, word) {
    const size = module.lengthBytesUTF8(word) + 1;
    const text = module._malloc(size);
    module.stringToUTF8(word, text, size);
    let count;
    try {
      count = module._tuvo_speech_say(text);
    } finally {
      module._free(text);
    }
    if (count < 0) throw new Error('cannot speak "' + word + '": ' + module.UTF8ToString(module._tuvo_speech_error()));
    const at = module._tuvo_speech_samples() >> 1;
    return { pcm: module.HEAP16.slice(at, at + count), rate: module._tuvo_speech_rate() };
  }

  async function make(word) {
    const kept = await keptClip(word);
    if (kept) return kept;
    const module = await load();
    const { pcm, rate } = speak(module, word);
    keep(word, pcm, rate);
    return toClip(pcm, rate);
  }

  function say(word) {
    if (typeof word !== 'string' || word.trim() === '') return Promise.reject(new Error('there is no word to say'));
    let clip = clips.get(word);
    if (!clip) {
      clip = make(word);
      clips.set(word, clip);
      clip.catch(() => clips.delete(word));  // tried again next time
    }
    return clip;
  }

  self.tuvoSpeech = { load, say };
})();
