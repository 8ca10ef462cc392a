// The progress window's figures, read from the record's periods as the
// compiled core gives them (see progress_chart.js): the periods' names, the
// levels played, each line's points and the figures' table. It needs no
// page: progress_chart.js draws them, and Node loads it for the tests.

const kLevelColours = ['#1b7837', '#2166ac', '#b2182b', '#8c510a'];
const kMysteryColour = '#762a83';
const kMonths = ['Jan', 'Feb', 'Mar', 'Apr', 'May', 'Jun', 'Jul', 'Aug', 'Sep', 'Oct', 'Nov', 'Dec'];
const kDay = 86400000;
const kNotPlayed = '\u2013';
// A share's whole, in percent.
const kWhole = 100;

// Share of `part` in `whole` as a whole percentage, halves rounded up; none
// of none is 0.
function percent(part, whole) {
  return whole <= 0 ? 0 : Math.trunc((2 * kWhole * part + whole) / (2 * whole));
}

// "2026-12-01" as days since 1970-01-01; null for anything else.
function dayNumber(text) {
  const match = typeof text === 'string' && /^(\d{4})-(\d{2})-(\d{2})$/.exec(text);
  if (!match) return null;
  const [y, m, d] = match.slice(1).map(Number);
  const time = Date.UTC(y, m - 1, d);
  const date = new Date(time);
  if (date.getUTCFullYear() !== y || date.getUTCMonth() !== m - 1 || date.getUTCDate() !== d) return null;
  return Math.round(time / kDay);
}

function count(value) {
  return Number.isSafeInteger(value) && value >= 0 ? value : 0;
}

function pair(value) {
  const [a, b] = Array.isArray(value) ? value : [];
  return [count(a), count(b)];
}

// The input, checked: the player's name ('' for the player without a
// name), the periods that can be read, oldest first, and the note to show
// instead of the chart when there is none (the core's, if it gives one).
function readProgress(data) {
  const object = data !== null && typeof data === 'object' ? data : {};
  const player = typeof object.player === 'string' ? object.player : '';
  const periods = [];
  for (const p of Array.isArray(object.periods) ? object.periods : []) {
    if (p === null || typeof p !== 'object' || !['day', 'week', 'earlier'].includes(p.kind)) continue;
    const first = dayNumber(p.first), last = dayNumber(p.last);
    if (first === null || last === null || last < first) continue;
    const spell = [0, 1, 2, 3].map((level) => {
      const [played, rightFirst] = pair(Array.isArray(p.spell) ? p.spell[level] : null);
      return { played, rightFirst: Math.min(rightFirst, played) };
    });
    const [mysteryPlayed, won] = pair(p.mystery);
    periods.push({ kind: p.kind, first: p.first, last: p.last, firstDay: first, lastDay: last, spell,
                   mysteryPlayed, mysteryWon: Math.min(won, mysteryPlayed) });
  }
  const note = typeof object.note === 'string' && object.note.trim() ? object.note.trim() : null;
  return { player, periods, note };
}

// What the page shows when there is no period: the core's note, or the
// report's line for a player with no record.
function noRecordText(player, note) {
  if (note) return note;
  return player === '' ? "No record yet: no word has been played without a player's name."
                       : `No record yet for ${player}: no word has been played under this name.`;
}

// The window's title, as the desktop's.
function windowTitle(player) {
  return player === '' ? 'TUVO: progress' : `TUVO: progress of ${player}`;
}

function dateParts(dayNo) {
  const date = new Date(dayNo * kDay);
  return [date.getUTCDate(), kMonths[date.getUTCMonth()], date.getUTCFullYear()];
}

// A period's name on the chart's axis, a word a line ("13<br>Dec",
// "until<br>2<br>Mar", with "<br>2026" after the month when withYear).
function shortName(period, withYear) {
  const [d, month, year] = dateParts(period.kind === 'earlier' ? period.lastDay : period.firstDay);
  const day = withYear ? `${d}<br>${month}<br>${year}` : `${d}<br>${month}`;
  return period.kind === 'earlier' ? `until<br>${day}` : day;
}

// A period's name in the table, in full.
function fullName(period) {
  if (period.kind === 'day') return period.first;
  if (period.kind === 'week') return `week of ${period.first}`;
  return `${period.first} to ${period.last}`;
}

// The axis's labels: they must differ, and a day's date alone repeats a
// year later, so days far apart get their year. (The earlier days, summed
// up, come before twelve weeks and never repeat.)
function periodLabels(periods) {
  if (periods.length === 0) return [];
  const summed = periods[0].kind === 'earlier';
  const from = periods[Math.min(summed ? 1 : 0, periods.length - 1)];
  const withYear = periods[periods.length - 1].firstDay - from.firstDay > 300;
  return periods.map((p) => shortName(p, withYear));
}

function axisTitle(periods) {
  return periods.length > 0 && periods[periods.length - 1].kind === 'week' ? 'week, by its Monday' : 'day played';
}

// What the chart and the table show: Spell at each level played, and
// Mystery Word if played.
function columnsPlayed(periods) {
  const columns = [];
  for (let level = 0; level < 4; ++level) {
    if (!periods.some((p) => p.spell[level].played > 0)) continue;
    const letter = 'ABCD'[level];
    columns.push({ chartName: `Spell level ${letter}`, tableName: `Spell ${letter}\nright first try`, level });
  }
  if (periods.some((p) => p.mysteryPlayed > 0)) {
    columns.push({ chartName: 'Mystery Word', tableName: 'Mystery Word\ngames won', level: -1 });
  }
  return columns;
}

// The share a column scores in a period, of how many: [part, whole].
function score(period, column) {
  if (column.level < 0) return [period.mysteryWon, period.mysteryPlayed];
  const l = period.spell[column.level];
  return [l.rightFirst, l.played];
}

function chartTitle(columns) {
  const spell = columns.length > 0 && columns[0].level >= 0;
  const mystery = columns.length > 0 && columns[columns.length - 1].level < 0;
  if (spell && mystery) return 'Share right at the first try (Spell) and of games won (Mystery Word)';
  return mystery ? 'Mystery Word: share of games won' : 'Spell: share of words right at the first try';
}

// A line a column: its name, colour and dash, and a point [period's
// index, percentage] for each period in which it was played.
function series(periods, columns) {
  return columns.map((column) => {
    const points = [];
    periods.forEach((p, i) => {
      const [part, whole] = score(p, column);
      if (whole > 0) points.push([i, percent(part, whole)]);
    });
    return { name: column.chartName, colour: column.level < 0 ? kMysteryColour : kLevelColours[column.level],
             dashed: column.level < 0, points };
  });
}

// The table's text: a header, then a row a period, each cell as the
// desktop's table shows it ("2 of 3 (67 %)", or a dash when not played).
function figures(periods, columns) {
  const header = ['days', ...columns.map((c) => c.tableName)];
  const rows = periods.map((p) => [fullName(p), ...columns.map((c) => {
    const [part, whole] = score(p, c);
    return whole === 0 ? kNotPlayed : `${part} of ${whole} (${percent(part, whole)} %)`;
  })]);
  return { header, rows };
}

export {
  kNotPlayed, kWhole, readProgress, percent, noRecordText, windowTitle, shortName, fullName, periodLabels, axisTitle,
  columnsPlayed, chartTitle, series, figures,
};
