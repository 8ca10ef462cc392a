// The page's progress chart (web/progress_chart.js, its figures from
// web/progress_data.js) under Node, with no
// packages: its labels, lines and figures for the records the desktop's
// progress window is tested with (tests/progress/progress_test.cpp), the
// share rounded as the report rounds it, and the chart and table it builds,
// on a small stand-in for the document.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const path = require('node:path');
const web = path.join(__dirname, '..', '..', 'web');
const chart = { ...require(path.join(web, 'progress_data.js')), ...require(path.join(web, 'progress_chart.js')) };

// A period as the core gives it: spell is [played, rightFirst] for levels A to D.
function period(kind, first, last, spell = [], mystery = [0, 0]) {
  return { kind, first, last, spell: [0, 1, 2, 3].map((l) => spell[l] || [0, 0]), mystery };
}
const day = (date, spell, mystery) => period('day', date, date, spell, mystery);

// Zoë's three days: level A on 1 and 2 December, C on 2 and 13 December,
// Mystery Word won once on 2 December.
const zoe = {
  player: 'Zo\u00eb',
  periods: [day('2026-12-01', [[3, 2]]), day('2026-12-02', [[1, 0], [0, 0], [1, 1]], [1, 1]),
            day('2026-12-13', [[0, 0], [0, 0], [1, 0]])],
};

// A year of play: the days before the last twelve weeks, then the weeks.
function year() {
  const periods = [period('earlier', '2025-12-14', '2026-09-20', [[281, 187], [281, 188], [281, 187], [281, 187]], [281, 281])];
  for (let monday = Date.UTC(2026, 8, 21); monday <= Date.UTC(2026, 11, 7); monday += 7 * 86400000) {
    const first = new Date(monday).toISOString().slice(0, 10);
    const last = new Date(monday + 6 * 86400000).toISOString().slice(0, 10);
    periods.push(period('week', first, last, [[7, 5], [7, 4], [7, 5], [7, 7]], [7, 7]));
  }
  return { player: 'Zo\u00eb', periods };
}

function read(data) {
  const { periods } = chart.readProgress(data);
  return { periods, columns: chart.columnsPlayed(periods) };
}

test('the share is a whole percentage, halves rounded up, as the report rounds it', () => {
  const cases = [[1, 8, 13], [2, 3, 67], [1, 3, 33], [0, 0, 0], [7, 7, 100], [1, 2, 50], [5, 8, 63], [3, 8, 38],
                 [0, 5, 0], [1, 200, 1], [1, 201, 0], [199, 200, 100], [397, 400, 99]];
  for (const [part, whole, share] of cases) assert.strictEqual(chart.percent(part, whole), share, `${part} of ${whole}`);
  // Against exact integer arithmetic, for every share of up to 300.
  for (let whole = 1; whole <= 300; ++whole) {
    for (let part = 0; part <= whole; ++part) {
      const exact = Number((200n * BigInt(part) + BigInt(whole)) / (2n * BigInt(whole)));
      assert.strictEqual(chart.percent(part, whole), exact);
    }
  }
});

test('a line for each level played and for Mystery Word, a point a day played, as the desktop draws them', () => {
  const { periods, columns } = read(zoe);
  assert.deepStrictEqual(chart.series(periods, columns).map((s) => [s.name, s.colour, s.dashed, s.points]), [
    ['Spell level A', '#1b7837', false, [[0, 67], [1, 0]]],
    ['Spell level C', '#b2182b', false, [[1, 100], [2, 0]]],
    ['Mystery Word', '#762a83', true, [[1, 100]]],
  ]);
  assert.deepStrictEqual(chart.periodLabels(periods), ['1<br>Dec', '2<br>Dec', '13<br>Dec']);
  assert.strictEqual(chart.axisTitle(periods), 'day played');
  assert.strictEqual(chart.chartTitle(columns), 'Share right at the first try (Spell) and of games won (Mystery Word)');
  assert.strictEqual(chart.windowTitle('Zo\u00eb'), 'TUVO: progress of Zo\u00eb');
  assert.strictEqual(chart.windowTitle(''), 'TUVO: progress');
  const { header, rows } = chart.figures(periods, columns);
  assert.deepStrictEqual([header, ...rows], [
    ['days', 'Spell A\nright first try', 'Spell C\nright first try', 'Mystery Word\ngames won'],
    ['2026-12-01', '2 of 3 (67 %)', '\u2013', '\u2013'],
    ['2026-12-02', '0 of 1 (0 %)', '1 of 1 (100 %)', '1 of 1 (100 %)'],
    ['2026-12-13', '\u2013', '0 of 1 (0 %)', '\u2013'],
  ]);
});

