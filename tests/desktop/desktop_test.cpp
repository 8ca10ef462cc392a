// Widget tests of the toy's windows on Qt's offscreen platform.
#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QLoggingCategory>
#include <QScreen>
#include <QSettings>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QRegularExpression>
#include <QResource>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <QScopeGuard>
#include <sys/stat.h>
#include <set>

#include "toy/toy.h"
#include "toy_probe.h"
#include "art/artwork.h"
#include "sound/clip_player.h"
#include "wav/wav.h"
#include "desktop/dialogs/splash_and_farewell.h"
#include "desktop/window/display_widget.h"
#include "desktop/input/held_keys.h"
#include "art/face_layout.h"
#include "desktop/input/input_gate.h"
#include "desktop/window/key_press_look.h"
#include "desktop/window/key_zone.h"
#include "desktop/input/qt_key_lookup.h"
#include "desktop/lists/own_words.h"
#include "desktop/program.h"
#include "desktop/players/player_records.h"
#include "desktop/qt_host.h"
#include "desktop/base/settings_file.h"
#include "desktop/placement/toy_view.h"
#include "desktop/window/toy_window.h"
#include "desktop/base/trace.h"

using tuvo::Key;
using namespace tuvo::desktop;
using namespace tuvo::sound;
using namespace tuvo::art;

namespace {

// A host that records what the toy does and never waits.
class RecordingHost : public tuvo::Host {
 public:
  explicit RecordingHost(DisplayWidget& display) : m_display(display) {}
  void StartClip(const std::string& path) override { clips.push_back(path); }
  void Alert() override { clips.push_back("alert"); }
  void Wait(double) override {}
  void PumpEvents() override {}
  void RepaintDisplay(const std::string& text) override {
    m_display.paintNow(QString::fromStdString(text));
  }
  void SeedRandom() override {}
  double Random() override { return 0.25; }
  void SwitchOff() override { switchedOff = true; }

  std::vector<std::string> clips;
  bool switchedOff = false;

 private:
  DisplayWidget& m_display;
};

// A toy window with a real toy behind it, shown and ready for clicks.
struct Rig {
  Rig() : window(gate), host(*window.display()), toy(host) {
    window.setToy(&toy);
    toy.Load();
    window.applyOutline();
    window.showToy();
  }
  // A click as the window system delivers it: to whatever lies at `pos`.
  void click(QPoint pos) { QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, pos); }
  void click(Key key) { click(ScaledRect(ZoneRect(key), window.scale()).center()); }
  // A keyboard key as the window system delivers it, to the active window.
  void type(Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
    QTest::keyClick(window.windowHandle(), key, modifiers);
  }

  InputGate gate;
  ToyWindow window;
  RecordingHost host;
  tuvo::Toy toy;
};

QString Name(Key key) { return KeyZone::controlName(key); }

bool IsLit(QRgb pixel) { return qGreen(pixel) > 120 && qRed(pixel) < 100 && qAlpha(pixel) > 0; }

// Mean brightness (r + g + b) of the pixels of `image` in `rect`.
double Brightness(const QImage& image, const QRect& rect) {
  double sum = 0;
  for (int y = rect.top(); y <= rect.bottom(); ++y)
    for (int x = rect.left(); x <= rect.right(); ++x) {
      const QRgb p = image.pixel(x, y);
      sum += qRed(p) + qGreen(p) + qBlue(p);
    }
  return sum / (rect.width() * rect.height());
}

// The first row of `rect` with a pixel of a dark key label.
int LabelTop(const QImage& image, const QRect& rect) {
  for (int y = rect.top(); y <= rect.bottom(); ++y)
    for (int x = rect.left(); x <= rect.right(); ++x) {
      const QRgb p = image.pixel(x, y);
      if (qRed(p) + qGreen(p) + qBlue(p) < 250) return y;
    }
  return -1;
}

void ClearSavedView() { QSettings(QStringLiteral("tuvo"), QStringLiteral("tuvo")).clear(); }

// The zooms the face's geometry is checked at, with the window's size at each.
struct TestZoom {
  int percent;
  QSize window;
};
const TestZoom kTestZooms[] = {{100, QSize(381, 535)}, {200, QSize(762, 1070)}};

QSize WindowSizeAt(int percent) {
  for (const TestZoom& zoom : kTestZooms)
    if (zoom.percent == percent) return zoom.window;
  return {};
}

// Adds one row of a table for each zoom, the zoom's percent in the first
// column: "Off, centre, 200 %".
template <typename... Values>
void AddRowAtEveryZoom(const char* name, const Values&... values) {
  for (const TestZoom& zoom : kTestZooms) (QTest::addRow("%s, %d %%", name, zoom.percent) << zoom.percent << ... << values);
}

}  // namespace

namespace {
QtMessageHandler g_defaultHandler = nullptr;
// The offscreen platform cannot shape or raise windows and there is no sound
// server here; say nothing about either.
void QuietHandler(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (message.startsWith(QLatin1String("This plugin does not support")) ||
      message.contains(QLatin1String("PulseAudio")) || message.contains(QLatin1String("audio device")))
    return;
  g_defaultHandler(type, context, message);
}
}  // namespace

class UiTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { g_defaultHandler = qInstallMessageHandler(QuietHandler); }
  void init() { ClearSavedView(); }
  void zonesCarryTheirNamesAndRectangles_data();
  void zonesCarryTheirNamesAndRectangles();
  void everyZoneIsAnAccessibleButton();
  void clickAtPixelReachesOneZone_data();
  void clickAtPixelReachesOneZone();
  void doubleClickTypesTwoLetters();
  void inputDuringAWaitIsHeldAndComesInOrder();
  void replayAndHashAreClickedButDoNothing();
  void pressesThatDragAndPressesThatDoNot_data();
  void pressesThatDragAndPressesThatDoNot();
  void outlineKeepsAndCuts_data();
  void outlineKeepsAndCuts();
  void outlineIsTheWindowMask();
  void caseEdgeHasTheCaseColour_data();
  void caseEdgeHasTheCaseColour();
  void displayDrawsEightCellsOverThePaintedOnes();
  void displayShowsSmallMarksWhole();
  void displayTakesPressesWithoutEffect();
  void windowsComeAndGoInOrder_data();
  void windowsComeAndGoInOrder();
  void splashDismissedAtOnceShowsAWholeToy();
  void dialogPicturesAreDrawnAheadExactly_data();
  void dialogPicturesAreDrawnAheadExactly();
  void farewellClosedByTheSystemEndsTheProgram();
  void toyClosedByTheSystemEndsTheProgram();
  void traceLinesAreExact();
  void traceIsOffByDefault();
  void clipNamesFindFilesWhateverTheirCase();
  void randomNumbersAreInRangeAndDifferPerStart();
  void keyLooksDownUntilReleased_data();
  void keyLooksDownUntilReleased();
  void keyLooksDownAtOnceWhileTheToySpeaks();
  void zoomKeepsTopLeftAndDrawsEveryPixel();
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
  void tabReachesEveryZoneInTableOrderAndSpacePresses();
  void spaceTypedAfterATabThatWaitedPressesTheFocusedZone();
  void farewellAnswersReturnAndEscape_data();
  void farewellAnswersReturnAndEscape();
  void displayReadsAsText();
};

