#pragma once

#include <QCursor>
#include <QIcon>
#include <QImage>

namespace tuvo::ui {

// The face picture (379 x 550 logical pixels) at a device pixel ratio, with
// the unlit display cells painted in. The image carries the ratio.
QImage RenderFace(qreal devicePixelRatio);

// The face scaled to fit `size` (logical pixels) at a device pixel ratio.
QImage RenderFaceScaled(QSize size, qreal devicePixelRatio);

// The window icon: a small flag.
QIcon FlagIcon();

// The pointer over the face: a white-gloved hand pointing up with its index
// finger, its hot spot at the finger tip.
QCursor HandCursor(qreal devicePixelRatio);

}  // namespace tuvo::ui
