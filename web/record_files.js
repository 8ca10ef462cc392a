// What the bar does with the player's record: the report and the progress
// window as the desktop shows them (computed by the compiled core), a review
// round of the missed words, and the record saved as or taken from the
// desktop's record file.
import { $ } from './dom.js';
import { renderProgress, renderMissed, windowTitle } from './progress_chart.js';
import { toy, enqueue, loadCore, withBytes, coreText, recordCall } from './toy.js';
import { openWindow, showListReport } from './windows.js';
import { records, openStore, recordText, recordLines, storageTrouble } from './records.js';

const kOpenedRun = 10000;  // lines of an opened record kept in one transaction

export async function showReport() {
  const text = await recordText(records.player);
  const report = recordCall('tuvo_record_report', new TextEncoder().encode(text), records.player.shown);
  $('report-title').textContent = records.player.shown ? 'Report: ' + records.player.shown : 'Report';
  $('report-text').textContent = report;
  openWindow('report');
}

// The progress window: the chart at the window's width, drawn again when
// that changes, and the figures as a table that scrolls sideways on a phone.
let progressResize = null;
export async function showProgress() {
  const text = await recordText(records.player);
  const data = JSON.parse(recordCall('tuvo_record_progress', new TextEncoder().encode(text), records.player.shown));
  const body = $('progress-body');
  let drawnAt = -1;
  const draw = () => {
    const width = body.clientWidth;
    if (width === drawnAt || !$('progress').open) return;
    drawnAt = width;
    const drawn = renderProgress(document, data, { width });
    if (drawn.empty) {
      const line = document.createElement('p');
      line.textContent = drawn.empty;
      body.replaceChildren(line);
      return;
    }
    const figures = document.createElement('div');
    figures.className = 'progress-table';
    figures.tabIndex = 0;  // a region that scrolls is reached by the keyboard too
    figures.setAttribute('role', 'region');
    figures.setAttribute('aria-label', 'Progress, period by period');
    figures.appendChild(drawn.table);
    body.replaceChildren(drawn.chart, figures, ...[renderMissed(document, data)].filter(Boolean));
  };
  $('progress-title').textContent = windowTitle(data.player);
  openWindow('progress');
  draw();
  if (progressResize) progressResize.disconnect();
  if ('ResizeObserver' in window) {
    progressResize = new ResizeObserver(draw);
    progressResize.observe(body);
  }
}

export async function startReview() {
  if (!toy.on) return;
  const text = await recordText(records.player);
  enqueue({ review: { name: records.player.shown, bytes: new TextEncoder().encode(text) } });
}

// Downloads the player's record as the file the desktop keeps.
export async function saveRecord() {
  const text = await recordText(records.player);
  const link = document.createElement('a');
  link.href = URL.createObjectURL(new Blob([text], { type: 'text/tab-separated-values' }));
  link.download = (records.player.shown ? records.player.shown + ' ' : '') + 'record.tsv';
  document.body.appendChild(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(link.href), 60000);
}

const megabytes = (bytes) => (bytes / 1048576).toLocaleString('en', { maximumFractionDigits: 1 }) + ' MB';
const lines = (n) => n + (n === 1 ? ' line' : ' lines');

// Takes a record file into the player's record: only the lines it does not
// hold already (byte for byte), in the file's order.
export async function openRecord(file) {
  if (!file) return;
  await Promise.all([openStore(), loadCore()]);
  const core = toy.core;
  const refuse = (why, more) => showListReport(false, 'The record ' + file.name + ' was not opened', [why, ...(more || [])]);
  const limit = core._tuvo_record_read_limit();
  if (file.size > limit) {
    refuse(file.name + ' is ' + megabytes(file.size) + '; a record is at most ' + megabytes(limit) + ', so this is none');
    return;
  }
  let reading;
  try {
    const bytes = new Uint8Array(await file.arrayBuffer());
    reading = JSON.parse(coreText(withBytes(bytes, (at, size) => core._tuvo_record_read(at, size))));
  } catch (e) {
    refuse(file.name + ': the browser could not read this file');
    return;
  }
  const warnings = reading.warnings.map((w) => w.replace(/^record:/, file.name + ':'));
  if (reading.format > 1) {
    refuse(file.name + ' was written by a newer TUVO (record format ' + reading.format + '); nothing of it was added', warnings);
    return;
  }
  if (reading.lines.length === 0) {
    refuse(reading.format === 0 && reading.skipped > 0
      ? file.name + ' is not a TUVO record: no line of it could be read'
      : file.name + ' holds no word played', warnings);
    return;
  }
  const key = records.player.key;
  const held = new Set(await recordLines(key));
  const added = reading.lines.filter((line) => !held.has(line));
  try {
    // Marked as opened: words judged elsewhere, which a class's push passes over.
    for (let at = 0; at < added.length; at += kOpenedRun) await records.store.append(key, added.slice(at, at + kOpenedRun), true);
  } catch (e) {
    refuse('The record could not be kept: ' + storageTrouble(e), []);
    return;
  }
  const said = [];
  if (reading.lines.length > added.length) said.push((reading.lines.length - added.length) + ' of its lines were in the record already.');
  if (reading.skipped > 0) said.push(lines(reading.skipped) + ' could not be read and ' + (reading.skipped === 1 ? 'was' : 'were') + ' skipped.');
  showListReport(true, 'Added ' + lines(added.length) + ' of ' + file.name + ' to the record of ' +
                 (records.player.shown || 'the player without a name'), said.concat(warnings));
}
