// Who plays, and their record: the lines the core writes for each judged
// word, kept by record_store.js. A line is traced (tuvo.record:) once it is
// kept; lines the browser refuses (its storage full) wait here, in order,
// and are kept with the next word or try.
import { $, trace } from './dom.js';
import { openRecordStore } from './record_store.js';
import { makeFoldName, makeCheckPlayerName } from './fold_name.js';
import { caseFolding, maxNameLength } from './case_folding.js';
import { toy, enqueue, loadCore, coreText } from './toy.js';
import { notice } from './windows.js';
import { startClass, classJudged, classPlayerChanged } from './class_loader.js';

const checkPlayerName = makeCheckPlayerName(makeFoldName(caseFolding), maxNameLength);
const kRetryMs = 5000;  // a line the storage refused is tried again after this long

export const noName = { key: '', shown: '' };
export const records = {
  store: null,
  opening: null,
  player: noName,
  pending: [],      // { key, line, trace }: judged, not yet kept
  writing: false,
  behind: false,    // the player was told the record is behind
  retry: null,
};

export function openStore() {
  if (!records.opening) {
    records.opening = openRecordStore().then(async (store) => {
      records.store = store;
      if (!store.persistent) {
        notice('This browser keeps nothing for the page (' + store.why + '): the record lasts until the page ' +
               'is closed. Save record\u2026 keeps it in a file.');
      }
      const key = await store.current().catch(() => '');
      const player = key === '' ? null : await store.player(key).catch(() => null);
      records.player = player ? { key: player.key, shown: player.shown } : noName;
      showPlayer();
      startClass(store).catch((e) => console.error(e));
    });
  }
  return records.opening;
}

function showPlayer() {
  $('player-shown').textContent = records.player.shown || '(no name)';
}

// A judged word's line, from the core: traced once it is kept.
export function judged(line, traceLine) {
  records.pending.push({ key: records.player.key, line: line.replace(/\n$/, ''), trace: traceLine });
  keepPending();
}

// How many judged lines of the player `key` wait to be kept.
export const waiting = (key) => records.pending.filter((p) => p.key === key).length;

// Keeps the waiting lines, in order, one player's run at a time.
async function keepPending() {
  if (records.writing) return;
  records.writing = true;
  clearTimeout(records.retry);
  try {
    await openStore();
    while (records.pending.length) {
      const key = records.pending[0].key;
      let n = 0;
      while (n < records.pending.length && records.pending[n].key === key) ++n;
      const run = records.pending.slice(0, n);
      try {
        await records.store.append(key, run.map((p) => p.line));
      } catch (e) {
        if (!records.behind) {
          records.behind = true;
          notice('The record cannot be kept just now (' + storageTrouble(e) + '); play goes on, and the words ' +
                 'are kept as soon as the browser takes them.');
        }
        records.retry = setTimeout(keepPending, kRetryMs);
        return;
      }
      records.pending.splice(0, n);
      for (const p of run) trace(p.trace);
      classJudged(key);
      if (records.behind) {
        records.behind = false;
        notice('The record has caught up: every word is kept.');
      }
    }
  } finally {
    records.writing = false;
  }
}

export function storageTrouble(e) {
  if (e && e.name === 'QuotaExceededError') return "the browser's storage for this page is full";
  return "the browser's storage refused it" + (e && e.message ? ': ' + e.message : '');
}

// The player's record lines, the ones still waiting too.
export async function recordLines(key) {
  await openStore();
  return (await records.store.lines(key)).concat(records.pending.filter((p) => p.key === key).map((p) => p.line));
}

// The player's record as the desktop's file holds it: its header, then
// every line, the ones still waiting too.
export async function recordText(player) {
  await Promise.all([openStore(), loadCore()]);
  const lines = await recordLines(player.key);
  return coreText(toy.core._tuvo_record_header()) + lines.map((line) => line + '\n').join('');
}

