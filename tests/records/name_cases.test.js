// The page's foldName (web/fold_name.js) by the table tuvo-case-folding
// writes (TUVO_CASE_FOLDING), against the table of names the desktop's name
// code is held to as well (TUVO_NAME_CASES, name_cases.tsv). Node's own test
// runner; no packages.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const fs = require('node:fs');
const path = require('node:path');

const tablePath = process.env.TUVO_CASE_FOLDING;
const casesPath = process.env.TUVO_NAME_CASES || path.join(__dirname, 'name_cases.tsv');
assert.ok(tablePath && fs.existsSync(tablePath),
  `no case-folding table at '${tablePath}': build the tuvo_case_folding target`);
const { caseFolding } = require(path.resolve(tablePath));
const { makeFoldName } = require(path.join(__dirname, '..', '..', 'web', 'fold_name.js'));
const foldName = makeFoldName(caseFolding);

const cases = fs.readFileSync(casesPath, 'utf8').split('\n')
  .map((text, i) => ({ text, line: i + 1 }))
  .filter(({ text }) => text !== '' && !text.startsWith('#'))
  .map(({ text, line }) => {
    const [name, key, group] = text.split('\t');
    return { name, key, group, line };
  });

test('the table is read', () => {
  assert.ok(cases.length > 10, `cannot read ${casesPath}`);
  assert.ok(caseFolding.size > 1000, 'the case-folding table is nearly empty');
});

test('each name folds to its key', () => {
  for (const c of cases) assert.strictEqual(foldName(c.name), c.key, `line ${c.line}: ${c.name}`);
});

test('one group is one player and no other', () => {
  const keysOfGroup = new Map();
  const groupsOfKey = new Map();
  for (const c of cases) {
    const key = foldName(c.name);
    if (!keysOfGroup.has(c.group)) keysOfGroup.set(c.group, new Set());
    if (!groupsOfKey.has(key)) groupsOfKey.set(key, new Set());
    keysOfGroup.get(c.group).add(key);
    groupsOfKey.get(key).add(c.group);
  }
  for (const [group, keys] of keysOfGroup) assert.strictEqual(keys.size, 1, `the names of ${group} differ`);
  for (const [key, groups] of groupsOfKey) assert.strictEqual(groups.size, 1, `groups share the key ${key}`);
});

test('a folded name folds to itself', () => {
  for (const c of cases) assert.strictEqual(foldName(c.key), c.key, `line ${c.line}: ${c.key}`);
});

test('toLowerCase would not do: the table folds what it leaves', () => {
  assert.strictEqual(caseFolding.get(0xdf), 'ss');   // ß
  assert.strictEqual(caseFolding.get(0x3c2), 'σ');   // ς
  assert.strictEqual(caseFolding.get(0x130), 'i\u0307');  // İ
  assert.strictEqual(caseFolding.get(0xfb01), 'fi'); // ﬁ
  assert.strictEqual(caseFolding.has(0x131), false); // ı folds to itself
  assert.strictEqual(caseFolding.get(0x10400), String.fromCodePoint(0x10428));  // Deseret, past the BMP
});
