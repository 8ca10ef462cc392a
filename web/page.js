// The page around the toy's core, started: each part wired to the page and
// to the others, and the one global, window.tuvoPage, which the core calls
// (src/web/page_interface.h declares both sides). Where things sit on the
// toy, and the few numbers the desktop shares, come from the desktop's own
// tables (layout.css, and layout.js, made by the build).
import { $, trace } from './dom.js';
import { takeJoinLink, setClassPage, classStatus, classListChosen, joinClass, openTeacher } from './class_loader.js';
import { metrics, kFadeSeconds, useEarlyContext, loadClips, startClip, stopSound, rest, hasClip, hush } from './sound.js';
import { useOwnWords } from './own_voice.js';
import { buildDisplay, watchDisplay, paint } from './display.js';
import { buildKeys, listenToKeyboard, openKeysWindow } from './keys.js';
import { toy, loadCore, whenCoreLoaded, enqueue, nextInput, toyOff, fault } from './toy.js';
import { show, openWindow, notice, showAbout, wireWindows } from './windows.js';
import { showLoading } from './loading.js';
import { letsGo, letMeOut } from './start.js';
import { records, openStore, judged, waiting, openPlayerMenu, closePlayerMenu, addPlayer, rememberList,
         useClassList } from './records.js';
import { showReport, showProgress, startReview, saveRecord, openRecord } from './record_files.js';
import { listLine, listRead, reviewRead, takeListFiles } from './word_lists.js';

takeJoinLink();

// early.js, which runs before the page is drawn, kept a "Lets Go!" made
// before this script ran: it hands it over when asked, and from then on
// the page takes every input itself.
let early = { letsGo: false, context: null };
document.dispatchEvent(new CustomEvent('tuvo-early', { detail: (kept) => { early = kept; } }));
useEarlyContext(early.context);

// ---- what the core calls --------------------------------------------------------
window.tuvoPage = {
  takenList: null,  // the list (or review round) the core took last
  // The next input: a zone's index, or the core's own answers for a word
  // list (then in takenList) and for none.
  take(noInput, listInput, reviewInput, builtInInput) {
    const next = nextInput();
    if (!next) return noInput;
    if (next.list) {
      this.takenList = next.list;
      return listInput;
    }
    if (next.review) {
      this.takenList = next.review;
      return reviewInput;
    }
    if (next.builtIn) {
      rememberList(null);
      return builtInInput;
    }
    return next.key;
  },
  startClip(path) { startClip(path.toLowerCase()); },
  alert() { startClip('alert'); },
  paint,
  switchOff() {
    toyOff();
    stopSound();
    // The output rests once the cut clip has faded.
    setTimeout(() => { if (!toy.on) rest(); }, kFadeSeconds * 1000 + 50);
    show('farewell');
    $('letmeout').focus();
  },
  trace,
  hasClip(path) { return hasClip(path.toLowerCase()); },
  canSpeak() { return typeof WebAssembly === 'object'; },
  listLine,
  listRead(used, count) { listRead(this.takenList, used, count); },
  reviewRead,
  // A judged word's line: traced once it is kept.
  record: judged,
  useOwnWords(paths, words) { useOwnWords(paths.map((path) => path.toLowerCase()), words); },
  metrics,
};

