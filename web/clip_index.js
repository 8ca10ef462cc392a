// The clip index (clips.json, key -> [offset, length]) read against the
// bundle of the clips' bytes (clips.bin). Both come over the network and may
// be damaged, cut short or from another build: an entry is kept only if it
// names whole bytes inside the bundle, so that a bad entry plays as a missing
// clip (the alert tone), never as some other clip's bytes. Used by the page's
// sound, and by the tests under Node.

// key -> [offset, length] of every entry that names at least one byte, all
// of them inside a bundle of `bundleLength` bytes; any other entry, and an
// index that is no object of entries, is left out.
export function readClipIndex(index, bundleLength) {
  const clips = new Map();
  if (index === null || typeof index !== 'object' || Array.isArray(index)) return clips;
  if (!Number.isSafeInteger(bundleLength) || bundleLength < 0) return clips;
  for (const [key, where] of Object.entries(index)) {
    if (!Array.isArray(where) || where.length !== 2) continue;
    const [offset, length] = where;
    if (!Number.isSafeInteger(offset) || !Number.isSafeInteger(length)) continue;
    if (offset < 0 || length < 1 || offset > bundleLength - length) continue;
    clips.set(key, [offset, length]);
  }
  return clips;
}