void UiTest::zonesCarryTheirNamesAndRectangles_data() {
  QTest::addColumn<QString>("name");
  QTest::addColumn<QRect>("rect");
  QTest::newRow("Off") << "Off" << QRect(40, 280, 33, 33);
  QTest::newRow("Go") << "Go" << QRect(72, 280, 25, 33);
  QTest::newRow("Repeaet") << "Repeaet" << QRect(128, 280, 33, 33);
  QTest::newRow("On") << "On" << QRect(312, 280, 33, 33);
  QTest::newRow("A") << "A" << QRect(40, 312, 33, 25);
  QTest::newRow("J") << "J" << QRect(312, 312, 33, 25);
  QTest::newRow("T is taller") << "T" << QRect(312, 336, 33, 33);
  QTest::newRow("U is shorter") << "U" << QRect(40, 368, 33, 17);
  QTest::newRow("V is shorter") << "V" << QRect(72, 368, 25, 17);
  QTest::newRow("Y is narrower") << "Y" << QRect(160, 368, 25, 25);
  QTest::newRow("Comma") << "Comma" << QRect(224, 368, 25, 25);
  QTest::newRow("Hash") << "Hash" << QRect(248, 368, 33, 25);
  QTest::newRow("Enter") << "Enter" << QRect(312, 368, 33, 25);
}

void UiTest::zonesCarryTheirNamesAndRectangles() {
  QFETCH(QString, name);
  QFETCH(QRect, rect);
  InputGate gate;
  ToyWindow window(gate);
  auto* zone = window.findChild<KeyZone*>(name);
  QVERIFY(zone);
  QCOMPARE(zone->geometry(), rect);
  QCOMPARE(window.findChildren<KeyZone*>().size(), 40);
}

void UiTest::everyZoneIsAnAccessibleButton() {
  InputGate gate;
  ToyWindow window(gate);
  std::set<QString> spoken;
  for (Key key : tuvo::AllKeys()) {
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(window.zone(key));
    QVERIFY(face);
    QCOMPARE(face->role(), QAccessible::Button);
    const QString name = face->text(QAccessible::Name);
    QVERIFY2(!name.isEmpty(), qPrintable(Name(key)));
    spoken.insert(name);
  }
  QCOMPARE(spoken.size(), std::size_t(40));  // no two keys sound alike
  QCOMPARE(window.zone(Key::A)->accessibleName(), QStringLiteral("Letter A"));
  QCOMPARE(window.zone(Key::Comma)->accessibleName(), QStringLiteral("Apostrophe"));
  QCOMPARE(window.zone(Key::Repeaet)->accessibleName(), QStringLiteral("Repeat"));
  // Each says which keyboard key presses it.
  QCOMPARE(window.zone(Key::A)->accessibleDescription(), QStringLiteral("Keyboard: A"));
  QCOMPARE(window.zone(Key::On)->accessibleDescription(), QStringLiteral("Keyboard: F10 or 9"));
  QCOMPARE(window.zone(Key::Off)->accessibleDescription(), QStringLiteral("Keyboard: Ctrl+Q"));
  QCOMPARE(window.zone(Key::Comma)->accessibleDescription(), QStringLiteral("Keyboard: '"));
  QCOMPARE(window.zone(Key::Erase)->accessibleDescription(), QStringLiteral("Keyboard: Backspace"));
  QCOMPARE(window.zone(Key::Enter)->accessibleDescription(), QStringLiteral("Keyboard: Return or Enter"));
  QCOMPARE(window.zone(Key::Hash)->accessibleDescription(), QStringLiteral("No keyboard key"));
}

void UiTest::clickAtPixelReachesOneZone_data() {
  QTest::addColumn<int>("zoom");
  QTest::addColumn<QPoint>("pixel");
  QTest::addColumn<QString>("zone");  // empty: no zone
  AddRowAtEveryZoom("Off, centre", QPoint(56, 296), QString("Off"));
  AddRowAtEveryZoom("On, centre", QPoint(328, 296), QString("On"));
  AddRowAtEveryZoom("Off, top-left pixel", QPoint(40, 280), QString("Off"));
  AddRowAtEveryZoom("Off|Go column: the later zone", QPoint(72, 290), QString("Go"));
  AddRowAtEveryZoom("Off|A row: the later zone", QPoint(50, 312), QString("A"));
  AddRowAtEveryZoom("T|Enter row 368: the later zone", QPoint(330, 368), QString("Enter"));
  AddRowAtEveryZoom("T just above Enter", QPoint(330, 367), QString("T"));
  AddRowAtEveryZoom("U, last row of its zone", QPoint(56, 384), QString("U"));
  AddRowAtEveryZoom("U, painted row 385", QPoint(56, 385), QString());
  AddRowAtEveryZoom("U, painted row 392", QPoint(56, 392), QString());
  AddRowAtEveryZoom("V, painted row 388", QPoint(84, 388), QString());
  AddRowAtEveryZoom("W, row 388", QPoint(116, 388), QString("W"));
  AddRowAtEveryZoom("right of the narrow Y zone", QPoint(187, 380), QString());
  AddRowAtEveryZoom("gap between columns 2 and 3", QPoint(100, 324), QString());
  AddRowAtEveryZoom("display", QPoint(260, 170), QString());
  AddRowAtEveryZoom("logo", QPoint(190, 440), QString());
}

// Zoomed, each pixel of the face is a square of pixels of the window, all of
// them in the zone (or none) that the pixel is in at 100 %.
void UiTest::clickAtPixelReachesOneZone() {
  QFETCH(int, zoom);
  QFETCH(QPoint, pixel);
  QFETCH(QString, zone);
  Rig rig;
  rig.window.setZoom(zoom);
  QVERIFY(QTest::qWaitForWindowExposed(&rig.window));
  QCOMPARE(rig.window.size(), WindowSizeAt(zoom));
  const int s = zoom / 100;
  QSignalSpy spy(&rig.window, &ToyWindow::zoneClicked);
  for (int dy = 0; dy < s; ++dy)
    for (int dx = 0; dx < s; ++dx) rig.click(pixel * s + QPoint(dx, dy));
  if (zone.isEmpty()) {
    QCOMPARE(spy.count(), 0);
  } else {
    QCOMPARE(spy.count(), s * s);
    for (const auto& call : spy) QCOMPARE(Name(call.at(0).value<Key>()), zone);
  }
}

