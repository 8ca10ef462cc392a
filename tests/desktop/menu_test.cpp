// The toy's menu and the program's small windows on Qt's offscreen platform.
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <QElapsedTimer>
#include <QFileDialog>
#include <QPushButton>
#include <QLoggingCategory>
#include <QScreen>
#include <QSettings>
#include <QScopeGuard>

#include "toy/toy.h"
#include "toy_probe.h"
#include "art/face_layout.h"
#include "desktop/dialogs/info_windows.h"
#include "desktop/input/input_gate.h"
#include "desktop/window/key_zone.h"
#include "desktop/input/qt_key_lookup.h"
#include "desktop/lists/list_in_use.h"
#include "desktop/lists/word_list_intake.h"
#include "desktop/input/program_keys.h"
#include "desktop/program.h"
#include "desktop/window/toy_menu.h"
#include "desktop/window/toy_window.h"

using namespace tuvo::desktop;
using namespace tuvo::art;
using Entry = ToyMenu::Entry;

namespace {

// A stand-in for the toy window: a top-level widget with a child where a key
// would be, its input watched by a gate.
struct MenuRig {
  MenuRig() : key(&window), menu(window) {
    window.resize(380, 530);
    key.setGeometry(40, 280, 33, 33);
    key.setFocusPolicy(Qt::TabFocus);
    gate.watch(&window);
    window.show();
  }
  InputGate gate;
  QWidget window;
  QWidget key;
  ToyMenu menu;
};

// The whole program, past its splash, with the toy window active.
struct ProgramRig {
  ProgramRig() : program(QStringList{}), finished(&program, &Program::finished) {
    program.start();
    program.splash()->button()->click();
    toy = program.toyWindow();
  }
  bool ready() { return toy && QTest::qWaitForWindowActive(toy); }
  void type(Qt::Key key, Qt::KeyboardModifiers modifiers = {}) { QTest::keyClick(toy->windowHandle(), key, modifiers); }
  ToyMenu& menu() { return *toy->menu(); }
  InputGate& gate() { return *program.gate(); }

  Program program;
  QSignalSpy finished;
  QPointer<ToyWindow> toy;
};

// A word list file in a folder of its own.
struct ListFile {
  explicit ListFile(const QByteArray& text) : path(dir.filePath(QStringLiteral("our words.txt"))) {
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(text);
  }
  QTemporaryDir dir;
  QString path;
};

QStringList g_voice;
void CaptureVoice(QtMsgType, const QMessageLogContext& context, const QString& message) {
  if (QByteArray(context.category) == "tuvo.voice") g_voice << message;
}

}  // namespace

class MenuTest : public QObject {
  Q_OBJECT

 private slots:
  // Each case starts from no remembered zoom or place: a case that zooms
  // would otherwise leave its zoom to the next case and the next run.
  void init() { QSettings(QStringLiteral("tuvo"), QStringLiteral("tuvo")).clear(); }
  void menuHasItsEntriesWithMnemonicsAndShortcuts();
  void menuOpensAtOnceWhileTheToyHoldsItsInput_data();
  void menuOpensAtOnceWhileTheToyHoldsItsInput();
  void entryShortcutsWorkWithTheMenuClosed();
  void playersAreRadioButtonsWithTheCurrentOneChecked();
  void classListsShowBelowTheBuiltInWords();
  void keyboardKeysListsEveryKeyboardKey();
  void aboutSaysVersionLicenceAndPlaces();
  void aboutSaysWhenClassRecordsWereSent();
  void listProblemsShowsTheLinesOfARefusedList();
  void windowsNeverBlockTheToy();
  void aWindowLargerThanTheScreenIsShownWhole();
  void menuOpensAtOnceWhileTheToySpeaksAndAListWaitsItsTurn();
  void quitActsAtOnceWhileTheToySpeaks();
  void listDialogEndsWithNothingHoldingTheKeys_data();
  void listDialogEndsWithNothingHoldingTheKeys();
  void f1OpensTheKeyboardKeysAndNeverOff();
  void zoomKeepsTheWholeToyOnTheScreen();
  void refusedListBeepsAndShowsItsReasons();
  void aListsNameIsShownInTheMenuAsItIs();
};

