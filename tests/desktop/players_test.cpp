// The program's players, as the toy's menu uses them: each player's record
// and list, switching and adding players, a review round, and a remembered
// list that has gone.
#include <QAction>
#include <QDir>
#include <QFile>
#include <QComboBox>
#include <QInputDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QScopeGuard>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>

#include "desktop/class/class_pusher.h"
#include "desktop/class/class_session_file.h"
#include "desktop/dialogs/splash_and_farewell.h"
#include "desktop/lists/list_in_use.h"
#include "desktop/player_choices.h"
#include "desktop/players/player_records.h"
#include "desktop/players/player_removal.h"
#include "desktop/window/toy_menu.h"
#include "desktop/program.h"
#include "desktop/window/toy_window.h"
#include "toy/word_list_file.h"
#include "desktop/lists/word_list_intake.h"
#include "records/disk_file.h"
#include "records/players.h"
#include "records/record_file.h"
#include "records/report.h"
#include "toy_probe.h"

using namespace tuvo;
using namespace tuvo::desktop;

// Drives a whole `Program` through the calls the toy's menu makes. Each case gets its own empty
// data folder through `XDG_DATA_HOME`, so players, records and trash start empty.
class PlayersTest : public QObject {
  Q_OBJECT

 private:
  // Lives as long as the test object and holds the data folder and any word-list files the cases
  // write.
  QTemporaryDir m_dir;

  // Dereferences the checked name without a test, so it is only called with names that
  // `CheckPlayerName` accepts.
  static std::string folderOf(const char* name) {
    return records::PlayerFolder(records::PlayersFolder(), *records::CheckPlayerName(name).name);
  }
  // Starts `program` and dismisses the splash; the toy is made and shown.
  static void open(Program& program) {
    program.start();
    // The splash must be dismissed before the toy window is made. Pressing Space on its button
    // does this the way a user would.
    QTest::keyClick(program.splash()->button(), Qt::Key_Space);
    QVERIFY(QTest::qWaitForWindowExposed(program.toyWindow()));
  }
  // Reads the size of the word list the toy is actually playing, not the list the program reports.
  static int wordCount(Program& program) { return ToyProbe(*program.toy()).WordList().Size(); }
  // The messages shown beside the toy, oldest first.
  static QList<QMessageBox*> messages(Program& program) { return program.toyWindow()->findChildren<QMessageBox*>(); }

  // The records' writes, made to fail as on a full disk while s_diskFull.
  static inline std::atomic<bool> s_diskFull{false};
  // Has the same shape as the `write` call it stands in for. While `s_diskFull` is set it fails
  // the way a full disk does, with -1 and errno `ENOSPC`. Otherwise it writes for real.
  static ssize_t FullWhenTold(int fd, const void* data, std::size_t size) {
    if (s_diskFull) {
      errno = ENOSPC;
      return -1;
    }
    return ::write(fd, data, size);
  }

 private slots:
  void init() {
    // Every case starts with no players at all.
    const QString data = m_dir.filePath(QStringLiteral("data"));
    QDir(data).removeRecursively();
    // Each case gets a fresh, empty data folder: the players' folders and the trash both live
    // under `XDG_DATA_HOME`.
    qputenv("XDG_DATA_HOME", data.toLocal8Bit());
  }

  // Walks through one player's remembered list against another player's built-in words, switching
  // back and forth.
  void eachPlayerKeepsTheirOwnList() {
    const QString list = m_dir.filePath(QStringLiteral("week 12.txt"));
    QFile file(list);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // The file holds the same six words that are passed in, so the path given to `setWordList` is
    // a real list file matching what is played.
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
    // A new player starts with the built-in words and does not inherit Anna's list.
    QCOMPARE(program.list()->name(), QStringLiteral("built-in"));
    QCOMPARE(wordCount(program), kWordListSize);
    // Switching to a new name creates the player, so Ben is listed next to Anna.
    QCOMPARE(program.records().players(), (QStringList{QStringLiteral("Anna"), QStringLiteral("Ben")}));

    // Anna again, in other letters: her list comes back.
    QVERIFY(program.choices()->switchPlayer(QStringLiteral("ANNA"), &problem));
    // The name is matched without regard to case, and the player's stored letters are kept:
    // "Anna", not "ANNA".
    QCOMPARE(program.records().playerName(), QStringLiteral("Anna"));
    QCOMPARE(program.list()->name(), QStringLiteral("week 12.txt"));
    QCOMPARE(wordCount(program), 6);

    // A name no player may have changes nothing.
    QVERIFY(!program.choices()->switchPlayer(QStringLiteral("../Ben"), &problem));
    // The refusal gives its reason in `problem`.
    QVERIFY2(problem.contains(QStringLiteral("has '.'")), qPrintable(problem));
    QCOMPARE(program.records().playerName(), QStringLiteral("Anna"));

    // Back to the built-in words, for the next start too.
    program.choices()->useBuiltInWords();
    QCOMPARE(program.list()->name(), QStringLiteral("built-in"));
    // `useBuiltInWords` also forgets Anna's remembered list, so the next start also plays the
    // built-in words.
    QCOMPARE(records::RememberedList(folderOf("Anna")), std::string());
  }

