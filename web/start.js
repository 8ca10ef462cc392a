// "Lets Go!": the toy comes up as soon as its core and the clips' index
// are in, the clips following in the background; and the farewell's way
// back to the splash.
import { $ } from './dom.js';
import { toy, loadCore, clearInput, runCore, fault } from './toy.js';
import { wake, loadIndex, loadClips, decodeAll } from './sound.js';
import { keysInView } from './display.js';
import { show } from './windows.js';
import { showLoading } from './loading.js';
import { openStore, useRememberedList } from './records.js';

// The longest the toy's start waits for the browser's storage (the player's list).
const kStoreWaitMs = 2000;

let starting = false;
export async function letsGo() {
  if (starting || toy.on || toy.running) return;  // never a call into the core while it runs
  starting = true;
  wake().catch(() => {});  // inside the gesture: the first ON is heard
  $('letsgo').setAttribute('aria-busy', 'true');
  showLoading({ toyComing: !toy.core });
  try {
    await Promise.all([loadCore(), loadIndex()]);
  } catch (e) {
    starting = false;
    $('letsgo').removeAttribute('aria-busy');
    showLoading({ toyComing: false });
    fault('The toy could not be loaded. Check the connection and reload the page.', e);
    return;
  }
  loadClips().catch(() => {});
  $('fault').hidden = true;
  $('list-report').hidden = true;
  $('letsgo').removeAttribute('aria-busy');
  clearInput();
  show('toy');
  keysInView();
  toy.on = true;
  toy.running = true;
  try {
    await toy.core.ccall('tuvo_start', null, [], [], { async: true });
  } finally {
    toy.running = false;
    starting = false;
    showLoading({ toyComing: false });
  }
  $('toy').focus({ preventScroll: true });
  decodeAll();
  // The player's list before the first key, unless the browser's storage
  // keeps the toy waiting: then the toy starts with its own words.
  const stored = openStore().then(() => useRememberedList(false)).catch(() => {});
  await Promise.race([stored, new Promise((resolve) => setTimeout(resolve, kStoreWaitMs))]);
  runCore();
}

export function letMeOut() {
  show('splash');
  $('letsgo').focus();
}
