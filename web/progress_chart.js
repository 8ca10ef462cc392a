// The progress chart as the desktop's progress window draws it, as plain SVG:
// the share of Spell words right at the first try, a line a level played, and
// of Mystery Word games won, a point a period (a day, a week, or the days
// before the weeks shown), with the same figures as a table for screen
// readers. Its input is the record's periods as the compiled core gives them:
//   {"player": "Ann", "periods": [{"kind": "day" | "week" | "earlier",
//     "first": "2026-12-01", "last": "2026-12-07",
//     "spell": [[played, rightFirst], ... levels A to D], "mystery": [played, won]}]}
// Everything is built with DOM calls (the player's name is text, never markup)
// and drawn with presentation attributes, which the page's
// Content-Security-Policy allows where it forbids style attributes. Used by
// the page's progress window, and by the tests under Node.
import {
  kNotPlayed, kWhole, readProgress, noRecordText, windowTitle, periodLabels, axisTitle, columnsPlayed, chartTitle, series, figures,
} from './progress_data.js';

// The chart's own colours: text dark enough on white for small print (over
// 9:1), the grid faint, the axes between.
const kText = '#303036';
const kGrid = '#dcdcdc';
const kAxis = '#8c8c8c';

// ---- drawing ----------------------------------------------------------------