  // The message quotes the path as it is: markup in a file name is text.
  void aRememberedListThatHasGoneIsToldAndTheBuiltInWordsPlay() {
    // This file is never created, so the remembered list is missing at start-up.
    const QString gone = m_dir.filePath(QStringLiteral("<h1><font color=red>x</font></h1>.txt"));
    // The list is remembered before the program starts, the way a previous run would have left it.
    QVERIFY(records::RememberList(folderOf("Cara"), gone.toStdString()));
    Program program(QStringList{});
    program.setPlayer(records::CheckPlayerName("Cara").name, true);
    QSignalSpy problems(&program, &Program::wordListProblem);
    open(program);
    // Exactly one problem is reported, and it names the missing file by its path.
    QCOMPARE(problems.count(), 1);
    QVERIFY2(problems.first().first().toString().contains(gone), qPrintable(problems.first().first().toString()));
    QCOMPARE(program.list()->name(), QStringLiteral("built-in"));
    QCOMPARE(wordCount(program), kWordListSize);
    // The missing list is forgotten too, so the next start does not report it again.
    QCOMPARE(records::RememberedList(folderOf("Cara")), std::string());
    QMessageBox* told = nullptr;
    // The message box appears after `open` returns, so the check retries until it exists.
    QTRY_VERIFY((told = program.toyWindow()->findChild<QMessageBox*>()) != nullptr);
    QCOMPARE(told->textFormat(), Qt::PlainText);
    QVERIFY2(told->text().contains(gone), qPrintable(told->text()));
  }

  // The record's troubles are said beside the toy, each once, and leave the
  // focus with the toy: here a full disk, then room again.
  void aFullDiskIsToldBesideTheToyOnceAndItsCatchingUpToo() {
    // Every record write goes through `FullWhenTold`. The guard puts back the previous write
    // function and clears the flag even when a check ends the case early.
    const records::WriteFunction previous = records::SetWriteFunctionForTest(&FullWhenTold);
    const auto restore = qScopeGuard([previous] {
      records::SetWriteFunctionForTest(previous);
      s_diskFull = false;
    });
    Program program(QStringList{});
    program.setPlayer(records::CheckPlayerName("Eve").name, true);
    open(program);
    // A single play record; all four writes below use the same one.
    const PlayRecord play{PlayRecord::Game::Spell, "APPLE", "A", {"APPLE"}, PlayRecord::Outcome::RightFirstTry};
    s_diskFull = true;
    // Three failed writes must produce only one message.
    for (int i = 0; i < 3; ++i) program.records().record(play);
    QTRY_COMPARE(messages(program).size(), 1);
    QMessageBox* behind = messages(program).front();
    QCOMPARE(behind->textFormat(), Qt::PlainText);
    QVERIFY2(behind->text().startsWith("The disk is full: the record " + program.records().recordPath() + " is behind"),
             qPrintable(behind->text()));
    // The message is shown without taking activation, which is how the focus stays with the toy.
    QVERIFY(behind->testAttribute(Qt::WA_ShowWithoutActivating));

    s_diskFull = false;
    // Once there is room, this write succeeds and a second message says the record has caught up.
    program.records().record(play);
    QTRY_COMPARE(messages(program).size(), 2);
    QVERIFY2(messages(program).back()->text().contains("has caught up"), qPrintable(messages(program).back()->text()));
    // Waits a little so that any late duplicate message would have time to appear.
    QTest::qWait(50);
    QCOMPARE(messages(program).size(), 2);  // each said once
    // All four plays are in the file: the three held back while the disk was full, written along
    // with the fourth.
    QCOMPARE(records::ReadRecordFile(program.records().recordPath().toStdString()).entries.size(), 4u);
  }

