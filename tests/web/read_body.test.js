// The page's one reader of a streamed body (web/read_body.js), which the
// clips, the speech module and a class's server's answers go through, under
// Node's own test runner.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const path = require('node:path');
const { readBody } = require(path.join(__dirname, '..', '..', 'web', 'read_body.js'));

test('a body is read up to its limit and no further', async () => {
  // A stream of `chunks` bytes-arrays; `pulled` counts the chunks taken, `cancelled` is set on cancel.
  const streamed = (chunks, headers) => {
    const seen = { pulled: 0, cancelled: false };
    const body = new ReadableStream({
      pull(controller) {
        if (seen.pulled === chunks.length) controller.close();
        else controller.enqueue(chunks[seen.pulled++]);
      },
      cancel() { seen.cancelled = true; },
    }, { highWaterMark: 0 });
    return { response: new Response(body, { headers }), seen };
  };
  const bytes = (n) => new Uint8Array(n).fill(0x61);

  const whole = streamed([bytes(4), bytes(6)]);
  assert.deepStrictEqual(await readBody(whole.response, { limit: 10 }), bytes(10));

  const long = streamed([bytes(6), bytes(6), bytes(6), bytes(6)]);
  assert.strictEqual(await readBody(long.response, { limit: 10 }), null);
  assert.ok(long.seen.cancelled);
  assert.strictEqual(long.seen.pulled, 2);  // stopped where it passed the limit

  const declared = streamed([bytes(4)], { 'Content-Length': '11' });
  assert.strictEqual(await readBody(declared.response, { limit: 10 }), null);
  assert.strictEqual(declared.seen.pulled, 0);

  // No stream to read: the whole body, still held to the limit.
  const plain = (n) => ({ headers: new Headers(), body: null, arrayBuffer: async () => bytes(n).buffer });
  assert.deepStrictEqual(await readBody(plain(10), { limit: 10 }), bytes(10));
  assert.strictEqual(await readBody(plain(11), { limit: 10 }), null);
  assert.deepStrictEqual(await readBody(new Response(null), { limit: 10 }), new Uint8Array(0));

  // A body that breaks off rejects.
  const broken = new Response(new ReadableStream({ pull(c) { c.error(new Error('reset')); } }));
  await assert.rejects(readBody(broken, { limit: 10 }));
});

test('each piece is heard as it comes, and the body is whole', async () => {
  const pieces = [new Uint8Array([1, 2]), new Uint8Array([3]), new Uint8Array([4, 5, 6])];
  let at = 0;
  const response = new Response(new ReadableStream({
    pull(controller) {
      if (at === pieces.length) controller.close();
      else controller.enqueue(pieces[at++]);
    },
  }));
  const heard = [];
  const body = await readBody(response, { onProgress: (chunk, received) => heard.push([[...chunk], received]) });
  assert.deepStrictEqual([...body], [1, 2, 3, 4, 5, 6]);
  assert.deepStrictEqual(heard, [[[1, 2], 2], [[3], 3], [[4, 5, 6], 6]]);
});

test('a declared length over the limit is read where the body is encoded', async () => {
  // Content-Length then counts the encoded bytes, not the body's.
  const response = {
    headers: new Headers({ 'Content-Length': '11', 'Content-Encoding': 'gzip' }),
    body: null,
    arrayBuffer: async () => new Uint8Array(10).buffer,
  };
  assert.strictEqual((await readBody(response, { limit: 10 })).length, 10);
});
