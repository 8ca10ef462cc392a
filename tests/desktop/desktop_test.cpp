// The program's shell: its windows in order from the splash to the farewell,
// how the window system ends it, its trace, and its host's clips and random numbers.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "toy_rig.h"
#include "toy_probe.h"
#include "art/face_layout.h"
#include "sound/clip_player.h"
#include "wav/wav.h"
#include "desktop/base/trace.h"
#include "desktop/dialogs/splash_and_farewell.h"
#include "desktop/input/input_gate.h"
#include "desktop/lists/own_words.h"
#include "desktop/players/player_records.h"
#include "desktop/program.h"
#include "desktop/qt_host.h"
#include "desktop/window/display_widget.h"
#include "desktop/window/toy_window.h"

using tuvo::Key;
using namespace tuvo::desktop;
using namespace tuvo::desktop::test;
using namespace tuvo::sound;
using namespace tuvo::art;

class ProgramTest : public QObject {
  Q_OBJECT

 private slots:
  // Runs once for the whole run: later tests keep this handler, and traceLinesAreExact puts it
  // back after borrowing the message handler for itself.
  void initTestCase() { g_defaultHandler = qInstallMessageHandler(QuietHandler); }
  // Runs before every test function and before every data row, so each Program starts from the
  // same cleared view.
  void init() { ClearSavedView(); }
  void windowsComeAndGoInOrder_data();
  void windowsComeAndGoInOrder();
  void splashDismissedAtOnceShowsAWholeToy();
  void farewellClosedByTheSystemEndsTheProgram();
  void toyClosedByTheSystemEndsTheProgram();
  void traceLinesAreExact();
  void traceIsOffByDefault();
  void clipNamesFindFilesWhateverTheirCase();
  void randomNumbersAreInRangeAndDifferPerStart();
};

// Gives one row for each way of dismissing the splash: its button, a close from the window system,
// or one of six keys typed on the button.
void ProgramTest::windowsComeAndGoInOrder_data() {
  QTest::addColumn<QString>("dismissBy");
  for (const char* way : {"button", "Shift", "Escape", "Left", "A", "Space", "Return", "close"})
    QTest::newRow(way) << QString::fromLatin1(way);
}

void ProgramTest::windowsComeAndGoInOrder() {
  QFETCH(QString, dismissBy);
  Program program(QStringList{});
  // The spy is made before start() so that no emission of finished can be missed.
  QSignalSpy finished(&program, &Program::finished);
  program.start();

  // At start only the splash is up; once it is on screen the toy is made,
  // hidden and off.
  QPointer<SplashWindow> splash = program.splash();
  QVERIFY(splash && splash->isVisible());
  QCOMPARE(splash->objectName(), QStringLiteral("frmSplash"));
  QCOMPARE(splash->size(), QSize(487, 303));
  QCOMPARE(splash->button()->text(), QStringLiteral("Lets Go!"));
  // The toy is made only after the splash is on screen, on a later turn of the event loop, so its
  // window is polled for instead of checked once.
  QVERIFY(QTest::qWaitForWindowActive(splash));
  QVERIFY(splash->button()->hasFocus());
  QTRY_VERIFY(program.toyWindow());
  QPointer<ToyWindow> toy = program.toyWindow();
  QVERIFY(!toy->isVisible());
  // A freshly made toy is switched off (0) and stands at level "A".
  QCOMPARE(tuvo::ToyProbe(*program.toy()).SwitchedOn(), std::int16_t(0));
  QCOMPARE(tuvo::ToyProbe(*program.toy()).Level(), std::string("A"));
  QCOMPARE(toy->mask(), OutlineRegion());

  // Only the six key rows are in this map. The "button" and "close" rows take the branches above
  // it, so keys.value never meets a name it lacks.
  static const QMap<QString, Qt::Key> keys{{"Shift", Qt::Key_Shift}, {"Escape", Qt::Key_Escape},
                                           {"Left", Qt::Key_Left},   {"A", Qt::Key_A},
                                           {"Space", Qt::Key_Space}, {"Return", Qt::Key_Return}};
  if (dismissBy == "button") {
    QTest::mouseClick(splash->button(), Qt::LeftButton);
  } else if (dismissBy == "close") {
    splash->close();
  } else {
    QTest::keyClick(splash->button(), keys.value(dismissBy));
  }
  // The toy is shown at once on dismissal. The QPointer only turns null when the splash is
  // destroyed, which may come on a later turn, hence the polling.
  QVERIFY(toy->isVisible());
  QTRY_VERIFY(!splash);
  QVERIFY(QTest::qWaitForWindowExposed(toy));
  QCOMPARE(toy->display()->text(), QString());

  // ON, then OFF: the farewell comes up and the toy goes, once its click is over.
  QTest::mouseClick(toy->windowHandle(), Qt::LeftButton, {}, ZoneRect(Key::On).center());
  QCOMPARE(toy->display()->text(), QStringLiteral("SPELL  A"));
  QTest::mouseClick(toy->windowHandle(), Qt::LeftButton, {}, ZoneRect(Key::Off).center());
  QPointer<FarewellWindow> farewell = program.farewell();
  QVERIFY(farewell && farewell->isVisible());
  QCOMPARE(farewell->objectName(), QStringLiteral("Form2"));
  QCOMPARE(farewell->windowTitle(), QStringLiteral("Final Words"));
  QCOMPARE(farewell->size(), QSize(345, 296));
  // The toy window and the toy go only once the OFF click has finished, so both are polled for.
  // Until the farewell is dismissed, finished stays unsent.
  QTRY_VERIFY(!toy);
  QTRY_VERIFY(!program.toy());
  QCOMPARE(finished.count(), 0);

  QTest::mouseClick(farewell->button(), Qt::LeftButton);
  // Dismissing the farewell sends finished exactly once, with exit code 0.
  QCOMPARE(finished.count(), 1);
  QCOMPARE(finished.at(0).at(0).toInt(), 0);
  QVERIFY(!farewell->isVisible());
}

