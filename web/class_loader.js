// The class's parts of the page, imported only when they are needed: the
// child's side (class_child.js) when a player has a class session or a join
// link comes (in the address or pasted), the teacher's view
// (class_teacher.js) when "Teacher…" is pressed.
import { trace, importModule } from './dom.js';
import { kJoinMark, kSessionPrefix } from './class_keys.js';
import { loadCore, withBytes, coreText, recordCall, toy } from './toy.js';
import { notice } from './windows.js';

let linkAtStart = null;  // the join link the page was opened with
let childSide = null;    // promise of the child's side, once imported
let page = null;         // what the child's side asks of the page (class_child.js's create)

// Takes a join link out of the address and the browser's history at once,
// before anything else runs; it is joined once the page's store is open.
export function takeJoinLink() {
  if (!location.hash.startsWith(kJoinMark)) return;
  linkAtStart = location.href;
  history.replaceState(history.state, '', location.pathname + location.search);
}

// What the child's side is handed: see class_child.js's create.
export const setClassPage = (hooks) => { page = hooks; };

function child() {
  if (!childSide) {
    childSide = importModule('./class_child.js').then((side) => side.create(page));
    childSide.catch(() => { childSide = null; });
  }
  return childSide;
}

// The store is open: the child's side comes where a player has a session
// or the page was opened with a join link.
export async function startClass(store) {
  const sessions = await store.settings(kSessionPrefix).catch(() => []);
  if (!linkAtStart && sessions.length === 0) return;
  const side = await child();
  const link = linkAtStart;
  linkAtStart = null;
  await side.start(link);
}

// What the page tells the child's side, where it is there.
const ifThere = (then) => (childSide ? childSide.then(then) : Promise.resolve());
export const classJudged = (key) => { ifThere((side) => side.judged(key)).catch(() => {}); };
export const classPlayerChanged = () => ifThere((side) => side.playerChanged());
export const classStatus = () => { ifThere((side) => side.showStatus()).catch(() => {}); };
export const classListChosen = (id) => { ifThere((side) => side.chosen(id)).catch(() => {}); };

// Joins the player in use to the class of the join link `text`: the
// problem in a sentence, or '' once joined.
export async function joinClass(text) {
  let side;
  try {
    side = await child();
  } catch (e) {
    return "The class could not be joined: this part of the page could not be loaded (check the connection).";
  }
  return side.join(text);
}

// class_teacher.js and its styles, fetched the first time "Teacher…" is
// pressed; the view calls the core straight, as recordCall does.
let teacherModule = null;
function teacherView() {
  if (!teacherModule) {
    const styles = document.createElement('link');
    styles.rel = 'stylesheet';
    styles.href = 'class_teacher.css';
    document.head.appendChild(styles);
    teacherModule = importModule('./class_teacher.js');
    teacherModule.catch(() => { teacherModule = null; styles.remove(); });
  }
  return teacherModule;
}

const teacherHooks = {
  core: () => loadCore().then(() => ({
    classReport: (bytes) => coreText(withBytes(bytes, (at, size) => toy.core._tuvo_class_report(at, size))),
    recordAges: (bytes) => coreText(withBytes(bytes, (at, size) => toy.core._tuvo_class_record_ages(at, size))),
    checkList: (bytes, name) => JSON.parse(recordCall('tuvo_list_check', bytes, name)),
    listReadLimit: () => toy.core._tuvo_list_read_limit(),
    limits: () => JSON.parse(coreText(toy.core._tuvo_class_limits())),
  })),
  trace,
};

export async function openTeacher() {
  let view;
  try {
    view = await teacherView();
  } catch (e) {
    notice("The teacher's view could not be loaded: check the connection.");
    return;
  }
  view.open(teacherHooks);
}
