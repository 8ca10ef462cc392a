// The toy's input: clicks and keys held while the toy speaks and delivered in
// order, the keyboard keys that press face keys, held keys that press once.
#include <QAccessible>
#include <QApplication>
#include <QKeyEvent>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <memory>

#include "toy_rig.h"
#include "art/face_layout.h"
#include "sound/clip_player.h"
#include "desktop/input/held_keys.h"
#include "desktop/input/input_gate.h"
#include "desktop/input/qt_key_lookup.h"
#include "desktop/lists/own_words.h"
#include "desktop/players/player_records.h"
#include "desktop/qt_host.h"
#include "desktop/window/key_press_look.h"
#include "desktop/window/key_zone.h"
#include "desktop/window/toy_window.h"

using tuvo::Key;
using namespace tuvo::desktop;
using namespace tuvo::desktop::test;
using namespace tuvo::sound;
using namespace tuvo::art;

class InputTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { g_defaultHandler = qInstallMessageHandler(QuietHandler); }
  void init() { ClearSavedView(); }
  void inputDuringAWaitIsHeldAndComesInOrder();
  void keyLooksDownAtOnceWhileTheToySpeaks();
  void keyboardKeysPressFaceKeys_data();
  void keyboardKeysPressFaceKeys();
  void typedKeysClickTheirZones();
  void heldKeyPressesOnce();
  void heldKeysTellRepeatsFromPresses_data();
  void heldKeysTellRepeatsFromPresses();
  void heldKeyPressesOnceWhateverTheServerSends_data();
  void heldKeyPressesOnceWhateverTheServerSends();
  void keysAndClicksMadeWhileTheToySpeaksComeInOrder();
  void screenReaderPressWaitsLikeAClick();
  void spaceTypedAfterATabThatWaitedPressesTheFocusedZone();
};

void InputTest::inputDuringAWaitIsHeldAndComesInOrder() {
  Rig rig;
  QVERIFY(QTest::qWaitForWindowExposed(&rig.window));
  rig.click(Key::On);
  rig.click(Key::Code);
  const auto clipsBefore = rig.host.clips.size();

  // A real wait, with clicks made during it.
  ClipPlayer player(QStringList{});
  OwnWords ownWords(player, {});
  PlayerRecords noRecord(QString(), std::nullopt, false);
  QtHost host(player, ownWords, *rig.window.display(), rig.gate, noRecord);
  const QPoint start = rig.window.pos();
  QWindow* handle = rig.window.windowHandle();
  QTimer::singleShot(5, &rig.window, [&] {
    rig.click(Key::A);
    QTest::mouseDClick(handle, Qt::LeftButton, {}, ZoneRect(Key::L).center());
    // A drag on the bare face is the window's, not the toy's: it moves the
    // window at once, while the toy still speaks.
    QTest::mousePress(handle, Qt::LeftButton, {}, QPoint(190, 440));
    QTest::mouseMove(handle, QPoint(220, 460));
    // The window moved with the pointer: the pointer is over the grab point again.
    QTest::mouseRelease(handle, Qt::LeftButton, {}, QPoint(190, 440));
  });
  QTimer::singleShot(15, &rig.window, [&] { rig.click(Key::B); });
  host.Wait(0.05);
  QCOMPARE(rig.toy.DisplayText(), std::string());
  QCOMPARE(rig.host.clips.size(), clipsBefore);
  QVERIFY(rig.gate.hasWaiting());
  QCOMPARE(rig.window.pos(), start + QPoint(30, 20));
  QVERIFY(!rig.window.dragging());

  // A click made while held clicks still wait joins the end of the queue,
  // and the queue empties as soon as the event loop runs.
  rig.click(Key::E);
  QCOMPARE(rig.toy.DisplayText(), std::string("ALLBE"));
  QVERIFY(!rig.gate.hasWaiting());
  QCOMPARE(rig.window.pos(), start + QPoint(30, 20));
}