void ProgramTest::splashDismissedAtOnceShowsAWholeToy() {
  // Dismissed before the splash was ever painted: the toy comes up made and
  // working all the same, and is not made a second time afterwards.
  Program program(QStringList{});
  program.start();
  program.splash()->button()->click();
  QPointer<ToyWindow> toy = program.toyWindow();
  QVERIFY(toy && toy->isVisible());
  QCOMPARE(toy->mask(), OutlineRegion());
  QCOMPARE(tuvo::ToyProbe(*program.toy()).SwitchedOn(), std::int16_t(0));
  QVERIFY(QTest::qWaitForWindowExposed(toy));
  // Lets queued work run for a while. If the toy were made a second time, program.toyWindow()
  // would then point elsewhere and the next comparison would fail.
  QTest::qWait(50);
  QCOMPARE(program.toyWindow(), toy.data());
  QTest::mouseClick(toy->windowHandle(), Qt::LeftButton, {}, ZoneRect(Key::On).center());
  QCOMPARE(toy->display()->text(), QStringLiteral("SPELL  A"));
}

void ProgramTest::farewellClosedByTheSystemEndsTheProgram() {
  Program program(QStringList{});
  QSignalSpy finished(&program, &Program::finished);
  program.start();
  QTest::mouseClick(program.splash()->button(), Qt::LeftButton);
  QVERIFY(QTest::qWaitForWindowExposed(program.toyWindow()));
  QTest::mouseClick(program.toyWindow()->windowHandle(), Qt::LeftButton, {}, ZoneRect(Key::Off).center());
  QVERIFY(program.farewell());
  // A close from the window system, not the button, must still end the program with code 0.
  program.farewell()->close();
  QCOMPARE(finished.count(), 1);
  QCOMPARE(finished.at(0).at(0).toInt(), 0);
}

void ProgramTest::toyClosedByTheSystemEndsTheProgram() {
  Program program(QStringList{});
  QSignalSpy finished(&program, &Program::finished);
  program.start();
  QTest::keyClick(program.splash()->button(), Qt::Key_Space);
  QVERIFY(QTest::qWaitForWindowExposed(program.toyWindow()));
  program.toyWindow()->close();
  QCOMPARE(finished.count(), 1);
  QCOMPARE(finished.at(0).at(0).toInt(), 0);
  // Program still holds the toy window after finishing, so this dereference relies on the window
  // being only hidden, not deleted.
  QVERIFY(!program.toyWindow()->isVisible());
}

namespace {
// Keeps only messages from categories starting with "tuvo.", so Qt's own warnings cannot disturb
// the exact comparison below.
QStringList g_trace;
void CaptureTrace(QtMsgType, const QMessageLogContext& context, const QString& message) {
  if (QByteArray(context.category).startsWith("tuvo.")) g_trace << QString::fromLatin1(context.category) + ": " + message;
}

}  // namespace

void ProgramTest::traceLinesAreExact() {
  QLoggingCategory::setFilterRules(QStringLiteral("tuvo.*=true"));
  g_trace.clear();
  qInstallMessageHandler(CaptureTrace);
  {
    Program program(QStringList{});
    program.start();
    QTest::mouseClick(program.splash()->button(), Qt::LeftButton);
    QVERIFY(QTest::qWaitForWindowExposed(program.toyWindow()));
    QTest::mouseClick(program.toyWindow()->windowHandle(), Qt::LeftButton, {}, ZoneRect(Key::On).center());
    QTest::mouseClick(program.toyWindow()->windowHandle(), Qt::LeftButton, {}, ZoneRect(Key::B).center());
  }
  qInstallMessageHandler(QuietHandler);
  QLoggingCategory::setFilterRules(QString());
  // Each "\\" in these literals is a single backslash: clip names keep their backslash form in the
  // trace. The clip is traced before the display text.
  QCOMPARE(g_trace, (QStringList{
                        QStringLiteral("tuvo.keys: click On"),
                        QStringLiteral("tuvo.voice: play sounds\\on2.wav"),
                        QStringLiteral("tuvo.display: show \"SPELL  A\""),
                        QStringLiteral("tuvo.keys: click B"),
                        QStringLiteral("tuvo.voice: play sounds\\b.wav"),
                        QStringLiteral("tuvo.display: show \"SPELL  B\""),
                    }));
}