test('the chart names what was played: Spell alone, Mystery Word alone, or both', () => {
  const cases = [
    [[day('2026-12-02', [], [2, 1])], 'Mystery Word: share of games won', [['2026-12-02', '1 of 2 (50 %)']]],
    [[day('2026-12-02', [[0, 0], [4, 1]])], 'Spell: share of words right at the first try', [['2026-12-02', '1 of 4 (25 %)']]],
  ];
  for (const [input, title, rows] of cases) {
    const { periods, columns } = read({ player: 'Ben', periods: input });
    assert.strictEqual(chart.chartTitle(columns), title);
    assert.deepStrictEqual(chart.figures(periods, columns).rows, rows);
  }
  const { periods, columns } = read({ player: 'Ben', periods: [day('2026-12-02', [], [2, 1])] });
  assert.deepStrictEqual(chart.series(periods, columns).map((s) => s.points), [[[0, 50]]]);
});

test('a year of play is the days before the last twelve weeks, then the weeks by their Monday', () => {
  const { periods, columns } = read(year());
  const labels = chart.periodLabels(periods);
  assert.strictEqual(labels.length, 13);
  assert.strictEqual(labels[0], 'until<br>20<br>Sep');
  assert.strictEqual(labels[12], '7<br>Dec');
  assert.strictEqual(chart.axisTitle(periods), 'week, by its Monday');
  for (const s of chart.series(periods, columns)) assert.strictEqual(s.points.length, 13);
  const rows = chart.figures(periods, columns).rows;
  assert.strictEqual(rows.length, 13);
  assert.strictEqual(rows[0][0], '2025-12-14 to 2026-09-20');
  assert.strictEqual(rows[12][0], 'week of 2026-12-07');
  assert.strictEqual(rows[12][5], '7 of 7 (100 %)');
  assert.strictEqual(rows[0][1], '187 of 281 (67 %)');
});

test('days far apart get their year on the axis, so that no two labels are the same', () => {
  const cases = [
    [['2025-01-05', '2026-12-13'], ['5<br>Jan<br>2025', '13<br>Dec<br>2026']],
    [['2026-02-15', '2026-12-13'], ['15<br>Feb<br>2026', '13<br>Dec<br>2026']],  // 301 days apart
    [['2026-02-16', '2026-12-13'], ['16<br>Feb', '13<br>Dec']],                  // 300 days apart
  ];
  for (const [dates, labels] of cases) {
    const { periods } = read({ periods: dates.map((d) => day(d, [[1, 1]])) });
    assert.deepStrictEqual(chart.periodLabels(periods), labels);
  }
});

test('with no period the page says why, as the report does, and draws nothing', () => {
  const cases = [
    [{ player: 'Ben', periods: [] }, 'No record yet for Ben: no word has been played under this name.'],
    [{ player: '', periods: [] }, "No record yet: no word has been played without a player's name."],
    [{ player: 'Ben', periods: [], note: 'The record of Ben holds no line that can be read: 2 lines skipped.\n' },
     'The record of Ben holds no line that can be read: 2 lines skipped.'],
    [null, "No record yet: no word has been played without a player's name."],
    [{ player: 'Ben', periods: 'none' }, 'No record yet for Ben: no word has been played under this name.'],
  ];
  for (const [data, text] of cases) {
    assert.deepStrictEqual(chart.renderProgress(new FakeDocument(), data), { chart: null, table: null, empty: text });
  }
});