void MenuTest::menuHasItsEntriesWithMnemonicsAndShortcuts() {
  QWidget window;
  ToyMenu menu(window);
  QStringList shown;
  for (QAction* action : menu.actions()) {
    if (action->isSeparator()) continue;
    QString line = action->text();
    if (!action->shortcut().isEmpty()) line += QLatin1Char('\t') + action->shortcut().toString();
    shown << line;
  }
  QCOMPARE(shown, (QStringList{"&Open word list\u2026\tCtrl+O", "Use built-in &words", "&Review missed words", "&Progress\u2026", "Pla&yer",
                               "&Join a class\u2026",
                               "Zoom &in\tCtrl++", "Zoom o&ut\tCtrl+-", "&Actual size\tCtrl+0",
                               "&Keyboard keys\u2026\tF1", "A&bout TUVO", "&Quit"}));
  // Every mnemonic is a different letter.
  QSet<QChar> mnemonics;
  for (const QString& line : shown) mnemonics.insert(line.at(line.indexOf(QLatin1Char('&')) + 1).toLower());
  QCOMPARE(mnemonics.size(), shown.size());
  QCOMPARE(menu.action(Entry::ZoomIn)->shortcuts().size(), 2);  // Ctrl+= too, plus without Shift

  // The keyboard texts (--help, README.txt, the manual page, the keyboard keys
  // window) tell every shortcut the menu has, and the keys that open it.
  QStringList told;
  for (const ProgramKey& key : kProgramKeys) {
    told += QString::fromLatin1(key.keys.data(), static_cast<qsizetype>(key.keys.size())).split(QStringLiteral(", "));
  }
  QList<QKeySequence> keys = ToyMenu::openingKeys();
  for (QAction* action : menu.actions()) {
    if (!action->shortcut().isEmpty()) keys << action->shortcut();
  }
  for (const QKeySequence& key : keys) {
    const QString text = key.toString().replace(QLatin1String("++"), QLatin1String("+plus"))
                             .replace(QLatin1String("+-"), QLatin1String("+minus"));
    QVERIFY2(told.contains(text), qPrintable(text));
  }
}

void MenuTest::menuOpensAtOnceWhileTheToyHoldsItsInput_data() {
  QTest::addColumn<QString>("way");
  for (const char* way : {"right click on the face", "right click on a key", "Menu key", "Shift+F10"})
    QTest::newRow(way) << QString::fromLatin1(way);
}

// The toy's input waits while it speaks; the menu is not the toy's input.
void MenuTest::menuOpensAtOnceWhileTheToyHoldsItsInput() {
  QFETCH(QString, way);
  MenuRig rig;
  QVERIFY(QTest::qWaitForWindowActive(&rig.window));
  InputGate::Hold hold(rig.gate);
  QWindow* handle = rig.window.windowHandle();
  if (way == "right click on the face") {
    QTest::mouseClick(handle, Qt::RightButton, {}, QPoint(190, 440));
  } else if (way == "right click on a key") {
    QTest::mouseClick(handle, Qt::RightButton, {}, QPoint(50, 290));
  } else if (way == "Menu key") {
    QTest::keyClick(handle, Qt::Key_Menu);
  } else {
    QTest::keyClick(handle, Qt::Key_F10, Qt::ShiftModifier);
  }
  QVERIFY(rig.menu.isVisible());
  if (way.startsWith("right click")) {
    const QPoint at = way.endsWith("face") ? QPoint(190, 440) : QPoint(50, 290);
    QCOMPARE(rig.menu.pos(), rig.window.mapToGlobal(at));
  } else {
    QCOMPARE(rig.menu.activeAction(), rig.menu.action(Entry::OpenWordList));
  }
  // Escape closes it; the toy's window is active again.
  QTest::keyClick(&rig.menu, Qt::Key_Escape);
  QVERIFY(!rig.menu.isVisible());
}

