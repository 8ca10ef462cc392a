// A player's name as the desktop compares names (records/players.h): in NFC,
// a typographic apostrophe made plain, each character case-folded in full by
// the table the build writes from ICU (case_folding.js's caseFolding), then
// in NFC again. Two names are one player when their folded names
// are the same. Never toLowerCase or toLocaleLowerCase: they keep "ß" and
// "ς", and the second depends on the reader's locale. Used by the page's
// players, and by the tests under Node.

// foldName for a table of code point -> its folding (case_folding.js's
// caseFolding).
export function makeFoldName(caseFolding) {
  return function foldName(name) {
    let folded = '';
    for (const c of String(name).normalize('NFC').replace(/\u2019/g, "'")) {
      const to = caseFolding.get(c.codePointAt(0));
      folded += to === undefined ? c : to;
    }
    return folded.normalize('NFC');
  };
}

const kAllowed = "a player's name has letters, digits, spaces, hyphens and apostrophes only";
const kNeedsOne = "a player's name needs at least one letter or digit";

// `text` as a message may show it: each control character written as the
// \xHH escapes of its UTF-8 bytes, as the desktop writes them.
function printable(text) {
  return text.replace(/[\u0000-\u001f\u007f-\u009f]/g, (c) =>
    [...new TextEncoder().encode(c)].map((b) => '\\x' + b.toString(16).padStart(2, '0')).join(''));
}
const quoted = (typed) => '"' + printable(typed) + '"';

// A player's name checked as the desktop checks it: { name: { shown, key } }
// or { problem }, a sentence that quotes the name and says what a name may
// hold. 1 to maxLength characters, each a letter (with the marks written on
// letters), a digit, a space, a hyphen or an apostrophe; at least one letter
// or digit; no space first or last. `maxLength` is the table's
// (case_folding.js, from the desktop's own rule).
export function makeCheckPlayerName(foldName, maxLength) {
  return function checkPlayerName(typed) {
    typed = String(typed);
    if (typed === '') return { problem: kNeedsOne };
    const name = typed.normalize('NFC').replace(/\u2019/g, "'");
    let count = 0;
    let afterLetter = false;
    let letterOrDigit = false;
    for (const c of name) {
      ++count;
      const letter = /\p{L}/u.test(c);
      const mark = afterLetter && /\p{M}/u.test(c);
      const digit = /\p{Nd}/u.test(c);
      if (!(letter || mark || digit || c === ' ' || c === '-' || c === "'")) {
        if (/[\p{Cc}\p{Cf}]/u.test(c)) return { problem: 'the name has a control character; ' + kAllowed };
        return { problem: quoted(typed) + " has '" + c + "'; " + kAllowed };
      }
      afterLetter = letter || mark;
      letterOrDigit = letterOrDigit || letter || digit;
    }
    if (count > maxLength) {
      return { problem: quoted(typed) + ' has ' + count + " characters; a player's name has at most " + maxLength };
    }
    if (name.startsWith(' ')) return { problem: quoted(typed) + " starts with a space; a player's name may not" };
    if (name.endsWith(' ')) return { problem: quoted(typed) + " ends with a space; a player's name may not" };
    if (!letterOrDigit) return { problem: quoted(typed) + ' has no letter or digit; ' + kNeedsOne };
    return { name: { shown: name, key: foldName(name) } };
  };
}
