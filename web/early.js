// Runs before the page is drawn (the one script that is not deferred, written
// into index.html by assemble.sh), so that "Lets Go!" tapped or a key pressed
// on the splash before page.js has run is not lost: it is kept here, the
// sound is allowed in that very gesture, the button shows that the toy is
// coming, and page.js acts on it as soon as it starts: it asks for what was
// kept with a "tuvo-early" event, whose detail takes it. From then on
// page.js takes every input itself.
'use strict';

(() => {
  const early = {
    letsGo: false,    // "Lets Go!" was asked for
    at: 0,            // when (the event's time stamp)
    context: null,    // the AudioContext made in that gesture
    taken: false,     // page.js has taken over
  };
  document.addEventListener('tuvo-early', (event) => {
    early.taken = true;
    event.detail(early);
  }, { once: true });

  function keep(event) {
    if (early.taken || early.letsGo) return;
    early.letsGo = true;
    early.at = event.timeStamp;
    try {
      const Context = window.AudioContext || window.webkitAudioContext;
      if (Context) {
        early.context = new Context({ latencyHint: 'interactive' });
        early.context.resume().catch(() => {});
      }
    } catch (e) { /* page.js makes its own */ }
    const button = document.getElementById('letsgo');
    if (button) button.setAttribute('aria-busy', 'true');
    const loading = document.getElementById('loading');
    if (loading) {
      document.getElementById('loading-text').textContent = 'Loading the toy\u2026';
      loading.hidden = false;
    }
  }

  document.addEventListener('click', (event) => {
    if (event.target instanceof Element && event.target.closest('#letsgo')) keep(event);
  }, true);

  // The splash's keys as page.js takes them: any key but the page's own
  // (Tab, the modifiers, F1) and any key on the licence link.
  document.addEventListener('keydown', (event) => {
    const splash = document.getElementById('splash');
    if (!splash || splash.hidden || event.ctrlKey || event.altKey || event.metaKey) return;
    if (['Tab', 'Shift', 'Control', 'Alt', 'Meta', 'F1'].includes(event.key)) return;
    if (event.target instanceof Element && event.target.closest('#splash-licence, dialog, #bar')) return;
    if (early.taken) return;
    event.preventDefault();
    keep(event);
  }, true);
})();