void MenuTest::playersAreRadioButtonsWithTheCurrentOneChecked() {
  MenuRig rig;
  QSignalSpy chosen(&rig.menu, &ToyMenu::playerChosen);
  QSignalSpy asked(&rig.menu, &ToyMenu::newPlayerAsked);
  QSignalSpy removeAsked(&rig.menu, &ToyMenu::removePlayerAsked);
  const auto entries = [&rig] {
    QStringList texts;
    for (QAction* a : rig.menu.playerMenu()->actions()) {
      texts << (a->isSeparator() ? QStringLiteral("--")
                                 : a->text() + (a->isChecked() ? QStringLiteral(" [x]") : QString()) +
                                       (a->isEnabled() ? QString() : QStringLiteral(" (greyed)")));
      if (!a->isSeparator() && !a->text().endsWith(QStringLiteral(" player\u2026")) && !a->isCheckable()) {
        return QStringList{a->text() + QStringLiteral(" is not checkable")};
      }
    }
    return texts;
  };
  // Filled afresh each time, the current player found whatever its case.
  for (int i = 0; i < 2; ++i) rig.menu.showPlayers({QStringLiteral("Anna"), QStringLiteral("Zo\u00EB")}, QStringLiteral("anna"));
  QCOMPARE(entries(), (QStringList{"(no name)", "Anna [x]", "Zo\u00EB", "--", "&New player\u2026", "&Remove player\u2026"}));
  QAction* zoe = rig.menu.playerMenu()->actions().at(2);
  zoe->trigger();
  QCOMPARE(entries(), (QStringList{"(no name)", "Anna", "Zo\u00EB [x]", "--", "&New player\u2026", "&Remove player\u2026"}));
  // The checked one chosen again stays checked.
  zoe->trigger();
  QCOMPARE(entries(), (QStringList{"(no name)", "Anna", "Zo\u00EB [x]", "--", "&New player\u2026", "&Remove player\u2026"}));
  QCOMPARE(chosen.size(), 2);
  QCOMPARE(chosen.at(1).at(0).toString(), QStringLiteral("Zo\u00EB"));
  rig.menu.showPlayers({QStringLiteral("Anna")}, QString());
  QCOMPARE(entries(), (QStringList{"(no name) [x]", "Anna", "--", "&New player\u2026", "&Remove player\u2026"}));
  rig.menu.playerMenu()->actions().at(0)->trigger();
  QCOMPARE(chosen.last().at(0).toString(), QString());
  rig.menu.playerMenu()->actions().at(3)->trigger();
  QCOMPARE(asked.size(), 1);
  rig.menu.playerMenu()->actions().at(4)->trigger();
  QCOMPARE(removeAsked.size(), 1);
  // Nobody to remove but the player playing, and the player without a name.
  rig.menu.showPlayers({QStringLiteral("Anna")}, QStringLiteral("Anna"));
  QCOMPARE(entries(), (QStringList{"(no name)", "Anna [x]", "--", "&New player\u2026", "&Remove player\u2026 (greyed)"}));
  rig.menu.showPlayers({}, QString());
  QCOMPARE(entries(), (QStringList{"(no name) [x]", "--", "&New player\u2026", "&Remove player\u2026 (greyed)"}));
}

