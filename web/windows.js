// The page's windows: the splash, the toy and the farewell in turn; the
// modal windows the bar opens, each closed by its Close button, Escape or a
// tap outside; the word list's report, which is no modal window; and the
// bar's sentence about the record, the page's storage or the class.
import { $ } from './dom.js';
import { placePin } from './display.js';

// Shows the splash, the toy or the farewell; the bar's toy buttons work only with the toy.
export function show(which) {
  for (const id of ['splash', 'toy', 'farewell']) $(id).hidden = id !== which;
  for (const action of ['words', 'built-in', 'review']) {
    document.querySelector(`#bar [data-action="${action}"]`).disabled = which !== 'toy';
  }
  $('class-lists').disabled = which !== 'toy';
  placePin();
}

export function openWindow(name) {
  const dialog = document.querySelector(`dialog[data-window="${name}"]`);
  if (!dialog || dialog.open) return;
  dialog.showModal();
  dialog.scrollTop = 0;
}

export function showListReport(used, title, lines) {
  $('list-report').classList.toggle('used', used);
  $('list-report-title').textContent = title;
  $('list-report-lines').replaceChildren(...lines.map((line) => {
    const item = document.createElement('li');
    item.textContent = line;
    return item;
  }));
  $('list-report').hidden = false;
}

export function closeListReport() {
  const report = $('list-report');
  if (report.hidden) return;
  const hadFocus = report.contains(document.activeElement);
  report.hidden = true;
  if (hadFocus && !$('toy').hidden) $('toy').focus();
}

// A sentence in the bar about the record, the page's storage or the class,
// until the next. With `inView`, the bar, which scrolls sideways where the
// screen is narrow, is scrolled to show it: for a sentence that must not go
// unseen at the bar's far end.
export function notice(text, inView = false) {
  const line = $('notice');
  line.textContent = text;
  line.hidden = !text;
  if (inView && text) line.scrollIntoView({ block: 'nearest', inline: 'nearest' });
}

// Each window closes with its Close button, Escape (the dialog's own) and a tap outside.
export function wireWindows() {
  for (const dialog of document.querySelectorAll('dialog[data-window]')) {
    dialog.addEventListener('click', (event) => {
      // A click on the backdrop is the dialog's own, outside its box.
      if (event.target !== dialog) return;
      const box = dialog.getBoundingClientRect();
      const inside = event.clientX >= box.left && event.clientX <= box.right &&
                     event.clientY >= box.top && event.clientY <= box.bottom;
      if (!inside) dialog.close();
    });
  }
  for (const button of document.querySelectorAll('[data-window] .close')) {
    button.addEventListener('click', () => {
      const owner = button.closest('[data-window]');
      if (owner.tagName === 'DIALOG') owner.close();
      else closeListReport();
    });
  }
  // The list's report is no modal window: a tap anywhere else closes it, and
  // still does what it does there (a key it hit is pressed).
  document.addEventListener('pointerdown', (event) => {
    if (!$('list-report').hidden && !(event.target instanceof Node && $('list-report').contains(event.target))) {
      closeListReport();
    }
  }, true);
  $('list-report-close').addEventListener('click', closeListReport);
  $('about-close').addEventListener('click', () => $('about').close());
}

// The About panel's licence, as the build states it for every front end.
export function showAbout(about) {
  $('about-licence').textContent =
    `TUVO ${about.version}: its code, pictures and sounds are under the ${about.licence} (${about.spdx}).`;
  $('about-summary').textContent = about.summary;
  $('about-font').textContent = about.font;
}