// Input made while the toy speaks waits for the handler; its key goes down
// at once all the same.
void InputTest::keyLooksDownAtOnceWhileTheToySpeaks() {
  Rig rig;
  QVERIFY(QTest::qWaitForWindowExposed(&rig.window));
  rig.click(Key::On);
  rig.click(Key::Code);
  const auto clipsBefore = rig.host.clips.size();
  const KeyPressLook& look = rig.window.pressLook();
  QWindow* handle = rig.window.windowHandle();

  ClipPlayer player(QStringList{});
  OwnWords ownWords(player, {});
  PlayerRecords noRecord(QString(), std::nullopt, false);
  QtHost host(player, ownWords, *rig.window.display(), rig.gate, noRecord);
  bool mouseDown = false, keyDown = false;
  std::size_t clipsMeanwhile = 0;
  QTimer::singleShot(5, &rig.window, [&] {
    QTest::mousePress(handle, Qt::LeftButton, {}, ZoneRect(Key::B).center());
    mouseDown = look.isDown(Key::B);
    QTest::mouseRelease(handle, Qt::LeftButton, {}, ZoneRect(Key::B).center());
    QTest::keyPress(handle, Qt::Key_L);
    keyDown = look.isDown(Key::L);
    QTest::keyRelease(handle, Qt::Key_L);
    clipsMeanwhile = rig.host.clips.size();
  });
  host.Wait(0.05);
  QVERIFY(mouseDown);
  QVERIFY(keyDown);
  QCOMPARE(clipsMeanwhile, clipsBefore);
  QCOMPARE(rig.toy.DisplayText(), std::string());
  // The held input comes in the order made, and the keys come back up.
  rig.gate.release();
  QCOMPARE(rig.toy.DisplayText(), std::string("BL"));
  QTRY_VERIFY(!look.anyDown());
}

void InputTest::keyboardKeysPressFaceKeys_data() {
  QTest::addColumn<int>("qtKey");
  QTest::addColumn<int>("modifiers");
  QTest::addColumn<QString>("zone");  // empty: none
  const int none = Qt::NoModifier;
  QTest::newRow("a") << int(Qt::Key_A) << none << "A";
  QTest::newRow("Shift+Z") << int(Qt::Key_Z) << int(Qt::ShiftModifier) << "Z";
  QTest::newRow("m") << int(Qt::Key_M) << none << "M";
  QTest::newRow("apostrophe") << int(Qt::Key_Apostrophe) << none << "Comma";
  QTest::newRow("Backspace") << int(Qt::Key_Backspace) << none << "Erase";
  QTest::newRow("Return") << int(Qt::Key_Return) << none << "Enter";
  QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << "Enter";
  QTest::newRow("F1, help") << int(Qt::Key_F1) << none << "";
  QTest::newRow("Ctrl+Q") << int(Qt::Key_Q) << int(Qt::ControlModifier) << "Off";
  QTest::newRow("Ctrl+Shift+Q") << int(Qt::Key_Q) << int(Qt::ControlModifier | Qt::ShiftModifier) << "";
  QTest::newRow("Alt+Q") << int(Qt::Key_Q) << int(Qt::AltModifier) << "";
  QTest::newRow("F2") << int(Qt::Key_F2) << none << "Go";
  QTest::newRow("F3") << int(Qt::Key_F3) << none << "Replay";
  QTest::newRow("F4") << int(Qt::Key_F4) << none << "Repeaet";
  QTest::newRow("F5") << int(Qt::Key_F5) << none << "Clue";
  QTest::newRow("F6") << int(Qt::Key_F6) << none << "Word";
  QTest::newRow("F7") << int(Qt::Key_F7) << none << "Code";
  QTest::newRow("F8") << int(Qt::Key_F8) << none << "Letter";
  QTest::newRow("F9") << int(Qt::Key_F9) << none << "Sayit";
  QTest::newRow("F10") << int(Qt::Key_F10) << none << "On";
  QTest::newRow("Shift+F10, the menu") << int(Qt::Key_F10) << int(Qt::ShiftModifier) << "";
  QTest::newRow("Shift+F9") << int(Qt::Key_F9) << int(Qt::ShiftModifier) << "Sayit";
  QTest::newRow("F11") << int(Qt::Key_F11) << none << "";
  QTest::newRow("F12") << int(Qt::Key_F12) << none << "";
  QTest::newRow("Ctrl+A") << int(Qt::Key_A) << int(Qt::ControlModifier) << "";
  QTest::newRow("Alt+A") << int(Qt::Key_A) << int(Qt::AltModifier) << "";
  QTest::newRow("Meta+A") << int(Qt::Key_A) << int(Qt::MetaModifier) << "";
  QTest::newRow("Ctrl+F10") << int(Qt::Key_F10) << int(Qt::ControlModifier) << "";
  QTest::newRow("Alt+Return") << int(Qt::Key_Return) << int(Qt::AltModifier) << "";
  QTest::newRow("Space") << int(Qt::Key_Space) << none << "";
  QTest::newRow("digit 1") << int(Qt::Key_1) << none << "Go";
  QTest::newRow("digit 9") << int(Qt::Key_9) << none << "On";
  QTest::newRow("keypad 5") << int(Qt::Key_5) << int(Qt::KeypadModifier) << "Word";
  QTest::newRow("digit 0") << int(Qt::Key_0) << none << "";
  QTest::newRow("Ctrl+1") << int(Qt::Key_1) << int(Qt::ControlModifier) << "";
  QTest::newRow("hash") << int(Qt::Key_NumberSign) << none << "";
  QTest::newRow("Escape") << int(Qt::Key_Escape) << none << "";
  QTest::newRow("Delete") << int(Qt::Key_Delete) << none << "";
  QTest::newRow("Tab") << int(Qt::Key_Tab) << none << "";
  QTest::newRow("e acute") << int(Qt::Key_Eacute) << none << "";
  QTest::newRow("Shift alone") << int(Qt::Key_Shift) << int(Qt::ShiftModifier) << "";
}