void UiTest::doubleClickTypesTwoLetters() {
  Rig rig;
  QVERIFY(QTest::qWaitForWindowExposed(&rig.window));
  rig.click(Key::On);
  rig.click(Key::Code);  // secret code: letters type onto an empty line
  QCOMPARE(rig.toy.DisplayText(), std::string());
  QTest::mouseDClick(rig.window.windowHandle(), Qt::LeftButton, {}, ZoneRect(Key::L).center());
  QCOMPARE(rig.toy.DisplayText(), std::string("LL"));
  QCOMPARE(rig.window.display()->text(), QStringLiteral("LL"));
  const std::vector<std::string> tail(rig.host.clips.end() - 2, rig.host.clips.end());
  QCOMPARE(tail, (std::vector<std::string>{"sounds\\l.wav", "sounds\\l.wav"}));
}

void UiTest::inputDuringAWaitIsHeldAndComesInOrder() {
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

void UiTest::replayAndHashAreClickedButDoNothing() {
  Rig rig;
  QVERIFY(QTest::qWaitForWindowExposed(&rig.window));
  rig.click(Key::On);
  const auto clips = rig.host.clips;
  const QPoint before = rig.window.pos();
  QSignalSpy spy(&rig.window, &ToyWindow::zoneClicked);
  rig.click(Key::Replay);
  rig.click(Key::Hash);
  QCOMPARE(spy.count(), 2);
  QCOMPARE(rig.host.clips, clips);
  QCOMPARE(rig.toy.DisplayText(), std::string("SPELL  A"));
  QCOMPARE(rig.window.pos(), before);
}

void UiTest::pressesThatDragAndPressesThatDoNot_data() {
  QTest::addColumn<int>("zoom");
  QTest::addColumn<QPoint>("press");
  QTest::addColumn<int>("button");
  QTest::addColumn<bool>("moves");
  AddRowAtEveryZoom("bare face, left", QPoint(190, 440), int(Qt::LeftButton), true);
  AddRowAtEveryZoom("painted U below its zone", QPoint(56, 388), int(Qt::LeftButton), true);
  AddRowAtEveryZoom("painted V below its zone", QPoint(84, 390), int(Qt::LeftButton), true);
  AddRowAtEveryZoom("bare face, right button", QPoint(190, 440), int(Qt::RightButton), false);
  AddRowAtEveryZoom("key zone", QPoint(56, 324), int(Qt::LeftButton), false);
  AddRowAtEveryZoom("key zone, right button", QPoint(56, 324), int(Qt::RightButton), false);
  AddRowAtEveryZoom("display", QPoint(260, 170), int(Qt::LeftButton), false);
}

// The press is at a pixel of the face at 100 %, scaled to the zoom.
void UiTest::pressesThatDragAndPressesThatDoNot() {
  QFETCH(int, zoom);
  QFETCH(QPoint, press);
  QFETCH(int, button);
  QFETCH(bool, moves);
  Rig rig;
  rig.window.setZoom(zoom);
  QVERIFY(QTest::qWaitForWindowExposed(&rig.window));
  const QPoint at = press * zoom / 100;
  QWindow* handle = rig.window.windowHandle();
  const QPoint start = rig.window.pos();
  QTest::mousePress(handle, Qt::MouseButton(button), {}, at);
  QTest::mouseMove(handle, at + QPoint(30, 20));
  QCOMPARE(rig.window.pos(), moves ? start + QPoint(30, 20) : start);
  QCOMPARE(rig.window.dragging(), moves);
  // Any release ends the drag; moves after it move nothing.
  QTest::mouseRelease(handle, Qt::MouseButton(button), {}, at);
  QVERIFY(!rig.window.dragging());
  const QPoint after = rig.window.pos();
  QTest::mouseMove(handle, at + QPoint(5, 5));
  QCOMPARE(rig.window.pos(), after);
}

void UiTest::outlineKeepsAndCuts_data() {
  QTest::addColumn<int>("zoom");
  QTest::addColumn<QPoint>("pixel");
  QTest::addColumn<bool>("kept");
  AddRowAtEveryZoom("left edge, middle", QPoint(9, 265), true);
  AddRowAtEveryZoom("left of the case", QPoint(8, 265), false);
  AddRowAtEveryZoom("right edge, middle", QPoint(377, 265), true);
  AddRowAtEveryZoom("right of the case", QPoint(378, 265), false);
  AddRowAtEveryZoom("picture column 379", QPoint(379, 265), false);
  AddRowAtEveryZoom("top row", QPoint(190, 0), true);
  AddRowAtEveryZoom("bottom row", QPoint(190, 529), true);
  AddRowAtEveryZoom("below the case", QPoint(190, 530), false);
  AddRowAtEveryZoom("top-left corner", QPoint(9, 0), false);
  AddRowAtEveryZoom("inside top-left rounding", QPoint(14, 8), false);
  AddRowAtEveryZoom("top-left, past the rounding", QPoint(40, 20), true);
  AddRowAtEveryZoom("top-right corner", QPoint(377, 0), false);
  AddRowAtEveryZoom("bottom-left corner", QPoint(9, 529), false);
  AddRowAtEveryZoom("bottom-right corner", QPoint(377, 529), false);
  AddRowAtEveryZoom("bottom-right, past the rounding", QPoint(350, 505), true);
  AddRowAtEveryZoom("handle opening, centre", QPoint(195, 59), false);
  AddRowAtEveryZoom("handle opening, left end", QPoint(60, 59), false);
  AddRowAtEveryZoom("rim left of the opening", QPoint(59, 59), true);
  AddRowAtEveryZoom("handle opening, right end", QPoint(329, 59), false);
  AddRowAtEveryZoom("rim right of the opening", QPoint(330, 59), true);
  AddRowAtEveryZoom("opening, top row", QPoint(195, 18), false);
  AddRowAtEveryZoom("rim above the opening", QPoint(195, 17), true);
  AddRowAtEveryZoom("opening, bottom row", QPoint(195, 99), false);
  AddRowAtEveryZoom("rim below the opening", QPoint(195, 100), true);
  AddRowAtEveryZoom("opening's rounded corner", QPoint(61, 19), true);
  AddRowAtEveryZoom("display", QPoint(260, 170), true);
  AddRowAtEveryZoom("a key", QPoint(56, 324), true);
}

// Zoomed, every window pixel of a face pixel is kept or cut with it, and the
// window's mask is the outline at that zoom.
void UiTest::outlineKeepsAndCuts() {
  QFETCH(int, zoom);
  QFETCH(QPoint, pixel);
  QFETCH(bool, kept);
  const int s = zoom / 100;
  const QRegion outline = OutlineRegion(s);
  for (int dy = 0; dy < s; ++dy)
    for (int dx = 0; dx < s; ++dx) QCOMPARE(outline.contains(pixel * s + QPoint(dx, dy)), kept);
  Rig rig;
  rig.window.setZoom(zoom);
  QCOMPARE(rig.window.mask(), outline);
}

void UiTest::outlineIsTheWindowMask() {
  QCOMPARE(CaseRect(), QRect(QPoint(9, 0), QPoint(377, 529)));
  QCOMPARE(RoundHalfEven(2.5), 2);
  QCOMPARE(RoundHalfEven(3.5), 4);
  InputGate gate;
  ToyWindow window(gate);
  window.applyOutline();
  QCOMPARE(window.mask(), OutlineRegion());
  QCOMPARE(window.size(), QSize(381, 535));
  QCOMPARE(window.objectName(), QStringLiteral("Form1"));
  QCOMPARE(window.windowTitle(), QStringLiteral("TUVO"));
  QVERIFY(window.windowFlags() & Qt::FramelessWindowHint);
  QVERIFY(window.testAttribute(Qt::WA_TranslucentBackground));
}

void UiTest::caseEdgeHasTheCaseColour_data() {
  QTest::addColumn<qreal>("ratio");
  QTest::newRow("1x") << 1.0;
  QTest::newRow("2x") << 2.0;
}

// The mask is one bit deep: every device pixel of the case's outermost ring
// must be the case colour, or a fringe of another colour shows.
void UiTest::caseEdgeHasTheCaseColour() {
  QFETCH(qreal, ratio);
  const QImage face = RenderFace(ratio);
  QCOMPARE(face.size(), QSize(qRound(379 * ratio), qRound(550 * ratio)));
  const QRegion outline = OutlineRegion();
  QPainterPath casePath;
  casePath.addRoundedRect(QRectF(CaseRect()), 65, 55);
  const QRegion caseOnly(casePath.toFillPolygon().toPolygon());
  int checked = 0;
  for (int y = 0; y < 535; ++y) {
    for (int x = 0; x < 381; ++x) {
      if (!outline.contains(QPoint(x, y))) continue;
      bool edge = false;
      for (QPoint d : {QPoint(1, 0), QPoint(-1, 0), QPoint(0, 1), QPoint(0, -1)}) {
        if (!caseOnly.contains(QPoint(x, y) + d)) edge = true;
      }
      if (!edge) continue;
      ++checked;
      for (int dy = 0; dy < int(ratio); ++dy) {
        for (int dx = 0; dx < int(ratio); ++dx) {
          const QColor c = face.pixelColor(int(x * ratio) + dx, int(y * ratio) + dy);
          const int off = std::abs(c.red() - kCaseColour.red()) + std::abs(c.green() - kCaseColour.green()) +
                          std::abs(c.blue() - kCaseColour.blue());
          QVERIFY2(off <= 6, qPrintable(QStringLiteral("pixel %1,%2 is %3").arg(x).arg(y).arg(c.name())));
        }
      }
    }
  }
  QVERIFY(checked > 1000);
}

// Lit cells sit exactly over the painted unlit ones, one character per cell,
// and a blank is a whole dark cell.
void UiTest::displayDrawsEightCellsOverThePaintedOnes() {
  InputGate gate;
  ToyWindow window(gate);
  DisplayWidget* display = window.display();
  QCOMPARE(display->objectName(), QStringLiteral("Display"));
  QCOMPARE(display->geometry(), QRect(208, 160, 150, 22));

  auto litColumns = [&](const QString& text) {
    display->setText(text);
    const QImage image = display->grab().toImage();
    std::vector<bool> lit(image.width(), false);
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x)
        if (IsLit(image.pixel(x, y))) lit[x] = true;
    return lit;
  };
  auto cellOf = [](int x) { return (x - kCellLeft) / kCellPitch; };

  const std::vector<bool> all = litColumns(QStringLiteral("~~~~~~~~"));
  std::set<int> cells;
  for (int x = 0; x < int(all.size()); ++x) {
    if (!all[x]) continue;
    QVERIFY(x >= kCellLeft && x < kCellLeft + kDisplayCells * kCellPitch);
    cells.insert(cellOf(x));
  }
  QCOMPARE(cells.size(), std::size_t(8));

  // A blank in the middle leaves its whole cell dark, and the letters after
  // it stay in their own cells.
  const std::vector<bool> gap = litColumns(QStringLiteral("AB DEFGH"));
  for (int x = 0; x < int(gap.size()); ++x) {
    if (gap[x]) QVERIFY(cellOf(x) != 2);
  }
  QVERIFY(gap[kCellLeft + 7 * kCellPitch + kCellPitch / 2] || gap[kCellLeft + 7 * kCellPitch + kCellPitch / 2 - 1]);

  // The lit segments of "~" (every segment) cover the same pixels as the
  // unlit ones painted on the face.
  const QImage face = RenderFace(1.0);
  display->setText(QStringLiteral("~~~~~~~~"));
  const QImage litImage = display->grab().toImage();
  int litCount = 0, matched = 0;
  for (int y = 0; y < litImage.height(); ++y) {
    for (int x = 0; x < litImage.width(); ++x) {
      if (qAlpha(litImage.pixel(x, y)) < 200 || !IsLit(litImage.pixel(x, y))) continue;
      ++litCount;
      const QColor under = face.pixelColor(kDisplayRect.x() + x, kDisplayRect.y() + y);
      if (under.green() > under.red() + 12) ++matched;  // a dim green segment
    }
  }
  QVERIFY(litCount > 200);
  QVERIFY2(matched * 100 >= litCount * 97, qPrintable(QStringLiteral("%1 of %2").arg(matched).arg(litCount)));
}

