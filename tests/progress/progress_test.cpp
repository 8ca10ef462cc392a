// The progress window from its module: the chart's lines and the list of
// the words missed most, for a small record.
#include <QFile>
#include <QLabel>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QtCharts/QChartView>
#include <QtCharts/QLineSeries>
#include <memory>

#include "progress/progress_loader.h"
#include "records/record_file.h"

using namespace tuvo;

class ProgressTest : public QObject {
  Q_OBJECT

 private:
  QTemporaryDir m_dir;

  std::string write(const QByteArray& bytes) {
    const QString path = m_dir.filePath(QStringLiteral("record.tsv"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) qFatal("cannot write %s", qPrintable(path));
    file.write(bytes);
    return path.toStdString();
  }

  static long day(const char* text) { return records::ParseDay(text)->time_since_epoch().count(); }

  std::unique_ptr<QWidget> open(const std::string& record, const char* player) {
    std::string error;
    QWidget* window = progress::OpenProgressWindow(TUVO_TEST_MODULE, record, player, day("2026-12-13"), error);
    if (window == nullptr) qFatal("no window: %s", error.c_str());
    return std::unique_ptr<QWidget>(window);
  }

 private slots:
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
    const auto window = open(record, "Zo\xC3\xAB");
    QCOMPARE(window->windowTitle(), QStringLiteral("TUVO: progress of Zo\u00EB"));
    QVERIFY(window->testAttribute(Qt::WA_DeleteOnClose));

    auto* view = window->findChild<QChartView*>(QStringLiteral("ProgressChart"));
    QVERIFY(view != nullptr);
    const auto series = view->chart()->series();
    QCOMPARE(series.size(), 2);  // levels A and C; B and D were not played
    const auto points = [](QAbstractSeries* s) {
      QList<int> percents;
      for (const QPointF& p : static_cast<QLineSeries*>(s)->points()) percents.append(static_cast<int>(p.y()));
      return percents;
    };
    QCOMPARE(series[0]->name(), QStringLiteral("level A"));
    QCOMPARE(points(series[0]), (QList<int>{67, 0}));
    QCOMPARE(series[1]->name(), QStringLiteral("level C"));
    QCOMPARE(points(series[1]), (QList<int>{100, 0}));
    // One point a day, at the day's noon, in order.
    const auto a = static_cast<QLineSeries*>(series[0])->points();
    QCOMPARE(a[1].x() - a[0].x(), 86400.0 * 1000);

    auto* missed = window->findChild<QTableWidget*>(QStringLiteral("MissedWords"));
    QVERIFY(missed != nullptr);
    QCOMPARE(missed->rowCount(), 2);
    QCOMPARE(missed->item(0, 0)->text(), QStringLiteral("FIVE"));
    QCOMPARE(missed->item(0, 1)->text(), QStringLiteral("2 times"));
    QCOMPARE(missed->item(0, 2)->text(), QStringLiteral("2026-12-02"));
    QCOMPARE(missed->item(1, 0)->text(), QStringLiteral("BLOOD"));
    QCOMPARE(missed->item(1, 1)->text(), QStringLiteral("once"));
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
  }

  void aPlayerWithNoRecordIsToldSo() {
    const auto window = open(m_dir.filePath(QStringLiteral("none.tsv")).toStdString(), "Ben");
    auto* line = window->findChild<QLabel*>(QStringLiteral("NoRecord"));
    QVERIFY(line != nullptr);
    QCOMPARE(line->text(), QStringLiteral("No record yet for Ben: no word has been played under this name."));
    QVERIFY(window->findChild<QChartView*>() == nullptr);
  }

  void aModuleThatCannotBeLoadedSaysWhy() {
    std::string error;
    QWidget* window = progress::OpenProgressWindow("/nonexistent/tuvo-progress.so", "r.tsv", "", 0, error);
    QVERIFY(window == nullptr);
    QVERIFY2(error.starts_with("the progress window cannot be loaded: /nonexistent/tuvo-progress.so"), error.c_str());
  }
};

QTEST_MAIN(ProgressTest)
#include "progress_test.moc"
