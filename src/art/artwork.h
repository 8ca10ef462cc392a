#pragma once

#include <QCursor>
#include <QIcon>
#include <QImage>

#include "toy/toy_keys.h"

class QPainter;

namespace tuvo::art {

// The face picture (379 x 550 logical pixels) at a device pixel ratio, with
// the unlit display cells painted in. The image carries the ratio.
QImage RenderFace(qreal devicePixelRatio);

// Draws `key` pressed: its cap taken from `face` (the window's face image,
// drawn at `scale` times the face's size), darkened and lowered by a pixel and
// a half of the face over the face's own background. The painter works in
// the window's logical pixels; every edge falls on a device pixel.
void DrawPressedKey(QPainter& painter, const QImage& face, Key key, qreal scale);

// The part of the window (logical pixels, at `scale`) that a pressed `key`
// paints over.
QRect PressedKeyArea(Key key, qreal scale);

// The face scaled to fit `size` (logical pixels) at a device pixel ratio.
QImage RenderFaceScaled(QSize size, qreal devicePixelRatio);

// The same picture as RenderFaceScaled, read from the one the build drew for
// that size and ratio where there is one (at 1x and 2x for the dialogs), so
// a window that shows it comes up without parsing and drawing the art.
QImage FacePicture(QSize size, qreal devicePixelRatio);

// The resource name of the picture the build draws for `size` at `ratio`:
// the bare pixels of RenderFaceScaled's image, row by row, premultiplied
// ARGB in the machine's own byte order.
QString FacePictureName(QSize size, int ratio);

// The windows' icon: the program's own, as the menu entry shows it.
QIcon AppIcon();

// The pointer over the face: a white-gloved hand pointing up with its index
// finger, its hot spot at the finger tip; 32 logical pixels at `scale` 1.
QCursor HandCursor(qreal devicePixelRatio, qreal scale = 1.0);

}  // namespace tuvo::art
