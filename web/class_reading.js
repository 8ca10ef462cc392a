// The teacher's view's reading of a class from its server: the roster and
// every child's records, read as the teacher's tool reads them, and the
// class report the page's core makes of them. The password lives only in
// the session, never stored, traced, logged or put in an address; requests
// carry it as Basic authorization, with no cookie. Every answer of the
// server is untrusted: its size is limited, its JSON checked, its shape
// checked.
import * as link from './class_link.js';

const kTimeoutMs = 60000;
const kPageSize = 1000;
const kMaxRecordDocs = 2000000;
// A device's records in a row from before the report's days that end it.
const kOldRunToSkip = 200;
const kParallelReads = 6;    // children read at once
const kReasonChars = 300;   // of a server's reason, shown
const kRosterDb = 'tuvo_classes';
const kRecordFields = ['_id', 'game', 'level', 'word', 'outcome', 'day', 'listId'];

// What the teacher's view and its reading share.
export const teacher = {
  page: null,       // the page's hooks: core(), trace()
  // The teacher's tool's limits, from the core: children (of a roster) and
  // recentDays (that the report counts).
  limits: null,
  session: null,    // { server, user, auth, className, classId, ... } while signed in
  inFlight: new Set(),  // the AbortControllers of requests under way
};

// ---- what is checked -----------------------------------------------------------
// The class's rules are the page's own (class_link.js, loaded with the page).
const { isClassId, isChildId } = link;

// What is wrong with a name of a class, a child or a list, to follow "The
// list's name ...", or '' when it is fine.
const nameProblem = (name) => link.nameProblem(name).replace(/^the name /, '');

// ---- talking with the server -----------------------------------------------------
class Trouble extends Error {}

// What the teacher is told of a request that got no whole answer, by its kind.
function troubleOf(kind, where) {
  switch (kind) {
    case 'slow': return 'The server at ' + where + ' took too long to answer.';
    case 'broken': return 'The answer of the server at ' + where + ' broke off. Try again.';
    case 'large':
      return 'The server at ' + where + ' sent an answer larger than ' + link.kMaxAnswerBytes / 1048576 +
             ' MB; it is not read.';
    default:
      return 'The server at ' + where + ' could not be reached. Check its address, the connection, ' +
             'and that the server lets this page in (tuvo-class setup --page sets that).';
  }
}

// { status, ok (a 2xx status), body }: body is the answer's JSON, or
// undefined when it was none.
// A server that cannot be reached, answers too slowly or too much throws a
// Trouble whose message says so.
async function call(method, path, body) {
  const s = teacher.session;
  const controller = new AbortController();
  teacher.inFlight.add(controller);
  const timer = setTimeout(() => controller.abort(), kTimeoutMs);
  const where = s.server;
  try {
    let answer;
    try {
      answer = await link.request(s.server + path, method, s.auth,
                                  body === undefined ? undefined : JSON.stringify(body), controller.signal);
    } catch (e) {
      throw new Trouble(troubleOf(e.kind, where));
    }
    let parsed;
    try {
      const text = new TextDecoder('utf-8', { fatal: true }).decode(answer.bytes);
      if (link.shallowEnough(text)) parsed = JSON.parse(text);
    } catch (e) {
      parsed = undefined;
    }
    return { status: answer.status, ok: answer.ok, body: parsed };
  } finally {
    clearTimeout(timer);
    teacher.inFlight.delete(controller);
  }
}

const isObject = (value) => value !== null && typeof value === 'object' && !Array.isArray(value);
const notAsExpected = () => new Trouble('The server at ' + teacher.session.server + ' does not answer as a class server does; ' +
                                        'check its address.');
const reason = (body) => (isObject(body) && typeof body.reason === 'string' ? ': ' + body.reason.slice(0, kReasonChars) : '');

