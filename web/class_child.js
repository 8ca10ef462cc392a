// A child's side of a class on the page: joining with the join card's link,
// pushing the player's judged words to their database on the class's
// server, the class's word lists, and About's line on how far the pushes
// are. The rules of what is read and sent are class_link.js's.
//
// The join belongs to the player in use when joining; each player keeps a
// session of their own in the page's store (record_store.js):
//   { server, classId, childId, secret, deviceId, first, cursor, lastSent, refused }
// `first` is the number of the player's record lines at the join (only
// words judged after it leave the device), `cursor` the index of the next
// line to push: the line with index i goes as the document with counter i,
// so a push made again after a kill gives the same ids and the server keeps
// each once. The cursor is saved only once the server said it kept a line.
//
// `refused` is set when the server refused the card (after a revoke): no
// push is tried with it again, and the words judged meanwhile wait until a
// new card for the same child is joined, which keeps the rest of the session
// (class_link.js's joinedSession) and so sends them.
//
// Pushes run on their own, beside the toy: fetch is asynchronous, and
// nothing of the toy waits on it. The secret is never shown or traced.
import * as link from './class_link.js';
import { kJoinMark, kSessionPrefix } from './class_keys.js';

const kListsPrefix = 'class-lists:';
const kAfterWordMs = 3000;      // a push this long after a judged word, so words go together
const kFirstRetryMs = 5000;     // after a failure; doubled after each further one
const kLastRetryMs = 5 * 60 * 1000;
const kRequestMs = 30000;       // a request the server leaves unanswered this long has failed

// What the bar says, once, when the server no longer takes a player's card.
const kRefusedNotice = "This player's class card no longer works. Ask the teacher for a new card: " +
                       'the words played are kept here and sent once it is joined.';

