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
import * as link from './class_link.js';
import { teacher, Trouble, call, readRoster, classReport, nameProblem, isObject, reason, refused, notAsExpected } from './class_reading.js';

const kGridWords = 10;

let dialog = null;
let busy = false;

const $ = (id) => document.getElementById(id);
function make(tag, props, children) {
  const node = document.createElement(tag);
  Object.assign(node, props || {});
  for (const child of children || []) node.append(child);
  return node;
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
  reload.addEventListener('click', () => { if (teacher.session) load(); });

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
  teacher.session = null;
  ++generation;
  for (const controller of teacher.inFlight) controller.abort();  // their answers are not wanted any more
  $('teacher-password').value = '';
  $('teacher-class-view').hidden = true;
  $('teacher-sign-in').hidden = false;
  $('teacher-sign-in-problem').textContent = '';
  if (keep) $('teacher-password').focus();
}

let generation = 0;  // a sign-in's answers arriving after it ended are dropped

async function signInPressed() {
  if (busy) return;
  if (!teacher.limits) {
    try {
      teacher.limits = (await teacher.page.core()).limits();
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
  teacher.session = { server, user, auth: link.basicAuth(user, password), className };
  if (!(await load())) {
    teacher.session = null;
  }
}

// Reads the roster and the records and shows them; false when it could not.
async function load() {
  const mine = ++generation;
  busy = true;
  const problem = teacher.session && !$('teacher-class-view').hidden ? $('teacher-view-problem') : $('teacher-sign-in-problem');
  problem.textContent = 'Reading the class\u2026';
  dialog.setAttribute('aria-busy', 'true');
  try {
    const roster = await readRoster();
    const report = await classReport(roster, () => mine !== generation);
    if (mine !== generation) return false;
    teacher.session.classId = roster.classId;
    teacher.session.children = roster.children;
    teacher.session.report = report;
    teacher.page.trace('class: teacher read ' + roster.children.length + ' children, ' + report.records + ' recent records');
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
  const { report, children } = teacher.session;
  $('teacher-sign-in').hidden = true;
  $('teacher-class-view').hidden = false;
  $('teacher-signed-in').textContent = 'Class \u201c' + teacher.session.className + '\u201d on ' + teacher.session.server + ', as ' + teacher.session.user + '.';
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

const lastDays = () => 'last ' + teacher.limits.recentDays + ' days';

function showChild(id) {
  const table = $('teacher-child-report');
  const child = teacher.session && teacher.session.children.find((c) => c.id === id);
  if (!child) { table.replaceChildren(); return; }
  const rows = teacher.session.report.rows.filter((r) => r.child === child.name);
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
  if (busy || !teacher.session) return;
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
    const core = await teacher.page.core();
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
    const { status, ok, body } = await call('PUT', '/tuvo_' + teacher.session.classId + '/' + encodeURIComponent(id),
                                        { _id: id, name, assigned: stamp(now), text });
    if (mine !== generation) return;
    if (ok) {
      teacher.page.trace('class: teacher assigned ' + id);
      said.textContent = 'The list \u201c' + name + '\u201d (' + reading.words + ' words) is assigned to class \u201c' +
                         teacher.session.className + '\u201d.';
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

// Opens the window; `hooks` are the page's: core() (a promise of the
// core's calls) and trace(line).
export function open(hooks) {
  teacher.page = hooks;
  if (!dialog) build();
  if (dialog.open) return;
  dialog.showModal();
  dialog.scrollTop = 0;
  $('teacher-title').focus();
}