// A refusal's message, or null. A wrong name or password is told apart
// from an account that may not: CouchDB answers the first 401 "Name or
// password is incorrect", the second 403 (the stand-in: 401, another reason).
function refused(status, body, what) {
  const said = isObject(body) && typeof body.reason === 'string' ? body.reason : '';
  if (status === 401 && (said === '' || /password/i.test(said))) {
    return new Trouble('The server refused the teacher\'s name or password.');
  }
  if (status === 401 || status === 403) {
    return new Trouble(teacher.session.user + ' may not ' + what + ': the teacher\'s account must be a server admin.');
  }
  return null;
}

// The roster of the class: its id and its children, checked.
async function readRoster() {
  const { status, ok, body } = await call('GET', '/' + kRosterDb + '/' + encodeURIComponent('class:' + teacher.session.className));
  if (status === 404 && isObject(body)) {
    throw new Trouble('There is no class "' + teacher.session.className + '" on ' + teacher.session.server + '.');
  }
  const no = refused(status, body, 'read the class roster');
  if (no) throw no;
  if (!ok || !isObject(body)) {
    if (body === undefined) throw notAsExpected();
    throw new Trouble('Could not read the class roster: the server answered HTTP ' + status + reason(body) + '.');
  }
  const damaged = () => new Trouble('The roster of class "' + teacher.session.className + '" on the server is damaged.');
  if (!isClassId(body.classId) || !Array.isArray(body.children) || body.children.length > teacher.limits.children) throw damaged();
  const children = [];
  for (const child of body.children) {
    if (!isObject(child) || !isChildId(child.id) || typeof child.name !== 'string' || nameProblem(child.name)) throw damaged();
    children.push({ id: child.id, name: child.name });
  }
  return { classId: body.classId, children };
}

// The record documents of one child that the report can count, as the
// core's lines ("record\t..."), read page by page as the teacher's tool
// reads them; `out.skipped` counts the documents that are not records.
//
// Only the report's days count, and a device's counter grows with its days,
// so the records are read newest first, device by device: once a device has
// given kOldRunToSkip records in a row from before those days, the rest of
// that device (older still) is skipped with one jump of the start key to the
// device before it. The run, not the first old record, ends a device, so a
// clock set back for a few words on one device loses none of the words after
// it. `stopped()` says when the reading is no longer wanted.
async function readRecords(child, out, core, stopped) {
  const db = 'tuvo_' + child.id;
  const prefix = child.id + ':';
  const head = 'child\t' + child.id + '\t' + child.name + '\n';
  let start = child.id + ';';  // just past every "<child>:..." id
  let device = '';             // the device being read, and its run of old records
  let oldRun = 0;
  let seen = 0;
  for (;;) {
    if (stopped()) throw new Trouble('The reading of the class was stopped.');
    const query = '?include_docs=true&descending=true&limit=' + (kPageSize + 1) +
                  '&startkey=' + encodeURIComponent(JSON.stringify(start)) +
                  '&endkey=' + encodeURIComponent(JSON.stringify(prefix)) + '&inclusive_end=false';
    const { status, ok, body } = await call('GET', '/' + db + '/_all_docs' + query);
    const no = refused(status, body, 'read the records of ' + child.name);
    if (no) throw no;
    if (status === 404 && isObject(body)) {
      throw new Trouble('The records of ' + child.name + ' are not on the server (was the class set up there?).');
    }
    if (!ok || !isObject(body) || !Array.isArray(body.rows)) {
      if (!ok && body !== undefined) {
        throw new Trouble('Could not read the records of ' + child.name + ': the server answered HTTP ' + status + reason(body) + '.');
      }
      throw notAsExpected();
    }
    const rows = body.rows;
    const count = Math.min(rows.length, kPageSize);
    const lines = [];
    for (let i = 0; i < count; ++i) lines.push(recordLine(isObject(rows[i]) ? rows[i].doc : undefined));
    // The core tells each line's age by the report's own days and check:
    // 'r' in the days, 'o' before them, 'n' no record of this child.
    const checked = lines.filter((line) => line !== null);
    const ages = checked.length ? core.recordAges(new TextEncoder().encode(head + checked.join('\n') + '\n')) : '';
    if (ages.length !== checked.length) throw new Error('the core gave ' + ages.length + ' ages of ' + checked.length + ' records');
    let jump = null;  // the next start key, when a device ends in this page
    for (let i = 0, k = 0; i < count && jump === null; ++i) {
      const age = lines[i] === null ? 'n' : ages[k++];
      if (age === 'n') {
        ++out.skipped;
        continue;
      }
      const of = rows[i].doc._id.slice(prefix.length, prefix.length + link.kDeviceHexDigits);
      if (of !== device) { device = of; oldRun = 0; }
      if (age === 'r') {
        oldRun = 0;
        out.lines.push(lines[i]);
      } else if (++oldRun >= kOldRunToSkip) {
        jump = prefix + device + ':';  // below every record of this device
      }
    }
    seen += count;
    if (seen > kMaxRecordDocs) throw new Trouble('The records of ' + child.name + ' hold more than ' + kMaxRecordDocs + ' documents.');
    if (jump !== null) {
      start = jump;
      device = '';
      oldRun = 0;
      continue;
    }
    if (rows.length <= kPageSize) return;
    const next = rows[kPageSize];
    if (!isObject(next) || typeof next.id !== 'string' || next.id >= start) throw notAsExpected();
    start = next.id;
  }
}

