// Where the toy window is and how large: the zoom's steps, the saved view
// put back on the screens there are, and the settings file it is kept in.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QScreen>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>
#include <algorithm>
#include <optional>

#include "toy_rig.h"
#include "desktop/base/settings_file.h"
#include "desktop/input/input_gate.h"
#include "desktop/placement/saved_view.h"
#include "desktop/placement/toy_view.h"
#include "desktop/window/toy_window.h"

using tuvo::Key;
using namespace tuvo::desktop;
using namespace tuvo::desktop::test;
using namespace tuvo::art;

// Qt Test case class for placement: every private slot runs as a test function, the `_data` slots
// feed rows to the slot of the same name, and `init` runs before each one.
class PlacementTest : public QObject {
  Q_OBJECT

 private slots:
  // Keeps the handler that `qInstallMessageHandler` returns in `g_defaultHandler`, so the quiet
  // handler can pass messages on to the one it replaced.
  void initTestCase() { g_defaultHandler = qInstallMessageHandler(QuietHandler); }
  // Each test starts with no saved view, so the checks that expect the default zoom of 100 and no
  // position also hold when tests run in another order.
  void init() { ClearSavedView(); }
  void zoomSteps_data();
  void zoomSteps();
  void largestZoomThatFits_data();
  void largestZoomThatFits();
  void zoomShortcuts();
  void savedPlaceCountsOnlyOnAScreen_data();
  void savedPlaceCountsOnlyOnAScreen();
  void savedPlaceIsPulledInsideItsScreen_data();
  void savedPlaceIsPulledInsideItsScreen();
  void zoomAndPlaceAreRememberedBetweenRuns();
  void settingsFileIsUsedOnlyIfRegular_data();
  void settingsFileIsUsedOnlyIfRegular();
};

// Rows for `NextZoom(current, direction, largest)`. The steps are every 25 % from 100 to 300,
// capped by `largest`. For example, 110 up goes to the next step above, 125, and 110 down goes to
// the step below, 100.
void PlacementTest::zoomSteps_data() {
  QTest::addColumn<int>("current");
  QTest::addColumn<int>("direction");
  QTest::addColumn<int>("largest");
  QTest::addColumn<int>("next");
  QTest::newRow("up from 100") << 100 << 1 << 300 << 125;
  QTest::newRow("up to 300") << 275 << 1 << 300 << 300;
  QTest::newRow("up at 300") << 300 << 1 << 300 << 300;
  QTest::newRow("down at 100") << 100 << -1 << 300 << 100;
  QTest::newRow("down to 100") << 125 << -1 << 300 << 100;
  QTest::newRow("up, off the steps") << 110 << 1 << 300 << 125;
  QTest::newRow("down, off the steps") << 110 << -1 << 300 << 100;
  // With `largest` 191, stepping up from 175 would give 200, so it stops at 191. Stepping down
  // from 191 goes back to the regular step 175.
  QTest::newRow("up to what fits") << 175 << 1 << 191 << 191;
  QTest::newRow("up at what fits") << 191 << 1 << 191 << 191;
  QTest::newRow("down from what fits") << 191 << -1 << 191 << 175;
  // A zoom already above what fits (250 with 191 largest) steps down to the highest regular step
  // under the cap, 175, not to 225.
  QTest::newRow("down, larger than fits now") << 250 << -1 << 191 << 175;
  // The floor of 100 wins over `largest`: a screen too small for the toy still leaves the zoom at
  // 100.
  QTest::newRow("up, screen holds less than 100") << 100 << 1 << 80 << 100;
}

// Checks only the returned percent; whether the zoom actually fits is checked in
// `largestZoomThatFits`.
void PlacementTest::zoomSteps() {
  QFETCH(int, current);
  QFETCH(int, direction);
  QFETCH(int, largest);
  QFETCH(int, next);
  QCOMPARE(NextZoom(current, direction, largest), next);
}

