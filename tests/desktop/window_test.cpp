// The toy window: its key zones, outline, display, pressed-key look, zoom
// and the focus among its zones.
#include <QAccessible>
#include <QApplication>
#include <QPainter>
#include <QPainterPath>
#include <QSignalSpy>
#include <QTest>
#include <QWindow>
#include <set>

#include "toy_rig.h"
#include "art/artwork.h"
#include "art/face_layout.h"
#include "desktop/input/input_gate.h"
#include "desktop/window/display_widget.h"
#include "desktop/window/key_press_look.h"
#include "desktop/window/key_zone.h"
#include "desktop/window/toy_window.h"

using tuvo::Key;
using namespace tuvo::desktop;
using namespace tuvo::desktop::test;
using namespace tuvo::art;

namespace {

// Counts a pixel as a lit display segment only when it is strongly green, weakly red and not fully
// transparent, so the dark cell background and dim unlit segments are left out.
bool IsLit(QRgb pixel) { return qGreen(pixel) > 120 && qRed(pixel) < 100 && qAlpha(pixel) > 0; }

// Mean brightness (r + g + b) of the pixels of `image` in `rect`.
double Brightness(const QImage& image, const QRect& rect) {
  // Both loops run to bottom() and right() inclusive, and a QRect's bottom is top + height - 1, so
  // exactly width × height pixels are summed; the mean therefore ranges from 0 to 765.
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
  // Scans row by row from the top and returns the first row holding any pixel with r + g + b below
  // 250, or -1 when there is none; comparing the results before and after a press gives how many
  // rows the label sank.
  for (int y = rect.top(); y <= rect.bottom(); ++y)
    for (int x = rect.left(); x <= rect.right(); ++x) {
      const QRgb p = image.pixel(x, y);
      if (qRed(p) + qGreen(p) + qBlue(p) < 250) return y;
    }
  return -1;
}

// The zooms the face's geometry is checked at, with the window's size at each.
struct TestZoom {
  int percent;
  QSize window;
};
// The 200 % window is exactly twice the 100 % one, 381 × 535 to 762 × 1070, so each face pixel
// becomes a 2 × 2 block of window pixels.
const TestZoom kTestZooms[] = {{100, QSize(381, 535)}, {200, QSize(762, 1070)}};

// A zoom missing from the table gives an empty QSize, so a test run at that zoom fails its size
// check.
QSize WindowSizeAt(int percent) {
  for (const TestZoom& zoom : kTestZooms)
    if (zoom.percent == percent) return zoom.window;
  return {};
}

// Adds one row of a table for each zoom, the zoom's percent in the first
// column: "Off, centre, 200 %".
template <typename... Values>
void AddRowAtEveryZoom(const char* name, const Values&... values) {
  // The left fold chains `<<` as ((row << percent) << v1) << v2 …, so the percent fills the first
  // column and the values fill the rest in the order of their addColumn calls; "%%" prints a
  // literal percent sign, giving row names such as "Off, centre, 200 %".
  for (const TestZoom& zoom : kTestZooms) (QTest::addRow("%s, %d %%", name, zoom.percent) << zoom.percent << ... << values);
}

}  // namespace

// QtTest runs each private slot as a test, and a slot ending in `_data` supplies the table of rows
// for the slot of the same name, which then runs once per row.
class ToyWindowTest : public QObject {
  Q_OBJECT

 private slots:
  // Runs once before all tests and keeps the previous handler, which QuietHandler forwards every
  // message it does not drop to; without it that call would go through a null pointer.
  void initTestCase() { g_defaultHandler = qInstallMessageHandler(QuietHandler); }
  // Runs before every test function and data row, so a zoom or position saved by an earlier test
  // cannot change the window size or place that a later test checks.
  void init() { ClearSavedView(); }
  void zonesCarryTheirNamesAndRectangles_data();
  void zonesCarryTheirNamesAndRectangles();
  void everyZoneIsAnAccessibleButton();
  void clickAtPixelReachesOneZone_data();
  void clickAtPixelReachesOneZone();
  void doubleClickTypesTwoLetters();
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
  void keyLooksDownUntilReleased_data();
  void keyLooksDownUntilReleased();
  void zoomKeepsTopLeftAndDrawsEveryPixel();
  void tabReachesEveryZoneInTableOrderAndSpacePresses();
  void displayReadsAsText();
};