test('periods that cannot be read are left out, and counts that are no counts are none', () => {
  const { periods } = chart.readProgress({ periods: [
    day('2026-02-30', [[1, 1]]), period('month', '2026-12-01', '2026-12-01', [[1, 1]]),
    period('week', '2026-12-07', '2026-12-01', [[1, 1]]), null, 'x',
    day('2026-12-01', [[3, 5], [-1, 0], ['2', 1], [1.5, 1]], [2, 'x']),
  ] });
  assert.strictEqual(periods.length, 1);
  assert.deepStrictEqual(periods[0].spell.map((l) => [l.played, l.rightFirst]), [[3, 3], [0, 0], [0, 0], [0, 0]]);
  assert.deepStrictEqual([periods[0].mysteryPlayed, periods[0].mysteryWon], [2, 0]);
});

// ---- a stand-in for the document: elements, attributes and text ----------
class FakeNode {
  constructor(name, ns) {
    this.name = name;
    this.ns = ns;
    this.attributes = new Map();
    this.children = [];
  }
  setAttribute(key, value) { this.attributes.set(key, String(value)); }
  getAttribute(key) { return this.attributes.has(key) ? this.attributes.get(key) : null; }
  appendChild(child) { this.children.push(child); return child; }
  set textContent(text) { this.children = [{ text: String(text) }]; }
  get textContent() { return this.children.map((c) => (c.text !== undefined ? c.text : c.textContent)).join(''); }
  all(name) {
    const found = [];
    for (const c of this.children) {
      if (c instanceof FakeNode) {
        if (c.name === name) found.push(c);
        found.push(...c.all(name));
      }
    }
    return found;
  }
  every(visit) {
    visit(this);
    for (const c of this.children) if (c instanceof FakeNode) c.every(visit);
  }
}
class FakeDocument {
  createElementNS(ns, name) { return new FakeNode(name, ns); }
  createElement(name) { return new FakeNode(name, 'html'); }
  createTextNode(text) { return { text }; }
}

test('the chart is SVG with a name, its lines and legend, drawn without style attributes', () => {
  const { chart: svg, table, empty } = chart.renderProgress(new FakeDocument(), zoe, { width: 640 });
  assert.strictEqual(empty, null);
  assert.strictEqual(svg.ns, 'http://www.w3.org/2000/svg');
  assert.strictEqual(svg.getAttribute('role'), 'img');
  assert.strictEqual(svg.children[0].name, 'title');
  assert.strictEqual(svg.children[0].textContent, 'Share right at the first try (Spell) and of games won (Mystery Word)');
  svg.every((node) => assert.strictEqual(node.getAttribute('style'), null, `a style attribute on ${node.name}`));
  // Lines of two points or more, the dashed one Mystery Word's; a point each.
  const lines = svg.all('polyline');
  assert.strictEqual(lines.length, 2);
  const groups = svg.all('g').filter((g) => g.getAttribute('class') === 'progress-line');
  assert.deepStrictEqual(groups.map((g) => [g.getAttribute('stroke'), g.all('circle').length]),
                         [['#1b7837', 2], ['#b2182b', 2], ['#762a83', 1]]);
  const points = groups.flatMap((g) => g.all('circle').map((c) => c.all('title')[0].textContent));
  assert.deepStrictEqual(points, ['Spell level A, 1 Dec: 67 %', 'Spell level A, 2 Dec: 0 %', 'Spell level C, 2 Dec: 100 %',
                                  'Spell level C, 13 Dec: 0 %', 'Mystery Word, 2 Dec: 100 %']);
  const texts = svg.all('text').map((t) => t.textContent);
  for (const expected of ['0 %', '20 %', '100 %', 'day played', 'Spell level A', 'Spell level C', 'Mystery Word', '13Dec']) {
    assert.ok(texts.includes(expected), `no text ${JSON.stringify(expected)} in ${JSON.stringify(texts)}`);
  }
  assert.ok(svg.all('line').some((l) => l.getAttribute('stroke-dasharray')), 'the legend shows the dashed line');

  // The table: a caption, the header in two lines a column, a row header a period.
  assert.strictEqual(table.all('caption')[0].textContent, 'Progress, period by period');
  const rows = table.all('tr');
  assert.deepStrictEqual(rows.map((r) => r.children.map((c) => c.textContent)), [
    ['days', 'Spell Aright first try', 'Spell Cright first try', 'Mystery Wordgames won'],
    ['2026-12-01', '2 of 3 (67 %)', '\u2013not played', '\u2013not played'],
    ['2026-12-02', '0 of 1 (0 %)', '1 of 1 (100 %)', '1 of 1 (100 %)'],
    ['2026-12-13', '\u2013not played', '0 of 1 (0 %)', '\u2013not played'],
  ]);
  assert.strictEqual(rows[1].children[0].name, 'th');
  assert.strictEqual(rows[1].children[2].children[0].getAttribute('aria-hidden'), 'true');
});