void MenuTest::entryShortcutsWorkWithTheMenuClosed() {
  MenuRig rig;
  QVERIFY(QTest::qWaitForWindowActive(&rig.window));
  const struct {
    Entry entry;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
  } cases[] = {{Entry::OpenWordList, Qt::Key_O, Qt::ControlModifier},
               {Entry::ZoomIn, Qt::Key_Plus, Qt::ControlModifier},
               {Entry::ZoomIn, Qt::Key_Equal, Qt::ControlModifier},
               {Entry::ZoomOut, Qt::Key_Minus, Qt::ControlModifier},
               {Entry::ActualSize, Qt::Key_0, Qt::ControlModifier},
               {Entry::KeyboardKeys, Qt::Key_F1, Qt::NoModifier}};
  for (const auto& c : cases) {
    QSignalSpy triggered(rig.menu.action(c.entry), &QAction::triggered);
    InputGate::Hold hold(rig.gate);  // at once, while the toy speaks too
    QTest::keyClick(rig.window.windowHandle(), c.key, c.modifiers);
    QCOMPARE(triggered.count(), 1);
    QVERIFY(!rig.menu.isVisible());
  }
}

void MenuTest::keyboardKeysListsEveryKeyboardKey() {
  KeyboardKeysWindow window(KeyboardRows());
  QTableWidget* table = window.table();
  QHash<QString, QString> does;
  for (int row = 0; row < table->rowCount(); ++row) does.insert(table->item(row, 0)->text(), table->item(row, 1)->text());
  QCOMPARE(does.value("A to Z"), QStringLiteral("the letter keys (with Shift or without)"));
  QCOMPARE(does.value("Backspace"), QStringLiteral("ERASE"));
  QCOMPARE(does.value("F10, 9"), QStringLiteral("ON"));
  QCOMPARE(does.value("F6, 5"), QStringLiteral("MYSTERY WORD"));
  QCOMPARE(does.value("Return, keypad Enter"), QStringLiteral("ENTER"));
  QVERIFY(does.value("Ctrl+Q").startsWith("OFF"));
  QVERIFY(does.value("F1").contains("keyboard keys"));
  QVERIFY(does.contains("Menu, Shift+F10"));
  // Every face key that a keyboard key presses is in it, OFF by Ctrl+Q alone.
  for (tuvo::Key key : tuvo::AllKeys()) {
    const QStringList keys = KeyboardKeysFor(key);
    if (keys.isEmpty() || tuvo::KeyLetter(key)) continue;
    const bool listed = std::any_of(does.keyBegin(), does.keyEnd(), [&](const QString& row) { return row.startsWith(keys.first()); });
    QVERIFY2(listed, qPrintable(keys.first()));
  }
  QVERIFY(!does.contains("F1, 0") && KeyboardKeysFor(tuvo::Key::Off) == QStringList{"Ctrl+Q"});
  QCOMPARE(table->editTriggers(), QAbstractItemView::NoEditTriggers);
  // The whole map shows at once.
  window.showBeside(nullptr);
  QVERIFY(QTest::qWaitForWindowExposed(&window));
  QVERIFY(!table->verticalScrollBar()->isVisible());
  QVERIFY(!table->horizontalScrollBar()->isVisible());
}

void MenuTest::classListsShowBelowTheBuiltInWords() {
  MenuRig rig;
  QSignalSpy chosen(&rig.menu, &ToyMenu::classListChosen);
  const auto texts = [&rig] {
    QStringList out;
    for (QAction* a : rig.menu.actions()) {
      if (a->isSeparator()) break;
      out << a->text() + (a->isChecked() ? QStringLiteral(" [x]") : QString());
    }
    return out;
  };
  // Filled afresh each time, the list in use checked.
  for (int i = 0; i < 2; ++i) {
    rig.menu.showClassLists({{QStringLiteral("list:1"), QStringLiteral("Week 11")}, {QStringLiteral("list:2"), QStringLiteral("Tom & Jerry")}},
                            QStringLiteral("list:2"));
  }
  QCOMPARE(texts(), (QStringList{"&Open word list\u2026", "Use built-in &words", "Class: Week 11", "Class: Tom && Jerry [x]"}));
  rig.menu.actions().at(2)->trigger();
  QCOMPARE(chosen.size(), 1);
  QCOMPARE(chosen.at(0).at(0).toString(), QStringLiteral("list:1"));
  rig.menu.showClassLists({}, QString());
  QCOMPARE(texts(), (QStringList{"&Open word list\u2026", "Use built-in &words"}));
}