  // A list in use that cannot be remembered for the next start is said
  // once, beside the toy once it is up.
  void aListThatCannotBeRememberedIsToldOnce() {
    const records::WriteFunction previous = records::SetWriteFunctionForTest(&FullWhenTold);
    const auto restore = qScopeGuard([previous] {
      records::SetWriteFunctionForTest(previous);
      s_diskFull = false;
    });
    const QString list = m_dir.filePath(QStringLiteral("week 13.txt"));
    const Vocabulary words = *ReadWordList("ant\nbee\ncat\ndog\neagle\n", "w").words;
    // The disk is already full when the program starts, so remembering the list fails during
    // `setWordList` or `open`.
    s_diskFull = true;
    Program program(QStringList{});
    program.setPlayer(records::CheckPlayerName("Fay").name, true);
    program.setWordList(words, list);
    open(program);
    QTRY_COMPARE(messages(program).size(), 1);
    const QString told = messages(program).front()->text();
    // The message names the player's folder, where the list could not be remembered.
    QVERIFY2(told.startsWith("The word list in use cannot be remembered in " + program.records().folder()), qPrintable(told));
    // Trying to remember the same list again while the disk is still full must not add a second
    // message.
    program.list()->use(WordListChoice::File(words, list), ListInUse::Remember::Yes);
    QTest::qWait(50);
    QCOMPARE(messages(program).size(), 1);
    // A failed save leaves no partly written file behind in the player's folder.
    QVERIFY(!QFile::exists(QDir(program.records().folder()).filePath(QStringLiteral("list-in-use.new"))));
  }

  // A list taken with a warning says so beside the toy, from the command
  // line as from a drop, and not on standard error alone.
  void aListTakenWithAWarningIsToldBesideTheToy() {
    const QString list = m_dir.filePath(QStringLiteral("short words.txt"));
    QFile file(list);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("ant\nbee\ncat\ndog\n");
    file.close();
    const LoadedWordList loaded = LoadWordListFile(list);
    QVERIFY(loaded.words);
    // The file loads, but its four words give exactly one warning, which the program must pass on.
    QCOMPARE(loaded.warnings.size(), 1);
    Program program(QStringList{});
    // Plays as the player without a name, so no player folder is involved.
    program.setPlayer(std::nullopt, false);
    program.setWordList(*loaded.words, list, loaded.warnings);
    open(program);
    QTRY_COMPARE(messages(program).size(), 1);
    const QString told = messages(program).front()->text();
    // The message gives both the file's path and the warning text.
    QVERIFY2(told.contains(list) && told.contains(loaded.warnings.front()), qPrintable(told));

    // A drop goes through the window's signal, as a real drop would, and reuses the loaded list to
    // show the same warning again.
    emit program.toyWindow()->wordListDropped(loaded, list);
    QTRY_COMPARE(messages(program).size(), 2);
    QCOMPARE(program.list()->name(), QStringLiteral("short words.txt"));
  }

  // Checks the refusal when there are too few missed words, then four missed words appended to the
  // record, and the list the review round builds from them.
  void aReviewRoundNeedsFourMissedWordsAndGivesEveryLevelAllOfThem() {
    Program program(QStringList{});
    program.setPlayer(records::CheckPlayerName("Dan").name, true);
    open(program);
    QString why;
    QVERIFY(!program.choices()->startReview(&why));
    // With no misses the review is refused, and `why` gives the full sentence, including the
    // 30-day window and the minimum of 4.
    QCOMPARE(why, QStringLiteral("Dan missed no word in the last 30 days; a review round needs at least 4, so the toy plays "
                                 "its usual words"));

    // The rows are dated today so they fall inside the 30-day window the review looks at.
    const QString today = QString::fromStdString(records::FormatDay(records::ReportToday()));
    QByteArray record = QByteArray::fromStdString(records::HeaderLine());
    for (const char* word : {"CASTLE", "EAGLE", "KNIFE", "WINDOW"}) {
      // Each line is one tab-separated record row for a missed spelling of one of the four words.
      record += today.toLatin1() + "T10:00:00+00:00\tspell\tD\t" + word + "\tspelled out\tX,Y\tbuilt-in\n";
    }
    QFile file(program.records().recordPath());
    QVERIFY(file.open(QIODevice::Append));
    file.write(record);
    file.close();
    // Four misses is exactly the minimum, so the review now starts.
    QVERIFY2(program.choices()->startReview(&why), qPrintable(why));
    QCOMPARE(program.list()->name(), QStringLiteral("review"));
    const Vocabulary& words = ToyProbe(*program.toy()).WordList();
    QCOMPARE(words.Size(), 4);
    // Each of levels A to D covers the whole list, from 0 with 4 words, so every level plays all
    // four missed words.
    for (const char* level : {"A", "B", "C", "D"}) QCOMPARE(words.Level(level), (Vocabulary::Stretch{0, 4}));
  }

