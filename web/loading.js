// The sign in the bar while the toy's sounds, the voice for a list's own
// words or (once "Lets Go!" is asked for) the toy itself are on their way.
import { $ } from './dom.js';

const state = {
  clips: { received: 0, total: 0 },  // the clips' bundle
  voice: null,        // the voice's download, while it comes in: { received, total }, or { error }
  toyComing: false,   // "Lets Go!" waits for the core
};

// "42%": plain arithmetic, since the first toLocaleString of a page costs
// tens of milliseconds, and this runs for every piece of a download.
const percent = (part) => Math.round(part * 100) + '%';

// Shows the sign for the state as `change` leaves it; with `error`, that
// the sounds could not be loaded.
export function showLoading(change, error) {
  Object.assign(state, change);
  const sign = $('loading');
  const bar = $('loading-bar');
  const say = (text) => {
    $('loading-text').textContent = text;
    sign.hidden = false;
  };
  if (error) {
    bar.removeAttribute('value');
    say('The sounds could not be loaded: check the connection.');
    return;
  }
  const { clips, voice } = state;
  if (voice && voice.error) {
    bar.removeAttribute('value');
    say("The voice for the list's own words could not be loaded: check the connection.");
    return;
  }
  if (voice) {
    bar.max = Math.max(1, voice.total);
    bar.value = voice.received;
    say('Loading the voice for your words: ' + percent(Math.min(voice.received / Math.max(1, voice.total), 0.99)));
    return;
  }
  if (state.toyComing) {
    bar.removeAttribute('value');
    say('Loading the toy\u2026');
    return;
  }
  if (clips.total > 0 && clips.received < clips.total) {
    bar.max = clips.total;
    bar.value = clips.received;
    // Never "100 %" before the end.
    say('Loading sounds: ' + percent(Math.min(clips.received / clips.total, 0.99)));
    return;
  }
  sign.hidden = true;
}
