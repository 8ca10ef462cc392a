// Word list files: chosen with "Word list…" or dropped on the page, read by
// the core's own rules when the toy takes them from its queue, and what the
// core said of a list (or of a review round) shown in the list's report.
import { $ } from './dom.js';
import { toy, enqueue } from './toy.js';
import { showListReport } from './windows.js';
import { rememberList } from './records.js';

const reportLines = [];  // what the core said of the list being read

async function readListFile(file) {
  if (!file || !toy.on || !toy.core) return;
  const limit = toy.core._tuvo_list_read_limit();
  let bytes;
  try {
    bytes = new Uint8Array(await file.slice(0, limit).arrayBuffer());
  } catch (e) {
    showListReport(false, file.name + ' cannot be read', [file.name + ': the browser could not read this file']);
    return;
  }
  enqueue({ list: { name: file.name, bytes } });
}

// A line of the core's report on the list being read.
export const listLine = (problem, line) => { reportLines.push(line); };

// The core has read `list` (the one it took): `used` or not, with `count` words.
export function listRead(list, used, count) {
  // A class list is named by its id for the core (the record's list
  // column), and by its name to the child.
  const shown = list.shown || list.name;
  const lines = reportLines.splice(0)
    .map((line) => (line.startsWith(list.name + ':') ? shown + line.slice(list.name.length) : line));
  if (used) rememberList({ name: list.name, bytes: list.bytes, shown: list.shown });
  if (list.remembered) {
    // The list the player used last, again: said only where it has something to say.
    if (!used) {
      rememberList(null);
      showListReport(false, 'The word list used last (' + shown + ') cannot be used any more; ' +
                     'the toy plays its built-in words', lines);
    } else if (lines.length) {
      showListReport(true, 'Playing with the ' + count + ' words of ' + shown, lines);
    }
    return;
  }
  showListReport(used, used ? 'Playing with the ' + count + ' words of ' + shown
                            : 'The list ' + shown + ' was not used; the toy keeps its words', lines);
}

export function reviewRead(count, why) {
  if (count === 0) showListReport(false, 'No review round', [why + '.']);
}

// The file chooser and a file dropped anywhere on the page.
export function takeListFiles() {
  $('words-file').addEventListener('change', (event) => {
    readListFile(event.target.files[0]);
    event.target.value = '';
  });
  document.addEventListener('dragover', (event) => event.preventDefault());
  document.addEventListener('drop', (event) => {
    event.preventDefault();
    if (event.dataTransfer && event.dataTransfer.files.length) readListFile(event.dataTransfer.files[0]);
  });
}