  // Chosen in the menu: the window offers every player but the one playing,
  // and the player's folder, record and all, goes to the desktop's trash.
  void aRemovedPlayerGoesToTheTrash() {
    Program program(QStringList{});
    program.setPlayer(records::CheckPlayerName("Anna").name, true);
    open(program);
    QString problem;
    // Makes three players and ends with Anna playing again.
    for (const char* name : {"Ben", "Cara", "Anna"}) {
      QVERIFY(program.choices()->switchPlayer(QString::fromUtf8(name), &problem));
    }
    QFile record(QString::fromStdString(folderOf("Ben")) + QStringLiteral("/record.tsv"));
    QVERIFY(record.open(QIODevice::WriteOnly));
    // Puts a record file in Ben's folder so the check can confirm the folder goes to the trash
    // with its contents.
    record.write(QByteArray::fromStdString(records::HeaderLine()));
    record.close();

    ToyMenu& menu = *program.toyWindow()->menu();
    // Emitting `aboutToShow` makes the menu update its entries, as opening it would, before the
    // last action is read.
    emit menu.playerMenu()->aboutToShow();
    QAction* remove = menu.playerMenu()->actions().last();
    QCOMPARE(remove->text(), QStringLiteral("&Remove player\u2026"));
    QVERIFY(remove->isEnabled());
    remove->trigger();
    auto* dialog = program.toyWindow()->findChild<RemovePlayerDialog*>();
    QVERIFY(dialog);
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    QStringList offered;
    for (int i = 0; i < dialog->choice()->count(); ++i) offered << dialog->choice()->itemText(i);
    QCOMPARE(offered, (QStringList{QStringLiteral("Ben"), QStringLiteral("Cara")}));
    // The dialog lists players in order and Ben is first, so clicking Remove removes Ben.
    dialog->removeButton()->click();  // Ben, the first offered
    QTRY_COMPARE(program.records().players(), (QStringList{QStringLiteral("Anna"), QStringLiteral("Cara")}));
    const QString trash = qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/Trash");
    // The trash has the freedesktop layout: the folder under `files/`, and a `.trashinfo` entry
    // under `info/`.
    QVERIFY(QFile::exists(trash + QStringLiteral("/files/Ben/record.tsv")));
    QVERIFY(QFile::exists(trash + QStringLiteral("/info/Ben.trashinfo")));
    QCOMPARE(program.records().playerName(), QStringLiteral("Anna"));

    // With Anna, who plays, the only player left, the entry is greyed.
    QVERIFY(PlayerRemoval(QString::fromStdString(records::PlayersFolder())).remove(QStringLiteral("Cara"), QString(), &problem));
    emit menu.playerMenu()->aboutToShow();
    QVERIFY(!menu.playerMenu()->actions().last()->isEnabled());
  }

  // Who cannot be removed, and a trash that refuses: the folder stays, and
  // the parent is told why in a sentence.
  void aPlayerIsRemovedOnlyWhenItCanBeDone_data() {
    // Rows for `aPlayerIsRemovedOnlyWhenItCanBeDone`: whom to remove, who is playing (empty for
    // the player without a name), and whether the trash refuses.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("current");
    QTest::addColumn<bool>("trashRefuses");
    QTest::addColumn<QString>("problem");  // "" for none; %1 stands for Ben's folder
    QTest::newRow("another player") << "Ben" << "Anna" << false << "";
    QTest::newRow("another player, named in other letters") << "BEN" << "Anna" << false << "";
    // An empty current name is the player without a name, so any named player may be removed.
    QTest::newRow("while the player without a name plays") << "Ben" << "" << false << "";
    QTest::newRow("the player playing") << "Ben" << "Ben" << false
                                        << "Ben is playing now and cannot be removed. Choose another player first.";
    // Letter case does not matter when matching the playing player. The message quotes the name as
    // it was asked for, "ben".
    QTest::newRow("the player playing, in other letters") << "ben" << "BEN" << false
                                                          << "ben is playing now and cannot be removed. Choose another player first.";
    QTest::newRow("the player without a name") << "" << "Anna" << false << "The player without a name cannot be removed.";
    QTest::newRow("no such player") << "Zed" << "Anna" << false << "There is no player called Zed.";
    QTest::newRow("the trash refuses") << "Ben" << "Anna" << true
                                       << "Ben's folder could not be moved to the trash (another file system), so the "
                                          "player is kept. The folder is %1.";
  }