void UiTest::displayShowsSmallMarksWhole() {
  InputGate gate;
  ToyWindow window(gate);
  DisplayWidget* display = window.display();
  for (const QString& mark : {QStringLiteral("_"), QStringLiteral("'"), QStringLiteral("+"), QStringLiteral("-")}) {
    display->setText(mark);
    const QImage image = display->grab().toImage();
    int top = image.height(), bottom = -1;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x)
        if (IsLit(image.pixel(x, y))) {
          top = std::min(top, y);
          bottom = std::max(bottom, y);
        }
    QVERIFY2(bottom >= 0, qPrintable(mark));
    // Nothing touches the label's edges, so nothing of the mark is cut off.
    QVERIFY2(top > 0 && bottom < image.height() - 1, qPrintable(mark));
  }
}

void UiTest::displayTakesPressesWithoutEffect() {
  Rig rig;
  QVERIFY(QTest::qWaitForWindowExposed(&rig.window));
  QSignalSpy spy(&rig.window, &ToyWindow::zoneClicked);
  QTest::mouseDClick(rig.window.windowHandle(), Qt::LeftButton, {}, QPoint(260, 170));
  QCOMPARE(spy.count(), 0);
  QVERIFY(!rig.window.dragging());
}

void UiTest::windowsComeAndGoInOrder_data() {
  QTest::addColumn<QString>("dismissBy");
  for (const char* way : {"button", "Shift", "Escape", "Left", "A", "Space", "Return", "close"})
    QTest::newRow(way) << QString::fromLatin1(way);
}

