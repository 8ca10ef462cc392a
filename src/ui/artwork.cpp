#include "ui/artwork.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QSvgRenderer>
#include <cmath>

#include "ui/face_layout.h"

namespace tuvo::ui {
namespace {

QSvgRenderer& FaceSvg() {
  static QSvgRenderer renderer(QStringLiteral(":/tuvo/face.svg"));
  return renderer;
}

QImage RenderSvg(QSvgRenderer& renderer, QSize logical, qreal ratio) {
  const QSize pixels(static_cast<int>(std::ceil(logical.width() * ratio)),
                     static_cast<int>(std::ceil(logical.height() * ratio)));
  QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  {
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(pixels)));
  }
  image.setDevicePixelRatio(ratio);
  return image;
}

}  // namespace

QImage RenderFace(qreal devicePixelRatio) {
  QImage face = RenderSvg(FaceSvg(), kFaceSize, devicePixelRatio);
  QPainter painter(&face);
  painter.setRenderHint(QPainter::TextAntialiasing);
  // Every segment of every cell, unlit, exactly where the display lights them.
  DrawDisplayCells(painter, kDisplayRect.topLeft(), QString(kDisplayCells, QLatin1Char('~')), kDisplayDim);
  return face;
}

QImage RenderFaceScaled(QSize size, qreal devicePixelRatio) {
  // Drawn straight at the small size, cut to the case's outline as the toy
  // itself is on screen: no full-size picture to scale down, so the splash
  // that shows it comes up sooner.
  const QSize pixels(static_cast<int>(std::ceil(size.width() * devicePixelRatio)),
                     static_cast<int>(std::ceil(size.height() * devicePixelRatio)));
  QImage face(pixels, QImage::Format_ARGB32_Premultiplied);
  face.fill(Qt::transparent);
  {
    QPainter painter(&face);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.scale(static_cast<qreal>(pixels.width()) / kFaceSize.width(),
                  static_cast<qreal>(pixels.height()) / kFaceSize.height());
    QPainterPath outline;
    outline.addRegion(OutlineRegion());
    painter.setClipPath(outline);
    FaceSvg().render(&painter, QRectF(QPointF(0, 0), QSizeF(kFaceSize)));
    DrawDisplayCells(painter, kDisplayRect.topLeft(), QString(kDisplayCells, QLatin1Char('~')), kDisplayDim);
  }
  face.setDevicePixelRatio(devicePixelRatio);
  return face;
}

QIcon FlagIcon() {
  static QSvgRenderer renderer(QStringLiteral(":/tuvo/flag.svg"));
  QIcon icon;
  for (int size : {16, 32, 48, 64, 128}) {
    icon.addPixmap(QPixmap::fromImage(RenderSvg(renderer, QSize(size, size), 1.0)));
  }
  return icon;
}

QCursor HandCursor(qreal devicePixelRatio) {
  static QSvgRenderer renderer(QStringLiteral(":/tuvo/hand.svg"));
  QPixmap pixmap = QPixmap::fromImage(RenderSvg(renderer, QSize(32, 32), devicePixelRatio));
  // The finger tip, in the drawing's 32 x 32 units.
  return QCursor(pixmap, 12, 1);
}

}  // namespace tuvo::ui
