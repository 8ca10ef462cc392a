// The progress window from its module: the chart's lines, the same figures
// as a table, the list of the words missed most, and closing it.
#include <QDialogButtonBox>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QtCharts/QCategoryAxis>
#include <QtCharts/QChartView>
#include <QtCharts/QLineSeries>
#include <sys/stat.h>

#include <memory>

#include "progress/progress_loader.h"
#include "records/record_file.h"

using namespace tuvo;

// Each slot writes a record into the temporary folder and opens the window through
// OpenProgressWindow from TUVO_TEST_MODULE. It then finds the widgets by their object names and
// reads them back.
class ProgressTest : public QObject {
  Q_OBJECT

 private:
  // Every record written lives here, and the folder and its files go when the test object does.
  QTemporaryDir m_dir;

  // Every slot writes to the same record.tsv, so each write replaces the last. The QFile closes as
  // it goes out of scope on return, so the bytes are on disk before the window reads them.
  std::string write(const QByteArray& bytes) {
    const QString path = m_dir.filePath(QStringLiteral("record.tsv"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) qFatal("cannot write %s", qPrintable(path));
    file.write(bytes);
    return path.toStdString();
  }

  // qFatal ends the run when the chart view is missing, rather than let the next step dereference
  // null.
  static QChart* Chart(QWidget& window) {
    auto* view = window.findChild<QChartView*>(QStringLiteral("ProgressChart"));
    if (view == nullptr) qFatal("no chart");
    return view->chart();
  }

  // The chart's lines: each one's name and points.
  static QList<std::pair<QString, QList<QPointF>>> Lines(QWidget& window) {
    QList<std::pair<QString, QList<QPointF>>> lines;
    // Series come in the chart's order, which the slots compare by index, and each is read as a
    // QLineSeries to get its points.
    for (QAbstractSeries* s : Chart(window)->series()) lines.append({s->name(), static_cast<QLineSeries*>(s)->points()});
    return lines;
  }

  // A table's header and rows, as text.
  static QList<QStringList> Table(QWidget& window, const char* name) {
    auto* table = window.findChild<QTableWidget*>(QString::fromLatin1(name));
    if (table == nullptr) qFatal("no table %s", name);
    // Row 0 is the header, so n data rows give n + 1 lists. The year's 14 lists are 13 rows plus
    // the header.
    QList<QStringList> rows{{}};
    for (int c = 0; c < table->columnCount(); ++c) rows[0] << table->horizontalHeaderItem(c)->text();
    for (int r = 0; r < table->rowCount(); ++r) {
      QStringList row;
      for (int c = 0; c < table->columnCount(); ++c) row << table->item(r, c)->text();
      rows << row;
    }
    return rows;
  }

  // Gives a day as the count the loader takes for today. The optional from ParseDay is
  // dereferenced, so the text must be a day it accepts.
  static long day(const char* text) { return records::ParseDay(text)->time_since_epoch().count(); }

  std::unique_ptr<QWidget> open(const std::string& record, const char* player) {
    std::string error;
    // Today is fixed at 2026-12-13, so the grouping into days and weeks does not depend on when
    // the test runs.
    QWidget* window = progress::OpenProgressWindow(TUVO_TEST_MODULE, record, player, day("2026-12-13"), error);
    if (window == nullptr) qFatal("no window: %s", error.c_str());
    return std::unique_ptr<QWidget>(window);
  }

 private slots:
  // Level A has APPLE and NOW right first try and FIVE spelled out on 1 Dec, which is 2 of 3. On 2
  // Dec FIVE is right only at the second try, which is 0 of 1. Level C has AGAIN right on 2 Dec
  // and BLOOD spelled out on 13 Dec.
  void aLineForEachLevelPlayedAndTheWordsMissedMost() {
    const std::string record = write(
        "time (tuvo record 1)\tgame\tlevel\tword\toutcome\ttries\tlist\n"
        "2026-12-01T17:00:00+01:00\tspell\tA\tAPPLE\tright first try\tAPPLE\tbuilt-in\n"
        "2026-12-01T17:00:10+01:00\tspell\tA\tNOW\tright first try\tNOW\tbuilt-in\n"
        "2026-12-01T17:00:20+01:00\tspell\tA\tFIVE\tspelled out\tFIEV,FEIV\tbuilt-in\n"
        "2026-12-02T17:00:00+01:00\tspell\tA\tFIVE\tright second try\tFIV,FIVE\tbuilt-in\n"
        "2026-12-02T17:02:00+01:00\tspell\tC\tAGAIN\tright first try\tAGAIN\tbuilt-in\n"
        "2026-12-02T17:05:00+01:00\tmystery\t\tLITTLE\twon\tL,I,T,E\tbuilt-in\n"
        "2026-12-13T08:00:00+01:00\tspell\tC\tBLOOD\tspelled out\tBLUD,BLOD\tbuilt-in\n");
    // The name goes in as UTF-8 bytes and must come out as the single character in the title.
    const auto window = open(record, "Zo\xC3\xAB");
    QCOMPARE(window->windowTitle(), QStringLiteral("TUVO: progress of Zo\u00EB"));
    // Delete on close is what lets closesByItsButtonAndByEscape see its QPointer go null.
    QVERIFY(window->testAttribute(Qt::WA_DeleteOnClose));

    // One line for each level played and one for Mystery Word, one point a
    // day played, at the day's place on the axis.
    const auto lines = Lines(*window);
    // Only levels A and C were played, so there are two Spell lines and not four, plus one line
    // for Mystery Word.
    QCOMPARE(lines.size(), 3);
    QCOMPARE(lines[0].first, QStringLiteral("Spell level A"));
    // 2 of 3 rounds to 67. A right second try does not count as right first try, so 2 Dec gives 0.
    QCOMPARE(lines[0].second, (QList<QPointF>{{0, 67}, {1, 0}}));
    QCOMPARE(lines[1].first, QStringLiteral("Spell level C"));
    QCOMPARE(lines[1].second, (QList<QPointF>{{1, 100}, {2, 0}}));
    QCOMPARE(lines[2].first, QStringLiteral("Mystery Word"));
    QCOMPARE(lines[2].second, (QList<QPointF>{{1, 100}}));
    auto* axis = qobject_cast<QCategoryAxis*>(Chart(*window)->axes(Qt::Horizontal).value(0));
    QVERIFY(axis != nullptr);
    // Only days played get a place, so 13 Dec sits at x = 2, right after 2 Dec, not eleven places
    // on.
    QCOMPARE(axis->categoriesLabels(), (QStringList{"1<br>Dec", "2<br>Dec", "13<br>Dec"}));

    // The same figures as a table, for a screen reader.
    const QList<QStringList> figures = {
        {"days", "Spell A\nright first try", "Spell C\nright first try", "Mystery Word\ngames won"},
        {"2026-12-01", "2 of 3 (67 %)", "\u2013", "\u2013"},
        {"2026-12-02", "0 of 1 (0 %)", "1 of 1 (100 %)", "1 of 1 (100 %)"},
        {"2026-12-13", "\u2013", "0 of 1 (0 %)", "\u2013"},
    };
    QCOMPARE(Table(*window, "ProgressFigures"), figures);
    auto* table = window->findChild<QTableWidget*>(QStringLiteral("ProgressFigures"));
    // Row 0 is 1 Dec and column 2 is Spell C, which was not played that day. The cell shows a dash
    // but a screen reader is given words.
    QCOMPARE(table->item(0, 2)->data(Qt::AccessibleTextRole).toString(), QStringLiteral("not played"));

    auto* missed = window->findChild<QTableWidget*>(QStringLiteral("MissedWords"));
    QVERIFY(missed != nullptr);
    // FIVE was missed on 1 Dec (spelled out) and on 2 Dec (right second try), which is 2 times,
    // the later on 2026-12-02. BLOOD was missed once, and words right first try are not listed.
    QCOMPARE(missed->rowCount(), 2);
    QCOMPARE(missed->item(0, 0)->text(), QStringLiteral("FIVE"));
    QCOMPARE(missed->item(0, 1)->text(), QStringLiteral("2 times"));
    QCOMPARE(missed->item(0, 2)->text(), QStringLiteral("2026-12-02"));
    QCOMPARE(missed->item(1, 0)->text(), QStringLiteral("BLOOD"));
    QCOMPARE(missed->item(1, 1)->text(), QStringLiteral("once"));
    window->show();
    // Showing the window checks that it can be laid out and exposed, not only built.
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
  }

  // A won and a lost game on one day give a single point at 50, and the chart's title names
  // Mystery Word.
  void aPlayerOfMysteryWordAloneSeesTheGamesWon() {
    const std::string record = write(
        "time (tuvo record 1)\tgame\tlevel\tword\toutcome\ttries\tlist\n"
        "2026-12-02T17:05:00+01:00\tmystery\t\tLITTLE\twon\tL,I,T,E\tbuilt-in\n"
        "2026-12-02T17:09:00+01:00\tmystery\t\tCASTLE\tlost\tQ,Z,X,J,K,V,W\tbuilt-in\n");
    const auto window = open(record, "Ben");
    // A record holding only Mystery Word games still counts as a record.
    QVERIFY(window->findChild<QLabel*>(QStringLiteral("NoRecord")) == nullptr);
    QCOMPARE(Chart(*window)->title(), QStringLiteral("Mystery Word: share of games won"));
    const auto lines = Lines(*window);
    QCOMPARE(lines.size(), 1);
    QCOMPARE(lines[0].second, (QList<QPointF>{{0, 50}}));
    // With one line the table has only the day column and one figure, and row 1 is its first data
    // row.
    QCOMPARE(Table(*window, "ProgressFigures").value(1), (QStringList{"2026-12-02", "1 of 2 (50 %)"}));
  }

  // The record holds every day from 2025-12-14 to 2026-12-13, 365 days. Twelve whole weeks run
  // from Monday 21 Sep to the week of Monday 7 Dec, and everything before them is one point, which
  // makes 13.
  void aYearOfPlayIsTheLastTwelveWeeksAndTheDaysBefore() {
    QByteArray bytes = "time (tuvo record 1)\tgame\tlevel\tword\toutcome\ttries\tlist\n";
    // Every day of a year at all four levels, then a Mystery Word game.
    for (QDate date(2025, 12, 14); date <= QDate(2026, 12, 13); date = date.addDays(1)) {
      for (const char* level : {"A", "B", "C", "D"}) {
        // Spells out about a third of the plays, shifted by the level letter so the levels differ.
        // For example, day 1 at level A gives 1 + 65 = 66, and 66 % 3 is 0, so that play is
        // spelled out.
        const bool right = (date.dayOfYear() + level[0]) % 3 != 0;
        bytes += date.toString(Qt::ISODate).toLatin1() + "T17:00:00+01:00\tspell\t" + level + "\tNOW\t" +
                 (right ? "right first try\tNOW" : "spelled out\tNO,NWO") + "\tbuilt-in\n";
      }
      bytes += date.toString(Qt::ISODate).toLatin1() + "T17:10:00+01:00\tmystery\t\tLITTLE\twon\tL,I,T,E\tbuilt-in\n";
    }
    const auto window = open(write(bytes), "Zo\xC3\xAB");
    auto* axis = qobject_cast<QCategoryAxis*>(Chart(*window)->axes(Qt::Horizontal).value(0));
    QVERIFY(axis != nullptr);
    const QStringList labels = axis->categoriesLabels();
    QCOMPARE(labels.size(), 13);
    // The earlier days are gathered as the point before 21 Sep, labelled up to 20 Sep.
    QCOMPARE(labels.first(), QStringLiteral("until<br>20<br>Sep"));
    QCOMPARE(labels.last(), QStringLiteral("7<br>Dec"));
    for (const auto& line : Lines(*window)) QCOMPARE(line.second.size(), 13);
    const QList<QStringList> figures = Table(*window, "ProgressFigures");
    QCOMPARE(figures.size(), 14);
    // The table's first row covers that whole span, from the record's first day to 20 Sep.
    QCOMPARE(figures[1].first(), QStringLiteral("2025-12-14 to 2026-09-20"));
    QCOMPARE(figures[13].first(), QStringLiteral("week of 2026-12-07"));
    // The last week holds one Mystery Word win a day from 7 to 13 Dec, so the last column reads 7
    // of 7.
    QCOMPARE(figures[13].last(), QStringLiteral("7 of 7 (100 %)"));
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
  }

  // Each pass opens a window on a record that does not exist and closes it one way, once by the
  // button and once by Escape.
  void closesByItsButtonAndByEscape() {
    for (const bool byKey : {false, true}) {
      // Released from the unique_ptr so that only WA_DeleteOnClose frees the window, and the
      // QPointer can show it has gone.
      QPointer<QWidget> window = open(m_dir.filePath(QStringLiteral("none.tsv")).toStdString(), "Ben").release();
      window->show();
      // The key press is aimed at the window, so it waits until the window is active.
      QVERIFY(QTest::qWaitForWindowActive(window));
      if (byKey) {
        QTest::keyClick(window, Qt::Key_Escape);
      } else {
        auto* buttons = window->findChild<QDialogButtonBox*>();
        QVERIFY(buttons != nullptr);
        buttons->button(QDialogButtonBox::Close)->click();
      }
      // QTRY_VERIFY retries because the delete on close happens later, through the event loop.
      QTRY_VERIFY(window.isNull());  // closed, and so deleted
    }
  }

  // A record file that does not exist is not an error: the window opens with the NoRecord line and
  // no chart view.
  void aPlayerWithNoRecordIsToldSo() {
    const auto window = open(m_dir.filePath(QStringLiteral("none.tsv")).toStdString(), "Ben");
    auto* line = window->findChild<QLabel*>(QStringLiteral("NoRecord"));
    QVERIFY(line != nullptr);
    QCOMPARE(line->text(), QStringLiteral("No record yet for Ben: no word has been played under this name."));
    QVERIFY(window->findChild<QChartView*>() == nullptr);
  }

  // What cannot be read is said in the window, as the report says it.
  void aRecordThatCannotBeReadIsToldSo() {
    const QString pipe = m_dir.filePath(QStringLiteral("pipe.tsv"));
    // A named pipe in place of the record. The loader is expected to refuse it by its type, since
    // reading it would wait for a writer that never comes.
    QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const auto unreadable = open(pipe.toStdString(), "Ben");  // returns: nothing waits on the pipe
    auto* line = unreadable->findChild<QLabel*>(QStringLiteral("NoRecord"));
    QVERIFY(line != nullptr);
    QCOMPARE(line->text(), "The record " + pipe + " cannot be read: it is a named pipe, not a regular file.");

    const QString damaged = m_dir.filePath(QStringLiteral("damaged.tsv"));
    QFile file(damaged);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The header and one good line come first, then two bad lines: garbage, and a last line cut
    // short with no line end. The CRLF line ends must be read as well.
    file.write("time (tuvo record 1)\tgame\tlevel\tword\toutcome\ttries\tlist\r\n"
               "2026-12-13T10:00:00+00:00\tspell\tA\tAPPLE\tright first try\tAPPLE\tbuilt-in\r\n"
               "garbage\r\n2026-12-13T10:01:00+00:00\tspell\tA\tHO");
    file.close();
    const auto window = open(damaged.toStdString(), "Ben");
    auto* skipped = window->findChild<QLabel*>(QStringLiteral("SkippedLines"));
    QVERIFY(skipped != nullptr);
    // The good line still loads, and only the two broken lines are counted as skipped.
    QCOMPARE(skipped->text(), QStringLiteral("2 lines of the record could not be read and were skipped."));
  }

  void aModuleThatCannotBeLoadedSaysWhy() {
    std::string error;
    QWidget* window = progress::OpenProgressWindow("/nonexistent/tuvo-progress.so", "r.tsv", "", 0, error);
    QVERIFY(window == nullptr);
    // The error starts with a fixed prefix followed by the path of the module that failed.
    QVERIFY2(error.starts_with("the progress window cannot be loaded: /nonexistent/tuvo-progress.so"), error.c_str());
  }
};

// The test class is defined in this .cpp, so its moc output is included below for QTEST_MAIN to
// build.
QTEST_MAIN(ProgressTest)
#include "progress_test.moc"
