// The progress window: the module behind progress_module.h. Everything Qt
// Charts is here, so that only this module links it.
#include <QAccessible>
#include <QAccessibleWidget>
#include <QDate>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QKeySequence>
#include <QLabel>
#include <QPainter>
#include <QShortcut>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>
#include <QWidget>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <QtCharts/QCategoryAxis>
#include <QtCharts/QLineSeries>
#include <QtCharts/QValueAxis>
#include <algorithm>
#include <cstdio>
#include <utility>
#include <vector>

#include "progress/progress_module.h"
#include "records/disk_file.h"
#include "records/record_file.h"
#include "records/report.h"

namespace tuvo::progress {
namespace {

using records::Day;

constexpr const char* kLevelColours[] = {"#1b7837", "#2166ac", "#b2182b", "#8c510a"};
constexpr const char* kMysteryColour = "#762a83";

QDate DateOf(Day day) {
  const std::chrono::year_month_day ymd(day);
  return QDate(static_cast<int>(ymd.year()), static_cast<int>(static_cast<unsigned>(ymd.month())),
               static_cast<int>(static_cast<unsigned>(ymd.day())));
}

QString DayText(Day day) { return QString::fromStdString(records::FormatDay(day)); }

// How a period is named: in the chart, short and a word a line, for the
// axis's narrow columns ("13<br>Dec", "until<br>2<br>Mar"); in
// the table, in full. Days far apart (a few days played over years) get
// their year in the chart too.
QString ShortName(const records::Period& p, bool withYear) {
  const QDate date = DateOf(p.kind == records::Period::Kind::Earlier ? p.last : p.first);
  const QString day = date.toString(withYear ? QStringLiteral("d<br>MMM<br>yyyy") : QStringLiteral("d<br>MMM"));
  return p.kind == records::Period::Kind::Earlier ? QObject::tr("until<br>%1").arg(day) : day;
}

QString FullName(const records::Period& p) {
  switch (p.kind) {
    case records::Period::Kind::Day:
      return DayText(p.first);
    case records::Period::Kind::Week:
      return QObject::tr("week of %1").arg(DayText(p.first));
    case records::Period::Kind::Earlier:
      break;
  }
  return QObject::tr("%1 to %2").arg(DayText(p.first), DayText(p.last));
}

// What the chart and the table show: Spell at each level played, and Mystery
// Word if played.
struct Column {
  QString chartName;
  QString tableName;
  int level;  // 0 to 3; -1 for Mystery Word
};

std::vector<Column> ColumnsPlayed(const std::vector<records::Period>& periods) {
  std::vector<Column> columns;
  for (int level = 0; level < 4; ++level) {
    const bool played = std::any_of(periods.begin(), periods.end(),
                                    [&](const records::Period& p) { return p.spell[static_cast<std::size_t>(level)].played > 0; });
    const QChar letter('A' + level);
    if (played) columns.push_back({QObject::tr("Spell level %1").arg(letter), QObject::tr("Spell %1\nright first try").arg(letter), level});
  }
  if (std::any_of(periods.begin(), periods.end(), [](const records::Period& p) { return p.mysteryPlayed > 0; })) {
    columns.push_back({QObject::tr("Mystery Word"), QObject::tr("Mystery Word\ngames won"), -1});
  }
  return columns;
}

// The share a column scores in a period (right at the first try, or won), of
// how many; none played is 0 of 0.
std::pair<int, int> Score(const records::Period& p, const Column& column) {
  if (column.level < 0) return {p.mysteryWon, p.mysteryPlayed};
  const records::LevelDay& l = p.spell[static_cast<std::size_t>(column.level)];
  return {l.rightFirst, l.played};
}

// The chart as a screen reader meets it: a chart, with its title as its
// name and a description that points to the table, not a bare pane.
QAccessibleInterface* ChartAccessible(const QString&, QObject* object) {
  auto* view = qobject_cast<QChartView*>(object);
  return view != nullptr ? new QAccessibleWidget(view, QAccessible::Chart) : nullptr;
}

// The share right at the first try (Spell, one line a level) and of games
// won (Mystery Word), one point a period.
QChartView* ProgressChart(const std::vector<records::Period>& periods, const std::vector<Column>& columns, QWidget* parent) {
  auto* chart = new QChart();
  const bool spell = columns.front().level >= 0;
  const bool mystery = columns.back().level < 0;
  chart->setTitle(spell && mystery ? QObject::tr("Share right at the first try (Spell) and of games won (Mystery Word)")
                  : spell          ? QObject::tr("Spell: share of words right at the first try")
                                   : QObject::tr("Mystery Word: share of games won"));
  chart->legend()->setAlignment(Qt::AlignBottom);
  auto* when = new QCategoryAxis();
  when->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
  when->setRange(-0.5, static_cast<qreal>(periods.size()) - 0.5);
  // Its labels must differ: a day's date alone repeats a year later. (The
  // earlier days, summed up, come before twelve weeks and never repeat.)
  const bool summed = periods.front().kind == records::Period::Kind::Earlier;
  const bool withYear = periods.back().first - periods[summed ? 1 : 0].first > std::chrono::days(300);
  for (std::size_t i = 0; i < periods.size(); ++i) when->append(ShortName(periods[i], withYear), static_cast<qreal>(i));
  const bool weeks = periods.back().kind == records::Period::Kind::Week;
  when->setTitleText(weeks ? QObject::tr("week, by its Monday") : QObject::tr("day played"));
  auto* share = new QValueAxis();
  share->setRange(0, 100);
  share->setTickCount(6);
  share->setLabelFormat("%d %");
  chart->addAxis(when, Qt::AlignBottom);
  chart->addAxis(share, Qt::AlignLeft);

  for (const Column& column : columns) {
    auto* line = new QLineSeries();
    for (std::size_t i = 0; i < periods.size(); ++i) {
      const auto [part, whole] = Score(periods[i], column);
      if (whole > 0) line->append(static_cast<qreal>(i), records::Percent(part, whole));
    }
    line->setName(column.chartName);
    QPen pen(QColor(column.level < 0 ? kMysteryColour : kLevelColours[column.level]));
    pen.setWidthF(2.5);
    if (column.level < 0) pen.setStyle(Qt::DashLine);
    line->setPen(pen);
    line->setPointsVisible(true);
    chart->addSeries(line);
    line->attachAxis(when);
    line->attachAxis(share);
  }

  static const bool accessible = (QAccessible::installFactory(&ChartAccessible), true);
  (void)accessible;
  auto* view = new QChartView(chart, parent);
  view->setObjectName("ProgressChart");
  view->setRenderHint(QPainter::Antialiasing);
  view->setMinimumSize(420, 220);
  view->setAccessibleName(chart->title());
  view->setAccessibleDescription(QObject::tr("A chart; the Table tab has the same figures."));
  return view;
}

// The chart's figures as a table, a row a period: what a screen reader reads.
QTableWidget* FiguresTable(const std::vector<records::Period>& periods, const std::vector<Column>& columns, QWidget* parent) {
  auto* table = new QTableWidget(static_cast<int>(periods.size()), static_cast<int>(columns.size()) + 1, parent);
  table->setObjectName("ProgressFigures");
  table->setAccessibleName(QObject::tr("Progress, period by period"));
  QStringList headers{QObject::tr("days")};
  for (const Column& column : columns) headers << column.tableName;
  table->setHorizontalHeaderLabels(headers);
  table->verticalHeader()->hide();
  table->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table->setSelectionBehavior(QAbstractItemView::SelectRows);
  table->setSelectionMode(QAbstractItemView::SingleSelection);
  for (int row = 0; row < static_cast<int>(periods.size()); ++row) {
    const records::Period& p = periods[static_cast<std::size_t>(row)];
    table->setItem(row, 0, new QTableWidgetItem(FullName(p)));
    for (int c = 0; c < static_cast<int>(columns.size()); ++c) {
      const auto [part, whole] = Score(p, columns[static_cast<std::size_t>(c)]);
      auto* item = new QTableWidgetItem(whole == 0 ? QStringLiteral("\u2013")
                                                   : QObject::tr("%1 of %2 (%3 %)").arg(part).arg(whole).arg(records::Percent(part, whole)));
      if (whole == 0) item->setData(Qt::AccessibleTextRole, QObject::tr("not played"));
      item->setTextAlignment(Qt::AlignCenter);
      table->setItem(row, c + 1, item);
    }
  }
  table->resizeColumnsToContents();
  table->horizontalHeader()->setStretchLastSection(true);
  // The latest period in view.
  table->scrollToBottom();
  return table;
}

// The words missed most in the last 30 days: word, times, last miss.
QWidget* MissedTable(const std::vector<records::Entry>& entries, Day today, QWidget* parent) {
  const std::vector<records::MissedWord> missed = records::MissedMost(entries, today);
  if (missed.empty()) {
    auto* none = new QLabel(QObject::tr("No word missed in the last %1 days.").arg(records::kRecentDays), parent);
    none->setObjectName("MissedWords");
    return none;
  }
  auto* table = new QTableWidget(static_cast<int>(missed.size()), 3, parent);
  table->setObjectName("MissedWords");
  table->setAccessibleName(QObject::tr("Words missed most"));
  table->setHorizontalHeaderLabels({QObject::tr("word"), QObject::tr("missed"), QObject::tr("last missed")});
  table->verticalHeader()->hide();
  table->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table->setSelectionMode(QAbstractItemView::NoSelection);
  table->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
  for (int row = 0; row < static_cast<int>(missed.size()); ++row) {
    const records::MissedWord& m = missed[static_cast<std::size_t>(row)];
    table->setItem(row, 0, new QTableWidgetItem(QString::fromStdString(m.word)));
    table->setItem(row, 1, new QTableWidgetItem(m.times == 1 ? QObject::tr("once") : QObject::tr("%1 times").arg(m.times)));
    table->setItem(row, 2, new QTableWidgetItem(DayText(m.lastDay)));
  }
  return table;
}

QWidget* Open(const char* recordPath, const char* player, long today) {
  const records::Reading reading = records::ReadRecordFile(recordPath);
  for (const std::string& warning : reading.warnings) std::fprintf(stderr, "tuvo: %s\n", warning.c_str());
  const QString name = QString::fromUtf8(player);
  const Day day{std::chrono::days(today)};

  auto* window = new QWidget();
  window->setObjectName("ProgressWindow");
  window->setAttribute(Qt::WA_DeleteOnClose);
  window->setWindowTitle(name.isEmpty() ? QObject::tr("TUVO: progress") : QObject::tr("TUVO: progress of %1").arg(name));
  auto* layout = new QVBoxLayout(window);
  // Closed as the program's other windows are: its Close button or Escape.
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, window);
  QObject::connect(buttons, &QDialogButtonBox::rejected, window, &QWidget::close);
  auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), window);
  QObject::connect(escape, &QShortcut::activated, window, &QWidget::close);

  const std::vector<records::Period> periods = records::ProgressPeriods(reading.entries);
  if (periods.empty()) {
    // No record yet, or none that can be read, and why.
    auto* nothing = new QLabel(QString::fromStdString(records::ReportOf(reading, player, day)).trimmed(), window);
    nothing->setObjectName("NoRecord");
    nothing->setTextFormat(Qt::PlainText);  // it names the player
    nothing->setWordWrap(true);
    layout->addWidget(nothing);
    layout->addWidget(buttons);
    window->resize(480, 120);
    return window;
  }
  const std::vector<Column> columns = ColumnsPlayed(periods);
  auto* tabs = new QTabWidget(window);
  tabs->setObjectName("ProgressTabs");
  tabs->addTab(ProgressChart(periods, columns, tabs), QObject::tr("&Chart"));
  tabs->addTab(FiguresTable(periods, columns, tabs), QObject::tr("&Table"));
  layout->addWidget(tabs, 3);
  const Day first = day - std::chrono::days(records::kRecentDays - 1);
  auto* heading = new QLabel(QObject::tr("Spell words missed most in the last %1 days (%2 to %3)")
                                 .arg(records::kRecentDays)
                                 .arg(DayText(first), DayText(day)),
                             window);
  QFont bold = heading->font();
  bold.setBold(true);
  heading->setFont(bold);
  layout->addWidget(heading);
  layout->addWidget(MissedTable(reading.entries, day, window), 1);
  auto* meaning = new QLabel(QObject::tr("A word is missed when the toy spelled it out, or it was right only at the second try."), window);
  meaning->setWordWrap(true);
  layout->addWidget(meaning);
  if (reading.skipped > 0) {
    // As the report says it: what was not counted.
    auto* skipped = new QLabel(QString::fromStdString(records::SkippedNote(reading.skipped)), window);
    skipped->setObjectName("SkippedLines");
    skipped->setWordWrap(true);
    layout->addWidget(skipped);
  }
  layout->addWidget(buttons);
  window->resize(760, 640);
  return window;
}

constexpr TuvoProgressModule kModule = {TUVO_PROGRESS_ABI, &Open};

}  // namespace
}  // namespace tuvo::progress

extern "C" __attribute__((visibility("default"))) const TuvoProgressModule* tuvo_progress_module(void) {
  return &tuvo::progress::kModule;
}
