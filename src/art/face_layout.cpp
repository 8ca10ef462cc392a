/*
 * Lays out the toy's face in logical pixels, covering key caps, zone rectangles, display cells and
 * the window outline, and scales rectangles and the outline to a zoom factor. ScaledRect rounds
 * each edge on its own with RoundHalfEven. RoundRectRegion builds on it to make the scaled rounded
 * regions that OutlineRegion combines from CaseRect and HandleOpeningRect. DisplayFont settles on
 * a font family once per process, and DrawDisplayCells paints with it into fixed-pitch cells.
 */
#include "art/face_layout.h"

#include <QFont>
#include <QFontDatabase>
#include <QPainter>
#include <QPainterPath>
#include <QString>
#include <array>
#include <cmath>

namespace tuvo::art {
namespace {

// The painted caps: one left edge per zone column, one top per row.
constexpr std::array<qreal, 10> kCapLeft{45.5, 73.5, 105.5, 133.5, 165.5, 193.5, 225.5, 253.5, 285.5, 317.5};
constexpr std::array<qreal, 4> kCapTop{284, 314, 338, 370};
constexpr qreal kCapWidth = 22;

// `corner` holds full ellipse sizes, so each is halved to a radius and scaled. The curves are
// flattened to a polygon for the region.
QRegion RoundRectRegion(const QRect& r, QSize corner, qreal scale) {
  QPainterPath path;
  path.addRoundedRect(QRectF(ScaledRect(r, scale)), corner.width() * scale / 2.0, corner.height() * scale / 2.0);
  // A polygon region covers the pixels left of and above its right and
  // bottom edges, so the rectangle's right and bottom stay exclusive.
  return QRegion(path.toFillPolygon().toPolygon(), Qt::OddEvenFill);
}

QString LoadShippedDisplayFamily() {
  // If registration fails, the family list is empty and the fixed family name below is used
  // instead.
  const int id = QFontDatabase::addApplicationFont(QStringLiteral(":/tuvo/DSEG14Classic-Regular.ttf"));
  const QStringList families = QFontDatabase::applicationFontFamilies(id);
  return families.isEmpty() ? QStringLiteral("DSEG14 Classic") : families.first();
}

}  // namespace

QRect ZoneRect(Key key) {
  const ZoneBox box = ZoneBoxOf(key);
  return QRect(box.x, box.y, box.width, box.height);
}

QRectF KeyCapRect(Key key) {
  const int index = static_cast<int>(key);
  // The key's number picks both row and column: index 13 gives row 1 and column 3, so left 133.5
  // and top 314. The index must be below 40 to stay inside kCapTop.
  const int row = index / 10;
  const qreal left = key == Key::Y ? 161.5 : kCapLeft[index % 10];
  return QRectF(left, kCapTop[row], kCapWidth, row == 0 ? 25 : 22);
}

// Keys 0 to 9 form the top row, whose caps are also taller in KeyCapRect.
qreal KeyCapRadius(Key key) { return static_cast<int>(key) < 10 ? 6 : 5; }

QRect ScaledRect(const QRect& rect, qreal scale) {
  const int left = RoundHalfEven(rect.left() * scale);
  const int top = RoundHalfEven(rect.top() * scale);
  const int right = RoundHalfEven((rect.left() + rect.width()) * scale);
  const int bottom = RoundHalfEven((rect.top() + rect.height()) * scale);
  // Width and height come from the rounded edges, not from a rounded width. For left 10 and width
  // 5 at scale 1.5, the edges are 15 and round(22.5) = 22, giving width 7.
  return QRect(left, top, right - left, bottom - top);
}

QFont DisplayFont() {
  // A function-local static, so the installed-font check and resource load run once, on the first
  // call.
  static const QString family = [] {
    const QString installed = QStringLiteral("LED Real");
    if (QFontDatabase::families().contains(installed)) return installed;
    return LoadShippedDisplayFamily();
  }();
  QFont font(family);
  font.setPixelSize(kDisplayFontPixels);
  font.setWeight(QFont::Normal);
  font.setStyleStrategy(QFont::PreferAntialias);
  return font;
}

void DrawDisplayCells(QPainter& painter, QPoint origin, const QString& text,
                      const QColor& colour) {
  const QFont font = DisplayFont();
  painter.save();
  painter.setFont(font);
  painter.setPen(colour);
  const QFontMetrics metrics(font);
  // Every glyph of the segment face has the same box; centre it in the cell.
  const int baseline = origin.y() + (kDisplayRect.height() + metrics.ascent() - metrics.descent()) / 2;
  const int glyphWidth = metrics.horizontalAdvance(QLatin1Char('~'));
  const int inset = (kCellPitch - glyphWidth) / 2;
  // Text longer than the cells is cut off, and shorter text leaves the trailing cells unpainted.
  const int count = std::min<int>(text.size(), kDisplayCells);
  for (int i = 0; i < count; ++i) {
    const QChar c = text.at(i);
    if (c == QLatin1Char(' ')) continue;
    painter.drawText(QPoint(origin.x() + kCellLeft + i * kCellPitch + inset, baseline), QString(c));
  }
  painter.restore();
}

int RoundHalfEven(double value) { return static_cast<int>(std::nearbyint(value)); }

QRect CaseRect() {
  // The window's scale: kScaleUnitX twips across, 15 twips down per unit.
  const float scaleWidth = static_cast<float>(kWindowSize.width() * kTwipsPerPixel) / kScaleUnitX;
  const float scaleHeight = static_cast<float>(kWindowSize.height());
  const int right = RoundHalfEven(scaleWidth - 2);
  const int bottom = RoundHalfEven(scaleHeight - 5);
  // The QPoint form is inclusive, hence the - 1 on each edge. A height of 535 gives bottom 530
  // here, stored as 529, so the exclusive bottom edge is 530.
  return QRect(QPoint(9, 0), QPoint(right - 1, bottom - 1));
}

// The inclusive corners make the opening 270 by 82 pixels, with exclusive edges at 330 and 100.
QRect HandleOpeningRect() { return QRect(QPoint(60, 18), QPoint(330 - 1, 100 - 1)); }

QRegion OutlineRegion(qreal scale) {
  return RoundRectRegion(CaseRect(), kCaseCorner, scale)
      .subtracted(RoundRectRegion(HandleOpeningRect(), kHandleCorner, scale));
}

}  // namespace tuvo::art
