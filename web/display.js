// The toy's display, and its copy in the strip pinned at the top of the
// page while the toy's own display is scrolled out of view.
import { $ } from './dom.js';
import { layout } from './layout.js';

const cells = [];
let displayInView = true;

export function buildDisplay() {
  for (const row of document.querySelectorAll('#display .cells, #pin .cells')) {
    for (let i = 0; i < layout.displayCells; ++i) {
      const cell = document.createElement('span');
      cell.className = 'cell';
      row.appendChild(cell);
      cells.push(cell);
    }
  }
}

export function paint(text) {
  for (let i = 0; i < cells.length; ++i) {
    const at = i % layout.displayCells;
    const c = at < text.length ? text[at] : ' ';
    cells[i].textContent = c === ' ' ? '' : c;
  }
  $('display-text').textContent = text.trim();
}

// The pinned strip shows while the toy is up and its display is not wholly
// in view (a phone held sideways shows the keys, not the display), placed
// over the toy at the top of the stage.
export function placePin() {
  const pin = $('pin');
  const showing = !$('toy').hidden && !displayInView;
  pin.hidden = !showing;
  if (!showing) return;
  const toy = $('toy').getBoundingClientRect();
  const stage = $('stage').getBoundingClientRect();
  pin.style.left = toy.left + 'px';
  pin.style.width = toy.width + 'px';
  pin.style.top = stage.top + 'px';
}

export function watchDisplay() {
  if (!('IntersectionObserver' in window)) return;
  new IntersectionObserver((entries) => {
    const entry = entries[entries.length - 1];
    displayInView = entry.intersectionRatio > 0.99;
    placePin();
  }, { root: $('stage'), threshold: [0, 0.99, 1] }).observe($('display'));
  // A turned phone, a resized window, or a touch screen plugged in: the
  // keys come back into view.
  const resized = () => { placePin(); keysInView(); };
  if ('ResizeObserver' in window) {
    const observer = new ResizeObserver(resized);
    observer.observe($('stage'));
    observer.observe($('toy'));
  } else {
    window.addEventListener('resize', resized);
  }
}

// Scrolls the stage, where the toy is taller than it, so that the keys are
// in view, and with them the display where there is room for both.
export function keysInView() {
  const zones = $('toy').querySelectorAll('.zone');
  if ($('toy').hidden || zones.length === 0) return;
  const stage = $('stage');
  const box = stage.getBoundingClientRect();
  const top = Math.min($('display').getBoundingClientRect().top, zones[0].getBoundingClientRect().top);
  const bottom = zones[zones.length - 1].getBoundingClientRect().bottom;
  if (bottom - top <= box.height) {
    if (top < box.top) stage.scrollTop += top - box.top;
    else if (bottom > box.bottom) stage.scrollTop += bottom - box.bottom;
  } else {
    stage.scrollTop += bottom - box.bottom;
  }
}