void MenuTest::aboutSaysWhenClassRecordsWereSent() {
  AboutWindow about;
  QVERIFY(!about.text().contains(QStringLiteral("Class records")));
  about.setClassStatus(QStringLiteral("Class records last sent 2026-12-13 18:45 (2 waiting)"));
  QVERIFY(about.text().endsWith(QStringLiteral("\nClass records last sent 2026-12-13 18:45 (2 waiting)")));
  about.setClassStatus(QString());
  QVERIFY(!about.text().contains(QStringLiteral("Class records")));
}

void MenuTest::aboutSaysVersionLicenceAndPlaces() {
  QTemporaryDir home;
  // The places of the tests' run come back afterwards: later tests save settings.
  const QByteArray data = qgetenv("XDG_DATA_HOME"), config = qgetenv("XDG_CONFIG_HOME");
  const auto restore = qScopeGuard([&] {
    for (const auto& [name, value] : {std::pair{"XDG_DATA_HOME", data}, std::pair{"XDG_CONFIG_HOME", config}}) {
      if (value.isEmpty()) qunsetenv(name);
      else qputenv(name, value);
    }
  });
  qputenv("XDG_DATA_HOME", home.filePath("data").toUtf8());
  qputenv("XDG_CONFIG_HOME", home.filePath("config").toUtf8());
  AboutWindow about;
  const QString text = about.text();
  for (const QString& part :
       {QStringLiteral("Version " TUVO_VERSION), QStringLiteral("PolyForm Noncommercial License 1.0.0"),
        QStringLiteral("PolyForm-Noncommercial-1.0.0"), QStringLiteral("SIL Open Font License 1.1"),
        QStringLiteral("noncommercial purpose"), QStringLiteral("TUVO team"),
        home.filePath("data/tuvo/players"), home.filePath("config/tuvo/tuvo.conf")}) {
    QVERIFY2(text.contains(part), qPrintable(part + " is not in: " + text));
  }
  QCOMPARE(about.windowTitle(), QStringLiteral("About TUVO"));
}

void MenuTest::listProblemsShowsTheLinesOfARefusedList() {
  QTemporaryDir dir;
  const QString path = dir.filePath("week 12.txt");
  QFile file(path);
  QVERIFY(file.open(QIODevice::WriteOnly));
  file.write("[A]\ncat\nd0g\n[B]\nrabbit\nelephants\n");
  file.close();
  const LoadedWordList list = LoadWordListFile(path);
  QVERIFY(!list.words);
  QVERIFY(list.problems.size() >= 2);
  ListProblemsWindow window;
  window.setProblems(list.problems + list.warnings);
  QCOMPARE(window.problems(), list.problems + list.warnings);
  QVERIFY(window.view()->isReadOnly());
  // A second refused list replaces the first one's lines.
  window.setProblems({QStringLiteral("other.txt: cannot be read (No such file or directory)")});
  QCOMPARE(window.problems(), QStringList{"other.txt: cannot be read (No such file or directory)"});
}

// Each window is shown, never run: the toy window keeps taking input, and the
// same window comes back to the front when asked for again.
void MenuTest::windowsNeverBlockTheToy() {
  MenuRig rig;
  QVERIFY(QTest::qWaitForWindowActive(&rig.window));
  KeyboardKeysWindow keys(KeyboardRows(), &rig.window);
  AboutWindow about(&rig.window);
  ListProblemsWindow problems(&rig.window);
  for (InfoWindow* window : {static_cast<InfoWindow*>(&keys), static_cast<InfoWindow*>(&about),
                             static_cast<InfoWindow*>(&problems)}) {
    window->showBeside(&rig.window);
    QVERIFY(window->isVisible());
    QVERIFY(!window->isModal());
    QCOMPARE(QApplication::activeModalWidget(), nullptr);
    // Beside the toy, not over it, where the screen has room.
    QVERIFY2(!window->frameGeometry().intersects(rig.window.frameGeometry()) ||
                 window->frameGeometry().width() + rig.window.frameGeometry().width() >
                     rig.window.screen()->availableGeometry().width(),
             qPrintable(window->objectName()));
    QTest::keyClick(window, Qt::Key_Escape);
    QVERIFY(!window->isVisible());
  }
  QSignalSpy triggered(rig.menu.action(Entry::ZoomOut), &QAction::triggered);
  about.showBeside(&rig.window);
  rig.window.activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(&rig.window));
  QTest::keyClick(rig.window.windowHandle(), Qt::Key_Minus, Qt::ControlModifier);
  QCOMPARE(triggered.count(), 1);
}

