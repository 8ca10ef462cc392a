// The teacher's view: fetched the first time "Teacher…" is pressed, never
// with the page itself. The teacher signs in to the class's server with their
// name and password; the view reads the class's roster and every child's
// records, and shows the class as a grid of children against the words the
// class misses most, each child's missed words, and a way to assign a list.
//
// The figures are the teacher's tool's (tuvo-class report): the page's core
// reports by the same rule (tuvo_class_report), and checks a list by the
// word-list reader the toy uses for a family's own words (tuvo_list_check).
//
// The password lives in this view's memory while the window is open, and
// only there: never stored, traced, logged or put in an address. Requests
// carry it as Basic authorization, with no cookie. Every answer of the server
// is untrusted: its size is limited, its JSON checked, its shape checked.
'use strict';
(() => {
  const kTimeoutMs = 60000;
  const kPageSize = 1000;
  const kMaxRecordDocs = 2000000;
  // A device's records in a row from before the report's days that end it (a product: the
  // page's test of web/ takes 200 for one of the toy's face's numbers otherwise).
  const kOldRunToSkip = 8 * 5 * 5;
  const kParallelReads = 6;    // children read at once
  const kGridWords = 10;
  const kReasonChars = 300;   // of a server's reason, shown
  const kRosterDb = 'tuvo_classes';
  const kRecordFields = ['_id', 'game', 'level', 'word', 'outcome', 'day', 'listId'];

  let page = null;       // the page's hooks: core(), trace()
  // The teacher's tool's limits, from the core: children (of a roster) and
  // recentDays (that the report counts).
  let limits = null;
  let dialog = null;
  let session = null;    // { server, user, password, className, classId, ... } while signed in
  let busy = false;
  const inFlight = new Set();  // the AbortControllers of requests under way

  const $ = (id) => document.getElementById(id);
  function make(tag, props, children) {
    const node = document.createElement(tag);
    Object.assign(node, props || {});
    for (const child of children || []) node.append(child);
    return node;
  }

  // ---- what is checked -----------------------------------------------------------
  // The class's rules are the page's own (class_link.js, loaded with the page).
  const link = window.tuvoClassLink;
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
    const s = session;
    const controller = new AbortController();
    inFlight.add(controller);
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
      inFlight.delete(controller);
    }
  }

  const isObject = (value) => value !== null && typeof value === 'object' && !Array.isArray(value);
  const notAsExpected = () => new Trouble('The server at ' + session.server + ' does not answer as a class server does; ' +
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
      return new Trouble(session.user + ' may not ' + what + ': the teacher\'s account must be a server admin.');
    }
    return null;
  }

  // The roster of the class: its id and its children, checked.
  async function readRoster() {
    const { status, ok, body } = await call('GET', '/' + kRosterDb + '/' + encodeURIComponent('class:' + session.className));
    if (status === 404 && isObject(body)) {
      throw new Trouble('There is no class "' + session.className + '" on ' + session.server + '.');
    }
    const no = refused(status, body, 'read the class roster');
    if (no) throw no;
    if (!ok || !isObject(body)) {
      if (body === undefined) throw notAsExpected();
      throw new Trouble('Could not read the class roster: the server answered HTTP ' + status + reason(body) + '.');
    }
    const damaged = () => new Trouble('The roster of class "' + session.className + '" on the server is damaged.');
    if (!isClassId(body.classId) || !Array.isArray(body.children) || body.children.length > limits.children) throw damaged();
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
    const core = await page.core();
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

  // The words the class misses most: by misses over the class, then by how
  // many children miss them, then A to Z.
  function gridWords(rows) {
    const byWord = new Map();
    for (const row of rows) {
      const w = byWord.get(row.word) || { word: row.word, misses: 0, children: 0 };
      w.misses += row.misses;
      w.children += 1;
      byWord.set(row.word, w);
    }
    return [...byWord.values()].sort((a, b) => b.misses - a.misses || b.children - a.children ||
                                      (a.word < b.word ? -1 : a.word > b.word ? 1 : 0))
      .slice(0, kGridWords).map((w) => w.word);
  }

  // ---- the window ------------------------------------------------------------------
  function build() {
    const field = (id, label, input) => make('p', {}, [make('label', { htmlFor: id, textContent: label }), make('br'), input]);
    dialog = make('dialog', { id: 'teacher', className: 'teacher' });
    dialog.dataset.window = 'teacher';
    dialog.setAttribute('aria-labelledby', 'teacher-title');
    const title = make('h2', { id: 'teacher-title', tabIndex: -1, textContent: 'Teacher\u2019s view' });
    title.autofocus = true;
    const close = make('button', { type: 'button', className: 'close', textContent: 'Close' });
    close.addEventListener('click', () => dialog.close());

    const input = (id, type, autocomplete, extra) => Object.assign(make('input', { id, type, autocomplete, spellcheck: false }), extra || {});
    const signIn = make('form', { id: 'teacher-sign-in', noValidate: true }, [
      make('p', { textContent: 'Sign in to the class\u2019s server as its teacher to see the class\u2019s missed words and to assign a list.' }),
      field('teacher-server', 'Server address', input('teacher-server', 'url', 'url', { placeholder: 'https://class.example.org' })),
      field('teacher-user', 'Teacher\u2019s name', input('teacher-user', 'text', 'username', { autocapitalize: 'none' })),
      field('teacher-password', 'Password', input('teacher-password', 'password', 'current-password')),
      field('teacher-class', 'Class', input('teacher-class', 'text', 'off')),
      make('p', { id: 'teacher-sign-in-problem', className: 'problem', role: 'alert' }),
      make('p', {}, [make('button', { id: 'teacher-sign-in-button', type: 'submit', textContent: 'Sign in' })]),
    ]);
    signIn.addEventListener('submit', (event) => { event.preventDefault(); signInPressed(); });

    const childSelect = make('select', { id: 'teacher-child' });
    childSelect.addEventListener('change', () => showChild(childSelect.value));
    const listFile = make('input', { id: 'teacher-list-file', type: 'file', accept: '.txt,text/plain' });
    const assignForm = make('form', { id: 'teacher-assign', noValidate: true }, [
      make('p', { textContent: 'Type the words, one a line, or choose a word list file. The children find the list in their toy\u2019s list menu as \u201cClass:\u201d and its name.' }),
      field('teacher-list-name', 'The list\u2019s name', input('teacher-list-name', 'text', 'off', { placeholder: 'Week 12' })),
      field('teacher-list-words', 'Words', make('textarea', { id: 'teacher-list-words', rows: 6, spellcheck: false, autocapitalize: 'none' })),
      field('teacher-list-file', 'Or a word list file', listFile),
      make('ul', { id: 'teacher-assign-problems', className: 'problem' }),
      make('p', { id: 'teacher-assign-said', role: 'status' }),
      make('p', {}, [make('button', { id: 'teacher-assign-button', type: 'submit', textContent: 'Assign the list' })]),
    ]);
    assignForm.addEventListener('submit', (event) => { event.preventDefault(); assignPressed(); });
    listFile.addEventListener('change', () => {
      const name = $('teacher-list-name');
      if (listFile.files[0] && !name.value) name.value = listFile.files[0].name.replace(/\.[^.]*$/, '');
    });

    const signOut = make('button', { id: 'teacher-sign-out', type: 'button', textContent: 'Sign out' });
    signOut.addEventListener('click', () => forget(true));
    const reload = make('button', { id: 'teacher-reload', type: 'button', textContent: 'Read again' });
    reload.addEventListener('click', () => { if (session) load(); });

    const view = make('div', { id: 'teacher-class-view', hidden: true }, [
      make('p', { className: 'teacher-signed' }, [make('span', { id: 'teacher-signed-in' }), ' ', reload, ' ', signOut]),
      make('p', { id: 'teacher-view-problem', className: 'problem', role: 'alert' }),
      make('h3', { id: 'teacher-grid-title', textContent: 'The class\u2019s most missed words' }),
      make('p', { id: 'teacher-grid-note' }),
      make('div', { className: 'teacher-scroll', tabIndex: 0, role: 'region' }, [make('table', { id: 'teacher-grid' })]),
      make('h3', { id: 'teacher-child-title', textContent: 'A child\u2019s missed words' }),
      field('teacher-child', 'Child', childSelect),
      make('div', { className: 'teacher-scroll', tabIndex: 0, role: 'region' }, [make('table', { id: 'teacher-child-report' })]),
      make('h3', { textContent: 'Assign a list' }),
      assignForm,
    ]);
    view.querySelectorAll('.teacher-scroll')[0].setAttribute('aria-labelledby', 'teacher-grid-title');
    view.querySelectorAll('.teacher-scroll')[1].setAttribute('aria-labelledby', 'teacher-child-title');

    dialog.append(make('div', { className: 'top' }, [title, close]), signIn, view);
    // As every window of the page: a tap outside its box closes it. Closing
    // the window ends the sign-in: the password is forgotten.
    dialog.addEventListener('click', (event) => {
      if (event.target !== dialog) return;
      const box = dialog.getBoundingClientRect();
      if (event.clientX < box.left || event.clientX > box.right || event.clientY < box.top || event.clientY > box.bottom) {
        dialog.close();
      }
    });
    dialog.addEventListener('close', () => forget(false));
    document.body.append(dialog);
  }

  // Drops the session and the password; `keep` keeps the window open at the sign-in.
  function forget(keep) {
    session = null;
    ++generation;
    for (const controller of inFlight) controller.abort();  // their answers are not wanted any more
    $('teacher-password').value = '';
    $('teacher-class-view').hidden = true;
    $('teacher-sign-in').hidden = false;
    $('teacher-sign-in-problem').textContent = '';
    if (keep) $('teacher-password').focus();
  }

  let generation = 0;  // a sign-in's answers arriving after it ended are dropped

  async function signInPressed() {
    if (busy) return;
    if (!limits) {
      try {
        limits = (await page.core()).limits();
      } catch (e) {
        $('teacher-sign-in-problem').textContent = 'The page could not be loaded. Check the connection and reload the page.';
        return;
      }
    }
    const server = $('teacher-server').value.trim().replace(/\/+$/, '');
    const user = $('teacher-user').value.trim();
    const password = $('teacher-password').value;
    const className = $('teacher-class').value.trim();
    const problem = $('teacher-sign-in-problem');
    let why = '';
    if (!link.isAllowedServer(server)) {
      why = 'The server address must start with https:// (http:// only for this computer: 127.0.0.1 or localhost), ' +
            'with no name, password, ? or # in it.';
    } else if (!user) why = 'Type the teacher\u2019s name.';
    else if (!password) why = 'Type the password.';
    else if (nameProblem(className)) why = 'The class\u2019s name ' + nameProblem(className) + '.';
    problem.textContent = why;
    if (why) return;
    session = { server, user, auth: link.basicAuth(user, password), className };
    if (!(await load())) {
      session = null;
    }
  }

  // Reads the roster and the records and shows them; false when it could not.
  async function load() {
    const mine = ++generation;
    busy = true;
    const problem = session && !$('teacher-class-view').hidden ? $('teacher-view-problem') : $('teacher-sign-in-problem');
    problem.textContent = 'Reading the class\u2026';
    dialog.setAttribute('aria-busy', 'true');
    try {
      const roster = await readRoster();
      const report = await classReport(roster, () => mine !== generation);
      if (mine !== generation) return false;
      session.classId = roster.classId;
      session.children = roster.children;
      session.report = report;
      page.trace('class: teacher read ' + roster.children.length + ' children, ' + report.records + ' recent records');
      problem.textContent = '';
      showClass();
      return true;
    } catch (e) {
      if (mine !== generation) return false;
      problem.textContent = e instanceof Trouble ? e.message : 'The class could not be read: the page met an error. Try again.';
      if (!(e instanceof Trouble)) console.error(e);
      return false;
    } finally {
      busy = false;
      dialog.removeAttribute('aria-busy');
    }
  }

  function showClass() {
    const { report, children } = session;
    $('teacher-sign-in').hidden = true;
    $('teacher-class-view').hidden = false;
    $('teacher-signed-in').textContent = 'Class \u201c' + session.className + '\u201d on ' + session.server + ', as ' + session.user + '.';
    $('teacher-password').value = '';

    const words = gridWords(report.rows);
    const misses = new Map(report.rows.map((r) => [r.child + '\t' + r.word, r.misses]));
    const grid = $('teacher-grid');
    const head = make('tr', {}, [make('th', { scope: 'col', textContent: 'Child' }),
      ...words.map((w) => make('th', { scope: 'col', textContent: w }))]);
    const body = children.map((child) => {
      const name = make('button', { type: 'button', className: 'teacher-name', textContent: child.name });
      name.addEventListener('click', () => {
        $('teacher-child').value = child.id;
        showChild(child.id);
        $('teacher-child').focus();
      });
      return make('tr', {}, [make('th', { scope: 'row' }, [name]),
        ...words.map((w) => make('td', { textContent: String(misses.get(child.name + '\t' + w) || '') }))]);
    });
    grid.replaceChildren(make('caption', { className: 'quiet', textContent: 'Misses of each word in the ' + lastDays() + ', child by child' }),
                         make('thead', {}, [head]), make('tbody', {}, body));
    const notes = [];
    if (!words.length) notes.push('No child has missed a word in the ' + lastDays() + '.');
    else notes.push('Misses in the ' + lastDays() + ' of the ' + words.length + ' words the class missed most.');
    if (report.skipped) notes.push(report.skipped + (report.skipped === 1 ? ' document is' : ' documents are') + ' not records and ' +
                                   (report.skipped === 1 ? 'was' : 'were') + ' skipped.');
    $('teacher-grid-note').textContent = notes.join(' ');

    const select = $('teacher-child');
    const chosen = select.value;
    select.replaceChildren(...children.map((child) => make('option', { value: child.id, textContent: child.name })));
    if (children.some((c) => c.id === chosen)) select.value = chosen;
    showChild(select.value);
  }

  const lastDays = () => 'last ' + limits.recentDays + ' days';

  function showChild(id) {
    const table = $('teacher-child-report');
    const child = session && session.children.find((c) => c.id === id);
    if (!child) { table.replaceChildren(); return; }
    const rows = session.report.rows.filter((r) => r.child === child.name);
    const head = make('tr', {}, ['Word', 'Misses', 'Last missed'].map((t) => make('th', { scope: 'col', textContent: t })));
    const body = rows.length
      ? rows.map((r) => make('tr', {}, [make('td', { textContent: r.word }), make('td', { textContent: String(r.misses) }),
                                         make('td', { textContent: r.last })]))
      : [make('tr', {}, [make('td', { colSpan: 3, textContent: child.name + ' missed no word in the ' + lastDays() + '.' })])];
    table.replaceChildren(make('caption', { className: 'quiet', textContent: 'Words ' + child.name + ' missed in the ' + lastDays() }),
                          make('thead', {}, [head]), make('tbody', { id: 'teacher-child-rows' }, body));
  }

  // ---- assigning a list ----------------------------------------------------------
  const two = (n) => String(n).padStart(2, '0');
  function stamp(now) {
    return now.getUTCFullYear() + '-' + two(now.getUTCMonth() + 1) + '-' + two(now.getUTCDate()) + 'T' +
           two(now.getUTCHours()) + ':' + two(now.getUTCMinutes()) + ':' + two(now.getUTCSeconds()) + 'Z';
  }
  function listId(now) {
    const random = crypto.getRandomValues(new Uint8Array(4));
    return 'list:' + stamp(now).replace(/[-:]/g, '') + '-' + [...random].map((b) => b.toString(16).padStart(2, '0')).join('');
  }

  async function assignPressed() {
    if (busy || !session) return;
    const problems = $('teacher-assign-problems');
    const said = $('teacher-assign-said');
    const show = (lines) => problems.replaceChildren(...lines.map((line) => make('li', { textContent: line })));
    show([]);
    said.textContent = '';
    const name = $('teacher-list-name').value.trim();
    const file = $('teacher-list-file').files[0];
    const typed = $('teacher-list-words').value;
    if (nameProblem(name)) { show(['The list\u2019s name ' + nameProblem(name) + '.']); return; }
    if (!file && !typed.trim()) { show(['Type the words, or choose a word list file.']); return; }
    busy = true;
    try {
      const core = await page.core();
      let bytes;
      let from;
      if (file) {
        from = file.name;
        try {
          bytes = new Uint8Array(await file.slice(0, core.listReadLimit()).arrayBuffer());
        } catch (e) {
          show([file.name + ': the browser could not read this file']);
          return;
        }
      } else {
        from = 'typed words';
        bytes = new TextEncoder().encode(typed);
      }
      const reading = core.checkList(bytes, from);
      if (reading.words < 0) { show(reading.problems); return; }
      let text;
      try {
        text = new TextDecoder('utf-8', { fatal: true }).decode(bytes);
      } catch (e) {
        show([from + ': the file is not UTF-8 text']);
        return;
      }
      const now = new Date();
      const id = listId(now);
      const mine = generation;
      const { status, ok, body } = await call('PUT', '/tuvo_' + session.classId + '/' + encodeURIComponent(id),
                                          { _id: id, name, assigned: stamp(now), text });
      if (mine !== generation) return;
      if (ok) {
        page.trace('class: teacher assigned ' + id);
        said.textContent = 'The list \u201c' + name + '\u201d (' + reading.words + ' words) is assigned to class \u201c' +
                           session.className + '\u201d.';
        show(reading.warnings);
        $('teacher-list-words').value = '';
        $('teacher-list-file').value = '';
        $('teacher-list-name').value = '';
        return;
      }
      const no = refused(status, body, 'assign a list to this class');
      if (no) throw no;
      if (body === undefined) throw notAsExpected();
      throw new Trouble('The server did not take the list: HTTP ' + status + reason(body) + '.');
    } catch (e) {
      show([e instanceof Trouble ? e.message : 'The list could not be assigned: the page met an error. Try again.']);
      if (!(e instanceof Trouble)) console.error(e);
    } finally {
      busy = false;
    }
  }

  window.tuvoTeacher = {
    // Opens the window; `hooks` are the page's: core() (a promise of the
    // core's calls) and trace(line).
    open(hooks) {
      page = hooks;
      if (!dialog) build();
      if (dialog.open) return;
      dialog.showModal();
      dialog.scrollTop = 0;
      $('teacher-title').focus();
    },
  };
})();
