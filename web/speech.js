// The toy's own voice for the words of a family's list that have no built-in
// clip: the desktop's speech engine compiled for the page (tuvo-speech.js and
// tuvo-speech.wasm), fetched only when such a word is first said. A word
// comes out as on the desktop: the same pronunciations, the same finishing,
// 16-bit samples at the clip rate, here as floats.
//
//   load(onProgress) -> Promise: the module fetched and started;
//     onProgress(received, total) in bytes while it comes in.
//   say(word) -> Promise<{ rate, samples: Float32Array }>: the
//     word's finished clip; rejects with an Error saying why it cannot.
//
// Clips are kept (in memory, and in the browser's IndexedDB under the
// module's own key, as the desktop keeps them in its cache folder), so a
// list said before needs no module at all. The service worker keeps the
// module for offline use once it has been fetched.
import { importModule } from './dom.js';
import { readBody } from './read_body.js';

// Filled in by assemble.sh: the module's size, for the progress of a
// download whatever the server's encoding, and a key that changes with it.
const kWasmBytes = Number('@SPEECH_WASM_BYTES@') || 0;
const kClipStore = 'speech-clips-@SPEECH_KEY@';
const kClipPrefix = 'speech-clips-';

let started = null;      // Promise of the running module
const clips = new Map(); // word -> Promise of its clip, { pcm: Int16Array, rate }

// Whoever waits for the module with a progress callback, and how far it is.
const listeners = new Set();
let lastReport = null;
function tell(listener, received, total) {
  try { listener(received, total); } catch (e) { /* the bar's fault, not the load's */ }
}

// The module's code, counted as it comes in.
async function fetchWasm() {
  let response;
  try {
    response = await fetch('tuvo-speech.wasm');
  } catch (e) {
    throw new Error('the voice could not be fetched (no network?)');
  }
  if (!response.ok) throw new Error('the voice could not be fetched (HTTP ' + response.status + ')');
  const total = kWasmBytes || Number(response.headers.get('Content-Length')) || 0;
  const report = (received) => {
    lastReport = [received, Math.max(total, received)];
    for (const listener of listeners) tell(listener, ...lastReport);
  };
  report(0);
  return readBody(response, { onProgress: (chunk, received) => report(received) });
}

async function start() {
  const glue = importModule('./tuvo-speech.js').catch(() => {
    throw new Error('the voice could not be fetched (tuvo-speech.js)');
  });
  const [wasmBinary, { default: createTuvoSpeech }] = await Promise.all([fetchWasm(), glue]);
  const module = await createTuvoSpeech({ wasmBinary, print: () => {}, printErr: () => {} });
  forgetOldClips();
  return module;
}

// One start for every caller; each onProgress hears the download from
// where it is (a module running already: its whole size at once).
export function load(onProgress) {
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
// An IndexedDB database of the module's own key, one record a word: the
// words asked for together are read in one transaction, so a list said
// before is ready at once.
let database = null;  // Promise of the database, null where there is none
function clipDatabase() {
  if (!database) {
    database = new Promise((resolve) => {
      if (typeof indexedDB === 'undefined') return resolve(null);
      try {
        const request = indexedDB.open(kClipStore, 1);
        request.onupgradeneeded = () => request.result.createObjectStore('clips');
        request.onsuccess = () => {
          const db = request.result;
          // A newer page deleting this module's clips: let it, and keep no more here.
          db.onversionchange = () => { db.close(); database = Promise.resolve(null); };
          resolve(db);
        };
        request.onerror = () => resolve(null);
        request.onblocked = () => resolve(null);
      } catch (e) {
        resolve(null);  // storage refused (a private window, say): clips live in memory only
      }
    });
  }
  return database;
}

// Clips of an older module, never played again.
function forgetOldClips() {
  if (typeof indexedDB === 'undefined' || typeof indexedDB.databases !== 'function') return;
  indexedDB.databases()
    .then((list) => {
      for (const { name } of list) {
        if (name && name.startsWith(kClipPrefix) && name !== kClipStore) indexedDB.deleteDatabase(name);
      }
    })
    .catch(() => {});
}

let wanted = null;  // word -> resolve of its kept clip (or null), read in the next batch
function keptClip(word) {
  return new Promise((resolve) => {
    if (!wanted) {
      wanted = new Map();
      Promise.resolve().then(readKept);
    }
    const others = wanted.get(word);
    wanted.set(word, others ? (clip) => { others(clip); resolve(clip); } : resolve);
  });
}

async function readKept() {
  const batch = wanted;
  wanted = null;
  const db = await clipDatabase();
  const answer = (word, record) => {
    const fit = record && record.rate > 0 && record.pcm instanceof ArrayBuffer;
    batch.get(word)(fit ? { pcm: new Int16Array(record.pcm), rate: record.rate } : null);
  };
  if (!db) {
    for (const word of batch.keys()) answer(word, null);
    return;
  }
  try {
    const clips = db.transaction('clips', 'readonly').objectStore('clips');
    for (const word of batch.keys()) {
      const request = clips.get(word);
      request.onsuccess = () => answer(word, request.result);
      request.onerror = () => answer(word, null);
    }
  } catch (e) {
    for (const word of batch.keys()) answer(word, null);
  }
}

function keep(word, pcm, rate) {
  clipDatabase().then((db) => {
    if (db) db.transaction('clips', 'readwrite').objectStore('clips').put({ rate, pcm: pcm.slice().buffer }, word);
  }).catch(() => {});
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

// A task of its own for each word's making (some 20 ms): many words asked
// for at once leave the page free to draw and take keys between them.
function nextTask() {
  if (typeof MessageChannel !== 'function') return new Promise((resolve) => setTimeout(resolve, 0));
  return new Promise((resolve) => {
    const channel = new MessageChannel();
    channel.port1.onmessage = () => { channel.port1.close(); resolve(); };
    channel.port2.postMessage(null);
  });
}

async function make(word) {
  const kept = await keptClip(word);
  if (kept) return kept;
  const module = await load();
  await nextTask();
  const made = speak(module, word);
  keep(word, made.pcm, made.rate);
  return made;
}

// Each caller gets samples of its own; the 16-bit clip is what is kept.
export function say(word) {
  if (typeof word !== 'string' || word.trim() === '') return Promise.reject(new Error('there is no word to say'));
  let clip = clips.get(word);
  if (!clip) {
    clip = make(word);
    clips.set(word, clip);
    clip.catch(() => clips.delete(word));  // tried again next time
  }
  return clip.then(({ pcm, rate }) => toClip(pcm, rate));
}