// A width estimate of `text` in a sans-serif face of `size` px: the chart
// is laid out before it is in the document, and under Node.
function textWidth(text, size, bold) {
  let units = 0;
  for (const c of text) {
    units += /[il.,:;'|!()\s]/.test(c) ? 0.3 : /[mwMW%]/.test(c) ? 0.85 : /[A-Z0-9]/.test(c) ? 0.64 : 0.54;
  }
  return units * size * (bold ? 1.08 : 1);
}

// `text` broken at spaces into lines of at most `width` px.
function wrap(text, width, size, bold) {
  const lines = [];
  let line = '';
  for (const word of text.split(' ')) {
    const longer = line ? `${line} ${word}` : word;
    if (line && textWidth(longer, size, bold) > width) {
      lines.push(line);
      line = word;
    } else {
      line = longer;
    }
  }
  if (line) lines.push(line);
  return lines;
}

// Where everything goes on a chart `width` CSS px wide: the chart is drawn
// at that size, so its text is as large on a phone as on a laptop; the page
// draws it again when its width changes.
function layout(periods, columns, width) {
  const w = Math.max(256, Math.round(Number.isFinite(width) ? width : 640));
  const font = w < 480 ? 11 : 12;
  const titleFont = font + 2;
  const pad = 8;
  const title = wrap(chartTitle(columns), w - 2 * pad, titleFont, true);
  const plotTop = pad + title.length * Math.round(titleFont * 1.3) + 12;
  const left = pad + Math.ceil(textWidth('100 %', font)) + 10;
  const plotHeight = Math.min(300, Math.max(180, Math.round(w * 0.4)));
  const bottom = plotTop + plotHeight;
  const n = Math.max(periods.length, 1);
  const labels = periodLabels(periods).map((l) => l.split('<br>'));
  const labelWidth = Math.max(0, ...labels.flat().map((t) => textWidth(t, font)));
  // A column a period, the latest one's label inside the picture.
  const column = Math.min((w - pad - 4 - left) / n, (w - pad - labelWidth / 2 - left) / (n - 0.5));
  const right = left + n * column;
  // Where the labels do not fit a column each, every so many is shown,
  // counted back from the latest; the table names them all.
  const every = Math.max(1, Math.ceil((labelWidth + 6) / column));
  const lineHeight = Math.round(font * 1.25);
  const labelLines = Math.max(1, ...labels.map((l) => l.length));
  const axisTitleY = bottom + 8 + labelLines * lineHeight + lineHeight;
  // The legend: a sample of each line and its name, in rows as wide as fit.
  const legend = [];
  const sample = 28, gap = 6, spacing = 16;
  let row = [], rowWidth = 0;
  for (const s of series(periods, columns)) {
    const itemWidth = sample + gap + textWidth(s.name, font);
    if (row.length && rowWidth + spacing + itemWidth > w - 2 * pad) {
      legend.push({ items: row, width: rowWidth });
      row = [];
      rowWidth = 0;
    }
    rowWidth += (row.length ? spacing : 0) + itemWidth;
    row.push({ series: s, width: itemWidth });
  }
  if (row.length) legend.push({ items: row, width: rowWidth });
  const legendTop = axisTitleY + Math.round(font * 1.2);
  const legendRow = Math.round(font * 1.8);
  const height = legendTop + legend.length * legendRow + pad;
  return {
    width: w, height, font, titleFont, pad, title, plotTop, bottom, left, right, labels, labelWidth, every, lineHeight,
    axisTitleY, legend, legendTop, legendRow, sample, gap, spacing,
    x: (i) => left + (i + 0.5) * column,
    y: (value) => plotTop + plotHeight * (1 - value / kWhole),
  };
}

const kSvg = 'http://www.w3.org/2000/svg';

function element(document, name, attributes, parent, text) {
  const node = document.createElementNS(kSvg, name);
  for (const [key, value] of Object.entries(attributes)) node.setAttribute(key, String(value));
  if (text !== undefined) node.textContent = text;
  if (parent) parent.appendChild(node);
  return node;
}

function round(value) {
  return Math.round(value * 10) / 10;
}

function drawChart(document, periods, columns, width) {
  const at = layout(periods, columns, width);
  const lines = series(periods, columns);
  const svg = element(document, 'svg', {
    viewBox: `0 0 ${at.width} ${at.height}`, width: '100%', role: 'img', class: 'progress-chart',
    'font-family': 'sans-serif', 'font-size': at.font, fill: kText,
  });
  // Its name and description for a screen reader, which reads the table.
  element(document, 'title', {}, svg, chartTitle(columns));
  element(document, 'desc', {}, svg, 'A chart; the table has the same figures.');
  element(document, 'rect', { x: 0, y: 0, width: at.width, height: at.height, fill: '#ffffff' }, svg);

  const title = element(document, 'text', { x: at.width / 2, y: at.pad + at.titleFont, 'text-anchor': 'middle',
                                              'font-size': at.titleFont, 'font-weight': 'bold' }, svg);
  at.title.forEach((line, i) => {
    element(document, 'tspan', { x: at.width / 2, dy: i === 0 ? 0 : Math.round(at.titleFont * 1.3) }, title, line);
  });

  // The share axis: 0 % to 100 % in five steps, a grid line each.
  const grid = element(document, 'g', { stroke: kGrid, 'stroke-width': 1 }, svg);
  const shares = element(document, 'g', { 'text-anchor': 'end' }, svg);
  for (let value = 0; value <= kWhole; value += kWhole / 5) {
    const y = round(at.y(value));
    if (value > 0) element(document, 'line', { x1: at.left, x2: at.right, y1: y, y2: y }, grid);
    element(document, 'text', { x: at.left - 6, y, dy: '0.35em' }, shares, `${value} %`);
  }
  const axes = element(document, 'g', { stroke: kAxis, 'stroke-width': 1 }, svg);
  element(document, 'line', { x1: at.left, x2: at.left, y1: at.plotTop, y2: at.bottom }, axes);
  element(document, 'line', { x1: at.left, x2: at.right, y1: at.bottom, y2: at.bottom }, axes);

  // The periods' axis: a tick a period, its name under it.
  const names = element(document, 'g', { 'text-anchor': 'middle' }, svg);
  at.labels.forEach((label, i) => {
    const x = round(at.x(i));
    element(document, 'line', { x1: x, x2: x, y1: at.bottom, y2: at.bottom + 4 }, axes);
    if ((at.labels.length - 1 - i) % at.every !== 0) return;
    const text = element(document, 'text', { x, y: at.bottom + 8 + at.font }, names);
    label.forEach((line, j) => element(document, 'tspan', { x, dy: j === 0 ? 0 : at.lineHeight }, text, line));
  });
  element(document, 'text', { x: round((at.left + at.right) / 2), y: at.axisTitleY, 'text-anchor': 'middle' },
          svg, axisTitle(periods));

  // The lines, each point marked.
  const labels = periodLabels(periods).map((l) => l.replace(/<br>/g, ' '));
  for (const s of lines) {
    const group = element(document, 'g', { stroke: s.colour, fill: s.colour, class: 'progress-line' }, svg);
    const stroke = { fill: 'none', 'stroke-width': 2.5, 'stroke-linejoin': 'round', 'stroke-linecap': 'round' };
    if (s.dashed) stroke['stroke-dasharray'] = '10 5';
    if (s.points.length > 1) {
      element(document, 'polyline', {
        ...stroke, points: s.points.map(([i, v]) => `${round(at.x(i))},${round(at.y(v))}`).join(' '),
      }, group);
    }
    for (const [i, v] of s.points) {
      const point = element(document, 'circle', { cx: round(at.x(i)), cy: round(at.y(v)), r: 3.75, stroke: 'none' }, group);
      element(document, 'title', {}, point, `${s.name}, ${labels[i]}: ${v} %`);
    }
  }

  // The legend under it all, its rows centred.
  at.legend.forEach((row, r) => {
    let x = (at.width - row.width) / 2;
    const y = at.legendTop + r * at.legendRow + at.font / 2;
    for (const item of row.items) {
      const s = item.series;
      const mark = element(document, 'g', { stroke: s.colour, fill: s.colour }, svg);
      const line = { x1: round(x), x2: round(x + at.sample), y1: round(y), y2: round(y), 'stroke-width': 2.5 };
      if (s.dashed) line['stroke-dasharray'] = '6 3';
      element(document, 'line', line, mark);
      element(document, 'circle', { cx: round(x + at.sample / 2), cy: round(y), r: 3.75, stroke: 'none' }, mark);
      element(document, 'text', { x: round(x + at.sample + at.gap), y: round(y), dy: '0.35em' }, svg, s.name);
      x += item.width + at.spacing;
    }
  });
  return svg;
}

function drawTable(document, periods, columns) {
  const { header, rows } = figures(periods, columns);
  const table = document.createElement('table');
  table.setAttribute('class', 'progress-figures');
  const caption = document.createElement('caption');
  caption.textContent = 'Progress, period by period';
  table.appendChild(caption);
  const head = document.createElement('thead');
  const headRow = document.createElement('tr');
  for (const name of header) {
    const th = document.createElement('th');
    th.setAttribute('scope', 'col');
    name.split('\n').forEach((part, i) => {
      if (i > 0) th.appendChild(document.createElement('br'));
      th.appendChild(document.createTextNode(part));
    });
    headRow.appendChild(th);
  }
  head.appendChild(headRow);
  table.appendChild(head);
  const body = document.createElement('tbody');
  for (const row of rows) {
    const tr = document.createElement('tr');
    row.forEach((text, c) => {
      const cell = document.createElement(c === 0 ? 'th' : 'td');
      if (c === 0) {
        cell.setAttribute('scope', 'row');
        cell.textContent = text;
      } else if (text === kNotPlayed) {
        // A dash to the eye, words to a screen reader.
        const dash = document.createElement('span');
        dash.setAttribute('aria-hidden', 'true');
        dash.textContent = text;
        const words = document.createElement('span');
        words.setAttribute('class', 'quiet');
        words.textContent = 'not played';
        cell.appendChild(dash);
        cell.appendChild(words);
      } else {
        cell.textContent = text;
      }
      tr.appendChild(cell);
    });
    body.appendChild(tr);
  }
  table.appendChild(body);
  return table;
}

// The chart (an SVG element `options.width` CSS px wide, 640 if not given;
// it scales to its box) and its figures as a table, for `data` as the core
// gives it; with no period, neither, and `empty` the text to show instead.
function renderProgress(document, data, options) {
  const { player, periods, note } = readProgress(data);
  if (periods.length === 0) return { chart: null, table: null, empty: noRecordText(player, note) };
  const columns = columnsPlayed(periods);
  const width = options && options.width;
  return { chart: drawChart(document, periods, columns, width), table: drawTable(document, periods, columns), empty: null };
}

// The words missed most in the last 30 days, as the desktop's progress
// window lists them under its chart: a heading, a table (or a line saying
// there is none) and what a miss is. Null when the data holds no such list.
function renderMissed(document, data) {
  if (!data || !Array.isArray(data.missed) || !Array.isArray(data.recent) || data.recent.length !== 2) return null;
  const part = document.createElement('section');
  const heading = document.createElement('h3');
  heading.textContent = `Spell words missed most in the last ${daysBetween(data.recent) + 1} days ` +
                        `(${data.recent[0]} to ${data.recent[1]})`;
  part.appendChild(heading);
  const missed = data.missed.filter((m) => Array.isArray(m) && m.length === 3);
  if (missed.length === 0) {
    const none = document.createElement('p');
    none.textContent = `No word missed in the last ${daysBetween(data.recent) + 1} days.`;
    part.appendChild(none);
  } else {
    const table = document.createElement('table');
    table.setAttribute('class', 'progress-missed');
    const add = (parent, name, text) => {
      const node = document.createElement(name);
      if (text !== undefined) node.textContent = text;
      return parent.appendChild(node);
    };
    const head = add(add(table, 'thead'), 'tr');
    for (const title of ['word', 'missed', 'last missed']) add(head, 'th', title).setAttribute('scope', 'col');
    const body = add(table, 'tbody');
    for (const [word, times, last] of missed) {
      const row = add(body, 'tr');
      for (const text of [String(word), times === 1 ? 'once' : `${times} times`, String(last)]) add(row, 'td', text);
    }
    part.appendChild(table);
  }
  const meaning = document.createElement('p');
  meaning.textContent = 'A word is missed when the toy spelled it out, or it was right only at the second try.';
  part.appendChild(meaning);
  return part;
}

// The days from the first of `span` ([first, last], YYYY-MM-DD) to its last.
function daysBetween(span) {
  return Math.round((Date.parse(span[1] + 'T00:00:00Z') - Date.parse(span[0] + 'T00:00:00Z')) / 86400000);
}

export { renderProgress, renderMissed, windowTitle, layout };
