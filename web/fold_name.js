// A player's name as the desktop compares names (records/players.h): in NFC,
// a typographic apostrophe made plain, each character case-folded in full by
// the table the build writes from ICU (case_folding.js, loaded before this
// file), then in NFC again. Two names are one player when their folded names
// are the same. Never toLowerCase or toLocaleLowerCase: they keep "ß" and
// "ς", and the second depends on the reader's locale. Loaded by the page
// after case_folding.js, and by the tests under Node.
'use strict';

(function (root) {
  // foldName for a table of code point -> its folding (case_folding.js's
  // caseFolding).
  function makeFoldName(caseFolding) {
    return function foldName(name) {
      let folded = '';
      for (const c of String(name).normalize('NFC').replace(/\u2019/g, "'")) {
        const to = caseFolding.get(c.codePointAt(0));
        folded += to === undefined ? c : to;
      }
      return folded.normalize('NFC');
    };
  }

  const api = { makeFoldName };
  if (typeof module === 'object' && module.exports) {
    module.exports = api;
  } else {
    // The page's: by the table case_folding.js has set.
    api.foldName = (name) => makeFoldName(root.tuvoCaseFolding.caseFolding)(name);
    root.tuvoFoldName = api;
  }
})(typeof self !== 'undefined' ? self : globalThis);
