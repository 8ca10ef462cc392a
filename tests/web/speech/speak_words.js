// Speaks words with the page's speech module through web/speech.js as the
// page loads it, under Node, into WAV files:
//
//   node speak_words.js WEB_DIR OUT_DIR WORD...
//
// writes OUT_DIR/N.wav for the Nth word (from 0) and prints the load's
// progress reports as one line of JSON. The page's fetch is stood in for by
// the files of WEB_DIR; speech.js is imported as the page imports it.
'use strict';
const fs = require('fs');
const path = require('path');

const [web, out, ...words] = process.argv.slice(2);
if (!web || !out || words.length === 0) {
  console.error('usage: node speak_words.js WEB_DIR OUT_DIR WORD...');
  process.exit(2);
}

function wav(samples, rate) {
  const data = Buffer.alloc(samples.length * 2);
  samples.forEach((s, i) => data.writeInt16LE(Math.max(-32768, Math.min(32767, Math.round(s * 32768))), i * 2));
  const head = Buffer.alloc(44);
  head.write('RIFF', 0); head.writeUInt32LE(36 + data.length, 4); head.write('WAVE', 8);
  head.write('fmt ', 12); head.writeUInt32LE(16, 16); head.writeUInt16LE(1, 20); head.writeUInt16LE(1, 22);
  head.writeUInt32LE(rate, 24); head.writeUInt32LE(rate * 2, 28); head.writeUInt16LE(2, 32); head.writeUInt16LE(16, 34);
  head.write('data', 36); head.writeUInt32LE(data.length, 40);
  return Buffer.concat([head, data]);
}

(async () => {
  const { pathToFileURL } = require('url');
  // The page's address, as speech.js's trace reads it; the module and its
  // glue are imported from WEB_DIR as the page imports them.
  globalThis.location = new URL('http://localhost/');
  globalThis.fetch = async (url) => new Response(fs.readFileSync(path.join(web, url)));
  const speech = await import(pathToFileURL(path.join(web, 'speech.js')).href);

  const progress = [];
  await speech.load((received, total) => progress.push([received, total]));
  // A caller that comes once the module runs hears that it is all in.
  const again = [];
  await speech.load((received, total) => again.push([received, total]));
  console.log(JSON.stringify({ reports: progress.length, first: progress[0], last: progress[progress.length - 1], again }));
  for (let i = 0; i < words.length; ++i) {
    const { rate, samples } = await speech.say(words[i]);
    fs.writeFileSync(path.join(out, `${i}.wav`), wav(samples, rate));
  }
})().catch((e) => {
  console.error('speak_words.js:', e && e.stack ? e.stack : e);
  process.exit(1);
});
