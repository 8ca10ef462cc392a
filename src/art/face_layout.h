#pragma once

#include <QColor>
#include <QRect>
#include <QRegion>
#include <QSize>

#include "toy/display_line.h"
#include "toy/toy_keys.h"

class QPainter;
class QFont;
class QString;

namespace tuvo::art {

// Everything on the toy's face sits at fixed logical pixels, drawn in twips
// (kTwipsPerPixel, with the zone table). A rectangle drawn in twips, in whole pixels (each value rounded down).
constexpr QRect TwipsRect(int left, int top, int width, int height) {
  return QRect(left / kTwipsPerPixel, top / kTwipsPerPixel, width / kTwipsPerPixel, height / kTwipsPerPixel);
}

// The toy window's client area and the picture drawn at its top-left corner
// (the picture's last rows hang below the window and are never seen).
inline constexpr QSize kWindowSize{381, 535};
inline constexpr QSize kFaceSize{379, 550};

// The window's horizontal scale unit in twips; its vertical unit is 15.
inline constexpr float kScaleUnitX = 15.03896f;

// The zone rectangle of `key`, in window pixels (ZoneBoxOf as a QRect).
QRect ZoneRect(Key key);

// The painted key cap under the zone of `key`, in face pixels, and the
// radius of its rounded corners.
QRectF KeyCapRect(Key key);
qreal KeyCapRadius(Key key);

// `rect` (face pixels) at a zoom factor: each edge scaled and rounded on its
// own, so rectangles that meet at 100 % still meet, and never overlap more.
QRect ScaledRect(const QRect& rect, qreal scale);

// The display label and the eight character cells painted under it.
inline constexpr QRect kDisplayRect{208, 160, 150, 22};
inline constexpr int kDisplayCells = static_cast<int>(kDisplayWidth);
// Cell i spans x = kCellLeft + i * kCellPitch, kCellPitch wide, and the full
// height of the display rectangle (relative to the display's top-left).
inline constexpr int kCellLeft = 3;
inline constexpr int kCellPitch = 18;
inline constexpr int kDisplayFontPixels = 20;
// Lit segments, and the unlit ones painted on the face.
inline constexpr QColor kDisplayLit{0, 192, 0};
inline constexpr QColor kDisplayDim{18, 46, 22};

// A key pressed on the face shows down at least this long, so that a quick
// tap shows.
inline constexpr int kShortestPressMs = 100;

// The colour of the case at its outer edge; the picture keeps this colour
// on every pixel along the outline, so the 1-bit mask leaves no fringe.
inline constexpr QColor kCaseColour{0xC4, 0x1E, 0x2A};

// The face's font for the display: "LED Real" where installed, otherwise
// the segment face shipped inside the program, sized in pixels.
QFont DisplayFont();

// Draws `text` one character per cell, with the cells' top-left corner at
// `origin`; a blank leaves its cell untouched.
void DrawDisplayCells(QPainter& painter, QPoint origin, const QString& text,
                      const QColor& colour);

// The window's outline: the rounded case less the rounded handle opening,
// right and bottom edges exclusive. The case's right and bottom come from the
// window's scale size, as the toy's shape always has.
// OutlineRegion(scale) is the outline of the toy drawn at a zoom factor.
QRect CaseRect();
QRect HandleOpeningRect();
// The ellipses that round the case's and the opening's corners: full width
// and height, as QPainterPath::addRoundedRect takes twice their radii.
inline constexpr QSize kCaseCorner{130, 110};
inline constexpr QSize kHandleCorner{70, 70};
QRegion OutlineRegion(qreal scale = 1.0);

// Round half to even, as the shape's arithmetic rounds.
int RoundHalfEven(double value);

}  // namespace tuvo::art