// The toy is 381 x 535 at 100 % and 1143 x 1605 at 300 %. The largest zoom is the smaller of the
// two ratios, cut to a whole percent and kept within 100 to 300.
void PlacementTest::largestZoomThatFits_data() {
  QTest::addColumn<QSize>("available");
  QTest::addColumn<int>("largest");
  // Height decides here: 1024 / 535 ≈ 1.914, so 191. The width would allow 1280 / 381 ≈ 3.36.
  QTest::newRow("1280 x 1024") << QSize(1280, 1024) << 191;
  QTest::newRow("1920 x 1050") << QSize(1920, 1050) << 196;
  QTest::newRow("3840 x 2100") << QSize(3840, 2100) << 300;
  QTest::newRow("exactly 300 %") << QSize(1143, 1605) << 300;
  // Width decides here: 600 / 381 ≈ 1.575, so 157, although the height would allow the 300 cap.
  QTest::newRow("narrow and tall") << QSize(600, 2000) << 157;
  QTest::newRow("exactly 100 %") << QSize(381, 535) << 100;
  // Even a screen smaller than the toy gets 100 %, never less.
  QTest::newRow("smaller than the toy") << QSize(300, 400) << 100;
}

void PlacementTest::largestZoomThatFits() {
  QFETCH(QSize, available);
  QFETCH(int, largest);
  QCOMPARE(LargestZoomThatFits(available), largest);
  const QSize size = ToyWindowSize(largest);
  // The window size at the returned zoom must fit inside the available area. The only exception is
  // the 100 % floor, which may be larger than the area, as in the last row.
  QVERIFY(largest == 100 || (size.width() <= available.width() && size.height() <= available.height()));
}

// Ctrl+plus and Ctrl+minus step within what the screen holds (the offscreen
// screen here is 800 x 800: 149 %); Ctrl+0 goes back to 100 %. None of them
// presses a key of the toy.
void PlacementTest::zoomShortcuts() {
  // The rig builds and shows a toy window, and its `type` sends key presses to it.
  Rig rig;
  QVERIFY(QTest::qWaitForWindowActive(&rig.window));
  // The expected zooms below (149 at most) hold only for an 800 x 800 free area, so the test skips
  // on any other screen.
  if (rig.window.screen()->availableGeometry().size() != QSize(800, 800)) QSKIP("the offscreen screen is not 800 x 800");
  // Counts zone clicks on the toy, to prove that no zoom shortcut reaches the toy as a key press.
  QSignalSpy clicks(&rig.window, &ToyWindow::zoneClicked);
  // Each step is one Ctrl-modified key and the zoom expected after it. Key_Equal acts like
  // Key_Plus, and the repeated steps check that the zoom stops at 149 and at 100.
  const struct {
    Qt::Key key;
    int zoom;
  } steps[] = {{Qt::Key_Plus, 125}, {Qt::Key_Plus, 149}, {Qt::Key_Plus, 149}, {Qt::Key_Minus, 125},
               {Qt::Key_Minus, 100}, {Qt::Key_Minus, 100}, {Qt::Key_Equal, 125}, {Qt::Key_0, 100}};
  for (const auto& step : steps) {
    rig.type(step.key, Qt::ControlModifier);
    QCOMPARE(rig.window.zoomPercent(), step.zoom);
    // The window size must follow the zoom right away, not only the stored percent.
    QCOMPARE(rig.window.size(), ToyWindowSize(step.zoom));
  }
  QCOMPARE(clicks.count(), 0);
}

// Two screens, checked in `savedPlaceCountsOnlyOnAScreen`: 1280 x 1024 at the origin, and 1920 x
// 1200 to its right. A place counts only if some screen shows at least 48 pixels of the 381 x 535
// window in both directions.
void PlacementTest::savedPlaceCountsOnlyOnAScreen_data() {
  QTest::addColumn<QRect>("window");
  QTest::addColumn<bool>("onScreen");
  QTest::newRow("whole, first screen") << QRect(100, 100, 381, 535) << true;
  QTest::newRow("whole, second screen") << QRect(1500, 100, 381, 535) << true;
  QTest::newRow("far away") << QRect(-5000, -5000, 381, 535) << false;
  // The window starts 48 pixels above the bottom edge: 1024 - 976 = 48 rows show, which just
  // counts. At y 1004 only 20 rows show.
  QTest::newRow("48 pixels above the bottom edge") << QRect(100, 976, 381, 535) << true;
  QTest::newRow("20 pixels above the bottom edge") << QRect(100, 1004, 381, 535) << false;
  // The window reaches 381 - 333 = 48 pixels past the left edge and counts. At x -340 only 41
  // pixels show.
  QTest::newRow("48 pixels on the left edge") << QRect(-333, 10, 381, 535) << true;
  QTest::newRow("41 pixels on the left edge") << QRect(-340, 10, 381, 535) << false;
  // The window is below the first screen's bottom (1024), and its x range 100..481 never reaches
  // the second screen, which starts at x 1280.
  QTest::newRow("below the shorter screen") << QRect(100, 1100, 381, 535) << false;
  // The window runs from x 1400 on the second screen, which is 1200 high, so at y 1100 it still
  // shows 100 rows there.
  QTest::newRow("below the first, on the second") << QRect(1400, 1100, 381, 535) << true;
}

