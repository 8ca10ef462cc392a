// The toy's sound through Web Audio: the clips streamed as one bundle in the
// order a child meets them, each decoded once and played as soon as its own
// bytes are in; a new clip cuts the one playing with a short fade; the
// output rests when quiet, when the page is hidden and on OFF.
import { readClipIndex } from './clip_index.js';
import { readBody } from './read_body.js';
import { showLoading } from './loading.js';
import { ownWord, sayOwnWord } from './own_voice.js';

export const kFadeSeconds = 0.004;   // a cut clip fades out this long, never clicks
// After this long without a sound the audio output is suspended, so that
// an idle toy costs the device nothing; the next key or clip resumes it.
const kIdleSeconds = 4;

const sound = {
  early: null,        // the AudioContext made by early.js in the first gesture, if any
  context: null,
  index: null,        // clip key -> [offset, length] in the bundle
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
};

// Measurements for the tests and the benchmark: click to the clip's start,
// each clip start (the output's state then, always "running", and whether
// it had to wait for a resume), each own word as its clip started.
export const metrics = {
  clickToStart: [],
  ownWordsSaid: [],
  lastInputAt: null,
  decodedAll: false,
  starts: [],
  clipBytes: () => ({ received: sound.received, total: sound.total }),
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

const progress = () => showLoading({ clips: { received: sound.received, total: sound.total } });

// The AudioContext made in the first gesture by early.js, used as the page's own.
export function useEarlyContext(context) { sound.early = context; }

export function loadIndex() {
  if (!sound.indexLoading) {
    sound.indexLoading = fetch('clips.json')
      .then((r) => { if (!r.ok) throw new Error('clips.json: ' + r.status); return r.json(); })
      .then((index) => {
        // Entries of whole, safe numbers only; the bundle's end is checked
        // as it streams in (shorter or longer than the index says fails).
        sound.index = readClipIndex(index, Number.MAX_SAFE_INTEGER);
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
  progress();
}

// Fetches the clips as one stream: the bundle holds the clips the child
// hears first at its start, and each clip can be decoded as soon as its own
// bytes are in, long before the last word has arrived.
export function loadClips() {
  if (!sound.loading) {
    sound.loading = loadIndex().then(async () => {
      sound.bytes = new Uint8Array(sound.total);
      sound.received = 0;
      progress();
      const response = await fetch('clips.bin');
      if (!response.ok) throw new Error('clips.bin: ' + response.status);
      const body = await readBody(response, {
        limit: sound.total,
        onProgress: (chunk) => {
          sound.bytes.set(chunk, sound.received);
          sound.received += chunk.length;
          arrived();
        },
      });
      if (body === null) throw new Error('clips.bin is longer than its index says');
      if (sound.received < sound.total) throw new Error('clips.bin is shorter than its index says');
    });
    sound.loading.catch((error) => {
      // Tried again when a clip is next asked for.
      sound.loading = null;
      sound.received = 0;
      for (const w of sound.waiting.splice(0)) w.reject(error);
      showLoading({}, error);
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

// Whether the index names the clip `key`.
export const hasClip = (key) => sound.index !== null && sound.index.has(key);

// Made inside the first gesture ("Lets Go!", perhaps caught by early.js
// before the page's script ran), so browsers let it sound.
function audioContext() {
  if (!sound.context) {
    if (sound.early) {
      sound.context = sound.early;
    } else {
      const Context = window.AudioContext || window.webkitAudioContext;
      sound.context = new Context({ latencyHint: 'interactive' });
    }
  }
  return sound.context;
}

// The output runs: resumed if it was suspended. Called in every gesture
// (a key, a click), where every browser lets a page sound.
export function wake() {
  clearTimeout(sound.idleTimer);
  sound.idleTimer = null;
  const context = audioContext();
  if (context.state === 'running') return Promise.resolve();
  return context.resume();
}

// Suspends the output: nothing sounds, and the browser's audio thread rests.
export function rest() {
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
export async function decodeAll() {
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

export function stopSound() {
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

const playAlert = (request) =>
  decode('alert').then((buffer) => { if (buffer && request === sound.request) playBuffer(buffer, request); }).catch(() => {});

// Starts the clip `key` (or the alert tone where there is none), cutting
// the one playing; returns at once. A word of the family's list with no
// built-in clip is said by the toy's own voice.
export function startClip(key) {
  stopSound();
  const request = ++sound.request;
  const word = ownWord(key);
  if (word !== undefined) {
    metrics.lastInputAt = null;
    sayOwnWord(word).then(({ rate, samples }) => {
      if (request !== sound.request) return;
      const buffer = audioContext().createBuffer(1, samples.length, rate);
      buffer.copyToChannel(samples, 0);
      metrics.ownWordsSaid.push(word);
      playBuffer(buffer, request);
    }).catch(() => playAlert(request));  // no voice (the module could not be fetched): as a missing clip
    return;
  }
  decode(key)
    .then((buffer) => buffer || decode('alert'))
    .catch(() => decode('alert'))
    .then((buffer) => { if (buffer && request === sound.request) playBuffer(buffer, request); })
    .catch(() => {});
}

// The page hidden: nothing sounds, a clip still decoding stays silent, and
// the output rests until the next key (or, once shown, the next clip).
export function hush() {
  ++sound.request;
  stopSound();
  rest();
}