void UiTest::windowsComeAndGoInOrder() {
  QFETCH(QString, dismissBy);
  Program program(QStringList{});
  QSignalSpy finished(&program, &Program::finished);
  program.start();

  // At start only the splash is up; once it is on screen the toy is made,
  // hidden and off.
  QPointer<SplashWindow> splash = program.splash();
  QVERIFY(splash && splash->isVisible());
  QCOMPARE(splash->objectName(), QStringLiteral("frmSplash"));
  QCOMPARE(splash->size(), QSize(487, 303));
  QCOMPARE(splash->button()->text(), QStringLiteral("Lets Go!"));
  QVERIFY(QTest::qWaitForWindowActive(splash));
  QVERIFY(splash->button()->hasFocus());
  QTRY_VERIFY(program.toyWindow());
  QPointer<ToyWindow> toy = program.toyWindow();
  QVERIFY(!toy->isVisible());
  QCOMPARE(tuvo::ToyProbe(*program.toy()).SwitchedOn(), std::int16_t(0));
  QCOMPARE(tuvo::ToyProbe(*program.toy()).Level(), std::string("A"));
  QCOMPARE(toy->mask(), OutlineRegion());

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
  QTRY_VERIFY(!toy);
  QTRY_VERIFY(!program.toy());
  QCOMPARE(finished.count(), 0);

  QTest::mouseClick(farewell->button(), Qt::LeftButton);
  QCOMPARE(finished.count(), 1);
  QCOMPARE(finished.at(0).at(0).toInt(), 0);
  QVERIFY(!farewell->isVisible());
}

void UiTest::splashDismissedAtOnceShowsAWholeToy() {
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
  QTest::qWait(50);
  QCOMPARE(program.toyWindow(), toy.data());
  QTest::mouseClick(toy->windowHandle(), Qt::LeftButton, {}, ZoneRect(Key::On).center());
  QCOMPARE(toy->display()->text(), QStringLiteral("SPELL  A"));
}

void UiTest::dialogPicturesAreDrawnAheadExactly_data() {
  QTest::addColumn<QString>("window");
  QTest::addColumn<int>("ratio");
  for (const char* window : {"splash", "farewell"})
    for (int ratio : {1, 2}) QTest::addRow("%s %dx", window, ratio) << QString::fromLatin1(window) << ratio;
}

void UiTest::dialogPicturesAreDrawnAheadExactly() {
  // The face the dialogs show at 1x and 2x comes drawn from the build, and is
  // the very picture that drawing it now would give.
  QFETCH(QString, window);
  QFETCH(int, ratio);
  SplashWindow splash;
  FarewellWindow farewell;
  const QWidget& dialog = window == "splash" ? static_cast<QWidget&>(splash) : farewell;
  const auto* picture = dialog.findChild<QLabel*>(window == "splash" ? "imgLogo" : "Image1");
  QVERIFY(picture);
  const QSize size = picture->size();
  QVERIFY2(QResource(FacePictureName(size, ratio)).isValid(), qPrintable(FacePictureName(size, ratio)));
  const QImage ahead = FacePicture(size, ratio);
  const QImage now = RenderFaceScaled(size, ratio);
  QCOMPARE(ahead.devicePixelRatio(), qreal(ratio));
  QCOMPARE(ahead.size(), now.size());
  QCOMPARE(ahead.format(), now.format());
  // Glyphs drawn after other drawing in this process may land a shade apart
  // (the font engine's caches are warm); anything else is a wrong picture.
  qsizetype differing = 0;
  for (int y = 0; y < now.height(); ++y)
    for (int x = 0; x < now.width(); ++x) differing += ahead.pixel(x, y) != now.pixel(x, y);
  QVERIFY2(differing * 100 < now.width() * now.height(), qPrintable(QString::number(differing)));
}

void UiTest::farewellClosedByTheSystemEndsTheProgram() {
  Program program(QStringList{});
  QSignalSpy finished(&program, &Program::finished);
  program.start();
  QTest::mouseClick(program.splash()->button(), Qt::LeftButton);
  QVERIFY(QTest::qWaitForWindowExposed(program.toyWindow()));
  QTest::mouseClick(program.toyWindow()->windowHandle(), Qt::LeftButton, {}, ZoneRect(Key::Off).center());
  QVERIFY(program.farewell());
  program.farewell()->close();
  QCOMPARE(finished.count(), 1);
  QCOMPARE(finished.at(0).at(0).toInt(), 0);
}

void UiTest::toyClosedByTheSystemEndsTheProgram() {
  Program program(QStringList{});
  QSignalSpy finished(&program, &Program::finished);
  program.start();
  QTest::keyClick(program.splash()->button(), Qt::Key_Space);
  QVERIFY(QTest::qWaitForWindowExposed(program.toyWindow()));
  program.toyWindow()->close();
  QCOMPARE(finished.count(), 1);
  QCOMPARE(finished.at(0).at(0).toInt(), 0);
  QVERIFY(!program.toyWindow()->isVisible());
}

namespace {
QStringList g_trace;
void CaptureTrace(QtMsgType, const QMessageLogContext& context, const QString& message) {
  if (QByteArray(context.category).startsWith("tuvo.")) g_trace << QString::fromLatin1(context.category) + ": " + message;
}
}  // namespace

void UiTest::traceLinesAreExact() {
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
  QCOMPARE(g_trace, (QStringList{
                        QStringLiteral("tuvo.keys: click On"),
                        QStringLiteral("tuvo.voice: play sounds\\on2.wav"),
                        QStringLiteral("tuvo.display: show \"SPELL  A\""),
                        QStringLiteral("tuvo.keys: click B"),
                        QStringLiteral("tuvo.voice: play sounds\\b.wav"),
                        QStringLiteral("tuvo.display: show \"SPELL  B\""),
                    }));
}

void UiTest::traceIsOffByDefault() {
  QVERIFY(!lcKeys().isDebugEnabled());
  QVERIFY(!lcVoice().isDebugEnabled());
  QVERIFY(!lcDisplay().isDebugEnabled());
}

void UiTest::clipNamesFindFilesWhateverTheirCase() {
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
  ClipPlayer player({first.path(), second.path(), first.filePath("missing")});
  QCOMPARE(player.resolve(QStringLiteral("sounds\\words\\APPLE.wav")), first.filePath("words/apple.wav"));
  QCOMPARE(player.resolve(QStringLiteral("sounds\\a.wav")), first.filePath("A.WAV"));  // first folder wins
  QCOMPARE(player.resolve(QStringLiteral("sounds\\A.wav")), first.filePath("A.WAV"));
  QCOMPARE(player.resolve(QStringLiteral("sounds\\on2.wav")), second.filePath("on2.wav"));
  QCOMPARE(player.resolve(QStringLiteral("sounds\\'.wav")), second.filePath("'.wav"));
  QCOMPARE(player.resolve(QStringLiteral("sounds\\words\\PEAR.wav")), QString());
  QCOMPARE(player.resolve(QStringLiteral("sounds\\..\\words\\apple.wav")), QString());  // never outside a folder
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
  write(first.filePath("words/CUT.wav"), whole.substr(0, 8000));
  player.play(QStringLiteral("sounds\\words\\WHOLE.wav"));
  QCOMPARE(player.lastFallback(), QStringLiteral("sounds\\words\\PEAR.wav"));
  player.play(QStringLiteral("sounds\\words\\CUT.wav"));
  QCOMPARE(player.lastFallback(), QStringLiteral("sounds\\words\\CUT.wav"));
}