void PlacementTest::savedPlaceCountsOnlyOnAScreen() {
  QFETCH(QRect, window);
  QFETCH(bool, onScreen);
  // The screen list matches the rows' table above; only the rectangles are passed, so no real
  // screen is involved.
  const QList<QRect> screens{QRect(0, 0, 1280, 1024), QRect(1280, 0, 1920, 1200)};
  QCOMPARE(IsOnAScreen(window, screens), onScreen);
}

// A saved place comes back whole on the screens there are now: moved in
// only as far as it must be, its zoom cut to what its screen holds; a place
// that shows too little anywhere gives way to centring.
void PlacementTest::savedPlaceIsPulledInsideItsScreen_data() {
  QTest::addColumn<QList<QRect>>("screens");  // free areas; the first is the fallback
  QTest::addColumn<int>("zoom");
  QTest::addColumn<QPoint>("saved");
  QTest::addColumn<int>("zoomNow");
  QTest::addColumn<std::optional<QPoint>>("placeNow");
  // At 100 % the window is 381 x 535. On the small 800 x 600 area, pulling in means x = 800 - 381
  // = 419 and y = 600 - 535 = 65.
  const QList<QRect> large{QRect(0, 0, 1280, 1024)};
  const QList<QRect> small{QRect(0, 0, 800, 600)};
  const QList<QRect> twoScreens{QRect(0, 0, 1280, 1024), QRect(1280, 0, 1920, 1200)};
  const QList<QRect> topPanel{QRect(0, 30, 800, 570)};
  using Place = std::optional<QPoint>;
  QTest::newRow("whole where it was") << large << 100 << QPoint(100, 50) << 100 << Place(QPoint(100, 50));
  QTest::newRow("from a larger screen, pulled in") << small << 100 << QPoint(700, 400) << 100 << Place(QPoint(419, 65));
  // 752 + 48 = 800, so exactly 48 pixels show and the window is moved in whole. At 760 only 40
  // show and `placeNow` is empty, meaning centre.
  QTest::newRow("48 px showing, pulled in whole") << small << 100 << QPoint(752, 100) << 100 << Place(QPoint(419, 65));
  QTest::newRow("less than 48 px showing, centred") << small << 100 << QPoint(760, 100) << 100 << Place();
  QTest::newRow("far away, centred") << large << 100 << QPoint(-5000, -5000) << 100 << Place();
  // 300 % cannot fit in 1280 x 1024, so the zoom drops to 191. The window then moves up only until
  // its bottom meets the screen's, leaving y at 2, while x stays at 300.
  QTest::newRow("too large, cut and pulled up") << large << 300 << QPoint(300, 200) << 191 << Place(QPoint(300, 2));
  // Zoom and place are judged apart: a place that shows too little still loses, but the zoom is
  // cut all the same.
  QTest::newRow("too large with no place, cut") << large << 300 << QPoint(-5000, 0) << 191 << Place();
  QTest::newRow("on the second screen") << twoScreens << 100 << QPoint(1500, 100) << 100 << Place(QPoint(1500, 100));
  // From x 1100 the 381-wide window shows 180 pixels on the first screen and 201 on the second.
  // The second shows more, so the window moves to that screen's left edge, 1280.
  QTest::newRow("across two, onto the one showing more") << twoScreens << 100 << QPoint(1100, 100) << 100
                                                          << Place(QPoint(1280, 100));
  // The free area starts at y 30, below the panel, so a saved y of 0 moves down to 30 and x is
  // kept.
  QTest::newRow("under a panel, moved below it") << topPanel << 100 << QPoint(10, 0) << 100 << Place(QPoint(10, 30));
}

