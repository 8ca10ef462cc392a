// Property tests of the page's clip index reader (web/clip_index.js) under
// Node, with no packages: indices made at random from a fixed seed, good
// entries and damaged ones mixed, against bundles of random sizes.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const path = require('node:path');
const { readClipIndex } = require(path.join(__dirname, '..', '..', 'web', 'clip_index.js'));

// A small fixed-seed generator (mulberry32): the same cases every run.
function generator(seed) {
  let a = seed >>> 0;
  const next = () => {
    a = (a + 0x6d2b79f5) >>> 0;
    let t = a;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
  const below = (n) => Math.floor(next() * n);
  const pick = (list) => list[below(list.length)];
  return { next, below, pick };
}

const kRuns = 2000;

// Whether [offset, length] names whole bytes of a bundle of `size` bytes.
function fits(where, size) {
  return Array.isArray(where) && where.length === 2 && where.every(Number.isSafeInteger) &&
    where[0] >= 0 && where[1] >= 1 && where[0] + where[1] <= size;
}

// An entry as the build writes it, or one damaged in some way.
function entry(random, size) {
  const offset = random.below(size + 2);
  const length = random.below(size + 2);
  return random.pick([
    () => [offset, length],
    () => [Math.min(offset, Math.max(size - 1, 0)), 1],
    () => [-1 - offset, length],
    () => [offset, -length],
    () => [offset + 0.5, length],
    () => [String(offset), length],
    () => [offset],
    () => [offset, length, 0],
    () => ({ 0: offset, 1: length, length: 2 }),
    () => [Number.MAX_SAFE_INTEGER, 1],
    () => [size, Number.MAX_SAFE_INTEGER],
    () => [1e300, 1e300],
    () => [Infinity, 1],
    () => [null, null],
    () => null,
    () => 'words/apple.opus',
  ])();
}

function key(random, i) {
  return random.pick([`words/w${i}.wav`, `letters/${i}.wav`, '__proto__', 'constructor', 'toString', '', `k${i}`]);
}

test('every clip kept names whole bytes of the bundle, and every good entry is kept', () => {
  const random = generator(20261213);
  for (let run = 0; run < kRuns; ++run) {
    const size = random.pick([0, 1, 2, 100, random.below(1 << 20)]);
    // Parsed from its text, as the page gets it: "__proto__" is a key of its own there.
    const pairs = [];
    for (let i = random.below(12); i > 0; --i) pairs.push([key(random, i), entry(random, size)]);
    const index = JSON.parse('{' + pairs.map(([k, v]) => JSON.stringify(k) + ':' + JSON.stringify(v)).join(',') + '}');
    const clips = readClipIndex(index, size);

    for (const [k, where] of clips) {
      assert.ok(Object.prototype.hasOwnProperty.call(index, k), `kept a key the index does not have: ${k}`);
      assert.ok(fits(where, size), `kept ${JSON.stringify(where)} for a bundle of ${size} bytes`);
      assert.deepStrictEqual(where, index[k]);
    }
    for (const [k, where] of Object.entries(index)) {
      assert.strictEqual(clips.has(k), fits(where, size), `${k}: ${JSON.stringify(where)} of ${size}`);
    }
  }
});

test('an index that is no object of entries gives no clips', () => {
  for (const index of [null, undefined, 0, 'clips', [], [[0, 1]], true]) {
    assert.strictEqual(readClipIndex(index, 10).size, 0, JSON.stringify(index));
  }
  for (const size of [NaN, -1, 1.5, undefined]) {
    assert.strictEqual(readClipIndex({ a: [0, 1] }, size).size, 0, String(size));
  }
});

test('a clip read through the index is the bytes it was packed from', () => {
  const random = generator(7);
  for (let run = 0; run < 200; ++run) {
    // A bundle packed as the build packs it: the clips one after another.
    const clips = [];
    let size = 0;
    for (let i = random.below(8) + 1; i > 0; --i) {
      const bytes = Uint8Array.from({ length: random.below(50) + 1 }, () => random.below(256));
      clips.push({ key: `words/w${i}.opus`, offset: size, bytes });
      size += bytes.length;
    }
    const bundle = new Uint8Array(size);
    const index = {};
    for (const c of clips) {
      bundle.set(c.bytes, c.offset);
      index[c.key] = [c.offset, c.bytes.length];
    }
    // Cut short as a failed download would be: the clips past the cut are left out.
    const cut = random.below(size + 1);
    const read = readClipIndex(index, cut);
    for (const c of clips) {
      const whole = c.offset + c.bytes.length <= cut;
      assert.strictEqual(read.has(c.key), whole, c.key);
      if (!whole) continue;
      const [offset, length] = read.get(c.key);
      assert.deepStrictEqual(bundle.slice(offset, offset + length), c.bytes);
    }
  }
});
