// The page's reading of a class's data (web/class_link.js) under Node's own
// test runner: the table of cases the program's unit test reads too
// (tests/class/class_link_cases.json), so both sides keep the same rules,
// and the few cases too large for that table.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const path = require('node:path');
const fs = require('node:fs');
const link = require(path.join(__dirname, '..', '..', 'web', 'class_link.js'));

const cases = JSON.parse(fs.readFileSync(path.join(__dirname, '..', 'class', 'class_link_cases.json'), 'utf8'));

test('join links are read back only when whole', () => {
  for (const c of cases.joinLinks) assert.deepStrictEqual(link.parseJoinLink(c.link), c.fields, c.link);
  // A link of more than 2048 bytes, however good otherwise.
  const good = cases.joinLinks[0].link;
  assert.ok(link.parseJoinLink(good));
  const long = good.replace('#tuvo-join&', '?' + 'x'.repeat(2048 - good.length) + '#tuvo-join&');
  assert.strictEqual(long.length, 2049);
  assert.strictEqual(link.parseJoinLink(long), null);
  assert.ok(link.parseJoinLink(good.replace('#tuvo-join&', '?' + 'x'.repeat(2047 - good.length) + '#tuvo-join&')));
  // Bytes, not characters, count: 2048 characters of which one is two bytes.
  assert.strictEqual(link.parseJoinLink(good.replace('#tuvo-join&', '?\u00e9' + 'x'.repeat(2046 - good.length) +
                                                     '#tuvo-join&')), null);
  for (const bad of [undefined, null, 12, {}]) assert.strictEqual(link.parseJoinLink(bad), null);
});

test('a class uses https, or http only on the loopback address', () => {
  for (const c of cases.servers) assert.strictEqual(link.isAllowedServer(c.url), c.allowed, c.url);
});

test('class lists are checked as the server checks them', () => {
  for (const c of cases.listDocs) assert.deepStrictEqual(link.checkListDoc(c.doc), c.list, JSON.stringify(c.doc));
  const good = cases.listDocs[0].doc;
  assert.ok(link.checkListDoc({ ...good, text: 'A'.repeat(65536) }));
  assert.strictEqual(link.checkListDoc({ ...good, text: 'A'.repeat(65537) }), null);
  assert.strictEqual(link.checkListDoc({ ...good, text: '\u00e9'.repeat(32769) }), null);  // 65538 bytes
  assert.strictEqual(link.checkListDoc({ ...good, name: 'Week \ud800' }), null);  // no UTF-8 text
});

test('a push answer passes the cursor over what the server kept or refused for good', () => {
  for (const c of cases.bulkAnswers) {
    const results = link.readBulkAnswer(c.answer, c.ids);
    assert.deepStrictEqual(results, c.results, JSON.stringify(c.answer));
    assert.strictEqual(link.pushedThrough(results), c.through, JSON.stringify(c.answer));
  }
  // An answer whose rows are named like Object's own properties says nothing else.
  assert.deepStrictEqual(link.readBulkAnswer([{ id: '__proto__', ok: true }], ['__proto__', 'constructor']),
                         [link.Kept, link.Retry]);
});

test('a record line gives the document the teacher needs, and its list id', () => {
  for (const c of cases.listIds) assert.strictEqual(link.listIdOf(c.column), c.listId, c.column);
  for (const c of cases.recordDocs) {
    assert.deepStrictEqual(link.makeRecordDoc(c.line, cases.child, cases.device, c.counter), c.doc, c.line);
    assert.deepStrictEqual(link.makeRecordDoc(c.line + '\n', cases.child, cases.device, c.counter), c.doc);
  }
  const good = cases.recordDocs[0].line;
  const fields = good.split('\t');
  const broken = (at, value) => fields.map((f, i) => (i === at ? value : f)).join('\t');
  for (const line of ['', good + '\textra', good.split('\t').slice(0, 6).join('\t'), broken(0, '2026-12-13 09:15:02+01:00'),
                      broken(0, '2026-02-30T09:15:02+01:00'), broken(0, '2026-12-13T24:15:02+01:00'),
                      broken(1, 'chess'), broken(2, 'E'), broken(2, ''), broken(3, 'cat'), broken(3, 'ABCDEFGHI'),
                      broken(3, "'"), broken(4, 'won'), broken(4, 'constructor')]) {
    assert.strictEqual(link.makeRecordDoc(line, cases.child, cases.device, 1), null, line);
  }
});

test('deep JSON is refused before it is parsed', () => {
  assert.ok(link.shallowEnough('{"a":[1,{"b":"[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[["}]}'));
  assert.ok(!link.shallowEnough('['.repeat(1000000)));
  assert.ok(link.shallowEnough('['.repeat(32) + ']'.repeat(32)));
  assert.ok(!link.shallowEnough('{'.repeat(33)));
  assert.ok(link.shallowEnough('"\\"[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[["'));
});

test('device ids are 16 random hex digits', () => {
  const a = link.newDeviceId(), b = link.newDeviceId();
  assert.ok(link.isDeviceId(a) && link.isDeviceId(b));
  assert.notStrictEqual(a, b);
});

test('Basic authorization carries the name and password as UTF-8', () => {
  assert.strictEqual(link.basicAuth('k0123', 'abc'), 'Basic ' + Buffer.from('k0123:abc').toString('base64'));
  // Past Latin-1, where btoa alone throws.
  assert.strictEqual(link.basicAuth('Zoë', 'пароль✓'), 'Basic ' + Buffer.from('Zoë:пароль✓', 'utf8').toString('base64'));
});

test('a new card for the same child keeps the session, any other card starts at the record\'s end', () => {
  const server = 'https://couch.school.example.org';
  const classId = 'c' + '1'.repeat(24), childId = 'k' + '2'.repeat(24);
  const old = { server, classId, childId, secret: 'a'.repeat(32), deviceId: '0123456789abcdef', first: 4, cursor: 9,
                lastSent: '2026-12-13T09:00:00.000Z', refused: true };
  const card = { server, classId, childId, secret: 'b'.repeat(32) };
  const fresh = (fields) => ({ ...fields, deviceId: 'fedcba9876543210', first: 12, cursor: 12, lastSent: null });
  const { refused, ...kept } = old;
  const rejoined = { ...kept, secret: card.secret };
  const cases = [
    ['a new card after a revoke', old, card, rejoined],
    ['the same card again', { ...old, secret: card.secret, refused: undefined }, card, rejoined],
    ['the server written otherwise', old, { ...card, server: server + '/' }, fresh({ ...card, server: server + '/' })],
    ['another child', old, { ...card, childId: 'k' + '3'.repeat(24) }, fresh({ ...card, childId: 'k' + '3'.repeat(24) })],
    ['another class', old, { ...card, classId: 'c' + '3'.repeat(24) }, fresh({ ...card, classId: 'c' + '3'.repeat(24) })],
    ['another server', old, { ...card, server: 'https://other.example.org' }, fresh({ ...card, server: 'https://other.example.org' })],
    ['no session', null, card, fresh(card)],
    ['a session whose cursor is before its first line', { ...old, cursor: 3 }, card, fresh(card)],
    ['a session without a device id', { ...old, deviceId: undefined }, card, fresh(card)],
  ];
  for (const [what, before, fields, after] of cases) {
    assert.deepStrictEqual(link.joinedSession(before, fields, 12, 'fedcba9876543210'), after, what);
    assert.strictEqual(link.sameChild(before, fields), after.deviceId === old.deviceId, what);
  }
});
