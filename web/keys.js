// The toy's 40 key buttons and the keyboard. Where each key sits and how
// large it is comes from layout.css (the desktop's zones); the keys, their
// names and keyboard keys from the core's key table.
import { $ } from './dom.js';
import { layout } from './layout.js';
import { toy, enqueue, loadCore } from './toy.js';
import { openWindow, closeListReport } from './windows.js';

const keyboard = new Map();  // keyboard key name -> zone index
const zones = [];            // zone index -> button

export function buildKeys(table) {
  const face = $('toy');
  table.forEach((zone, index) => {
    const button = document.createElement('button');
    button.type = 'button';
    button.className = 'zone';
    button.dataset.zone = zone.name;
    button.setAttribute('aria-label', zone.label);
    if (zone.keys.length) button.title = zone.label + ' (' + zone.keys.join(', ') + ')';
    // As on the desktop, Tab goes from key to key past OFF, so that Tab and
    // Space never end the game.
    if (zone.name === 'Off') button.tabIndex = -1;
    button.addEventListener('pointerdown', () => button.classList.add('down'));
    for (const type of ['pointerup', 'pointercancel', 'pointerleave']) {
      button.addEventListener(type, () => button.classList.remove('down'));
    }
    button.addEventListener('click', (event) => enqueue({ key: index }, event.timeStamp));
    face.appendChild(button);
    zones.push(button);
    for (const key of zone.keys) keyboard.set(key, index);
  });
  fillKeysWindow(table);
}

// The keyboard keys window, as the desktop's: the letters, each other key
// of the toy that the keyboard presses, then the page's own keys.
function fillKeysWindow(table) {
  const rows = [['A to Z', 'the letter keys (with Shift or without)']];
  for (const zone of table) {
    if (zone.keys.length === 0 || /^[A-Z]$/.test(zone.name)) continue;
    const keys = zone.keys.map((key) => (key === 'Enter' ? 'keypad Enter' : key)).join(', ');
    rows.push([keys, zone.name === 'Comma' ? 'the apostrophe' : zone.label]);
  }
  rows.push(['F1', 'the keyboard keys in a window']);
  rows.push(['Escape', 'closes a window of the page']);
  rows.push(['Tab, Shift+Tab', 'go from key to key on the toy (past OFF); Space presses it']);
  $('keys-table').tBodies[0].replaceChildren(...rows.map(([keys, does]) => {
    const row = document.createElement('tr');
    for (const text of [keys, does]) {
      const cell = document.createElement('td');
      cell.textContent = text;
      row.appendChild(cell);
    }
    return row;
  }));
}

// The keyboard keys window, its table filled in once the core is in.
export function openKeysWindow() {
  if (!toy.core) loadCore().catch(() => {});
  openWindow('keys');
}

// The name the key table knows a keyboard key by.
function keyboardName(event) {
  const key = event.key;
  if (key === 'Enter') return event.code === 'NumpadEnter' ? 'Enter' : 'Return';
  if (key.length === 1) return key.toUpperCase();
  return key;
}

function pressLook(index) {
  const button = zones[index];
  button.classList.add('down');
  setTimeout(() => button.classList.remove('down'), layout.pressLookMs);
}

// The page's keys: F1, Escape on the list's report, any key on the splash
// (`letsGo`), Return or Escape on the farewell (`letMeOut`), and the toy's
// keys while it is up.
export function listenToKeyboard({ letsGo, letMeOut }) {
  document.addEventListener('keydown', (event) => {
    // F1 is the page's help, as on the desktop, not the browser's.
    if (event.key === 'F1' && !event.ctrlKey && !event.altKey && !event.metaKey) {
      event.preventDefault();
      if (!document.querySelector('dialog[open]')) openKeysWindow();
      return;
    }
    if (document.querySelector('dialog[open]')) return;  // the window takes its own keys, Escape too
    if (event.key === 'Escape' && !$('list-report').hidden) {
      event.preventDefault();
      closeListReport();
      return;
    }
    if (!$('splash').hidden) {
      // Every key counts on the splash, as its button would take it, but
      // the page's own keys (Tab and the modifiers) move on as usual.
      if (['Tab', 'Shift', 'Control', 'Alt', 'Meta'].includes(event.key) || event.ctrlKey || event.altKey || event.metaKey) return;
      if (event.target instanceof Element && event.target.closest('#splash-licence, #bar')) return;
      event.preventDefault();
      letsGo();
      return;
    }
    if (!$('farewell').hidden) {
      if (['Enter', 'Escape'].includes(event.key)) {
        event.preventDefault();
        letMeOut();
      }
      return;
    }
    if (!toy.on || event.ctrlKey || event.altKey || event.metaKey) return;
    // Return and Space on the page's own buttons (the bar, a list's report) press those.
    const own = event.target instanceof Element && event.target.closest('#bar, #list-report');
    if (own && (event.key === 'Enter' || event.key === ' ')) return;
    const index = keyboard.get(keyboardName(event));
    if (index === undefined) return;
    event.preventDefault();
    if (event.repeat) return;  // a key held down presses once
    pressLook(index);
    enqueue({ key: index }, event.timeStamp);
  });
}
