// What every part of the page uses: its elements by id, and the trace the
// address's ?trace turns on (the desktop's lines on the browser's console).
export const $ = (id) => document.getElementById(id);

const tracing = new URLSearchParams(location.search).has('trace');
export const trace = (line) => { if (tracing) console.log(line); };

// import() of `path`, one of the page's own modules; asked for anew after a
// failure (with a query the page's servers and service worker pass over),
// since a browser may keep a failed import and never fetch it again.
const failedImports = new Map();
export function importModule(path) {
  const failures = failedImports.get(path) || 0;
  const imported = failures ? import(`${path}?again=${failures}`) : import(path);
  imported.catch(() => failedImports.set(path, failures + 1));
  return imported;
}