  void aPlayerIsRemovedOnlyWhenItCanBeDone() {
    QFETCH(QString, name);
    QFETCH(QString, current);
    QFETCH(bool, trashRefuses);
    QFETCH(QString, problem);
    // Only Ben's folder exists. The other names either are refused before the trash is tried, or
    // name no player.
    const QString ben = QString::fromStdString(folderOf("Ben"));
    QVERIFY(QDir().mkpath(ben));
    QStringList trashed;
    // The removal is given a trash function instead of the desktop trash: it either refuses with a
    // reason, or records the path and deletes the folder.
    const PlayerRemoval removal(QString::fromStdString(records::PlayersFolder()),
                                [&](const QString& path, QString* error) {
                                  if (trashRefuses) {
                                    *error = QStringLiteral("another file system");
                                    return false;
                                  }
                                  trashed << path;
                                  return QDir(path).removeRecursively();
                                });
    QString told;
    // `remove` returns true exactly when no problem is expected.
    QCOMPARE(removal.remove(name, current, &told), problem.isEmpty());
    QCOMPARE(told, problem.contains(QLatin1String("%1")) ? problem.arg(ben) : problem);
    // The trash is called, with Ben's folder, only on success; refused names never reach it.
    QCOMPARE(trashed, problem.isEmpty() ? QStringList{ben} : QStringList{});
    // The folder is gone after a success and kept after any refusal.
    QCOMPARE(QFileInfo::exists(ben), !problem.isEmpty());
  }

  // "Join a class…" takes the link in a field that shows nothing of it; a
  // link that cannot be used is told by what is wrong with it, never quoted;
  // a good one gives the player a session of their own.
  void joiningAClassFromTheMenu() {
    QTemporaryDir config;
    // Keeps the old `XDG_CONFIG_HOME` value so the guard can put it back whatever happens.
    const QByteArray saved = qgetenv("XDG_CONFIG_HOME");
    const auto restore = qScopeGuard([saved] { qputenv("XDG_CONFIG_HOME", saved); });
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    // The link's secret; checked below to make sure it never shows up in a message.
    const QString secret = QStringLiteral("0123456789abcdef0123456789abcdef");
    // Nothing answers on port 9 of this computer: the pushes wait.
    const QString link = QStringLiteral("tuvo:join#tuvo-join&server=http%3A%2F%2F127.0.0.1%3A9&class=c0123456789abcdef01234567"
                                        "&child=k0123456789abcdef01234567&secret=") + secret;
    Program program(QStringList{});
    program.setPlayer(records::CheckPlayerName("Anna").name, true);
    open(program);
    // Checked before joining, so the class pusher is there without a class.
    QVERIFY(program.classPusher());
    // Joins through the menu entry, as a user would: the dialog is found by its object name and
    // its entry field must hide what is typed.
    const auto join = [&program](const QString& text) {
      program.toyWindow()->menu()->action(ToyMenu::Entry::JoinClass)->trigger();
      QInputDialog* dialog = nullptr;
      QTRY_VERIFY((dialog = program.toyWindow()->findChild<QInputDialog*>(QStringLiteral("joinClassDialog"))) != nullptr);
      QCOMPARE(dialog->textEchoMode(), QLineEdit::Password);
      dialog->setTextValue(text);
      dialog->accept();
    };
    // Dropping the last two characters spoils the secret's form, so the link is refused.
    join(link.chopped(2));
    QMessageBox* told = nullptr;
    QTRY_VERIFY((told = program.toyWindow()->findChild<QMessageBox*>()) != nullptr);
    QVERIFY2(told->text().contains(QStringLiteral("This link cannot be used to join a class: the link's secret is not in its form")),
             qPrintable(told->text()));
    // Not even the first eight characters of the secret may appear in the message.
    QVERIFY(!told->text().contains(secret.left(8)));
    // Deleting the message lets the lookup further down find only a new box, not this one.
    delete told;

    // Spaces before the link and a newline after it are accepted, so the link is trimmed before
    // use.
    join(QStringLiteral("  ") + link + QStringLiteral("\n"));
    const QString session = ClassSessionPath(QString::fromStdString(folderOf("Anna")));
    QTRY_VERIFY(QFileInfo::exists(session));
    // The session holds the secret, so no permission outside reading and writing by the owner may
    // be set.
    QCOMPARE(QFileInfo(session).permissions() & ~(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser),
             QFileDevice::Permissions());
    QVERIFY(LoadClassSession(session).session);
    QCOMPARE(LoadClassSession(session).session->secret, secret.toStdString());
    // Nothing answers at the link's server, so the pusher reports that no class records have been
    // sent yet.
    QTRY_COMPARE(program.classPusher()->statusLine(), QStringLiteral("Class records not sent yet"));
  }
};

QTEST_MAIN(PlayersTest)
#include "players_test.moc"
