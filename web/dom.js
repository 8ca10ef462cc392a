// What every part of the page uses: its elements by id, and the trace the
// address's ?trace turns on (the desktop's lines on the browser's console).
export const $ = (id) => document.getElementById(id);

const tracing = new URLSearchParams(location.search).has('trace');
export const trace = (line) => { if (tracing) console.log(line); };