// Rectangles are window coordinates at 100 %; the row names mark the zones whose width or height
// differs from their neighbours.
void ToyWindowTest::zonesCarryTheirNamesAndRectangles_data() {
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

// A bare window, neither shown nor given a toy, already has its zones; each is found by its object
// name, and every row also checks that there are 40 zones in all.
void ToyWindowTest::zonesCarryTheirNamesAndRectangles() {
  QFETCH(QString, name);
  QFETCH(QRect, rect);
  InputGate gate;
  ToyWindow window(gate);
  auto* zone = window.findChild<KeyZone*>(name);
  QVERIFY(zone);
  QCOMPARE(zone->geometry(), rect);
  QCOMPARE(window.findChildren<KeyZone*>().size(), 40);
}

// Accessible names differ from object names: Comma is read as "Apostrophe", and the set only
// reaches 40 if no two keys share a name.
void ToyWindowTest::everyZoneIsAnAccessibleButton() {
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
  // ON lists two keyboard keys, whereas Hash has none and says so instead of leaving the
  // description empty.
  QCOMPARE(window.zone(Key::On)->accessibleDescription(), QStringLiteral("Keyboard: F10 or 9"));
  QCOMPARE(window.zone(Key::Off)->accessibleDescription(), QStringLiteral("Keyboard: Ctrl+Q"));
  QCOMPARE(window.zone(Key::Comma)->accessibleDescription(), QStringLiteral("Keyboard: '"));
  QCOMPARE(window.zone(Key::Erase)->accessibleDescription(), QStringLiteral("Keyboard: Backspace"));
  QCOMPARE(window.zone(Key::Enter)->accessibleDescription(), QStringLiteral("Keyboard: Return or Enter"));
  QCOMPARE(window.zone(Key::Hash)->accessibleDescription(), QStringLiteral("No keyboard key"));
}

// Pixels are face coordinates at 100 %. Zone rectangles share their edge rows and columns: Off
// covers x 40 to 72 (40 + 33 - 1) and Go starts at 72, so pixel (72, 290) lies in both and is
// expected to reach the later zone, Go.
void ToyWindowTest::clickAtPixelReachesOneZone_data() {
  QTest::addColumn<int>("zoom");
  QTest::addColumn<QPoint>("pixel");
  QTest::addColumn<QString>("zone");  // empty: no zone
  AddRowAtEveryZoom("Off, centre", QPoint(56, 296), QString("Off"));
  AddRowAtEveryZoom("On, centre", QPoint(328, 296), QString("On"));
  AddRowAtEveryZoom("Off, top-left pixel", QPoint(40, 280), QString("Off"));
  AddRowAtEveryZoom("Off|Go column: the later zone", QPoint(72, 290), QString("Go"));
  AddRowAtEveryZoom("Off|A row: the later zone", QPoint(50, 312), QString("A"));
  AddRowAtEveryZoom("T|Enter row 368: the later zone", QPoint(330, 368), QString("Enter"));
  // T spans rows 336 to 368 and Enter starts at 368, so row 367 belongs to T alone.
  AddRowAtEveryZoom("T just above Enter", QPoint(330, 367), QString("T"));
  AddRowAtEveryZoom("U, last row of its zone", QPoint(56, 384), QString("U"));
  // U's zone ends at row 384 (368 + 17 - 1), so its painted rows below that reach no zone.
  AddRowAtEveryZoom("U, painted row 385", QPoint(56, 385), QString());
  AddRowAtEveryZoom("U, painted row 392", QPoint(56, 392), QString());
  AddRowAtEveryZoom("V, painted row 388", QPoint(84, 388), QString());
  AddRowAtEveryZoom("W, row 388", QPoint(116, 388), QString("W"));
  // Y spans x 160 to 184 (160 + 25 - 1), so x 187 lies outside it.
  AddRowAtEveryZoom("right of the narrow Y zone", QPoint(187, 380), QString());
  // Go ends at x 96 (72 + 25 - 1) and Repeaet starts at 128, so x 100 falls in neither.
  AddRowAtEveryZoom("gap between columns 2 and 3", QPoint(100, 324), QString());
  AddRowAtEveryZoom("display", QPoint(260, 170), QString());
  AddRowAtEveryZoom("logo", QPoint(190, 440), QString());
}

// Zoomed, each pixel of the face is a square of pixels of the window, all of
// them in the zone (or none) that the pixel is in at 100 %.
void ToyWindowTest::clickAtPixelReachesOneZone() {
  QFETCH(int, zoom);
  QFETCH(QPoint, pixel);
  QFETCH(QString, zone);
  Rig rig;
  rig.window.setZoom(zoom);
  QVERIFY(QTest::qWaitForWindowExposed(&rig.window));
  QCOMPARE(rig.window.size(), WindowSizeAt(zoom));
  // Integer scale, 1 or 2; at 200 % face pixel (72, 290) becomes the window block from (144, 580)
  // to (145, 581), and each of its four pixels is clicked.
  const int s = zoom / 100;
  QSignalSpy spy(&rig.window, &ToyWindow::zoneClicked);
  for (int dy = 0; dy < s; ++dy)
    for (int dx = 0; dx < s; ++dx) rig.click(pixel * s + QPoint(dx, dy));
  // An empty name expects no signal at all; otherwise every one of the s × s clicks must emit
  // exactly once, naming the expected zone.
  if (zone.isEmpty()) {
    QCOMPARE(spy.count(), 0);
  } else {
    QCOMPARE(spy.count(), s * s);
    for (const auto& call : spy) QCOMPARE(Name(call.at(0).value<Key>()), zone);
  }
}

void ToyWindowTest::doubleClickTypesTwoLetters() {
  Rig rig;
  QVERIFY(QTest::qWaitForWindowExposed(&rig.window));
  rig.click(Key::On);
  rig.click(Key::Code);  // secret code: letters type onto an empty line
  QCOMPARE(rig.toy.DisplayText(), std::string());
  // The point is unscaled because init() cleared any saved zoom, leaving the window at 100 %. The
  // double click's events give the toy two presses of L, so the toy, the widget (painted through
  // RecordingHost) and the two most recent clips must each show a separate L.
  QTest::mouseDClick(rig.window.windowHandle(), Qt::LeftButton, {}, ZoneRect(Key::L).center());
  QCOMPARE(rig.toy.DisplayText(), std::string("LL"));
  QCOMPARE(rig.window.display()->text(), QStringLiteral("LL"));
  const std::vector<std::string> tail(rig.host.clips.end() - 2, rig.host.clips.end());
  QCOMPARE(tail, (std::vector<std::string>{"sounds\\l.wav", "sounds\\l.wav"}));
}

void ToyWindowTest::replayAndHashAreClickedButDoNothing() {
  Rig rig;
  QVERIFY(QTest::qWaitForWindowExposed(&rig.window));
  rig.click(Key::On);
  // A copy taken after ON, so any clip played by Replay or Hash would show up as a difference.
  const auto clips = rig.host.clips;
  const QPoint before = rig.window.pos();
  QSignalSpy spy(&rig.window, &ToyWindow::zoneClicked);
  rig.click(Key::Replay);
  rig.click(Key::Hash);
  // Both clicks still reach the window as zone clicks; the later checks prove that the toy ignored
  // them and that a click on a zone did not drag the window.
  QCOMPARE(spy.count(), 2);
  QCOMPARE(rig.host.clips, clips);
  QCOMPARE(rig.toy.DisplayText(), std::string("SPELL  A"));
  QCOMPARE(rig.window.pos(), before);
}

// The button travels as an int because it is stored in a table column. Only a left press on bare
// face, or on the painted parts of U and V below their zones (rows 388 and 390, past their last
// row 384), is expected to drag.
void ToyWindowTest::pressesThatDragAndPressesThatDoNot_data() {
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
void ToyWindowTest::pressesThatDragAndPressesThatDoNot() {
  QFETCH(int, zoom);
  QFETCH(QPoint, press);
  QFETCH(int, button);
  QFETCH(bool, moves);
  Rig rig;
  rig.window.setZoom(zoom);
  QVERIFY(QTest::qWaitForWindowExposed(&rig.window));
  // Scales the face point to window pixels: at 200 %, (56, 388) becomes (112, 776).
  const QPoint at = press * zoom / 100;
  QWindow* handle = rig.window.windowHandle();
  const QPoint start = rig.window.pos();
  QTest::mousePress(handle, Qt::MouseButton(button), {}, at);
  QTest::mouseMove(handle, at + QPoint(30, 20));
  // While dragging, the window follows the pointer by exactly the move's offset, (30, 20); any
  // other press leaves it in place.
  QCOMPARE(rig.window.pos(), moves ? start + QPoint(30, 20) : start);
  QCOMPARE(rig.window.dragging(), moves);
  // Any release ends the drag; moves after it move nothing.
  QTest::mouseRelease(handle, Qt::MouseButton(button), {}, at);
  // The release uses the pressing button, and dragging() must be false afterwards whether or not a
  // drag began.
  QVERIFY(!rig.window.dragging());
  const QPoint after = rig.window.pos();
  QTest::mouseMove(handle, at + QPoint(5, 5));
  QCOMPARE(rig.window.pos(), after);
}

// The case spans x 9 to 377 and rows 0 to 529, with rounded corners; the handle opening covers x
// 60 to 329 and rows 18 to 99 and is cut. Column 379 lies outside the case and is cut.
void ToyWindowTest::outlineKeepsAndCuts_data() {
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
  // The opening has its own rounded corners, so its corner pixel (61, 19) stays part of the
  // window.
  AddRowAtEveryZoom("opening's rounded corner", QPoint(61, 19), true);
  AddRowAtEveryZoom("display", QPoint(260, 170), true);
  AddRowAtEveryZoom("a key", QPoint(56, 324), true);
}

// Zoomed, every window pixel of a face pixel is kept or cut with it, and the
// window's mask is the outline at that zoom.
void ToyWindowTest::outlineKeepsAndCuts() {
  QFETCH(int, zoom);
  QFETCH(QPoint, pixel);
  QFETCH(bool, kept);
  // The outline is computed at the integer scale, and every pixel of a face pixel's s × s block
  // must agree with that face pixel, so at 200 % the outline is the 100 % one doubled at each
  // checked point.
  const int s = zoom / 100;
  const QRegion outline = OutlineRegion(s);
  for (int dy = 0; dy < s; ++dy)
    for (int dx = 0; dx < s; ++dx) QCOMPARE(outline.contains(pixel * s + QPoint(dx, dy)), kept);
  // The Rig applies the outline at 100 % while it is built, so the comparison shows that setZoom
  // replaces the mask with the outline at the new zoom.
  Rig rig;
  rig.window.setZoom(zoom);
  QCOMPARE(rig.window.mask(), outline);
}

void ToyWindowTest::outlineIsTheWindowMask() {
  // The corners are inclusive, matching the bounds used in the outline table.
  QCOMPARE(CaseRect(), QRect(QPoint(9, 0), QPoint(377, 529)));
  // Halves round to the even neighbour: 2.5 gives 2 and 3.5 gives 4, whereas qRound(2.5) gives 3.
  QCOMPARE(RoundHalfEven(2.5), 2);
  QCOMPARE(RoundHalfEven(3.5), 4);
  InputGate gate;
  ToyWindow window(gate);
  window.applyOutline();
  // The frameless window is shaped only by this mask; its size at 100 % matches the first entry of
  // kTestZooms.
  QCOMPARE(window.mask(), OutlineRegion());
  QCOMPARE(window.size(), QSize(381, 535));
  QCOMPARE(window.objectName(), QStringLiteral("Form1"));
  QCOMPARE(window.windowTitle(), QStringLiteral("TUVO"));
  QVERIFY(window.windowFlags() & Qt::FramelessWindowHint);
  QVERIFY(window.testAttribute(Qt::WA_TranslucentBackground));
}

void ToyWindowTest::caseEdgeHasTheCaseColour_data() {
  // Device pixel ratios, so the face is rendered at one and at two device pixels per window pixel.
  QTest::addColumn<qreal>("ratio");
  QTest::newRow("1x") << 1.0;
  QTest::newRow("2x") << 2.0;
}

// The mask is one bit deep: every device pixel of the case's outermost ring
// must be the case colour, or a fringe of another colour shows.
void ToyWindowTest::caseEdgeHasTheCaseColour() {
  QFETCH(qreal, ratio);
  const QImage face = RenderFace(ratio);
  // The rendered face is 379 × 550 at ratio 1 and is scaled by the ratio, rounded.
  QCOMPARE(face.size(), QSize(qRound(379 * ratio), qRound(550 * ratio)));
  const QRegion outline = OutlineRegion();
  QPainterPath casePath;
  // Only the rounded case rectangle, without the handle opening, so only the outer ring counts as
  // edge; pixels beside the opening have all their neighbours inside this shape.
  casePath.addRoundedRect(QRectF(CaseRect()), 65, 55);
  const QRegion caseOnly(casePath.toFillPolygon().toPolygon());
  int checked = 0;
  for (int y = 0; y < 535; ++y) {
    for (int x = 0; x < 381; ++x) {
      // The loop bounds are the window's size at 100 %; only pixels kept by the outline are
      // checked.
      if (!outline.contains(QPoint(x, y))) continue;
      bool edge = false;
      for (QPoint d : {QPoint(1, 0), QPoint(-1, 0), QPoint(0, 1), QPoint(0, -1)}) {
        // A kept pixel with any of its four neighbours outside the case shape is on the outermost
        // ring.
        if (!caseOnly.contains(QPoint(x, y) + d)) edge = true;
      }
      if (!edge) continue;
      ++checked;
      // At ratio 2 each window pixel is a 2 × 2 block of device pixels, and all four must be
      // within a summed channel difference of 6 of the case colour.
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
  // Guards against an empty ring letting the loop pass without checking anything.
  QVERIFY(checked > 1000);
}

// Lit cells sit exactly over the painted unlit ones, one character per cell,
// and a blank is a whole dark cell.
void ToyWindowTest::displayDrawsEightCellsOverThePaintedOnes() {
  InputGate gate;
  ToyWindow window(gate);
  DisplayWidget* display = window.display();
  QCOMPARE(display->objectName(), QStringLiteral("Display"));
  // The display's place and size at 100 %; at 200 % they double.
  QCOMPARE(display->geometry(), QRect(208, 160, 150, 22));

  // Marks each pixel column of the display that has any lit pixel for the given text.
  auto litColumns = [&](const QString& text) {
    display->setText(text);
    const QImage image = display->grab().toImage();
    std::vector<bool> lit(image.width(), false);
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x)
        if (IsLit(image.pixel(x, y))) lit[x] = true;
    return lit;
  };
  // Integer division maps a column to its cell: x = kCellLeft + 2 × kCellPitch, and anything up to
  // the next pitch, gives cell 2.
  auto cellOf = [](int x) { return (x - kCellLeft) / kCellPitch; };

  const std::vector<bool> all = litColumns(QStringLiteral("~~~~~~~~"));
  std::set<int> cells;
  for (int x = 0; x < int(all.size()); ++x) {
    if (!all[x]) continue;
    // Every lit column must lie inside the band of kDisplayCells cells, which must hold before
    // cellOf's result counts as a cell.
    QVERIFY(x >= kCellLeft && x < kCellLeft + kDisplayCells * kCellPitch);
    cells.insert(cellOf(x));
  }
  // Eight separate cells light, one for each "~".
  QCOMPARE(cells.size(), std::size_t(8));

  // A blank in the middle leaves its whole cell dark, and the letters after
  // it stay in their own cells.
  const std::vector<bool> gap = litColumns(QStringLiteral("AB DEFGH"));
  for (int x = 0; x < int(gap.size()); ++x) {
    // The blank is the third character, index 2, so no column of cell 2 may light.
    if (gap[x]) QVERIFY(cellOf(x) != 2);
  }
  // The middle of the eighth cell, or the column just left of it, must light, showing that the
  // last letter is still drawn in cell 7 after the blank.
  QVERIFY(gap[kCellLeft + 7 * kCellPitch + kCellPitch / 2] || gap[kCellLeft + 7 * kCellPitch + kCellPitch / 2 - 1]);

  // The lit segments of "~" (every segment) cover the same pixels as the
  // unlit ones painted on the face.
  const QImage face = RenderFace(1.0);
  display->setText(QStringLiteral("~~~~~~~~"));
  const QImage litImage = display->grab().toImage();
  int litCount = 0, matched = 0;
  for (int y = 0; y < litImage.height(); ++y) {
    for (int x = 0; x < litImage.width(); ++x) {
      // Skips mostly transparent pixels and pixels that are not lit segment, so only solid lit
      // pixels are compared with the face beneath.
      if (qAlpha(litImage.pixel(x, y)) < 200 || !IsLit(litImage.pixel(x, y))) continue;
      ++litCount;
      // Display pixels are mapped into the face by kDisplayRect's origin; a face pixel whose green
      // exceeds its red by more than 12 counts as an unlit segment.
      const QColor under = face.pixelColor(kDisplayRect.x() + x, kDisplayRect.y() + y);
      if (under.green() > under.red() + 12) ++matched;  // a dim green segment
    }
  }
  // More than 200 lit pixels keeps the ratio from resting on a handful; the integer form matched ×
  // 100 ≥ litCount × 97 requires at least 97 % to match without floating point.
  QVERIFY(litCount > 200);
  QVERIFY2(matched * 100 >= litCount * 97, qPrintable(QStringLiteral("%1 of %2").arg(matched).arg(litCount)));
}

void ToyWindowTest::displayShowsSmallMarksWhole() {
  InputGate gate;
  ToyWindow window(gate);
  DisplayWidget* display = window.display();
  for (const QString& mark : {QStringLiteral("_"), QStringLiteral("'"), QStringLiteral("+"), QStringLiteral("-")}) {
    display->setText(mark);
    const QImage image = display->grab().toImage();
    // top starts past the last row and bottom at -1, so an image with no lit pixel is caught by
    // the next check.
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

void ToyWindowTest::displayTakesPressesWithoutEffect() {
  Rig rig;
  QVERIFY(QTest::qWaitForWindowExposed(&rig.window));
  QSignalSpy spy(&rig.window, &ToyWindow::zoneClicked);
  // (260, 170) lies inside the display's rectangle (x 208 to 357, rows 160 to 181); a double click
  // there must neither reach a zone nor start a drag.
  QTest::mouseDClick(rig.window.windowHandle(), Qt::LeftButton, {}, QPoint(260, 170));
  QCOMPARE(spy.count(), 0);
  QVERIFY(!rig.window.dragging());
}

void ToyWindowTest::keyLooksDownUntilReleased_data() {
  QTest::addColumn<int>("zoom");
  QTest::addColumn<bool>("byMouse");
  // Each zoom is run pressed once by the mouse and once by the A key.
  AddRowAtEveryZoom("mouse", true);
  AddRowAtEveryZoom("keyboard", false);
}

// A pressed key is drawn darker and lower from the face's own pixels; nothing
// else on the face changes, and it comes back up exactly as it was.
void ToyWindowTest::keyLooksDownUntilReleased() {
  QFETCH(bool, byMouse);
  QFETCH(int, zoom);
  Rig rig;
  rig.window.setZoom(zoom);
  QVERIFY(QTest::qWaitForWindowExposed(&rig.window));
  const qreal s = rig.window.scale();
  const KeyPressLook& look = rig.window.pressLook();
  QWindow* handle = rig.window.windowHandle();
  // The centre of A's zone in window pixels at the current zoom.
  const QPoint zone = ScaledRect(ZoneRect(Key::A), s).center();
  const QImage up = rig.window.grab().toImage();

  // The mouse press goes to the zone's position; the key press goes to the window as a whole.
  if (byMouse) QTest::mousePress(handle, Qt::LeftButton, {}, zone);
  else QTest::keyPress(handle, Qt::Key_A);
  QVERIFY(look.isDown(Key::A));
  QVERIFY(!look.isDown(Key::B));
  const QImage down = rig.window.grab().toImage();
  const QRect area = PressedKeyArea(Key::A, s);
  // Every third pixel in each direction outside the pressed area must be unchanged, a sampled grid
  // that still covers the whole face.
  for (int y = 0; y < up.height(); y += 3)
    for (int x = 0; x < up.width(); x += 3)
      if (!area.contains(x, y)) QCOMPARE(down.pixel(x, y), up.pixel(x, y));
  // The key cap's corners are scaled as reals and then rounded to a whole-pixel rectangle.
  const QRect cap = QRectF(KeyCapRect(Key::A).topLeft() * s, KeyCapRect(Key::A).bottomRight() * s).toRect();
  // Down, the cap's mean brightness must fall below 90 % of its up value.
  QVERIFY2(Brightness(down, cap) < 0.9 * Brightness(up, cap),
           qPrintable(QStringLiteral("%1 vs %2").arg(Brightness(down, cap)).arg(Brightness(up, cap))));
  const int lowered = LabelTop(down, cap) - LabelTop(up, cap);
  // The label must sink between one and two face pixels: 1 to 2 rows at 100 %, 2 to 4 at 200 %.
  QVERIFY2(lowered >= qRound(s) && lowered <= qRound(2 * s), qPrintable(QString::number(lowered)));

  if (byMouse) QTest::mouseRelease(handle, Qt::LeftButton, {}, zone);
  else QTest::keyRelease(handle, Qt::Key_A);
  // Retries until the look reports A up, or the timeout, in case the release is handled late; the
  // window's whole grab must then match the up image exactly.
  QTRY_VERIFY(!look.isDown(Key::A));
  QVERIFY(rig.window.grab().toImage() == up);
}

// The face at 200 % is drawn at 200 %, not blown up from 100 %: every pixel
// is the artwork's own; zones, display, outline and pointer scale with it.
void ToyWindowTest::zoomKeepsTopLeftAndDrawsEveryPixel() {
  Rig rig;
  // Placed before the window is exposed, so the position check after zooming tests that setZoom
  // keeps the top-left corner.
  rig.window.move(30, 40);
  QVERIFY(QTest::qWaitForWindowExposed(&rig.window));
  rig.window.setZoom(200);
  QCOMPARE(rig.window.pos(), QPoint(30, 40));
  // Zone and display rectangles exactly double: A (40, 312, 33, 25) becomes (80, 624, 66, 50), and
  // the display (208, 160, 150, 22) becomes (416, 320, 300, 44).
  QCOMPARE(rig.window.zone(Key::A)->geometry(), QRect(80, 624, 66, 50));
  QCOMPARE(rig.window.zone(Key::U)->geometry(), QRect(80, 736, 66, 34));
  QCOMPARE(rig.window.display()->geometry(), QRect(416, 320, 300, 44));
  QCOMPARE(rig.window.cursor().pixmap().size(), QSize(64, 64));
  const QImage shown = rig.window.grab().toImage();
  const QImage face = RenderFace(2.0);
  const QRegion outline = OutlineRegion(2.0);
  const QRect display = rig.window.display()->geometry();
  int compared = 0;
  // Every second pixel in each direction inside the 200 % outline, except the display, must equal
  // the face rendered at ratio 2; more than 100 000 matches shows that the face was drawn at that
  // ratio rather than enlarged.
  for (int y = 0; y < shown.height(); y += 2)
    for (int x = 0; x < shown.width(); x += 2) {
      if (!outline.contains(QPoint(x, y)) || display.contains(x, y)) continue;
      QCOMPARE(shown.pixel(x, y), face.pixel(x, y));
      ++compared;
    }
  QVERIFY(compared > 100000);
  // Going back to 100 % restores size, zones and mask while the position stays where the window
  // was put.
  rig.window.setZoom(100);
  QCOMPARE(rig.window.size(), QSize(381, 535));
  QCOMPARE(rig.window.zone(Key::A)->geometry(), QRect(40, 312, 33, 25));
  QCOMPARE(rig.window.mask(), OutlineRegion());
  QCOMPARE(rig.window.pos(), QPoint(30, 40));
}

// Tab walks the zones but OFF in table order and round again; Space presses
// the zone Tab is on. Showing the window focuses no zone, so a stray Space
// presses nothing, and no Tab and Space ever switch the toy off.
void ToyWindowTest::tabReachesEveryZoneInTableOrderAndSpacePresses() {
  Rig rig;
  // Keys typed through the Rig go to the active window, so the window must be active before
  // anything is typed.
  QVERIFY(QTest::qWaitForWindowActive(&rig.window));
  // No zone holds focus after the window is shown, which is why the following Space reaches no
  // zone.
  QVERIFY(!qobject_cast<KeyZone*>(QApplication::focusWidget()));
  QSignalSpy spy(&rig.window, &ToyWindow::zoneClicked);
  rig.type(Qt::Key_Space);
  QCOMPARE(spy.count(), 0);
  // Each Tab must focus the next key of AllKeys after OFF, which is skipped; comparing names makes
  // a failure show both keys.
  for (Key key : tuvo::AllKeys()) {
    if (key == Key::Off) continue;
    rig.type(Qt::Key_Tab);
    auto* zone = qobject_cast<KeyZone*>(QApplication::focusWidget());
    QVERIFY2(zone, qPrintable(Name(key)));
    QCOMPARE(Name(zone->key()), Name(key));
  }
  rig.type(Qt::Key_Tab);
  // One Tab past the last zone wraps to Go, and Shift+Tab from there wraps back to Enter.
  QCOMPARE(QApplication::focusWidget(), rig.window.zone(Key::Go));
  rig.type(Qt::Key_Backtab, Qt::ShiftModifier);
  QCOMPARE(QApplication::focusWidget(), rig.window.zone(Key::Enter));
  for (int i = 0; i < 9; ++i) rig.type(Qt::Key_Tab);  // round to ON, the tenth zone
  QCOMPARE(QApplication::focusWidget(), rig.window.zone(Key::On));
  // Space presses only the focused zone: one signal, for ON, which turns the toy on to the same
  // display text a click on ON gives.
  rig.type(Qt::Key_Space);
  QCOMPARE(spy.count(), 1);
  QCOMPARE(Name(spy.at(0).at(0).value<Key>()), QStringLiteral("On"));
  QCOMPARE(rig.toy.DisplayText(), std::string("SPELL  A"));
  // Letters still type whichever zone has the focus.
  rig.type(Qt::Key_C);
  // Typed letters reach the toy whichever zone has focus.
  QCOMPARE(rig.toy.DisplayText(), std::string("SPELL  C"));
  // OFF is still a button: a click presses it.
  rig.click(Key::Off);
  // Though Tab never lands on OFF, clicking it still reaches the toy, which calls the host's
  // SwitchOff.
  QVERIFY(rig.host.switchedOff);
}

// A screen reader finds the display as text that reads what it shows.
void ToyWindowTest::displayReadsAsText() {
  InputGate gate;
  ToyWindow window(gate);
  // Paints the text directly, without a toy.
  window.display()->paintNow(QStringLiteral("SPELL  A"));
  QAccessibleInterface* display = QAccessible::queryAccessibleInterface(window.display());
  QVERIFY(display);
  QCOMPARE(display->role(), QAccessible::StaticText);
  QCOMPARE(display->text(QAccessible::Name), QStringLiteral("Display"));
  QAccessibleTextInterface* text = display->textInterface();
  QVERIFY(text);
  // Text from 0 to -1 means the whole text; the count of 8 includes both spaces.
  QCOMPARE(text->text(0, -1), QStringLiteral("SPELL  A"));
  QCOMPARE(text->characterCount(), 8);
  window.display()->paintNow(QStringLiteral("CAT"));
  // The interface obtained before the repaint already reads the new text.
  QCOMPARE(text->text(0, text->characterCount()), QStringLiteral("CAT"));
}

// Creates the application object and runs every private slot of the class; the moc include is
// needed because the Q_OBJECT class is declared in this file.
QTEST_MAIN(ToyWindowTest)
#include "window_test.moc"