// A window larger than the screen's free area (the progress window on a small
// screen) is made to fit and put where all of it shows.
void MenuTest::aWindowLargerThanTheScreenIsShownWhole() {
  MenuRig rig;
  QVERIFY(QTest::qWaitForWindowActive(&rig.window));
  QWidget large;
  const QRect area = rig.window.screen()->availableGeometry();
  large.resize(area.width() + 300, area.height() + 300);
  ShowBeside(large, &rig.window);
  QVERIFY(QTest::qWaitForWindowExposed(&large));
  QVERIFY2(area.contains(large.frameGeometry()),
           qPrintable(QStringLiteral("shown at %1,%2 %3x%4 on a free area of %5x%6")
                          .arg(large.frameGeometry().x())
                          .arg(large.frameGeometry().y())
                          .arg(large.frameGeometry().width())
                          .arg(large.frameGeometry().height())
                          .arg(area.width())
                          .arg(area.height())));
}

// While Say It speaks, the menu opens at once and "Open word list" opens its
// dialog at once; the list chosen waits for the toy, as a drop does, and so
// does OFF from the keyboard: both come in the order made.
void MenuTest::menuOpensAtOnceWhileTheToySpeaksAndAListWaitsItsTurn() {
  ProgramRig rig;
  QVERIFY(rig.ready());
  ListFile list("[A]\nostrich\n[B]\npelican\n[C]\nleopard\n[D]\nbeaver\n");
  rig.type(Qt::Key_F10);
  rig.type(Qt::Key_F9);
  QStringList order;
  connect(rig.toy, &ToyWindow::wordListDropped, this, [&] { order << "list"; });
  connect(rig.toy, &ToyWindow::zoneClicked, this, [&](tuvo::Key key) { order << KeyZone::controlName(key); });
  bool held = false, menuAtOnce = false, dialogAtOnce = false, listWaits = false;
  QTimer::singleShot(300, rig.toy, [&] {
    held = rig.gate().held();
    QTest::mouseClick(rig.toy->windowHandle(), Qt::RightButton, {}, QPoint(190, 440));
    menuAtOnce = rig.menu().isVisible();
    QTest::keyClick(&rig.menu(), Qt::Key_O);  // the entry's mnemonic
    QFileDialog* dialog = rig.toy->wordListDialog();
    dialogAtOnce = !rig.menu().isVisible() && dialog && dialog->isVisible();
    if (!dialogAtOnce) return;
    dialog->selectFile(list.path);
    static_cast<QDialog*>(dialog)->accept();  // as its Open button does
    QCoreApplication::processEvents();
    listWaits = order == QStringList{"Go"} && rig.gate().hasWaiting();
    rig.toy->activateWindow();
    rig.type(Qt::Key_Q, Qt::ControlModifier);
  });
  rig.type(Qt::Key_F2);  // GO: returns when the sequence has ended
  QVERIFY(held);
  QVERIFY(menuAtOnce);
  QVERIFY(dialogAtOnce);
  QVERIFY(listWaits);
  QCOMPARE(order, (QStringList{"Go", "list", "Off"}));
  QTRY_VERIFY(rig.program.farewell() && rig.program.farewell()->isVisible());
}