void PlacementTest::savedPlaceIsPulledInsideItsScreen() {
  QFETCH(QList<QRect>, screens);
  QFETCH(int, zoom);
  QFETCH(QPoint, saved);
  QFETCH(int, zoomNow);
  QFETCH(std::optional<QPoint>, placeNow);
  // `screens.first()` is passed as the fallback, as the column comment says. The rows only show it
  // being unused whenever a place is kept.
  const ToyView placed = PlacedView({zoom, saved}, screens, screens.first());
  QCOMPARE(placed.zoomPercent, zoomNow);
  QCOMPARE(placed.position, placeNow);
  // Every kept place must put the whole window, at the zoom that results, inside one single free
  // area, not across two.
  if (placed.position) {
    const QRect window(*placed.position, ToyWindowSize(placed.zoomPercent));
    QVERIFY(std::any_of(screens.begin(), screens.end(), [&](const QRect& screen) { return screen.contains(window); }));
  }
}

// Runs two windows in turn against the same saved settings, since `init` cleared them. The first
// saves a moved, zoomed view and the second must restore it.
void PlacementTest::zoomAndPlaceAreRememberedBetweenRuns() {
  QCOMPARE(LoadToyView().zoomPercent, 100);
  QVERIFY(!LoadToyView().position);
  {
    InputGate gate;
    ToyWindow window(gate);
    // `restoreView` comes before `showToy`, so the window is shown at the saved size and place
    // rather than moved afterwards.
    window.restoreView();
    window.showToy();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Each action here changes one part of the view: `move` sets the place and `zoomBy(1)` steps
    // 100 to 125. Both must be saved by the end of this block, when the window has been hidden and
    // destroyed.
    window.move(60, 70);
    window.zoomBy(1);
    QCOMPARE(window.zoomPercent(), 125);
    window.hide();
  }
  QCOMPARE(LoadToyView().zoomPercent, 125);
  QCOMPARE(LoadToyView().position, std::optional<QPoint>(QPoint(60, 70)));
  {
    InputGate gate;
    ToyWindow window(gate);
    // A fresh window with its own gate reads the view only from the settings saved by the previous
    // block.
    window.restoreView();
    window.showToy();
    QCOMPARE(window.zoomPercent(), 125);
    QCOMPARE(window.pos(), QPoint(60, 70));
  }

  // A place off every screen is ignored (the window is centred); a zoom the
  // screen cannot hold is cut to what it can; nonsense counts as nothing.
  SaveToyView({300, QPoint(-5000, -5000)});
  {
    InputGate gate;
    ToyWindow window(gate);
    window.restoreView();
    window.showToy();
    // The saved 300 is cut to what this window's screen holds. This is the same calculation as
    // `largestZoomThatFits`, applied to the real screen.
    QCOMPARE(window.zoomPercent(), LargestZoomThatFits(window.screen()->availableGeometry().size()));
    // The saved place is off every screen, so the window is centred on its screen's free area.
    QCOMPARE(window.geometry().center(), window.screen()->availableGeometry().center());
  }
  // Writes text into the same organisation, application and keys the view uses, to check that
  // values which do not parse give the defaults.
  QSettings settings(QStringLiteral("tuvo"), QStringLiteral("tuvo"));
  settings.setValue(QStringLiteral("toy/zoom"), QStringLiteral("huge"));
  settings.setValue(QStringLiteral("toy/position"), QStringLiteral("there"));
  settings.sync();
  QCOMPARE(LoadToyView().zoomPercent, 100);
  QVERIFY(!LoadToyView().position);
}

// Each kind names what the settings path is made into before the test. The target lives in a
// separate temporary folder, so a link can point outside the settings folder.
void PlacementTest::settingsFileIsUsedOnlyIfRegular_data() {
  QTest::addColumn<QString>("kind");    // what the settings file's name is
  QTest::addColumn<QString>("problem");  // what is said of it; empty: it is used
  QTest::newRow("a named pipe") << "fifo" << "is a named pipe, not a regular file";
  QTest::newRow("a link to a named pipe") << "link to fifo" << "(a link to ";
  QTest::newRow("a folder") << "folder" << "is a folder, not a regular file";
  QTest::newRow("a link in a loop") << "loop" << "cannot be looked at";
  QTest::newRow("a link to a regular file, followed") << "link to file" << "";
  QTest::newRow("a link to nothing yet, followed") << "link to nothing" << "";
}