void InputTest::keyboardKeysPressFaceKeys() {
  QFETCH(int, qtKey);
  QFETCH(int, modifiers);
  QFETCH(QString, zone);
  const std::optional<Key> key = FaceKeyFor(qtKey, Qt::KeyboardModifiers(modifiers));
  QCOMPARE(key ? Name(*key) : QString(), zone);
}

// Typed keys go the way of clicks: the same handler and the same trace.
void InputTest::typedKeysClickTheirZones() {
  Rig rig;
  QVERIFY(QTest::qWaitForWindowActive(&rig.window));
  QSignalSpy spy(&rig.window, &ToyWindow::zoneClicked);
  rig.type(Qt::Key_F10);
  QCOMPARE(rig.toy.DisplayText(), std::string("SPELL  A"));
  rig.type(Qt::Key_F7);  // secret code
  for (Qt::Key key : {Qt::Key_H, Qt::Key_I, Qt::Key_Apostrophe, Qt::Key_S}) rig.type(key);
  QCOMPARE(rig.toy.DisplayText(), std::string("HI'S"));
  rig.type(Qt::Key_Backspace);  // ERASE clears the line
  QCOMPARE(rig.toy.DisplayText(), std::string());
  rig.type(Qt::Key_X, Qt::ShiftModifier);
  // Nothing else presses anything.
  rig.type(Qt::Key_A, Qt::ControlModifier);
  rig.type(Qt::Key_B, Qt::AltModifier);
  rig.type(Qt::Key_Space);
  rig.type(Qt::Key_0);
  rig.type(Qt::Key_F12);
  QCOMPARE(rig.toy.DisplayText(), std::string("X"));
  QStringList names;
  for (const auto& call : spy) names << Name(call.at(0).value<Key>());
  QCOMPARE(names, (QStringList{"On", "Code", "H", "I", "Comma", "S", "Erase", "X"}));
  QCOMPARE(rig.host.clips.back(), std::string("sounds\\x.wav"));
}

// A key held down repeats on the keyboard, not on the toy.
void InputTest::heldKeyPressesOnce() {
  Rig rig;
  QVERIFY(QTest::qWaitForWindowActive(&rig.window));
  rig.type(Qt::Key_F10);
  rig.type(Qt::Key_F7);
  QWindow* handle = rig.window.windowHandle();
  QTest::simulateEvent(handle, true, Qt::Key_K, {}, QStringLiteral("k"), false);
  for (int i = 0; i < 5; ++i) {
    QTest::simulateEvent(handle, false, Qt::Key_K, {}, QStringLiteral("k"), true);
    QTest::simulateEvent(handle, true, Qt::Key_K, {}, QStringLiteral("k"), true);
    QVERIFY(rig.window.pressLook().isDown(Key::K));
  }
  QTest::simulateEvent(handle, false, Qt::Key_K, {}, QStringLiteral("k"), false);
  QCOMPARE(rig.toy.DisplayText(), std::string("K"));
  QTRY_VERIFY(!rig.window.pressLook().isDown(Key::K));
}