// However "Open word list" ends, with its name field's completions up or not,
// no popup is left holding the keyboard and the toy is the active window, its
// keys pressing its keys again.
void MenuTest::listDialogEndsWithNothingHoldingTheKeys_data() {
  QTest::addColumn<bool>("chosen");
  QTest::addColumn<bool>("completionsUp");
  QTest::newRow("chosen, completions up") << true << true;
  QTest::newRow("chosen") << true << false;
  QTest::newRow("cancelled, completions up") << false << true;
  QTest::newRow("cancelled") << false << false;
}

void MenuTest::listDialogEndsWithNothingHoldingTheKeys() {
  QFETCH(bool, chosen);
  QFETCH(bool, completionsUp);
  ListFile list("ostrich\npelican\nleopard\nbeaver\n");
  ProgramRig rig;
  QVERIFY(rig.ready());
  rig.type(Qt::Key_O, Qt::ControlModifier);
  QFileDialog* dialog = rig.toy->wordListDialog();
  QVERIFY(dialog);
  QVERIFY(QTest::qWaitForWindowActive(dialog));
  auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
  QVERIFY(name);
  name->setText(list.path);  // as typed
  QMenu completions(dialog);  // stands for the name field's completions
  completions.addAction(QStringLiteral("our words.txt"));
  if (completionsUp) {
    completions.popup(dialog->mapToGlobal(QPoint(10, 10)));
    QVERIFY(QTest::qWaitForWindowExposed(&completions));
    QCOMPARE(QApplication::activePopupWidget(), &completions);
  }
  if (chosen) {
    static_cast<QDialog*>(dialog)->accept();
    qWarning() << "DBG after" << dialog->isVisible() << QApplication::activeModalWidget();  // as its Open button does
  } else {
    dialog->reject();
  }
  QVERIFY(!QApplication::activePopupWidget());
  QVERIFY(!dialog->isVisible());
  QTRY_COMPARE(QApplication::activeWindow(), static_cast<QWidget*>(rig.toy.data()));
  rig.type(Qt::Key_F10);
  QTRY_COMPARE(rig.program.toy()->DisplayText(), std::string("SPELL  A"));
  QCOMPARE(rig.program.list()->name(), chosen ? QStringLiteral("our words.txt") : QStringLiteral("built-in"));
}

// Quit does not wait for the toy: it ends the program as closing the window does.
void MenuTest::quitActsAtOnceWhileTheToySpeaks() {
  ProgramRig rig;
  QVERIFY(rig.ready());
  rig.type(Qt::Key_F10);
  rig.type(Qt::Key_F9);
  QElapsedTimer clock;
  QTimer::singleShot(300, rig.toy, [&] {
    QTest::keyClick(rig.toy->windowHandle(), Qt::Key_F10, Qt::ShiftModifier);
    QVERIFY(rig.menu().isVisible());
    clock.start();
    rig.menu().action(Entry::Quit)->trigger();
  });
  rig.type(Qt::Key_F2);
  QVERIFY(clock.isValid());
  QVERIFY2(clock.elapsed() < 1000, qPrintable(QString::number(clock.elapsed())));
  QCOMPARE(rig.finished.count(), 1);
  QVERIFY(!rig.program.farewell());
  QVERIFY(!rig.toy->isVisible());
}

// F1 is help, the key every newcomer tries: it opens the keyboard keys at
// once, presses nothing, and the toy stays on.
void MenuTest::f1OpensTheKeyboardKeysAndNeverOff() {
  ProgramRig rig;
  QVERIFY(rig.ready());
  rig.type(Qt::Key_F10);
  QSignalSpy clicks(rig.toy, &ToyWindow::zoneClicked);
  rig.type(Qt::Key_F1);
  QVERIFY(rig.program.keyboardKeys() && rig.program.keyboardKeys()->isVisible());
  QCOMPARE(clicks.count(), 0);
  QVERIFY(!rig.program.farewell());
  QVERIFY(rig.toy->isVisible());
  // The menu's entry shows the same window.
  rig.program.keyboardKeys()->hide();
  rig.menu().action(Entry::KeyboardKeys)->trigger();
  QVERIFY(rig.program.keyboardKeys()->isVisible());
  QCOMPARE(rig.toy->findChildren<KeyboardKeysWindow*>().size(), 1);
  QCOMPARE(tuvo::ToyProbe(*rig.program.toy()).SwitchedOn(), std::int16_t(1));
}

