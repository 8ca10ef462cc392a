// The toy's voice for a family's words: a word of the list with no built-in
// clip is made by the desktop's own speech engine compiled for the page
// (speech.js), fetched the first time a list needs it and kept for offline
// use; the browser's speech is never used.
import { importModule } from './dom.js';
import { showLoading } from './loading.js';

let speechModule = null;    // promise of speech.js, once asked for
let ownWords = new Map();   // clip key -> a word of the list, said by the toy's voice

function speech() {
  if (!speechModule) {
    speechModule = importModule('./speech.js');
    speechModule.catch(() => { speechModule = null; });
  }
  return speechModule;
}

// The word the clip `key` stands for in the list in use, if the toy's voice says it.
export const ownWord = (key) => ownWords.get(key);

// The word's clip: { rate, samples }.
export const sayOwnWord = (word) => speech().then((voice) => voice.say(word));

// The list in use says `words` (at the clip keys `keys`) in the toy's voice:
// the voice is fetched, the bar showing how far it is, then every word's
// clip is readied in the background.
export function useOwnWords(keys, words) {
  ownWords = new Map(keys.map((key, i) => [key, words[i]]));
  if (!words.length) return;
  showLoading({ voice: { received: 0, total: 0 } });
  speech().then((voice) => voice.load((received, total) => showLoading({ voice: { received, total } })).then(() => {
    showLoading({ voice: null });
    for (const word of words) voice.say(word).catch(() => {});
  })).catch(() => showLoading({ voice: { error: true } }));
}