namespace {

// A key event as a window system sends it: "P38@700" is a press of the key
// with scan code 38 at 700 ms, "R38@740" its release; "*" after the time
// marks one the toolkit calls a repeat; "S" before the code holds Shift.
// "clear" stands for the window losing the keyboard.
std::unique_ptr<QKeyEvent> KeyEventOf(const QString& word) {
  static const QRegularExpression shape(QStringLiteral("^([PR])(S?)(\\d+)@(\\d+)(\\*?)$"));
  const QRegularExpressionMatch m = shape.match(word);
  if (!m.hasMatch()) return nullptr;
  const bool shift = !m.captured(2).isEmpty();
  auto event = std::make_unique<QKeyEvent>(m.captured(1) == QLatin1String("P") ? QEvent::KeyPress : QEvent::KeyRelease,
                                           shift ? Qt::Key_K : Qt::Key_K, shift ? Qt::ShiftModifier : Qt::NoModifier,
                                           m.captured(3).toUInt(), 0, 0, shift ? QStringLiteral("K") : QStringLiteral("k"),
                                           !m.captured(5).isEmpty());
  event->setTimestamp(m.captured(4).toULongLong());
  return event;
}

}  // namespace

// Which presses are new, whichever way the window system repeats a held key.
void InputTest::heldKeysTellRepeatsFromPresses_data() {
  QTest::addColumn<QString>("events");
  QTest::addColumn<QString>("newPresses");  // the scan codes of the presses that count
  QTest::newRow("repeats the toolkit marks (Wayland)")
      << "P38@100 R38@700* P38@700* R38@740* P38@740* R38@900" << "38";
  QTest::newRow("repeated presses, one release (detectable auto-repeat)") << "P38@100 P38@700 P38@740 R38@900" << "38";
  QTest::newRow("a release and a press at one time, unmarked (X)")
      << "P38@100 R38@700 P38@700 R38@740 P38@740 R38@900" << "38";
  QTest::newRow("pressed again later") << "P38@100 R38@200 P38@300 R38@400" << "38 38";
  QTest::newRow("another key let go at that time") << "P38@100 P39@150 R39@700 P38@700 R38@800" << "38 39";
  QTest::newRow("two keys held together") << "P38@100 P39@150 P38@700 P39@700 P38@740 R38@800 R39@810" << "38 39";
  QTest::newRow("Shift pressed meanwhile") << "P38@100 PS38@700 RS38@900" << "38";
  QTest::newRow("the window lost the keyboard meanwhile") << "P38@100 clear P38@700 R38@800" << "38 38";
  QTest::newRow("made by a program (no scan code), twice at one time") << "P0@0 R0@0 P0@0 R0@0" << "0 0";
}

void InputTest::heldKeysTellRepeatsFromPresses() {
  QFETCH(QString, events);
  QFETCH(QString, newPresses);
  HeldKeys held;
  QStringList counted;
  for (const QString& word : events.split(QLatin1Char(' '))) {
    if (word == QLatin1String("clear")) {
      held.clear();
      continue;
    }
    const std::unique_ptr<QKeyEvent> event = KeyEventOf(word);
    QVERIFY2(event, qPrintable(word));
    if (event->type() == QEvent::KeyRelease) {
      held.released(*event);
    } else if (!held.pressIsRepeat(*event)) {
      counted << QString::number(event->nativeScanCode());
    }
  }
  QCOMPARE(counted.join(QLatin1Char(' ')), newPresses);
  QVERIFY(!held.anyDown());
}

// The toy window asks HeldKeys: a letter held on an X server that sends its
// repeats unmarked types it once.
void InputTest::heldKeyPressesOnceWhateverTheServerSends_data() {
  QTest::addColumn<QString>("events");
  QTest::newRow("release and press pairs") << "P38@100 R38@700 P38@700 R38@740 P38@740 R38@900";
  QTest::newRow("presses alone") << "P38@100 P38@700 P38@740 R38@900";
}

void InputTest::heldKeyPressesOnceWhateverTheServerSends() {
  QFETCH(QString, events);
  Rig rig;
  QVERIFY(QTest::qWaitForWindowActive(&rig.window));
  rig.type(Qt::Key_F10);
  rig.type(Qt::Key_F7);
  for (const QString& word : events.split(QLatin1Char(' '))) {
    const std::unique_ptr<QKeyEvent> event = KeyEventOf(word);
    QApplication::sendEvent(&rig.window, event.get());
  }
  QCOMPARE(rig.toy.DisplayText(), std::string("K"));
  // Pressed again later, it types again.
  for (const char* word : {"P38@1500", "R38@1600"}) {
    const std::unique_ptr<QKeyEvent> event = KeyEventOf(QString::fromLatin1(word));
    QApplication::sendEvent(&rig.window, event.get());
  }
  QCOMPARE(rig.toy.DisplayText(), std::string("KK"));
}