// A settings file that is not a regular file is never opened: reading a named
// pipe would block for ever, and saving would turn whatever a link points at
// into a regular file. A link to a regular file (settings kept among one's
// dotfiles) is followed both ways.
void PlacementTest::settingsFileIsUsedOnlyIfRegular() {
  QFETCH(QString, kind);
  QFETCH(QString, problem);
  // The test works on the real settings path, so the clean-up guard below must run even when a
  // check fails part-way.
  const QString conf = SettingsFilePath();
  // The path checked is the one `QSettings` uses for this organisation and application, so the
  // file checks apply to the file the view is read from and written to.
  QCOMPARE(conf, QSettings(QStringLiteral("tuvo"), QStringLiteral("tuvo")).fileName());
  QTemporaryDir elsewhere;
  // The fifo kinds need a pipe as the target, and the link kinds need a file name that may or may
  // not exist yet.
  const QString target = elsewhere.filePath(kind.endsWith("fifo") ? "pipe" : "dotfiles-tuvo.conf");
  // Starts from no file at the path: either the removal succeeds or nothing was there.
  QVERIFY(QFile::remove(conf) || !QFileInfo::exists(conf));
  // Made in both fifo kinds, but it is the settings path itself only for plain "fifo"; for "link
  // to fifo" the link points here.
  if (kind.endsWith("fifo")) QCOMPARE(::mkfifo(QFile::encodeName(target).constData(), 0600), 0);
  if (kind == "link to file") {
    QFile file(target);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("[toy]\nzoom=175\n");
  }
  // Made after the target, in the folder where the settings file would be.
  if (kind == "fifo") QCOMPARE(::mkfifo(QFile::encodeName(conf).constData(), 0600), 0);
  if (kind == "folder") QVERIFY(QDir().mkpath(conf));
  // "link to nothing" makes a link whose target does not exist yet. Saving must create the target
  // rather than replace the link.
  if (kind.startsWith("link")) QVERIFY(QFile::link(target, conf));
  // A link to itself cannot be followed, which gives the "cannot be looked at" problem.
  if (kind == "loop") QVERIFY(QFile::link(conf, conf));
  // The guard removes only a real folder with `rmdir`. A link, even a link to a folder, or any
  // other file is removed with `QFile::remove`, so a link's target is left alone.
  const auto cleanUp = qScopeGuard([&] {
    if (QFileInfo(conf).isDir() && !QFileInfo(conf).isSymLink()) QDir().rmdir(conf);
    QFile::remove(conf);
  });

  // A non-empty problem starts with the settings path and says what is wrong with it, and an empty
  // string means the file is usable. Kinds that are used raise no problem.
  const QString said = SettingsFileProblem();
  if (problem.isEmpty()) {
    QCOMPARE(said, QString());
  } else {
    QVERIFY2(said.startsWith("the settings file " + conf) && said.contains(problem), qPrintable(said));
  }
  const ToyView loaded = LoadToyView();  // returns: nothing waits on a pipe
  // Only the link to a real file gives its stored zoom of 175; every refused kind, and a dangling
  // link, read as the default 100.
  QCOMPARE(loaded.zoomPercent, kind == "link to file" ? 175 : 100);
  // Saving must not replace or turn into a regular file anything the tests below check.
  SaveToyView({200, QPoint(10, 20)});
  if (kind.endsWith("fifo")) {
    struct stat info {};
    QCOMPARE(::stat(QFile::encodeName(target).constData(), &info), 0);
    QVERIFY2(S_ISFIFO(info.st_mode), "the named pipe was replaced");
  }
  if (kind == "link to nothing") QVERIFY(QFileInfo(target).isFile());  // made where the link points
  // The settings path keeps the kind it was given: links and the loop stay links, the folder stays
  // a folder, and nothing is turned into a regular file.
  QCOMPARE(QFileInfo(conf).isSymLink(), kind.startsWith("link") || kind == "loop");
  QCOMPARE(QFileInfo(conf).isDir(), kind == "folder");
  if (problem.isEmpty()) QCOMPARE(LoadToyView().zoomPercent, 200);  // saved where the link points
}

QTEST_MAIN(PlacementTest)
#include "placement_test.moc"
