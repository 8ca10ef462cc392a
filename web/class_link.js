// The page's side of a class's data: what a join link carries, which
// servers a class may use, the class lists and push answers read from the
// server, and the record documents pushed. The same rules as the program's
// own (src/class/class_data.cpp), checked against the same table of cases
// (tests/class/class_link_cases.json) by both sides' tests. Its one request
// is `request`; nothing else of it needs the network or the page, and Node
// loads it for its tests.
import { readBody } from './read_body.js';

const kIdHexDigits = 24;
const kDeviceHexDigits = 16;
const kSecretHexDigits = 32;
const kCounterDigits = 12;
const kMaxNameBytes = 80;
const kMaxListTextBytes = 65536;
const kMaxJsonDepth = 32;
const kMaxAnswerBytes = 16 * 1024 * 1024;
const kMaxPush = 500;
const kClassListPrefix = 'class:';
const kBuiltInList = 'built-in';
const kReviewList = 'review';

const utf8 = new TextEncoder();
const bytesOf = (text) => utf8.encode(text).length;
const isLowerHex = (text) => /^[0-9a-f]*$/.test(text);
const isDigits = (text) => /^[0-9]*$/.test(text);
const has = (object, key) => Object.prototype.hasOwnProperty.call(object, key);
const isObject = (value) => value !== null && typeof value === 'object' && !Array.isArray(value);

const isPrefixedId = (id, prefix) => typeof id === 'string' && id.length === 1 + kIdHexDigits && id[0] === prefix &&
                                     isLowerHex(id.slice(1));
const isClassId = (id) => isPrefixedId(id, 'c');
const isChildId = (id) => isPrefixedId(id, 'k');
const isDeviceId = (id) => typeof id === 'string' && id.length === kDeviceHexDigits && isLowerHex(id);
const isSecret = (s) => typeof s === 'string' && s.length === kSecretHexDigits && isLowerHex(s);

