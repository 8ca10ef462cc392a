// The progress window: the module behind progress_module.h. Everything Qt
// Charts is here, so that only this module links it.
#include <QDate>
#include <QDateTime>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QTableWidget>
#include <QVBoxLayout>
#include <QWidget>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <QtCharts/QDateTimeAxis>
#include <QtCharts/QLineSeries>
#include <QtCharts/QValueAxis>
#include <cstdio>

#include "progress/progress_module.h"
#include "records/record_file.h"
#include "records/report.h"

namespace tuvo::progress {
namespace {

using records::Day;

constexpr const char* kLevelColours[] = {"#1b7837", "#2166ac", "#b2182b", "#8c510a"};

QDateTime NoonOf(Day day) {
  const std::chrono::year_month_day ymd(day);
  const QDate date(static_cast<int>(ymd.year()), static_cast<int>(static_cast<unsigned>(ymd.month())),
                   static_cast<int>(static_cast<unsigned>(ymd.day())));
  return QDateTime(date, QTime(12, 0));
}

QString DayText(Day day) { return QString::fromStdString(records::FormatDay(day)); }

// The share right at the first try, one line a level, over the days played.
QChartView* FirstTryChart(const std::vector<records::Entry>& entries, QWidget* parent) {
  auto* chart = new QChart();
  chart->setTitle(QObject::tr("Spell: share of words right at the first try, each day"));
  chart->legend()->setAlignment(Qt::AlignBottom);
  auto* days = new QDateTimeAxis();
  days->setFormat("d MMM yyyy");
  days->setTitleText(QObject::tr("day"));
  auto* share = new QValueAxis();
  share->setRange(0, 100);
  share->setTickCount(6);
  share->setLabelFormat("%d %");
  share->setTitleText(QObject::tr("right at the first try"));
  chart->addAxis(days, Qt::AlignBottom);
  chart->addAxis(share, Qt::AlignLeft);

  const auto byDay = records::SpellDays(entries);
  for (int level = 0; level < 4; ++level) {
    auto* line = new QLineSeries();
    for (const auto& [day, levels] : byDay) {
      const records::LevelDay& l = levels[static_cast<std::size_t>(level)];
      if (l.played > 0) line->append(static_cast<qreal>(NoonOf(day).toMSecsSinceEpoch()), records::Percent(l.rightFirst, l.played));
    }
    if (line->count() == 0) {
      delete line;
      continue;
    }
    line->setName(QObject::tr("level %1").arg(QChar('A' + level)));
    QPen pen(QColor(kLevelColours[level]));
    pen.setWidthF(2.5);
    line->setPen(pen);
    // A dot a day while the dots stand apart; a year of them would only blur the line.
    line->setPointsVisible(line->count() <= 60);
    chart->addSeries(line);
    line->attachAxis(days);
    line->attachAxis(share);
  }
  if (!byDay.empty()) {
    // A day's margin each side, so that a single day is a point in the middle.
    days->setRange(NoonOf(byDay.begin()->first - std::chrono::days(1)), NoonOf(byDay.rbegin()->first + std::chrono::days(1)));
  }
  days->setTickCount(std::clamp(static_cast<int>(byDay.size()) + 2, 3, 7));

  auto* view = new QChartView(chart, parent);
  view->setObjectName("ProgressChart");
  view->setRenderHint(QPainter::Antialiasing);
  view->setMinimumSize(480, 300);
  view->setAccessibleName(chart->title());
  return view;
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
  if (reading.entries.empty()) {
    auto* nothing = new QLabel(QString::fromStdString(records::Report({}, player, day)).trimmed(), window);
    nothing->setObjectName("NoRecord");
    nothing->setTextFormat(Qt::PlainText);  // it names the player
    nothing->setWordWrap(true);
    layout->addWidget(nothing);
    window->resize(480, 120);
    return window;
  }
  layout->addWidget(FirstTryChart(reading.entries, window), 3);
  const Day first = day - std::chrono::days(records::kRecentDays - 1);
  auto* heading = new QLabel(QObject::tr("Missed most in the last %1 days (%2 to %3)")
                                 .arg(records::kRecentDays)
                                 .arg(DayText(first), DayText(day)),
                             window);
  QFont bold = heading->font();
  bold.setBold(true);
  heading->setFont(bold);
  layout->addWidget(heading);
  layout->addWidget(MissedTable(reading.entries, day, window), 2);
  auto* meaning = new QLabel(QObject::tr("A word is missed when the toy spelled it out, or it was right only at the second try."), window);
  meaning->setWordWrap(true);
  layout->addWidget(meaning);
  window->resize(760, 640);
  return window;
}

constexpr TuvoProgressModule kModule = {TUVO_PROGRESS_ABI, &Open};

}  // namespace
}  // namespace tuvo::progress

extern "C" __attribute__((visibility("default"))) const TuvoProgressModule* tuvo_progress_module(void) {
  return &tuvo::progress::kModule;
}