// Why a link that parseJoinLink refused cannot be used, in a sentence.
function linkProblem(text) {
  const where = text.indexOf('#');
  if (where < 0 || !text.slice(where).startsWith(kJoinMark)) {
    return "This is not a class's join link: paste the whole link from the join card.";
  }
  const server = /[#&]server=([^&]*)/.exec(text);
  let address = '';
  try { address = server ? decodeURIComponent(server[1]) : ''; } catch (e) { /* told below */ }
  if (address && !link.isAllowedServer(address)) {
    return "The join link's server is not one a class may use: it must be https:// (http:// only on this computer).";
  }
  return 'This join link is damaged or cut short: paste the whole link from the join card again.';
}

// Why a request failed, in words for the trace and the bar; `refused`
// when the server would not take the child's join card.
class Problem extends Error {
  constructor(message, refused = false) {
    super(message);
    this.refused = refused;
  }
}

// What a request that got no whole answer tells, by its kind.
const kFailures = {
  slow: 'the server did not answer',
  unreachable: 'the server cannot be reached',
  broken: "the server's answer was cut off",
  large: "the server's answer is too large",
};

// One request to the class's server as the child: the parsed JSON answer,
// or a Problem saying why not.
async function call(session, method, path, body) {
  const controller = new AbortController();
  const timer = setTimeout(() => controller.abort(), kRequestMs);
  try {
    let answer;
    try {
      answer = await link.request(session.server.replace(/\/+$/, '') + path, method,
                                  link.basicAuth(session.childId, session.secret), body, controller.signal);
    } catch (e) {
      throw new Problem(kFailures[e.kind] || kFailures.unreachable);
    }
    const text = new TextDecoder().decode(answer.bytes);
    if (answer.status === 401 || answer.status === 403) {
      throw new Problem('the server does not take this join card (it may have been replaced)', true);
    }
    if (!answer.ok) throw new Problem('the server answered HTTP ' + answer.status);
    if (!link.shallowEnough(text)) throw new Problem("the server's answer is nested too deep");
    try {
      return JSON.parse(text);
    } catch (e) {
      throw new Problem("the server's answer is not JSON");
    }
  } finally {
    clearTimeout(timer);
  }
}

// The child's side, over the page: `page` gives
//   store()            the page's store, once open (a promise)
//   player()           the player in use: { key, shown }
//   waiting(key)       how many judged lines of the player are not kept yet
//   useList(key, list) puts a list ({ name, shown, bytes }) in use for a player
//   trace(line), notice(text, inView)
export function create(page) {
  const pushers = new Map();  // player key -> { timer, wait, busy, again }
  const lists = new Map();    // player key -> the class's lists, oldest first
  const told = new Set();     // players told in this visit that their card no longer works
  const $ = (id) => document.getElementById(id);

  const sessionOf = async (key) => (await page.store()).setting(kSessionPrefix + key);
  const pusher = (key) => {
    if (!pushers.has(key)) pushers.set(key, { timer: null, wait: 0, busy: false, again: false });
    return pushers.get(key);
  };

  function schedule(key, ms) {
    const p = pusher(key);
    clearTimeout(p.timer);
    p.timer = setTimeout(() => { p.timer = null; push(key); }, ms);
  }

  // Pushes the player's waiting lines, 500 a request, until none wait, the
  // server fails, or the session changes (a new join); how many lines the
  // cursor passed. A card the server refuses is marked so in the session
  // (unless a new one was joined meanwhile), and is not tried again.
  async function pushAll(key) {
    const store = await page.store();
    let passed = 0;
    for (;;) {
      const session = await sessionOf(key);
      if (!session || session.refused) return passed;
      const lines = await store.rows(key);
      const from = session.cursor;
      if (from >= lines.length) return passed;
      const batch = lines.slice(from, from + link.kMaxPush);
      // Lines taken from a record file (Open record…) were judged on
      // another device or before the join: they stay here.
      const docs = batch.map((row, i) => (row.opened ? null
        : link.makeRecordDoc(row.line, session.childId, session.deviceId, from + i)));
      const sent = docs.filter(Boolean);
      let said = [];
      if (sent.length) {
        let answer;
        try {
          answer = await call(session, 'POST', '/tuvo_' + session.childId + '/_bulk_docs', JSON.stringify({ docs: sent }));
        } catch (e) {
          if (e.refused) {
            const marked = await store.updateSetting(kSessionPrefix + key, (s) => (s && s.secret === session.secret
              ? { ...s, refused: true } : undefined));
            if (marked === undefined) continue;  // joined again meanwhile: the new card pushes
          }
          throw e;
        }
        said = link.readBulkAnswer(answer, sent.map((doc) => doc._id));
      }
      // A line that is not pushed is passed over, as a refused one is.
      let next = 0;
      const results = docs.map((doc) => (doc ? said[next++] : link.Refused));
      const through = link.pushedThrough(results);
      if (through > 0) {
        const same = (s) => s && s.deviceId === session.deviceId && s.childId === session.childId && s.cursor === from;
        const saved = await store.updateSetting(kSessionPrefix + key, (s) => (same(s)
          ? { ...s, cursor: from + through, lastSent: sent.length ? new Date().toISOString() : s.lastSent }
          : undefined));
        if (saved === undefined) return passed;  // joined again meanwhile: the new session pushes
        page.trace('tuvo.class: pushed ' + through + ', cursor ' + (from + through));
        passed += through;
      }
      if (through < batch.length) throw new Problem('the server kept ' + through + ' of ' + batch.length + ' records');
    }
  }

  async function push(key) {
    const p = pusher(key);
    if (p.busy) {
      p.again = true;
      return;
    }
    p.busy = true;
    clearTimeout(p.timer);
    p.timer = null;
    let failed = false;
    let passed = 0;
    try {
      passed = await pushAll(key);
      p.wait = 0;
    } catch (e) {
      failed = true;
      if (!(e instanceof Problem)) console.error(e);
      const reason = e instanceof Problem ? e.message : "the browser's storage failed";
      if (e.refused) {
        // No retry: the card waits for a new one to be joined.
        p.wait = 0;
        page.trace('tuvo.class: push failed: ' + reason);
        page.trace('tuvo.class: card refused');
        tellRefused(key);
      } else {
        p.wait = p.wait ? Math.min(p.wait * 2, kLastRetryMs) : kFirstRetryMs;
        page.trace('tuvo.class: push failed: ' + reason + ', next try in ' + p.wait / 1000 + ' s');
        schedule(key, p.wait);
      }
    } finally {
      p.busy = false;
      showStatus();
    }
    if (p.again) {
      p.again = false;
      if (!failed) schedule(key, 0);
    }
    // A list the teacher assigned meanwhile comes with the next words pushed.
    if (passed > 0 && key === page.player().key) fetchLists(key, false).catch(() => {});
  }

  // Says in the bar that the card of `key` no longer works, once in a visit
  // and while that player is in use (else when they are next chosen).
  function tellRefused(key) {
    if (told.has(key) || key !== page.player().key) return;
    told.add(key);
    page.notice(kRefusedNotice, true);
  }

  // The class's lists: fetched, each checked, kept for a visit without
  // the server, and shown in the menu; with `useNewest`, the newest in use.
  async function fetchLists(key, useNewest) {
    const session = await sessionOf(key);
    if (!session || session.refused) return;
    const query = '?include_docs=true&startkey=' + encodeURIComponent('"list:"') +
                  '&endkey=' + encodeURIComponent('"list:\ufff0"');
    const answer = await call(session, 'GET', '/tuvo_' + session.classId + '/_all_docs' + query);
    if (!answer || typeof answer !== 'object' || !Array.isArray(answer.rows)) {
      throw new Problem("the server's list of word lists is not one");
    }
    const found = answer.rows.map((row) => (row && typeof row === 'object' ? link.checkListDoc(row.doc) : null))
      .filter(Boolean).sort((a, b) => (a.id < b.id ? -1 : a.id > b.id ? 1 : 0));
    page.trace('tuvo.class: lists ' + found.length);
    const now = await sessionOf(key);
    if (!now || now.classId !== session.classId) return;
    lists.set(key, found);
    (await page.store()).putSetting(kListsPrefix + key, found).catch(() => {});
    showLists();
    if (useNewest && found.length) await page.useList(key, listInput(found[found.length - 1]));
  }

  const listInput = (doc) => ({ name: link.kClassListPrefix + doc.id, shown: 'Class: ' + doc.name,
                                bytes: new TextEncoder().encode(doc.text) });

  // The menu of the class's lists, newest first, for the player in use.
  function showLists() {
    const menu = $('class-lists');
    if (!menu) return;
    const mine = lists.get(page.player().key) || [];
    const options = [...mine].reverse().map((doc) => {
      const option = document.createElement('option');
      option.value = doc.id;
      option.textContent = 'Class: ' + doc.name;
      return option;
    });
    const title = document.createElement('option');
    title.value = '';
    title.textContent = 'Class lists\u2026';
    title.disabled = true;
    menu.replaceChildren(title, ...options);
    menu.value = '';
    menu.hidden = mine.length === 0;
  }

  async function cachedLists(key) {
    if (lists.has(key)) return;
    const kept = await (await page.store()).setting(kListsPrefix + key).catch(() => null);
    if (Array.isArray(kept) && !lists.has(key)) lists.set(key, kept.map(link.checkListDoc).filter(Boolean));
  }

  // About's line for the player in use.
  async function showStatus() {
    const line = $('about-class');
    if (!line) return;
    const key = page.player().key;
    const session = await sessionOf(key).catch(() => null);
    if (!session) {
      line.hidden = true;
      return;
    }
    const count = (await (await page.store()).lines(key)).length + page.waiting(key);
    const waiting = Math.max(0, count - session.cursor);
    const two = (n) => String(n).padStart(2, '0');
    let text = 'Class records not sent yet';
    if (session.lastSent) {
      const t = new Date(session.lastSent);
      text = 'Class records last sent ' + t.getFullYear() + '-' + two(t.getMonth() + 1) + '-' + two(t.getDate()) +
             ' ' + two(t.getHours()) + ':' + two(t.getMinutes());
    }
    line.textContent = text + (waiting > 0 ? ' (' + waiting + ' waiting)' : '');
    line.hidden = false;
  }

  // Joins the player in use to the class of `text`, a join link: the
  // problem in a sentence, or '' once joined.
  async function join(text) {
    const fields = link.parseJoinLink(String(text).trim());
    if (!fields) return linkProblem(String(text).trim());
    const store = await page.store();
    const player = page.player();
    const key = player.key;
    // A new card for the child of the session in use keeps its cursor: the
    // words not sent yet go with the next push.
    let again = false;
    try {
      const lines = (await store.lines(key)).length + page.waiting(key);
      const deviceId = link.newDeviceId();
      await store.updateSetting(kSessionPrefix + key, (old) => {
        again = link.sameChild(old, fields);
        return link.joinedSession(old, fields, lines, deviceId);
      });
    } catch (e) {
      return "The class could not be joined: the browser's storage refused to keep it.";
    }
    if (!again) {
      await store.putSetting(kListsPrefix + key, null).catch(() => {});
      lists.delete(key);
    }
    told.delete(key);
    const p = pusher(key);
    p.wait = 0;
    page.trace('tuvo.class: joined as ' + fields.childId);
    const shown = player.shown || 'The player without a name';
    page.notice(again
      ? shown + ' joined the class again: the words not sent yet go to the class\u2019s server now, and those judged ' +
        'from now on.'
      : shown + ' joined the class: the words judged from now on go to the class\u2019s server.');
    showLists();
    showStatus();
    fetchLists(key, true).catch((e) => {
      page.notice('Joined the class, but its word lists could not be fetched: ' +
                  (e instanceof Problem ? e.message : 'the browser refused') + '. They come when the server answers.');
    });
    push(key);
    return '';
  }

  return {
    // The store is open: `linkAtStart`, a join link the page was opened
    // with (or null), is taken, and every player in a class pushes what waits.
    async start(linkAtStart) {
      const store = await page.store();
      if (linkAtStart) {
        const problem = await join(linkAtStart);
        if (problem) page.notice(problem);
      }
      const sessions = await store.settings(kSessionPrefix).catch(() => []);
      for (const { name } of sessions) push(name.slice(kSessionPrefix.length));
      await this.playerChanged();
    },
    // A line of `key` was kept: pushed a few seconds later, with any
    // judged soon after it; while the server fails, the growing wait holds.
    judged(key) {
      showStatus();
      const p = pusher(key);
      if (p.wait === 0 && !p.busy) schedule(key, kAfterWordMs);
      else if (p.busy) p.again = true;
    },
    async playerChanged() {
      const key = page.player().key;
      await cachedLists(key);
      showLists();
      showStatus();
      const session = await sessionOf(key).catch(() => null);
      if (session && session.refused) tellRefused(key);
      else if (session) fetchLists(key, false).catch(() => {});
    },
    // The menu's choice: the class list of that id for the player in use.
    chosen(id) {
      const key = page.player().key;
      const doc = (lists.get(key) || []).find((d) => d.id === id);
      if (doc) page.useList(key, listInput(doc));
      showLists();
    },
    join,
    showStatus,
  };
}