// A record document as the core's line, or null when it is none: only the
// record's fields (and CouchDB's own), every one a string with no tab or
// line end. The core checks the fields' values.
function recordLine(doc) {
  if (!isObject(doc)) return null;
  for (const key of Object.keys(doc)) {
    if (!kRecordFields.includes(key) && key !== '_rev' && key !== '_revisions') return null;
  }
  const values = [];
  for (const key of kRecordFields) {
    const value = doc[key];
    if (typeof value !== 'string' || /[\t\n\r]/.test(value)) return null;
    values.push(value);
  }
  return 'record\t' + values.join('\t');
}

// ---- the report ----------------------------------------------------------------
// The class report (the rows of tuvo-class report) of the class's records,
// read kParallelReads children at a time as the teacher's tool reads them
// (a server answers several requests at once in well under the time of the
// same requests one after another). Each child is reported as soon as it
// is read (the report's rule takes each child alone), so that only the
// records of the children being read are held at a time. `stale()` says
// when the answers are no longer wanted: the window closed or another
// reading began.
async function classReport(roster, stale) {
  const core = await teacher.page.core();
  const children = roster.children;
  const reports = new Array(children.length);
  let next = 0;
  let failure = null;
  const reader = async () => {
    while (failure === null && next < children.length) {
      const i = next++;
      const child = children[i];
      const read = { lines: ['child\t' + child.id + '\t' + child.name], skipped: 0 };
      try {
        await readRecords(child, read, core, () => failure !== null || stale());
      } catch (e) {
        if (failure === null) failure = e;
        return;
      }
      const lines = core.classReport(new TextEncoder().encode(read.lines.join('\n') + '\n')).split('\n');
      const rows = [];
      for (const line of lines.slice(2)) {
        if (!line) continue;
        const [name, word, misses, last] = line.split('\t');
        rows.push({ child: name, word, misses: Number(misses), last });
      }
      reports[i] = { rows, records: read.lines.length - 1,
                     skipped: read.skipped + Number((lines[0].match(/^skipped (\d+)$/) || [0, 0])[1]) };
    }
  };
  const readers = [];
  for (let t = 0; t < Math.min(children.length, kParallelReads); ++t) readers.push(reader());
  await Promise.all(readers);
  if (failure !== null) throw failure;
  const report = { rows: [], skipped: 0, records: 0 };
  for (const child of reports) {
    report.rows.push(...child.rows);
    report.skipped += child.skipped;
    report.records += child.records;
  }
  return report;
}

export { Trouble, call, readRoster, classReport, nameProblem, isObject, reason, refused, notAsExpected };
