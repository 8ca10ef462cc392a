// The compiled core (tuvo-core.js, a module, and tuvo-core.wasm) and the
// toy's input queue. The
// core runs the toy and takes its input from the queue here, only when it
// asks: a click made while the toy speaks waits its turn, and no call goes
// into the core while it sleeps in a wait.
import { $, importModule } from './dom.js';
import { metrics, wake } from './sound.js';
import { show } from './windows.js';
import { showLoading } from './loading.js';

// The toy's input in the order made: { key }, { list }, { review } or { builtIn }.
const queue = [];
export const toy = {
  core: null,     // the compiled core, once loaded
  on: false,      // the toy window is up (between "Lets Go!" and OFF)
  running: false, // a call into the core is on its way (it may sleep)
};
let coreLoading = null;
const loaded = [];  // what runs once the core is in

// `then(core)` runs once the core has loaded.
export const whenCoreLoaded = (then) => loaded.push(then);

export function loadCore() {
  if (!coreLoading) {
    coreLoading = importModule('./tuvo-core.js')
      .then((glue) => glue.default())
      .then((module) => {
        toy.core = module;
        metrics.coreBytes = () => module.HEAPU8.length;
        for (const then of loaded) then(module);
        showLoading({ toyComing: false });
      });
    coreLoading.catch(() => { coreLoading = null; });
  }
  return coreLoading;
}
metrics.coreBytes = () => 0;

// Puts `input` in the queue (while the toy is up) and lets the core take it.
export function enqueue(input, at) {
  if (!toy.on) return;
  if (!toy.running && queue.length === 0) metrics.lastInputAt = at === undefined ? performance.now() : at;
  wake().catch(() => {});  // inside the gesture: the output runs again for what the key says
  queue.push(input);
  runCore();
}

// The next input for the core, or undefined.
export const nextInput = () => queue.shift();

// The toy's input is dropped (OFF, or the toy stopped).
export function toyOff() {
  toy.on = false;
  queue.length = 0;
}

// Calls into the core while input waits and no call is on its way. The core
// takes the input itself, after each handler and at its pump points.
export async function runCore() {
  if (toy.running || !toy.core) return;
  toy.running = true;
  try {
    while (toy.on && queue.length > 0) await toy.core.ccall('tuvo_run', null, [], [], { async: true });
  } catch (e) {
    fault('The toy stopped working. Reload the page to start again.', e);
  } finally {
    toy.running = false;
  }
}

// The queue emptied, for the toy's start.
export const clearInput = () => { queue.length = 0; };

export function fault(message, error) {
  if (error) console.error(error);
  toyOff();
  show('splash');
  $('fault').textContent = message;
  $('fault').hidden = false;
}

// Calls the core with `bytes` in its memory, and frees them after.
export function withBytes(bytes, call) {
  const core = toy.core;
  const at = core._malloc(Math.max(1, bytes.length));
  try {
    core.HEAPU8.set(bytes, at);
    return call(at, bytes.length);
  } finally {
    core._free(at);
  }
}

// The text at `pointer`, which the core allocated for the page.
export function coreText(pointer) {
  try {
    return toy.core.UTF8ToString(pointer);
  } finally {
    toy.core._free(pointer);
  }
}

// The core's `name` (tuvo_record_report or _progress, tuvo_list_check) over
// bytes and a name. Called straight, never through ccall: while the toy
// sleeps in a wait, ccall would hand back a promise of the wait's end instead.
export function recordCall(name, bytes, player) {
  const text = new TextEncoder().encode(player + '\0');
  return coreText(withBytes(bytes, (at, size) => withBytes(text, (named) => toy.core['_' + name](at, size, named))));
}