test('on a phone the chart is drawn at its width, its text as large, the axis labels thinned where they do not fit', () => {
  for (const width of [280, 320, 390, 1024]) {
    for (const data of [zoe, year(), { periods: Array.from({ length: 14 }, (_, i) => day(`2026-11-${10 + i}`, [[1, 1]])) }]) {
      const { chart: svg } = chart.renderProgress(new FakeDocument(), data, { width });
      const [, , w, h] = svg.getAttribute('viewBox').split(' ').map(Number);
      assert.strictEqual(w, width);
      assert.ok(Number(svg.getAttribute('font-size')) >= 11);
      // Every text inside the picture.
      svg.every((node) => {
        for (const key of ['x', 'x1', 'x2', 'cx']) {
          if (node.getAttribute(key) !== null) assert.ok(Number(node.getAttribute(key)) >= 0 && Number(node.getAttribute(key)) <= w);
        }
        for (const key of ['y', 'y1', 'y2', 'cy']) {
          if (node.getAttribute(key) !== null) assert.ok(Number(node.getAttribute(key)) >= 0 && Number(node.getAttribute(key)) <= h);
        }
      });
      // The axis labels shown do not run into each other: at least one
      // label's width apart, the latest always shown.
      const { periods, columns } = read(data);
      const at = chart.layout(periods, columns, width);
      const shown = periods.map((_, i) => i).filter((i) => (periods.length - 1 - i) % at.every === 0);
      assert.ok(shown.includes(periods.length - 1));
      for (const i of shown) {
        assert.ok(at.x(i) - at.labelWidth / 2 >= 0 && at.x(i) + at.labelWidth / 2 <= w, `the label of ${i} at ${width} px`);
      }
      for (let k = 1; k < shown.length; ++k) assert.ok(at.x(shown[k]) - at.x(shown[k - 1]) >= at.labelWidth + 6);
    }
  }
});

test('under the chart, the words missed most in the last 30 days, as the desktop lists them', () => {
  const days = { recent: ['2026-11-14', '2026-12-13'] };
  const part = chart.renderMissed(new FakeDocument(), { ...days, missed: [['CAT', 3, '2026-12-12'], ["DON'T", 1, '2026-12-01']] });
  assert.strictEqual(part.all('h3')[0].textContent, 'Spell words missed most in the last 30 days (2026-11-14 to 2026-12-13)');
  assert.deepStrictEqual(part.all('th').map((c) => c.textContent), ['word', 'missed', 'last missed']);
  assert.deepStrictEqual(part.all('tr').slice(1).map((r) => r.all('td').map((c) => c.textContent)),
                         [['CAT', '3 times', '2026-12-12'], ["DON'T", 'once', '2026-12-01']]);
  const none = chart.renderMissed(new FakeDocument(), { ...days, missed: [] });
  assert.strictEqual(none.all('p')[0].textContent, 'No word missed in the last 30 days.');
  assert.strictEqual(chart.renderMissed(new FakeDocument(), { periods: [] }), null);
});