void UiTest::randomNumbersAreInRangeAndDifferPerStart() {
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

void UiTest::keyLooksDownUntilReleased_data() {
  QTest::addColumn<int>("zoom");
  QTest::addColumn<bool>("byMouse");
  AddRowAtEveryZoom("mouse", true);
  AddRowAtEveryZoom("keyboard", false);
}

// A pressed key is drawn darker and lower from the face's own pixels; nothing
// else on the face changes, and it comes back up exactly as it was.
void UiTest::keyLooksDownUntilReleased() {
  QFETCH(bool, byMouse);
  QFETCH(int, zoom);
  Rig rig;
  rig.window.setZoom(zoom);
  QVERIFY(QTest::qWaitForWindowExposed(&rig.window));
  const qreal s = rig.window.scale();
  const KeyPressLook& look = rig.window.pressLook();
  QWindow* handle = rig.window.windowHandle();
  const QPoint zone = ScaledRect(ZoneRect(Key::A), s).center();
  const QImage up = rig.window.grab().toImage();

  if (byMouse) QTest::mousePress(handle, Qt::LeftButton, {}, zone);
  else QTest::keyPress(handle, Qt::Key_A);
  QVERIFY(look.isDown(Key::A));
  QVERIFY(!look.isDown(Key::B));
  const QImage down = rig.window.grab().toImage();
  const QRect area = PressedKeyArea(Key::A, s);
  for (int y = 0; y < up.height(); y += 3)
    for (int x = 0; x < up.width(); x += 3)
      if (!area.contains(x, y)) QCOMPARE(down.pixel(x, y), up.pixel(x, y));
  const QRect cap = QRectF(KeyCapRect(Key::A).topLeft() * s, KeyCapRect(Key::A).bottomRight() * s).toRect();
  QVERIFY2(Brightness(down, cap) < 0.9 * Brightness(up, cap),
           qPrintable(QStringLiteral("%1 vs %2").arg(Brightness(down, cap)).arg(Brightness(up, cap))));
  const int lowered = LabelTop(down, cap) - LabelTop(up, cap);
  QVERIFY2(lowered >= qRound(s) && lowered <= qRound(2 * s), qPrintable(QString::number(lowered)));

  if (byMouse) QTest::mouseRelease(handle, Qt::LeftButton, {}, zone);
  else QTest::keyRelease(handle, Qt::Key_A);
  QTRY_VERIFY(!look.isDown(Key::A));
  QVERIFY(rig.window.grab().toImage() == up);
}

// Input made while the toy speaks waits for the handler; its key goes down
// at once all the same.
void UiTest::keyLooksDownAtOnceWhileTheToySpeaks() {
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

// The face at 200 % is drawn at 200 %, not blown up from 100 %: every pixel
// is the artwork's own; zones, display, outline and pointer scale with it.
void UiTest::zoomKeepsTopLeftAndDrawsEveryPixel() {
  Rig rig;
  rig.window.move(30, 40);
  QVERIFY(QTest::qWaitForWindowExposed(&rig.window));
  rig.window.setZoom(200);
  QCOMPARE(rig.window.pos(), QPoint(30, 40));
  QCOMPARE(rig.window.zone(Key::A)->geometry(), QRect(80, 624, 66, 50));
  QCOMPARE(rig.window.zone(Key::U)->geometry(), QRect(80, 736, 66, 34));
  QCOMPARE(rig.window.display()->geometry(), QRect(416, 320, 300, 44));
  QCOMPARE(rig.window.cursor().pixmap().size(), QSize(64, 64));
  const QImage shown = rig.window.grab().toImage();
  const QImage face = RenderFace(2.0);
  const QRegion outline = OutlineRegion(2.0);
  const QRect display = rig.window.display()->geometry();
  int compared = 0;
  for (int y = 0; y < shown.height(); y += 2)
    for (int x = 0; x < shown.width(); x += 2) {
      if (!outline.contains(QPoint(x, y)) || display.contains(x, y)) continue;
      QCOMPARE(shown.pixel(x, y), face.pixel(x, y));
      ++compared;
    }
  QVERIFY(compared > 100000);
  rig.window.setZoom(100);
  QCOMPARE(rig.window.size(), QSize(381, 535));
  QCOMPARE(rig.window.zone(Key::A)->geometry(), QRect(40, 312, 33, 25));
  QCOMPARE(rig.window.mask(), OutlineRegion());
  QCOMPARE(rig.window.pos(), QPoint(30, 40));
}

void UiTest::zoomSteps_data() {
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
  QTest::newRow("up to what fits") << 175 << 1 << 191 << 191;
  QTest::newRow("up at what fits") << 191 << 1 << 191 << 191;
  QTest::newRow("down from what fits") << 191 << -1 << 191 << 175;
  QTest::newRow("down, larger than fits now") << 250 << -1 << 191 << 175;
  QTest::newRow("up, screen holds less than 100") << 100 << 1 << 80 << 100;
}

void UiTest::zoomSteps() {
  QFETCH(int, current);
  QFETCH(int, direction);
  QFETCH(int, largest);
  QFETCH(int, next);
  QCOMPARE(NextZoom(current, direction, largest), next);
}

void UiTest::largestZoomThatFits_data() {
  QTest::addColumn<QSize>("available");
  QTest::addColumn<int>("largest");
  QTest::newRow("1280 x 1024") << QSize(1280, 1024) << 191;
  QTest::newRow("1920 x 1050") << QSize(1920, 1050) << 196;
  QTest::newRow("3840 x 2100") << QSize(3840, 2100) << 300;
  QTest::newRow("exactly 300 %") << QSize(1143, 1605) << 300;
  QTest::newRow("narrow and tall") << QSize(600, 2000) << 157;
  QTest::newRow("exactly 100 %") << QSize(381, 535) << 100;
  QTest::newRow("smaller than the toy") << QSize(300, 400) << 100;
}

void UiTest::largestZoomThatFits() {
  QFETCH(QSize, available);
  QFETCH(int, largest);
  QCOMPARE(LargestZoomThatFits(available), largest);
  const QSize size = ToyWindowSize(largest);
  QVERIFY(largest == 100 || (size.width() <= available.width() && size.height() <= available.height()));
}

// Ctrl+plus and Ctrl+minus step within what the screen holds (the offscreen
// screen here is 800 x 800: 149 %); Ctrl+0 goes back to 100 %. None of them
// presses a key of the toy.
void UiTest::zoomShortcuts() {
  Rig rig;
  QVERIFY(QTest::qWaitForWindowActive(&rig.window));
  if (rig.window.screen()->availableGeometry().size() != QSize(800, 800)) QSKIP("the offscreen screen is not 800 x 800");
  QSignalSpy clicks(&rig.window, &ToyWindow::zoneClicked);
  const struct {
    Qt::Key key;
    int zoom;
  } steps[] = {{Qt::Key_Plus, 125}, {Qt::Key_Plus, 149}, {Qt::Key_Plus, 149}, {Qt::Key_Minus, 125},
               {Qt::Key_Minus, 100}, {Qt::Key_Minus, 100}, {Qt::Key_Equal, 125}, {Qt::Key_0, 100}};
  for (const auto& step : steps) {
    rig.type(step.key, Qt::ControlModifier);
    QCOMPARE(rig.window.zoomPercent(), step.zoom);
    QCOMPARE(rig.window.size(), ToyWindowSize(step.zoom));
  }
  QCOMPARE(clicks.count(), 0);
}

void UiTest::savedPlaceCountsOnlyOnAScreen_data() {
  QTest::addColumn<QRect>("window");
  QTest::addColumn<bool>("onScreen");
  QTest::newRow("whole, first screen") << QRect(100, 100, 381, 535) << true;
  QTest::newRow("whole, second screen") << QRect(1500, 100, 381, 535) << true;
  QTest::newRow("far away") << QRect(-5000, -5000, 381, 535) << false;
  QTest::newRow("48 pixels above the bottom edge") << QRect(100, 976, 381, 535) << true;
  QTest::newRow("20 pixels above the bottom edge") << QRect(100, 1004, 381, 535) << false;
  QTest::newRow("48 pixels on the left edge") << QRect(-333, 10, 381, 535) << true;
  QTest::newRow("41 pixels on the left edge") << QRect(-340, 10, 381, 535) << false;
  QTest::newRow("below the shorter screen") << QRect(100, 1100, 381, 535) << false;
  QTest::newRow("below the first, on the second") << QRect(1400, 1100, 381, 535) << true;
}

void UiTest::savedPlaceCountsOnlyOnAScreen() {
  QFETCH(QRect, window);
  QFETCH(bool, onScreen);
  const QList<QRect> screens{QRect(0, 0, 1280, 1024), QRect(1280, 0, 1920, 1200)};
  QCOMPARE(IsOnAScreen(window, screens), onScreen);
}

// A saved place comes back whole on the screens there are now: moved in
// only as far as it must be, its zoom cut to what its screen holds; a place
// that shows too little anywhere gives way to centring.
void UiTest::savedPlaceIsPulledInsideItsScreen_data() {
  QTest::addColumn<QList<QRect>>("screens");  // free areas; the first is the fallback
  QTest::addColumn<int>("zoom");
  QTest::addColumn<QPoint>("saved");
  QTest::addColumn<int>("zoomNow");
  QTest::addColumn<std::optional<QPoint>>("placeNow");
  const QList<QRect> large{QRect(0, 0, 1280, 1024)};
  const QList<QRect> small{QRect(0, 0, 800, 600)};
  const QList<QRect> twoScreens{QRect(0, 0, 1280, 1024), QRect(1280, 0, 1920, 1200)};
  const QList<QRect> topPanel{QRect(0, 30, 800, 570)};
  using Place = std::optional<QPoint>;
  QTest::newRow("whole where it was") << large << 100 << QPoint(100, 50) << 100 << Place(QPoint(100, 50));
  QTest::newRow("from a larger screen, pulled in") << small << 100 << QPoint(700, 400) << 100 << Place(QPoint(419, 65));
  QTest::newRow("48 px showing, pulled in whole") << small << 100 << QPoint(752, 100) << 100 << Place(QPoint(419, 65));
  QTest::newRow("less than 48 px showing, centred") << small << 100 << QPoint(760, 100) << 100 << Place();
  QTest::newRow("far away, centred") << large << 100 << QPoint(-5000, -5000) << 100 << Place();
  QTest::newRow("too large, cut and pulled up") << large << 300 << QPoint(300, 200) << 191 << Place(QPoint(300, 2));
  QTest::newRow("too large with no place, cut") << large << 300 << QPoint(-5000, 0) << 191 << Place();
  QTest::newRow("on the second screen") << twoScreens << 100 << QPoint(1500, 100) << 100 << Place(QPoint(1500, 100));
  QTest::newRow("across two, onto the one showing more") << twoScreens << 100 << QPoint(1100, 100) << 100
                                                          << Place(QPoint(1280, 100));
  QTest::newRow("under a panel, moved below it") << topPanel << 100 << QPoint(10, 0) << 100 << Place(QPoint(10, 30));
}

void UiTest::savedPlaceIsPulledInsideItsScreen() {
  QFETCH(QList<QRect>, screens);
  QFETCH(int, zoom);
  QFETCH(QPoint, saved);
  QFETCH(int, zoomNow);
  QFETCH(std::optional<QPoint>, placeNow);
  const ToyView placed = PlacedView({zoom, saved}, screens, screens.first());
  QCOMPARE(placed.zoomPercent, zoomNow);
  QCOMPARE(placed.position, placeNow);
  if (placed.position) {
    const QRect window(*placed.position, ToyWindowSize(placed.zoomPercent));
    QVERIFY(std::any_of(screens.begin(), screens.end(), [&](const QRect& screen) { return screen.contains(window); }));
  }
}

void UiTest::zoomAndPlaceAreRememberedBetweenRuns() {
  QCOMPARE(LoadToyView().zoomPercent, 100);
  QVERIFY(!LoadToyView().position);
  {
    InputGate gate;
    ToyWindow window(gate);
    window.restoreView();
    window.showToy();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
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
    QCOMPARE(window.zoomPercent(), LargestZoomThatFits(window.screen()->availableGeometry().size()));
    QCOMPARE(window.geometry().center(), window.screen()->availableGeometry().center());
  }
  QSettings settings(QStringLiteral("tuvo"), QStringLiteral("tuvo"));
  settings.setValue(QStringLiteral("toy/zoom"), QStringLiteral("huge"));
  settings.setValue(QStringLiteral("toy/position"), QStringLiteral("there"));
  settings.sync();
  QCOMPARE(LoadToyView().zoomPercent, 100);
  QVERIFY(!LoadToyView().position);
}

void UiTest::settingsFileIsUsedOnlyIfRegular_data() {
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
void UiTest::settingsFileIsUsedOnlyIfRegular() {
  QFETCH(QString, kind);
  QFETCH(QString, problem);
  const QString conf = SettingsFilePath();
  QCOMPARE(conf, QSettings(QStringLiteral("tuvo"), QStringLiteral("tuvo")).fileName());
  QTemporaryDir elsewhere;
  const QString target = elsewhere.filePath(kind.endsWith("fifo") ? "pipe" : "dotfiles-tuvo.conf");
  QVERIFY(QFile::remove(conf) || !QFileInfo::exists(conf));
  if (kind.endsWith("fifo")) QCOMPARE(::mkfifo(QFile::encodeName(target).constData(), 0600), 0);
  if (kind == "link to file") {
    QFile file(target);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("[toy]\nzoom=175\n");
  }
  if (kind == "fifo") QCOMPARE(::mkfifo(QFile::encodeName(conf).constData(), 0600), 0);
  if (kind == "folder") QVERIFY(QDir().mkpath(conf));
  if (kind.startsWith("link")) QVERIFY(QFile::link(target, conf));
  if (kind == "loop") QVERIFY(QFile::link(conf, conf));
  const auto cleanUp = qScopeGuard([&] {
    if (QFileInfo(conf).isDir() && !QFileInfo(conf).isSymLink()) QDir().rmdir(conf);
    QFile::remove(conf);
  });

  const QString said = SettingsFileProblem();
  if (problem.isEmpty()) {
    QCOMPARE(said, QString());
  } else {
    QVERIFY2(said.startsWith("the settings file " + conf) && said.contains(problem), qPrintable(said));
  }
  const ToyView loaded = LoadToyView();  // returns: nothing waits on a pipe
  QCOMPARE(loaded.zoomPercent, kind == "link to file" ? 175 : 100);
  SaveToyView({200, QPoint(10, 20)});
  if (kind.endsWith("fifo")) {
    struct stat info {};
    QCOMPARE(::stat(QFile::encodeName(target).constData(), &info), 0);
    QVERIFY2(S_ISFIFO(info.st_mode), "the named pipe was replaced");
  }
  if (kind == "link to nothing") QVERIFY(QFileInfo(target).isFile());  // made where the link points
  QCOMPARE(QFileInfo(conf).isSymLink(), kind.startsWith("link") || kind == "loop");
  QCOMPARE(QFileInfo(conf).isDir(), kind == "folder");
  if (problem.isEmpty()) QCOMPARE(LoadToyView().zoomPercent, 200);  // saved where the link points
}

void UiTest::keyboardKeysPressFaceKeys_data() {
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

void UiTest::keyboardKeysPressFaceKeys() {
  QFETCH(int, qtKey);
  QFETCH(int, modifiers);
  QFETCH(QString, zone);
  const std::optional<Key> key = FaceKeyFor(qtKey, Qt::KeyboardModifiers(modifiers));
  QCOMPARE(key ? Name(*key) : QString(), zone);
}

// Typed keys go the way of clicks: the same handler and the same trace.
void UiTest::typedKeysClickTheirZones() {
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
void UiTest::heldKeyPressesOnce() {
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
void UiTest::heldKeysTellRepeatsFromPresses_data() {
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

void UiTest::heldKeysTellRepeatsFromPresses() {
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
void UiTest::heldKeyPressesOnceWhateverTheServerSends_data() {
  QTest::addColumn<QString>("events");
  QTest::newRow("release and press pairs") << "P38@100 R38@700 P38@700 R38@740 P38@740 R38@900";
  QTest::newRow("presses alone") << "P38@100 P38@700 P38@740 R38@900";
}

void UiTest::heldKeyPressesOnceWhateverTheServerSends() {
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

void UiTest::keysAndClicksMadeWhileTheToySpeaksComeInOrder() {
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
void UiTest::screenReaderPressWaitsLikeAClick() {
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

// Tab walks the zones but OFF in table order and round again; Space presses
// the zone Tab is on. Showing the window focuses no zone, so a stray Space
// presses nothing, and no Tab and Space ever switch the toy off.
// Tab and Space typed while the toy speaks: when they come, Space presses the
// zone that the Tab before it gave the focus to.
void UiTest::spaceTypedAfterATabThatWaitedPressesTheFocusedZone() {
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

void UiTest::tabReachesEveryZoneInTableOrderAndSpacePresses() {
  Rig rig;
  QVERIFY(QTest::qWaitForWindowActive(&rig.window));
  QVERIFY(!qobject_cast<KeyZone*>(QApplication::focusWidget()));
  QSignalSpy spy(&rig.window, &ToyWindow::zoneClicked);
  rig.type(Qt::Key_Space);
  QCOMPARE(spy.count(), 0);
  for (Key key : tuvo::AllKeys()) {
    if (key == Key::Off) continue;
    rig.type(Qt::Key_Tab);
    auto* zone = qobject_cast<KeyZone*>(QApplication::focusWidget());
    QVERIFY2(zone, qPrintable(Name(key)));
    QCOMPARE(Name(zone->key()), Name(key));
  }
  rig.type(Qt::Key_Tab);
  QCOMPARE(QApplication::focusWidget(), rig.window.zone(Key::Go));
  rig.type(Qt::Key_Backtab, Qt::ShiftModifier);
  QCOMPARE(QApplication::focusWidget(), rig.window.zone(Key::Enter));
  for (int i = 0; i < 9; ++i) rig.type(Qt::Key_Tab);  // round to ON, the tenth zone
  QCOMPARE(QApplication::focusWidget(), rig.window.zone(Key::On));
  rig.type(Qt::Key_Space);
  QCOMPARE(spy.count(), 1);
  QCOMPARE(Name(spy.at(0).at(0).value<Key>()), QStringLiteral("On"));
  QCOMPARE(rig.toy.DisplayText(), std::string("SPELL  A"));
  // Letters still type whichever zone has the focus.
  rig.type(Qt::Key_C);
  QCOMPARE(rig.toy.DisplayText(), std::string("SPELL  C"));
  // OFF is still a button: a click presses it.
  rig.click(Key::Off);
  QVERIFY(rig.host.switchedOff);
}

void UiTest::farewellAnswersReturnAndEscape_data() {
  QTest::addColumn<int>("key");
  QTest::newRow("Return") << int(Qt::Key_Return);
  QTest::newRow("keypad Enter") << int(Qt::Key_Enter);
  QTest::newRow("Escape") << int(Qt::Key_Escape);
  QTest::newRow("Space") << int(Qt::Key_Space);
}

void UiTest::farewellAnswersReturnAndEscape() {
  QFETCH(int, key);
  FarewellWindow farewell;
  QSignalSpy finished(&farewell, &FarewellWindow::finished);
  farewell.showCentred();
  QVERIFY(QTest::qWaitForWindowActive(&farewell));
  QTest::keyClick(farewell.windowHandle(), Qt::Key(key));
  QCOMPARE(finished.count(), 1);
}

// A screen reader finds the display as text that reads what it shows.
void UiTest::displayReadsAsText() {
  InputGate gate;
  ToyWindow window(gate);
  window.display()->paintNow(QStringLiteral("SPELL  A"));
  QAccessibleInterface* display = QAccessible::queryAccessibleInterface(window.display());
  QVERIFY(display);
  QCOMPARE(display->role(), QAccessible::StaticText);
  QCOMPARE(display->text(QAccessible::Name), QStringLiteral("Display"));
  QAccessibleTextInterface* text = display->textInterface();
  QVERIFY(text);
  QCOMPARE(text->text(0, -1), QStringLiteral("SPELL  A"));
  QCOMPARE(text->characterCount(), 8);
  window.display()->paintNow(QStringLiteral("CAT"));
  QCOMPARE(text->text(0, text->characterCount()), QStringLiteral("CAT"));
}

QTEST_MAIN(UiTest)
#include "desktop_test.moc"
