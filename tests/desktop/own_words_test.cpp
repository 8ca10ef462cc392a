// The desktop side of a family's own words: reading the file, and handing the
// player a clip for each word that has no built-in one.
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>
#include <fstream>
#include <string>

#include "speech/word_speaker.h"
#include "sound/clip_player.h"
#include "desktop/window/display_widget.h"
#include "desktop/input/input_gate.h"
#include "desktop/lists/own_words.h"
#include "desktop/lists/word_list_intake.h"
#include "desktop/players/player_records.h"
#include "desktop/qt_host.h"
#include "desktop/window/toy_window.h"

using namespace tuvo::desktop;
using namespace tuvo::sound;

class OwnWordsTest : public QObject {
  Q_OBJECT

 private:
  QTemporaryDir m_dir;

  QString write(const QString& name, const QByteArray& bytes) {
    const QString path = m_dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) qFatal("cannot write %s", qPrintable(path));
    file.write(bytes);
    return path;
  }

  // A sounds folder with one built-in word clip, APPLE.
  QString soundsWithApple() {
    const QString sounds = m_dir.filePath(QStringLiteral("sounds"));
    QDir().mkpath(sounds + QStringLiteral("/words"));
    QFile apple(sounds + QStringLiteral("/words/APPLE.wav"));
    if (!apple.open(QIODevice::WriteOnly)) qFatal("cannot write the clip");
    apple.write("RIFF");
    return sounds;
  }

 private slots:
  void filesThatCannotBeReadSaySo() {
    const QString missing = m_dir.filePath(QStringLiteral("missing.txt"));
    const QString folder = m_dir.path();
    const QString big = write(QStringLiteral("big.txt"), QByteArray(1 << 20, 'a'));
    const QString good = write(QStringLiteral("good.txt"), "zebra\nyacht\nkayak\nquartz\n");
    struct Case {
      QString path;
      QStringList problems;
    };
    const Case cases[] = {
        {missing, {missing + QStringLiteral(": cannot be read (No such file or directory)")}},
        {folder, {folder + QStringLiteral(": this is a folder, not a word list file")}},
        {QStringLiteral("/dev/zero"), {QStringLiteral("/dev/zero: this is not a plain file")}},
        {big, {big + QStringLiteral(":1: the file goes past 64 KiB here; a word list may have at most 65,536 bytes")}},
        {good, {}},
    };
    for (const Case& c : cases) {
      const LoadedWordList loaded = LoadWordListFile(c.path);
      QCOMPARE(loaded.problems, c.problems);
      QCOMPARE(loaded.words.has_value(), c.problems.isEmpty());
    }
    QCOMPARE(LoadWordListFile(good).words->Size(), 4);
  }

  // A file name that is not UTF-8 (Latin-1 here) opens by its bytes, and
  // messages show those bytes escaped.
  void aNameThatIsNotUtf8OpensByItsBytes() {
    const std::string folder = QFile::encodeName(m_dir.path()).toStdString();
    const std::string latin1 = folder + "/caf\xE9.txt";
    std::ofstream(latin1) << "zebra\nyacht\nkayak\nquartz\n";
    const LoadedWordList good = LoadWordListFile(latin1);
    QVERIFY(good.problems.isEmpty());
    QCOMPARE(good.words->Size(), 4);
    std::remove(latin1.c_str());  // QTemporaryDir, which goes by Qt's names, could not
    const LoadedWordList gone = LoadWordListFile(folder + "/gone\xE9\x1B.txt");
    QCOMPARE(gone.problems, QStringList{QString::fromStdString(folder) +
                                        QStringLiteral("/gone\\xe9\\x1b.txt: cannot be read (No such file or directory)")});
  }

  void eachWordWithoutAClipGetsOneMadeInItsVoice() {
    ClipPlayer player({soundsWithApple()});
    OwnWords words(player, {TUVO_TEST_ENGINE, m_dir.filePath(QStringLiteral("cache")).toStdString()});
    QSignalSpy done(&words, &OwnWords::clipDone);
    words.use(*LoadWordListFile(write(QStringLiteral("list.txt"), "apple\nzebra\nyacht\nkayak\n")).words);
    QCOMPARE(words.ownClipCount(), 3);  // APPLE has its built-in clip

    const QString zebra = QStringLiteral("sounds\\words\\ZEBRA.wav");
    QVERIFY(!player.hasClip(zebra));
    QTRY_VERIFY_WITH_TIMEOUT(words.ready(zebra), 20000);
    QVERIFY(player.hasClip(zebra));  // made at run time: no file has that name
    QVERIFY(player.resolve(zebra).isEmpty());
    QVERIFY(words.ready(QStringLiteral("sounds\\words\\APPLE.wav")));
    QVERIFY(words.ready(QStringLiteral("sounds\\spell.wav")));
    QTRY_COMPARE_WITH_TIMEOUT(done.size(), 3, 20000);
  }

  // The toy asks for a word whose clip is not made yet: the host waits for
  // that word (made next, ahead of the list) with the toy's input held.
  void aWordNotReadyIsWaitedFor() {
    ClipPlayer player({soundsWithApple()});
    OwnWords words(player, {TUVO_TEST_ENGINE, m_dir.filePath(QStringLiteral("waitcache")).toStdString()});
    InputGate gate;
    DisplayWidget display;
    PlayerRecords noRecord(QString(), std::nullopt, false);
    QtHost host(player, words, display, gate, noRecord);
    QByteArray list;
    for (const char* word : {"ant", "bear", "bison", "camel", "crab", "crow", "deer", "duck", "finch", "fox", "frog",
                             "goat", "goose", "hare", "hawk", "heron", "ibis", "koala", "llama", "mole", "moose",
                             "newt", "otter", "panda", "raven", "seal", "swan", "tiger", "toad", "whale"}) {
      list += QByteArray(word) + '\n';
    }
    words.use(*LoadWordListFile(write(QStringLiteral("thirty.txt"), list)).words);
    bool heldMeanwhile = false;
    QObject::connect(&words, &OwnWords::clipDone, &words, [&] { heldMeanwhile |= gate.held(); });

    const QString whale = QStringLiteral("sounds\\words\\WHALE.wav");
    host.StartClip(whale.toStdString());
    QVERIFY(words.ready(whale));
    QVERIFY(player.hasClip(whale));
    QVERIFY(heldMeanwhile);
    QVERIFY(!gate.held());
  }

  // A dropped list reaches the toy in its turn: while the gate holds the
  // toy's input (the toy speaks), it waits behind the clicks made before it.
  void aDroppedListWaitsItsTurnAtTheGate() {
    InputGate gate;
    ToyWindow window(gate);
    window.show();
    QSignalSpy dropped(&window, &ToyWindow::wordListDropped);
    const QString list = write(QStringLiteral("dropped.txt"), "zebra\nyacht\nkayak\nquartz\n");

    gate.hold();
    QCoreApplication::postEvent(&window, new WordListDropEvent(list, LoadWordListFile(list)));
    QCoreApplication::processEvents();
    QCOMPARE(dropped.size(), 0);
    QVERIFY(gate.hasWaiting());
    gate.unhold();
    gate.release();
    QCOMPARE(dropped.size(), 1);
    QCOMPARE(dropped.first().first().value<LoadedWordList>().words->Size(), 4);

    // Not held: at once.
    QCoreApplication::postEvent(&window, new WordListDropEvent(list, LoadWordListFile(list)));
    QCoreApplication::processEvents();
    QCOMPARE(dropped.size(), 2);
  }

  void withoutTheEngineTheWordsAreDoneButHaveNoClip() {
    ClipPlayer player({soundsWithApple()});
    OwnWords words(player, {"/nonexistent/tuvo-voice.so", m_dir.filePath(QStringLiteral("nocache")).toStdString()});
    QSignalSpy done(&words, &OwnWords::clipDone);
    words.use(*LoadWordListFile(write(QStringLiteral("list2.txt"), "walrus\nhippo\nbadger\nlemur\n")).words);
    QTRY_COMPARE_WITH_TIMEOUT(done.size(), 4, 20000);
    const QString walrus = QStringLiteral("sounds\\words\\WALRUS.wav");
    QVERIFY(words.ready(walrus));
    QVERIFY(!player.hasClip(walrus));  // so the player plays the alert tone
  }
};

QTEST_MAIN(OwnWordsTest)
#include "own_words_test.moc"