// The players there are, A to Z without regard to case, the player without
// a name first: as the desktop lists them.
async function players() {
  await openStore();
  const all = (await records.store.players()).filter((p) => p.key !== '');
  all.sort((a, b) => (a.key !== b.key ? (a.key < b.key ? -1 : 1) : a.shown < b.shown ? -1 : a.shown > b.shown ? 1 : 0));
  return [noName, ...all];
}

export async function openPlayerMenu() {
  const menu = $('player-menu');
  if (!menu.hidden) {
    closePlayerMenu();
    return;
  }
  const list = $('player-list');
  list.replaceChildren(...(await players()).map((player) => {
    const item = document.createElement('button');
    item.type = 'button';
    item.setAttribute('role', 'menuitemradio');
    item.setAttribute('aria-checked', String(player.key === records.player.key));
    item.textContent = player.shown || '(no name)';
    item.addEventListener('click', () => {
      closePlayerMenu();
      choosePlayer(player);
    });
    return item;
  }));
  // Over the bar, from the button up: the bar scrolls sideways on a narrow
  // screen, and would cut a menu inside it.
  const button = $('player-button').getBoundingClientRect();
  menu.hidden = false;
  menu.style.left = Math.max(0, Math.min(button.left, window.innerWidth - menu.offsetWidth)) + 'px';
  menu.style.bottom = (window.innerHeight - button.top) + 'px';
  $('player-button').setAttribute('aria-expanded', 'true');
  (list.querySelector('[aria-checked="true"]') || list.firstChild).focus();
}

export function closePlayerMenu() {
  if ($('player-menu').hidden) return;
  const hadFocus = $('player-menu').contains(document.activeElement);
  $('player-menu').hidden = true;
  $('player-button').setAttribute('aria-expanded', 'false');
  if (hadFocus) $('player-button').focus();
}

// Plays as `player` from now on: their record, and their list on the toy.
async function choosePlayer(player) {
  await openStore();
  const changed = player.key !== records.player.key;
  records.player = { key: player.key, shown: player.shown };
  showPlayer();
  await records.store.setCurrent(player.key).catch(() => {});
  classPlayerChanged().catch(() => {});
  if (changed && toy.on) await useRememberedList(true);
}

// A new player's name, checked as the desktop does; a name that is a
// player's already is that player.
export async function addPlayer(typed) {
  const check = checkPlayerName(typed);
  if (!check.name) return check.problem;
  await openStore();
  const known = await records.store.player(check.name.key);
  const player = known || { key: check.name.key, shown: check.name.shown, list: null };
  if (!known) {
    try {
      await records.store.putPlayer(player);
    } catch (e) {
      return 'The new player cannot be kept: ' + storageTrouble(e);
    }
  }
  await choosePlayer(player);
  return null;
}

// The player's list, as they used it last, on the toy; with `builtIn`, the
// built-in words where they have none (a player switch).
export async function useRememberedList(builtIn) {
  const player = await records.store.player(records.player.key).catch(() => null);
  if (player && player.list) {
    enqueue({ list: { name: player.list.name, bytes: player.list.bytes, shown: player.list.shown, remembered: true } });
  } else if (builtIn) {
    enqueue({ builtIn: true });
  }
}

const cannotRemember = (e) => notice('The word list cannot be remembered: ' + storageTrouble(e) + '.');

// Remembers the list now on the toy (null: the built-in words) for the player.
export async function rememberList(list) {
  await openStore();
  const key = records.player.key;
  const player = (await records.store.player(key).catch(() => null)) || { key, shown: records.player.shown };
  player.list = list;
  await records.store.putPlayer(player).catch(cannotRemember);
}

// A class list in use for the player `key`: on the toy now where it is
// theirs and on, else remembered as their list for the toy's next start.
export async function useClassList(key, list) {
  if (key === records.player.key && toy.on) {
    enqueue({ list });
    return;
  }
  const player = (await records.store.player(key).catch(() => null)) ||
                 { key, shown: key === records.player.key ? records.player.shown : '' };
  player.list = { name: list.name, bytes: list.bytes, shown: list.shown };
  await records.store.putPlayer(player).catch(cannotRemember);
}