// Whether `url` is a server address a class may use: https://HOST..., or
// http:// on the loopback address; no name or password, query or fragment.
function isAllowedServer(url) {
  if (typeof url !== 'string') return false;
  let rest;
  let secure = false;
  if (url.startsWith('https://')) {
    rest = url.slice(8);
    secure = true;
  } else if (url.startsWith('http://')) {
    rest = url.slice(7);
  } else {
    return false;
  }
  const slash = rest.indexOf('/');
  const authority = slash < 0 ? rest : rest.slice(0, slash);
  if (authority === '' || authority.includes('@')) return false;
  if (/[?#]/.test(rest)) return false;
  for (const c of rest) {
    const code = c.codePointAt(0);
    if (code <= 0x20 || code >= 0x7f || c === '\\') return false;
  }
  if (secure) return true;
  let host;
  if (authority[0] === '[') {
    const close = authority.indexOf(']');
    host = close < 0 ? '' : authority.slice(0, close + 1);
  } else {
    const colon = authority.indexOf(':');
    host = colon < 0 ? authority : authority.slice(0, colon);
  }
  return host === '127.0.0.1' || host === '[::1]' || host === 'localhost';
}

// The fields of a join link ("...#tuvo-join&server=..&class=..&child=..&secret=.."),
// checked, or null: the server allowed (isAllowedServer), the ids and the
// secret in their form, each field once and no other, at most 2048 bytes.
function parseJoinLink(link) {
  if (typeof link !== 'string' || bytesOf(link) > 2048) return null;
  const hash = link.indexOf('#');
  if (hash < 0) return null;
  let fragment = link.slice(hash + 1);
  const mark = 'tuvo-join&';
  if (!fragment.startsWith(mark)) return null;
  fragment = fragment.slice(mark.length);
  const fields = new Map();
  while (fragment !== '') {
    const amp = fragment.indexOf('&');
    const pair = amp < 0 ? fragment : fragment.slice(0, amp);
    fragment = amp < 0 ? '' : fragment.slice(amp + 1);
    const eq = pair.indexOf('=');
    if (eq < 0) return null;
    const raw = pair.slice(eq + 1);
    let value = '';
    for (let i = 0; i < raw.length; ++i) {
      if (raw[i] !== '%') {
        value += raw[i];
        continue;
      }
      const digits = raw.slice(i + 1, i + 3);
      if (!/^[0-9A-Fa-f]{2}$/.test(digits)) return null;
      // A byte; any byte past ASCII fails the checks below, as any
      // character past ASCII does.
      value += String.fromCharCode(parseInt(digits, 16));
      i += 2;
    }
    const name = pair.slice(0, eq);
    if (fields.has(name)) return null;
    fields.set(name, value);
  }
  const out = { server: fields.get('server'), classId: fields.get('class'), childId: fields.get('child'),
                secret: fields.get('secret') };
  const known = ['server', 'class', 'child', 'secret'].filter((name) => fields.has(name)).length;
  if (fields.size !== 4 || known !== 4 || !isAllowedServer(out.server) || !isClassId(out.classId) ||
      !isChildId(out.childId) || !isSecret(out.secret)) {
    return null;
  }
  return out;
}

// "YYYY-MM-DD" as a real calendar day.
function isDay(text) {
  if (typeof text !== 'string' || text.length !== 10 || text[4] !== '-' || text[7] !== '-') return false;
  const y = text.slice(0, 4), m = text.slice(5, 7), d = text.slice(8, 10);
  if (!isDigits(y) || !isDigits(m) || !isDigits(d)) return false;
  const year = Number(y), month = Number(m), day = Number(d);
  if (month < 1 || month > 12 || day < 1) return false;
  const last = new Date(0);
  last.setUTCFullYear(year, month, 0);  // the month's last day (the proleptic Gregorian calendar)
  return day <= last.getUTCDate();
}

// The problem with a child's or a class's name, or '' when it is fine:
// 1 to 80 bytes of UTF-8, no space at either end, no control character.
function nameProblem(name) {
  if (name === '') return 'the name is empty';
  if (/[\uD800-\uDBFF](?![\uDC00-\uDFFF])|(?:^|[^\uD800-\uDBFF])[\uDC00-\uDFFF]/.test(name)) return 'the name is not UTF-8 text';
  if (bytesOf(name) > kMaxNameBytes) return 'the name is longer than ' + kMaxNameBytes + ' bytes';
  if (/^[ \t\r]|[ \t\r]$/.test(name)) return 'the name starts or ends with a space';
  if (/[\x00-\x1f\x7f]/.test(name)) return 'the name holds a control character';
  return '';
}

// A class list document read from the server, checked as the class
// database's validate_doc_update checks it: { id, name, assigned, text },
// or null. Its text still goes through the word-list reader.
function checkListDoc(json) {
  if (!isObject(json)) return null;
  const allowed = new Set(['_id', '_rev', '_revisions', 'name', 'assigned', 'text']);
  const doc = { id: '', name: '', assigned: '', text: '' };
  for (const key of Object.keys(json)) {
    if (!allowed.has(key)) return null;
    if (key === '_revisions') continue;
    if (typeof json[key] !== 'string') return null;
    if (key === '_id') doc.id = json[key];
    if (key === 'name') doc.name = json[key];
    if (key === 'assigned') doc.assigned = json[key];
    if (key === 'text') doc.text = json[key];
  }
  // list:YYYYMMDDTHHMMSSZ-<8 of 0-9a-f>; assigned YYYY-MM-DDT........Z,
  // its bytes counted (what lies between the day and the Z is not read).
  const idOk = /^list:[0-9]{8}T[0-9]{6}Z-[0-9a-f]{8}$/.test(doc.id);
  const assigned = utf8.encode(doc.assigned);
  const assignedOk = assigned.length === 20 && isDay(doc.assigned.slice(0, 10)) &&
                     assigned[10] === 'T'.charCodeAt(0) && assigned[assigned.length - 1] === 'Z'.charCodeAt(0);
  if (!idOk || !assignedOk || nameProblem(doc.name) !== '' || bytesOf(doc.text) > kMaxListTextBytes) return null;
  return doc;
}

const Kept = 'kept';       // written now, or there already: the server has it
const Refused = 'refused'; // refused for good (a malformed record): passed over
const Retry = 'retry';     // not answered for it: pushed again later

// What a _bulk_docs answer says of each of `ids` (the ids pushed, in
// order): Kept, Refused or Retry. A result it does not give, or an answer
// that is no array, is Retry.
function readBulkAnswer(answer, ids) {
  const said = new Map();
  if (Array.isArray(answer)) {
    for (const row of answer) {
      if (!isObject(row) || !has(row, 'id') || typeof row.id !== 'string') continue;
      let result = Retry;
      const error = has(row, 'error') ? row.error : undefined;
      if (has(row, 'ok') && row.ok === true) {
        result = Kept;
      } else if (error === 'conflict') {
        result = Kept;
      } else if (error === 'forbidden') {
        const there = has(row, 'reason') && typeof row.reason === 'string' && row.reason.includes('kept once');
        result = there ? Kept : Refused;
      }
      if (!said.has(row.id)) said.set(row.id, result);
    }
  }
  return ids.map((id) => (said.has(id) ? said.get(id) : Retry));
}

// How many pushed records the cursor may pass: the leading run of Kept and
// Refused, so that nothing after a Retry is passed over.
function pushedThrough(results) {
  let n = 0;
  while (n < results.length && results[n] !== Retry) ++n;
  return n;
}

const isListIdChars = (text) => /^[0-9A-Za-z_-]*$/.test(text);
function isListId(id) {
  if (id === kBuiltInList || id === kReviewList || id === 'own') return true;
  return id.length > 5 && id.length <= 65 && id.startsWith('list:') && isListIdChars(id.slice(5));
}

// The list id a record line's list column maps to: the toy's words and a
// review round keep their names, a class list ("class:<list id>") its id,
// anything else (a family's own list) is "own".
function listIdOf(column) {
  if (column === kBuiltInList || column === kReviewList) return column;
  if (column.startsWith(kClassListPrefix)) {
    const id = column.slice(kClassListPrefix.length);
    if (id.startsWith('list:') && isListId(id)) return id;
  }
  return 'own';
}

function recordId(childId, deviceId, counter) {
  return childId + ':' + deviceId + ':' + String(counter).padStart(kCounterDigits, '0');
}

const kOutcomes = { 'right first try': 'spell', 'right second try': 'spell', 'spelled out': 'spell',
                    won: 'mystery', lost: 'mystery' };
const isWord = (text) => text.length <= 8 && /^[A-Z']*$/.test(text) && /[A-Z]/.test(text);

// "2026-12-13T09:15:02+01:00": whether it is a record line's time.
function isRecordTime(t) {
  const m = /^([0-9-]{10})T([0-9]{2}):([0-9]{2}):([0-9]{2})[+-]([0-9]{2}):([0-9]{2})$/.exec(t);
  if (!m || !isDay(m[1])) return false;
  const [h, mi, s, oh, om] = m.slice(2).map(Number);
  return h <= 23 && mi <= 59 && s <= 60 && oh <= 14 && om <= 59;
}

// The document for one line of the player's record (the record file's
// line, "time  game  level  word  outcome  tries  list"), the line's
// index in the player's record as its counter; null for a line that is
// not a judged word. Only what the teacher needs goes in: what was typed,
// the time of day and an own list's file name stay on the device.
function makeRecordDoc(line, childId, deviceId, counter) {
  const f = line.replace(/\r?\n$/, '').split('\t');
  if (f.length !== 7 || !isRecordTime(f[0])) return null;
  const game = f[1];
  if (game !== 'spell' && game !== 'mystery') return null;
  const spell = game === 'spell';
  if (spell ? !/^[A-D]$/.test(f[2]) : f[2] !== '') return null;
  if (!isWord(f[3]) || kOutcomes[f[4]] !== game || !has(kOutcomes, f[4])) return null;
  return { _id: recordId(childId, deviceId, counter), game, level: spell ? f[2] : '', word: f[3], outcome: f[4],
           day: f[0].slice(0, 10), listId: listIdOf(f[6]) };
}

// Whether `text` is JSON nested at most 32 deep (a scan before parsing,
// so that a hostile answer cannot exhaust the stack).
function shallowEnough(text) {
  let depth = 0;
  let inString = false, escaped = false;
  for (let i = 0; i < text.length; ++i) {
    const c = text[i];
    if (inString) {
      if (escaped) escaped = false;
      else if (c === '\\') escaped = true;
      else if (c === '"') inString = false;
      continue;
    }
    if (c === '"') inString = true;
    else if (c === '[' || c === '{') {
      if (++depth > kMaxJsonDepth) return false;
    } else if (c === ']' || c === '}') {
      --depth;
    }
  }
  return true;
}

// An HTTP Basic authorization header's value for `user` and `password`,
// their UTF-8 bytes in base64 (btoa alone refuses a character past Latin-1).
function basicAuth(user, password) {
  let binary = '';
  for (const b of utf8.encode(user + ':' + password)) binary += String.fromCharCode(b);
  return 'Basic ' + btoa(binary);
}

// One request to a class's server, `authorization` its header, `body` JSON
// text or undefined: { status, ok, bytes } once the whole answer (at most
// kMaxAnswerBytes) is in. No cookie goes, no redirect is followed, no
// referrer is told. Fails with an Error whose `kind` says why: 'slow' (the
// signal aborted it), 'unreachable', 'broken' (the answer broke off) or
// 'large'.
async function request(url, method, authorization, body, signal) {
  const fail = (kind) => Object.assign(new Error(kind), { kind });
  let response;
  try {
    response = await fetch(url, {
      method,
      headers: {
        Authorization: authorization,
        Accept: 'application/json',
        ...(body === undefined ? {} : { 'Content-Type': 'application/json' }),
      },
      body,
      credentials: 'omit',
      cache: 'no-store',
      redirect: 'error',
      referrerPolicy: 'no-referrer',
      signal,
    });
  } catch (e) {
    throw fail(signal.aborted ? 'slow' : 'unreachable');
  }
  let bytes;
  try {
    bytes = await readBody(response, { limit: kMaxAnswerBytes });
  } catch (e) {
    throw fail(signal.aborted ? 'slow' : 'broken');
  }
  if (bytes === null) throw fail('large');
  return { status: response.status, ok: response.ok, bytes };
}

// Whether `session`, a player's class session as kept, is of the server,
// class and child that the join link `fields` names: then the link is a new
// card for the same child (after a revoke), or the same card again. Each
// is compared as written, as the program compares them.
function sameChild(session, fields) {
  return isObject(session) && session.server === fields.server && session.classId === fields.classId &&
         session.childId === fields.childId && isDeviceId(session.deviceId) && Number.isSafeInteger(session.first) &&
         Number.isSafeInteger(session.cursor) && 0 <= session.first && session.first <= session.cursor;
}

// The session a join with `fields` makes, `old` the player's session (or
// null), `recordLines` the lines in their record now and `deviceId` a new
// device id. A card for the same child (sameChild) only replaces the
// secret: the device id, `first` and the cursor stay, so every line not
// pushed yet (those judged while the old card was refused too) goes with the
// next push, under the ids it would have had. Any other starts at the
// record's end, with the new device id.
function joinedSession(old, fields, recordLines, deviceId) {
  if (sameChild(old, fields)) {
    const { refused, ...kept } = old;  // the new card is yet to be refused
    return { ...kept, secret: fields.secret };
  }
  return { server: fields.server, classId: fields.classId, childId: fields.childId, secret: fields.secret, deviceId,
           first: recordLines, cursor: recordLines, lastSent: null };
}

// A random device id: 16 lower-case hex digits.
function newDeviceId() {
  const bytes = new Uint8Array(kDeviceHexDigits / 2);
  crypto.getRandomValues(bytes);
  return [...bytes].map((b) => b.toString(16).padStart(2, '0')).join('');
}

export {
  parseJoinLink, isAllowedServer, isClassId, isChildId, isDeviceId, checkListDoc, nameProblem,
  readBulkAnswer, pushedThrough, Kept, Refused, Retry, listIdOf, recordId, makeRecordDoc, shallowEnough,
  newDeviceId, sameChild, joinedSession, basicAuth, request, kDeviceHexDigits, kMaxAnswerBytes, kMaxPush, kClassListPrefix,
};