// ---- start ----------------------------------------------------------------------
whenCoreLoaded((core) => {
  buildKeys(JSON.parse(core.UTF8ToString(core._tuvo_key_table())));
  showAbout(JSON.parse(core.UTF8ToString(core._tuvo_about())));
});
setClassPage({
  store: () => openStore().then(() => records.store),
  player: () => records.player,
  waiting,
  useList: useClassList,
  trace,
  notice,
});
listenToKeyboard({ letsGo, letMeOut });
wireWindows();
buildDisplay();
watchDisplay();
$('letsgo').addEventListener('click', letsGo);
$('letmeout').addEventListener('click', letMeOut);
$('splash-licence').addEventListener('click', () => openWindow('about'));
const actions = {
  player: openPlayerMenu,
  'new-player': () => { closePlayerMenu(); openWindow('new-player'); },
  'join-class': () => { closePlayerMenu(); openWindow('join-class'); },
  words: () => $('words-file').click(),
  'built-in': () => enqueue({ builtIn: true }),
  review: startReview,
  report: showReport,
  progress: showProgress,
  'save-record': saveRecord,
  'open-record': () => $('record-file').click(),
  keys: openKeysWindow,
  about: () => openWindow('about'),
  teacher: openTeacher,
};
for (const button of document.querySelectorAll('#bar [data-action]')) {
  const act = actions[button.dataset.action];
  button.addEventListener('click', () => {
    Promise.resolve(act()).catch((e) => fault('The page stopped working. Reload it to start again.', e));
  });
}
$('record-file').addEventListener('change', (event) => {
  openRecord(event.target.files[0]).catch((e) => console.error(e));
  event.target.value = '';
});
$('new-player-form').addEventListener('submit', async (event) => {
  event.preventDefault();
  const problem = await addPlayer($('new-player-name').value);
  $('new-player-problem').textContent = problem || '';
  if (!problem) $('new-player').close();
});
$('new-player-cancel').addEventListener('click', () => $('new-player').close());
$('join-class-form').addEventListener('submit', async (event) => {
  event.preventDefault();
  const problem = await joinClass($('join-class-link').value);
  $('join-class-problem').textContent = problem || '';
  if (!problem) $('join-class').close();
});
$('join-class-cancel').addEventListener('click', () => $('join-class').close());
// The link, which holds the secret, is not kept in the window.
$('join-class').addEventListener('close', () => {
  $('join-class-link').value = '';
  $('join-class-problem').textContent = '';
});
$('class-lists').addEventListener('change', (event) => classListChosen(event.target.value));
$('about-button').addEventListener('click', classStatus);
$('splash-licence').addEventListener('click', classStatus);
$('new-player').addEventListener('close', () => {
  $('new-player-name').value = '';
  $('new-player-problem').textContent = '';
});
// The players' menu closes with Escape, a tap outside it, or a choice.
document.addEventListener('pointerdown', (event) => {
  if (!(event.target instanceof Node && $('player-owner').contains(event.target))) closePlayerMenu();
}, true);
$('player-menu').addEventListener('keydown', (event) => {
  const items = [...$('player-menu').querySelectorAll('button')];
  const at = items.indexOf(document.activeElement);
  if (event.key === 'Escape') closePlayerMenu();
  else if (event.key === 'ArrowDown') items[(at + 1) % items.length].focus();
  else if (event.key === 'ArrowUp') items[(at - 1 + items.length) % items.length].focus();
  else return;
  event.preventDefault();
  event.stopPropagation();
});
openStore();
takeListFiles();
// A double tap or a long press on the toy never zooms or opens a menu.
$('toy').addEventListener('contextmenu', (event) => event.preventDefault());
// A hidden page makes no sound: the output rests, and the next key (or,
// once the page shows again, the next clip) wakes it.
document.addEventListener('visibilitychange', () => { if (document.hidden) hush(); });
performance.mark('tuvo-ready');
$('letsgo').focus();

// The core and the clips load while the splash is up, the clips the child
// hears first at the front; the service worker, which keeps every file for
// offline use, is registered only once they are in, so that it does not
// fetch them a second time alongside.
const clipsIn = loadCore().catch(() => {}).then(() => loadClips()).catch(() => {});
showLoading({});
if (early.letsGo) letsGo();
const register = () => clipsIn.then(() => {
  if ('serviceWorker' in navigator) navigator.serviceWorker.register('sw.js').catch(() => {});
});
// A module runs after the document is parsed, perhaps after its load event.
if (document.readyState === 'complete') register();
else window.addEventListener('load', register);
