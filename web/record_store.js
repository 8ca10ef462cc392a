// The page's players and their records, kept in the browser's IndexedDB:
// who plays, each player's record lines in the order judged, the word list
// each used last, and the player last chosen. The lines are the desktop's
// record lines (the core formats them); this file only keeps them.
//
// A line counts as kept once its transaction has committed with strict
// durability, so a tab killed right after loses nothing it said was kept.
// A player in a class keeps their class session here too (class_child.js):
// the server, the ids and the secret, and how far the record was pushed;
// and the class's lists as last fetched, for a visit without the server.
//
// Where the browser keeps nothing (storage turned off, or a private window
// that refuses it), the store lives in memory for this visit and says so.
const kDatabase = 'tuvo';
const kVersion = 1;
// The player without a name: their key, which no name folds to.
export const kNoName = '';

function request(r) {
  return new Promise((resolve, reject) => {
    r.onsuccess = () => resolve(r.result);
    r.onerror = () => reject(r.error);
  });
}

function done(tx) {
  return new Promise((resolve, reject) => {
    tx.oncomplete = () => resolve();
    tx.onerror = () => reject(tx.error);
    tx.onabort = () => reject(tx.error || new DOMException('The storage refused the change', 'AbortError'));
  });
}

// The store over an open database.
function databaseStore(db) {
  const strict = { durability: 'strict' };
  return {
    persistent: true,
    async players() {
      const tx = db.transaction('players', 'readonly');
      return request(tx.objectStore('players').getAll());
    },
    async player(key) {
      const tx = db.transaction('players', 'readonly');
      return (await request(tx.objectStore('players').get(key))) || null;
    },
    async putPlayer(player) {
      const tx = db.transaction('players', 'readwrite', strict);
      tx.objectStore('players').put(player);
      await done(tx);
    },
    async current() {
      const tx = db.transaction('settings', 'readonly');
      const setting = await request(tx.objectStore('settings').get('player'));
      return setting ? setting.value : kNoName;
    },
    async setCurrent(key) {
      const tx = db.transaction('settings', 'readwrite', strict);
      tx.objectStore('settings').put({ name: 'player', value: key });
      await done(tx);
    },
    // Appends `lines` to the record of `key`, in order, all or none;
    // `opened` marks them as taken from a record file, not judged here.
    async append(key, lines, opened = false) {
      const tx = db.transaction('lines', 'readwrite', strict);
      const store = tx.objectStore('lines');
      for (const line of lines) store.add(opened ? { player: key, line, opened: true } : { player: key, line });
      await done(tx);
    },
    async lines(key) {
      return (await this.rows(key)).map((row) => row.line);
    },
    // The record's lines as { line, opened }, in order.
    async rows(key) {
      const tx = db.transaction('lines', 'readonly');
      const rows = await request(tx.objectStore('lines').index('player').getAll(IDBKeyRange.only(key)));
      return rows.map((row) => ({ line: row.line, opened: row.opened === true }));
    },
    async setting(name) {
      const tx = db.transaction('settings', 'readonly');
      const setting = await request(tx.objectStore('settings').get(name));
      return setting ? setting.value : null;
    },
    // The settings whose names start with `prefix`: [{ name, value }].
    async settings(prefix) {
      const tx = db.transaction('settings', 'readonly');
      return request(tx.objectStore('settings').getAll(IDBKeyRange.bound(prefix, prefix + '\uffff')));
    },
    // Sets (or, with null, drops) a setting.
    async putSetting(name, value) {
      const tx = db.transaction('settings', 'readwrite', strict);
      if (value === null) tx.objectStore('settings').delete(name);
      else tx.objectStore('settings').put({ name, value });
      await done(tx);
    },
    // Changes a setting in one transaction: `change` gets its value (or
    // null) and gives the new one, or undefined to leave it.
    async updateSetting(name, change) {
      const tx = db.transaction('settings', 'readwrite', strict);
      const store = tx.objectStore('settings');
      let result;
      store.get(name).onsuccess = (event) => {
        const old = event.target.result ? event.target.result.value : null;
        result = change(old);
        if (result !== undefined) store.put({ name, value: result });
      };
      await done(tx);
      return result;
    },
  };
}

// The store for a visit whose browser keeps nothing.
export function memoryStore(why) {
  const players = new Map();
  const lines = new Map();
  const settings = new Map();
  let current = kNoName;
  return {
    persistent: false,
    why,
    async players() { return [...players.values()]; },
    async player(key) { return players.get(key) || null; },
    async putPlayer(player) { players.set(player.key, player); },
    async current() { return current; },
    async setCurrent(key) { current = key; },
    async append(key, added, opened = false) {
      lines.set(key, (lines.get(key) || []).concat(added.map((line) => ({ line, opened }))));
    },
    async lines(key) { return (lines.get(key) || []).map((row) => row.line); },
    async rows(key) { return (lines.get(key) || []).map((row) => ({ ...row })); },
    async setting(name) { return settings.has(name) ? structuredClone(settings.get(name)) : null; },
    async settings(prefix) {
      return [...settings].filter(([name]) => name.startsWith(prefix)).map(([name, value]) => ({ name, value: structuredClone(value) }));
    },
    async putSetting(name, value) {
      if (value === null) settings.delete(name);
      else settings.set(name, structuredClone(value));
    },
    async updateSetting(name, change) {
      const result = change(settings.has(name) ? structuredClone(settings.get(name)) : null);
      if (result !== undefined) settings.set(name, structuredClone(result));
      return result;
    },
  };
}

// Opens the page's store: the browser's database, asking it to keep the
// data for good, else a store in memory that says why.
export async function openRecordStore() {
  try {
    if (typeof indexedDB === 'undefined' || !indexedDB) throw new Error('this browser has no storage for pages');
    const opening = indexedDB.open(kDatabase, kVersion);
    opening.onupgradeneeded = () => {
      const db = opening.result;
      db.createObjectStore('players', { keyPath: 'key' });
      db.createObjectStore('settings', { keyPath: 'name' });
      db.createObjectStore('lines', { autoIncrement: true }).createIndex('player', 'player');
    };
    const db = await new Promise((resolve, reject) => {
      opening.onsuccess = () => resolve(opening.result);
      opening.onerror = () => reject(opening.error);
      // Another tab holding an older version open keeps this one waiting:
      // the page does not wait with it.
      opening.onblocked = () => reject(new Error('another tab of the page holds the storage'));
    });
    if (typeof navigator !== 'undefined' && navigator.storage && navigator.storage.persist) navigator.storage.persist().catch(() => {});
    return databaseStore(db);
  } catch (e) {
    return memoryStore(e && e.message ? e.message : String(e));
  }
}