// Grown from near the screen's bottom-right corner, the toy moves up and
// left just enough to stay whole on the screen; where it fits, it keeps its
// top-left corner.
void MenuTest::zoomKeepsTheWholeToyOnTheScreen() {
  ProgramRig rig;
  QVERIFY(rig.ready());
  const QRect area = rig.toy->screen()->availableGeometry();
  rig.toy->move(area.left() + 10, area.top() + 20);
  rig.type(Qt::Key_Plus, Qt::ControlModifier);
  QCOMPARE(rig.toy->zoomPercent(), 125);
  QCOMPARE(rig.toy->pos(), area.topLeft() + QPoint(10, 20));
  rig.type(Qt::Key_0, Qt::ControlModifier);
  rig.toy->move(area.right() - 400, area.bottom() - 540);
  for (int step = 0; step < 4; ++step) {
    rig.menu().action(Entry::ZoomIn)->trigger();
    const QRect toy(rig.toy->pos(), rig.toy->size());
    QVERIFY2(area.contains(toy), qPrintable(QStringLiteral("step %1").arg(step)));
  }
  QVERIFY(rig.toy->zoomPercent() > 125);
  QCOMPARE(rig.toy->pos().x() + rig.toy->width() - 1, area.right());
  QCOMPARE(rig.toy->pos().y() + rig.toy->height() - 1, area.bottom());
}

// A list that cannot be used: the toy beeps, and its reasons show in their
// window, the very lines of standard error; a good list afterwards puts the
// window away.
void MenuTest::refusedListBeepsAndShowsItsReasons() {
  ProgramRig rig;
  QVERIFY(rig.ready());
  rig.type(Qt::Key_F10);
  ListFile bad("cat\nelephants\n");
  g_voice.clear();
  QLoggingCategory::setFilterRules(QStringLiteral("tuvo.voice=true"));
  const QtMessageHandler previous = qInstallMessageHandler(CaptureVoice);
  rig.toy->takeWordListFile(bad.path);
  QTRY_VERIFY(rig.program.listProblems() && rig.program.listProblems()->isVisible());
  qInstallMessageHandler(previous);
  QLoggingCategory::setFilterRules(QString());
  const LoadedWordList read = LoadWordListFile(bad.path);
  QCOMPARE(rig.program.listProblems()->problems(), read.problems + read.warnings);
  QVERIFY(rig.program.listProblems()->problems().first().startsWith(bad.path + ":"));
  QCOMPARE(g_voice, QStringList{"alert"});
  QCOMPARE(rig.program.toy()->DisplayText(), std::string("SPELL  A"));

  ListFile good("[A]\nostrich\n[B]\npelican\n[C]\nleopard\n[D]\nbeaver\n");
  rig.toy->takeWordListFile(good.path);
  QTRY_VERIFY(!rig.program.listProblems()->isVisible());
}

// A list's file name in the menu: an '&' is shown, not taken for the entry's key.
void MenuTest::aListsNameIsShownInTheMenuAsItIs() {
  ProgramRig rig;
  QVERIFY(rig.ready());
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("Tom & Jerry <b>.txt"));
  QFile file(path);
  QVERIFY(file.open(QIODevice::WriteOnly));
  file.write("[A]\nostrich\n[B]\npelican\n[C]\nleopard\n[D]\nbeaver\n");
  file.close();
  rig.toy->takeWordListFile(path);
  QTRY_COMPARE(rig.menu().action(Entry::BuiltInWords)->text(), QStringLiteral("Use built-in &words (now: Tom && Jerry <b>.txt)"));
}

QTEST_MAIN(MenuTest)
#include "menu_test.moc"
