// The one reader of a streamed fetch body, for the clips, the speech module
// and a class's server alike.

// The body of `response` as its bytes, read as it comes in; null when it is
// larger than `limit` (a declared Content-Length over it, with no encoding
// between, is not read at all; a longer stream is cancelled there, never
// held whole). `onProgress(chunk, received)` hears each piece as it comes.
// Rejects as the reading does when the body breaks off.
export async function readBody(response, { limit = Infinity, onProgress } = {}) {
  const declared = Number(response.headers.get('Content-Length'));
  if (declared > limit && !response.headers.get('Content-Encoding')) {
    if (response.body && response.body.cancel) response.body.cancel().catch(() => {});
    return null;
  }
  if (!response.body || !response.body.getReader) {
    const bytes = new Uint8Array(await response.arrayBuffer());
    if (bytes.length > limit) return null;
    if (onProgress) onProgress(bytes, bytes.length);
    return bytes;
  }
  const reader = response.body.getReader();
  const chunks = [];
  let size = 0;
  for (;;) {
    const { done, value } = await reader.read();
    if (done) break;
    size += value.length;
    if (size > limit) {
      reader.cancel().catch(() => {});
      return null;
    }
    chunks.push(value);
    if (onProgress) onProgress(value, size);
  }
  if (chunks.length === 1) return chunks[0];
  const all = new Uint8Array(size);
  let at = 0;
  for (const chunk of chunks) {
    all.set(chunk, at);
    at += chunk.length;
  }
  return all;
}
