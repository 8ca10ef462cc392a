// The program's players, as the toy's menu uses them: each player's record
// and list, switching and adding players, a review round, and a remembered
// list that has gone.
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <cstdlib>

#include "desktop/dialogs.h"
#include "desktop/list_in_use.h"
#include "desktop/player_choices.h"
#include "desktop/player_records.h"
#include "desktop/program.h"
#include "desktop/toy_window.h"
#include "app/word_list_file.h"
#include "records/players.h"
#include "records/record_file.h"
#include "records/report.h"
#include "toy_probe.h"

using namespace tuvo;
using namespace tuvo::desktop;

class PlayersTest : public QObject {
  Q_OBJECT

 private:
  QTemporaryDir m_dir;

  static std::string folderOf(const char* name) {
    return records::PlayerFolder(records::PlayersFolder(), *records::CheckPlayerName(name).name);
  }
  // Starts `program` and dismisses the splash; the toy is made and shown.
  static void open(Program& program) {
    program.start();
    QTest::keyClick(program.splash()->button(), Qt::Key_Space);
    QVERIFY(QTest::qWaitForWindowExposed(program.toyWindow()));
  }
  static int wordCount(Program& program) { return ToyProbe(*program.toy()).WordList().Size(); }

 private slots:
  void init() {
    // Every case starts with no players at all.
    const QString data = m_dir.filePath(QStringLiteral("data"));
    QDir(data).removeRecursively();
    qputenv("XDG_DATA_HOME", data.toLocal8Bit());
  }

  void eachPlayerKeepsTheirOwnList() {
    const QString list = m_dir.filePath(QStringLiteral("week 12.txt"));
    QFile file(list);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("ant\nbee\ncat\ndog\neel\nfox\n");
    file.close();
    Program program(QStringList{});
    program.setPlayer(records::CheckPlayerName("Anna").name, true);
    program.setWordList(*ReadWordList("ant\nbee\ncat\ndog\neel\nfox\n", "w").words, list);
    open(program);
    QCOMPARE(program.list()->name(), QStringLiteral("week 12.txt"));
    QCOMPARE(wordCount(program), 6);

    QString problem;
    QVERIFY(program.choices()->switchPlayer(QStringLiteral("Ben"), &problem));
    QCOMPARE(program.records().playerName(), QStringLiteral("Ben"));
    QCOMPARE(program.list()->name(), QStringLiteral("built-in"));
    QCOMPARE(wordCount(program), kWordListSize);
    QCOMPARE(program.records().players(), (QStringList{QStringLiteral("Anna"), QStringLiteral("Ben")}));

    // Anna again, in other letters: her list comes back.
    QVERIFY(program.choices()->switchPlayer(QStringLiteral("ANNA"), &problem));
    QCOMPARE(program.records().playerName(), QStringLiteral("Anna"));
    QCOMPARE(program.list()->name(), QStringLiteral("week 12.txt"));
    QCOMPARE(wordCount(program), 6);

    // A name no player may have changes nothing.
    QVERIFY(!program.choices()->switchPlayer(QStringLiteral("../Ben"), &problem));
    QVERIFY2(problem.contains(QStringLiteral("has '.'")), qPrintable(problem));
    QCOMPARE(program.records().playerName(), QStringLiteral("Anna"));

    // Back to the built-in words, for the next start too.
    program.choices()->useBuiltInWords();
    QCOMPARE(program.list()->name(), QStringLiteral("built-in"));
    QCOMPARE(records::RememberedList(folderOf("Anna")), std::string());
  }

  // The message quotes the path as it is: markup in a file name is text.
  void aRememberedListThatHasGoneIsToldAndTheBuiltInWordsPlay() {
    const QString gone = m_dir.filePath(QStringLiteral("<h1><font color=red>x</font></h1>.txt"));
    QVERIFY(records::RememberList(folderOf("Cara"), gone.toStdString()));
    Program program(QStringList{});
    program.setPlayer(records::CheckPlayerName("Cara").name, true);
    QSignalSpy problems(&program, &Program::wordListProblem);
    open(program);
    QCOMPARE(problems.count(), 1);
    QVERIFY2(problems.first().first().toString().contains(gone), qPrintable(problems.first().first().toString()));
    QCOMPARE(program.list()->name(), QStringLiteral("built-in"));
    QCOMPARE(wordCount(program), kWordListSize);
    QCOMPARE(records::RememberedList(folderOf("Cara")), std::string());
    QMessageBox* told = nullptr;
    QTRY_VERIFY((told = program.toyWindow()->findChild<QMessageBox*>()) != nullptr);
    QCOMPARE(told->textFormat(), Qt::PlainText);
    QVERIFY2(told->text().contains(gone), qPrintable(told->text()));
  }

  void aReviewRoundNeedsFourMissedWordsAndGivesEveryLevelAllOfThem() {
    Program program(QStringList{});
    program.setPlayer(records::CheckPlayerName("Dan").name, true);
    open(program);
    QString why;
    QVERIFY(!program.choices()->startReview(&why));
    QCOMPARE(why, QStringLiteral("Dan missed no word in the last 30 days; a review round needs at least 4, so the toy plays "
                                 "its usual words"));

    const QString today = QString::fromStdString(records::FormatDay(records::ReportToday()));
    QByteArray record = QByteArray::fromStdString(records::HeaderLine());
    for (const char* word : {"CASTLE", "EAGLE", "KNIFE", "WINDOW"}) {
      record += today.toLatin1() + "T10:00:00+00:00\tspell\tD\t" + word + "\tspelled out\tX,Y\tbuilt-in\n";
    }
    QFile file(program.records().recordPath());
    QVERIFY(file.open(QIODevice::Append));
    file.write(record);
    file.close();
    QVERIFY2(program.choices()->startReview(&why), qPrintable(why));
    QCOMPARE(program.list()->name(), QStringLiteral("review"));
    const Vocabulary& words = ToyProbe(*program.toy()).WordList();
    QCOMPARE(words.Size(), 4);
    for (const char* level : {"A", "B", "C", "D"}) QCOMPARE(words.Level(level), (Vocabulary::Stretch{0, 4}));
  }
};

QTEST_MAIN(PlayersTest)
#include "players_test.moc"