void ProgramTest::traceIsOffByDefault() {
  QVERIFY(!lcKeys().isDebugEnabled());
  QVERIFY(!lcVoice().isDebugEnabled());
  QVERIFY(!lcDisplay().isDebugEnabled());
}

// Creates empty files laid out like a sound folder. Only the names matter to resolve.
void ProgramTest::clipNamesFindFilesWhateverTheirCase() {
  QTemporaryDir first, second;
  auto touch = [](const QString& path) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
  };
  touch(first.filePath("words/apple.wav"));
  touch(first.filePath("A.WAV"));
  touch(second.filePath("a.wav"));
  touch(second.filePath("on2.wav"));
  touch(second.filePath("'.wav"));
  // Folders are searched in the order given. The third does not exist and must simply be skipped.
  ClipPlayer player({first.path(), second.path(), first.filePath("missing")});
  QCOMPARE(player.resolve(QStringLiteral("sounds\\words\\APPLE.wav")), first.filePath("words/apple.wav"));
  // "a.wav" matches A.WAV in the first folder, ahead of the exact-case a.wav in the second.
  QCOMPARE(player.resolve(QStringLiteral("sounds\\a.wav")), first.filePath("A.WAV"));  // first folder wins
  QCOMPARE(player.resolve(QStringLiteral("sounds\\A.wav")), first.filePath("A.WAV"));
  QCOMPARE(player.resolve(QStringLiteral("sounds\\on2.wav")), second.filePath("on2.wav"));
  QCOMPARE(player.resolve(QStringLiteral("sounds\\'.wav")), second.filePath("'.wav"));
  QCOMPARE(player.resolve(QStringLiteral("sounds\\words\\PEAR.wav")), QString());
  QCOMPARE(player.resolve(QStringLiteral("sounds\\..\\words\\apple.wav")), QString());  // never outside a folder
  // PEAR resolves to nothing, so play falls back and lastFallback records the name asked for.
  player.play(QStringLiteral("sounds\\words\\PEAR.wav"));  // the alert tone, or silence
  QCOMPARE(player.lastFallback(), QStringLiteral("sounds\\words\\PEAR.wav"));

  // A clip whose data is shorter than its header says counts as missing: the
  // alert tone stands in for it, never the part that is left.
  const std::string whole = tuvo::wav::Encode(tuvo::wav::Pcm(17640, 1000));  // 0.8 s
  const auto write = [](const QString& path, const std::string& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes.data(), static_cast<qint64>(bytes.size()));
  };
  write(first.filePath("words/WHOLE.wav"), whole);
  // Keeps the first 8000 bytes: the header still claims the full data length, but the data is cut
  // short.
  write(first.filePath("words/CUT.wav"), whole.substr(0, 8000));
  player.play(QStringLiteral("sounds\\words\\WHOLE.wav"));
  // Playing the whole clip leaves lastFallback still at PEAR, which shows that no fallback
  // happened.
  QCOMPARE(player.lastFallback(), QStringLiteral("sounds\\words\\PEAR.wav"));
  player.play(QStringLiteral("sounds\\words\\CUT.wav"));
  QCOMPARE(player.lastFallback(), QStringLiteral("sounds\\words\\CUT.wav"));
}

// Two hosts are seeded one after the other. A single differing pair in 1000 draws is enough, and
// only the first host's values are range-checked.
void ProgramTest::randomNumbersAreInRangeAndDifferPerStart() {
  ClipPlayer player({});
  InputGate gate;
  DisplayWidget display;
  OwnWords ownWords(player, {});
  PlayerRecords noRecord(QString(), std::nullopt, false);
  QtHost one(player, ownWords, display, gate, noRecord), two(player, ownWords, display, gate, noRecord);
  one.SeedRandom();
  two.SeedRandom();
  bool differ = false;
  for (int i = 0; i < 1000; ++i) {
    const double a = one.Random(), b = two.Random();
    QVERIFY(a >= 0 && a < 1);
    if (a != b) differ = true;
  }
  QVERIFY(differ);
}

// QTEST_MAIN makes a full QApplication, which the windows, widgets and focus checks above need.
QTEST_MAIN(ProgramTest)
#include "desktop_test.moc"