void InputTest::keysAndClicksMadeWhileTheToySpeaksComeInOrder() {
  Rig rig;
  QVERIFY(QTest::qWaitForWindowActive(&rig.window));
  rig.type(Qt::Key_F10);
  rig.type(Qt::Key_F7);
  QWindow* handle = rig.window.windowHandle();
  QSignalSpy spy(&rig.window, &ToyWindow::zoneClicked);

  ClipPlayer player(QStringList{});
  OwnWords ownWords(player, {});
  PlayerRecords noRecord(QString(), std::nullopt, false);
  QtHost host(player, ownWords, *rig.window.display(), rig.gate, noRecord);
  QTimer::singleShot(5, &rig.window, [&] {
    rig.click(Key::A);
    rig.type(Qt::Key_L);
    rig.click(Key::B);
    QTest::simulateEvent(handle, true, Qt::Key_E, {}, QStringLiteral("e"), false);
    QTest::simulateEvent(handle, true, Qt::Key_E, {}, QStringLiteral("e"), true);  // held: repeats
    QTest::simulateEvent(handle, false, Qt::Key_E, {}, QStringLiteral("e"), false);
    rig.type(Qt::Key_Apostrophe);
  });
  host.Wait(0.05);
  QCOMPARE(spy.count(), 0);
  QCOMPARE(rig.toy.DisplayText(), std::string());
  rig.gate.release();
  QCOMPARE(rig.toy.DisplayText(), std::string("ALBE'"));
  QStringList names;
  for (const auto& call : spy) names << Name(call.at(0).value<Key>());
  QCOMPARE(names, (QStringList{"A", "L", "B", "E", "Comma"}));
}

// A screen reader presses a key through its accessible action, not through
// input: while the toy speaks that press waits in line like a click.
void InputTest::screenReaderPressWaitsLikeAClick() {
  Rig rig;
  QVERIFY(QTest::qWaitForWindowExposed(&rig.window));
  rig.click(Key::On);
  rig.click(Key::Code);
  QAccessibleActionInterface* action = QAccessible::queryAccessibleInterface(rig.window.zone(Key::A))->actionInterface();
  QVERIFY(action);
  QVERIFY(action->actionNames().contains(QAccessibleActionInterface::pressAction()));

  ClipPlayer player(QStringList{});
  OwnWords ownWords(player, {});
  PlayerRecords noRecord(QString(), std::nullopt, false);
  QtHost host(player, ownWords, *rig.window.display(), rig.gate, noRecord);
  QTimer::singleShot(5, &rig.window, [&] {
    action->doAction(QAccessibleActionInterface::pressAction());
    rig.click(Key::B);
  });
  host.Wait(0.3);
  QCOMPARE(rig.toy.DisplayText(), std::string());
  rig.gate.release();
  QTRY_COMPARE(rig.toy.DisplayText(), std::string("AB"));

  // When the toy is idle it is pressed at once.
  action->doAction(QAccessibleActionInterface::pressAction());
  QTRY_COMPARE(rig.toy.DisplayText(), std::string("ABA"));
}

// Tab and Space typed while the toy speaks: when they come, Space presses the
// zone that the Tab before it gave the focus to.
void InputTest::spaceTypedAfterATabThatWaitedPressesTheFocusedZone() {
  Rig rig;
  QVERIFY(QTest::qWaitForWindowActive(&rig.window));
  rig.type(Qt::Key_F10);
  QSignalSpy spy(&rig.window, &ToyWindow::zoneClicked);
  {
    const InputGate::Hold hold(rig.gate);
    for (int i = 0; i < 9; ++i) rig.type(Qt::Key_Tab);  // to ON
    rig.type(Qt::Key_Space);
    QCOMPARE(spy.count(), 0);
  }
  rig.gate.release();
  QCOMPARE(QApplication::focusWidget(), rig.window.zone(Key::On));
  QCOMPARE(spy.count(), 1);
  QCOMPARE(Name(spy.at(0).at(0).value<Key>()), QStringLiteral("On"));
}

QTEST_MAIN(InputTest)
#include "input_test.moc"
