#include "art/artwork.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QResource>
#include <QSvgRenderer>
#include <cmath>
#include <cstring>

#include "art/face_layout.h"

namespace tuvo::art {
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
    FaceSvg();
    FaceSvg().render(&painter, QRectF(QPointF(0, 0), QSizeF(kFaceSize)));
    DrawDisplayCells(painter, kDisplayRect.topLeft(), QString(kDisplayCells, QLatin1Char('~')), kDisplayDim);
  }
  face.setDevicePixelRatio(devicePixelRatio);
  return face;
}

QString FacePictureName(QSize size, int ratio) {
  return QStringLiteral(":/tuvo/face-%1x%2@%3x.argb32").arg(size.width()).arg(size.height()).arg(ratio);
}

QImage FacePicture(QSize size, qreal devicePixelRatio) {
  if (devicePixelRatio == 1.0 || devicePixelRatio == 2.0) {
    const QResource drawn(FacePictureName(size, static_cast<int>(devicePixelRatio)));
    const QByteArray pixels = drawn.isValid() ? drawn.uncompressedData() : QByteArray();
    QImage face(size * devicePixelRatio, QImage::Format_ARGB32_Premultiplied);
    if (pixels.size() == face.sizeInBytes()) {
      std::memcpy(face.bits(), pixels.constData(), pixels.size());
      face.setDevicePixelRatio(devicePixelRatio);
      return face;
    }
  }
  return RenderFaceScaled(size, devicePixelRatio);
}

namespace {

// Below the cap, its painted shadow; the pressed key covers it.
constexpr qreal kCapShadow = 1.75;
constexpr qreal kPressDepth = 1.5;

// `rect` in device pixels, each edge rounded on its own.
QRect DeviceRect(const QRectF& rect, qreal factor) {
  const int left = qRound(rect.left() * factor);
  const int top = qRound(rect.top() * factor);
  return QRect(left, top, qRound(rect.right() * factor) - left, qRound(rect.bottom() * factor) - top);
}

}  // namespace

void DrawPressedKey(QPainter& painter, const QImage& face, Key key, qreal scale) {
  const qreal ratio = face.devicePixelRatio();
  const qreal factor = ratio * scale;  // device pixels per face pixel
  const QRectF cap = KeyCapRect(key);

  // The ground the cap stands on, where it and its shadow were: the field
  // colour of each row, taken from just left of the cap.
  const QRect ground = DeviceRect(cap.adjusted(-1, -1, 1, kCapShadow), factor);
  const QRect column(qRound((cap.left() - 3) * factor), ground.top(), 1, ground.height());
  painter.drawImage(QRectF(ground.topLeft() / ratio, ground.size() / ratio), face, column);

  // The cap itself, cut out along its rounded edge, darker, and lower.
  const QRect source = DeviceRect(cap, factor).adjusted(-1, -1, 1, 1);
  QImage pressed = face.copy(source).convertToFormat(QImage::Format_ARGB32_Premultiplied);
  pressed.setDevicePixelRatio(1.0);
  {
    QImage shape(pressed.size(), QImage::Format_ARGB32_Premultiplied);
    shape.fill(Qt::transparent);
    QPainter shaper(&shape);
    shaper.setRenderHint(QPainter::Antialiasing);
    shaper.setPen(Qt::NoPen);
    shaper.setBrush(Qt::black);
    const QRectF capInImage(cap.left() * factor - source.left(), cap.top() * factor - source.top(),
                            cap.width() * factor, cap.height() * factor);
    shaper.drawRoundedRect(capInImage, KeyCapRadius(key) * factor, KeyCapRadius(key) * factor);
    shaper.end();
    QPainter cutter(&pressed);
    cutter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    cutter.drawImage(0, 0, shape);
    cutter.setCompositionMode(QPainter::CompositionMode_SourceAtop);
    cutter.fillRect(pressed.rect(), QColor(0, 0, 0, 56));
  }
  pressed.setDevicePixelRatio(ratio);
  const int depth = std::max(1, qRound(kPressDepth * factor));
  painter.drawImage(QPointF(source.left() / ratio, (source.top() + depth) / ratio), pressed);
}

QRect PressedKeyArea(Key key, qreal scale) {
  const QRectF cap = KeyCapRect(key);
  const QRectF area = cap.adjusted(-3, -3, 3, kCapShadow + kPressDepth + 3);
  return QRectF(area.topLeft() * scale, area.bottomRight() * scale).toAlignedRect();
}

QIcon AppIcon() {
  static const QIcon icon = [] {
    // The drawings the installed icons are rendered from: the small one,
    // drawn on the pixel grid, for 16 pixels.
    QSvgRenderer small(QStringLiteral(":/tuvo/icon-small.svg"));
    QSvgRenderer large(QStringLiteral(":/tuvo/icon.svg"));
    QIcon drawn;
    for (int size : {16, 32, 48, 64, 128}) {
      drawn.addPixmap(QPixmap::fromImage(RenderSvg(size == 16 ? small : large, QSize(size, size), 1.0)));
    }
    return drawn;
  }();
  return icon;
}

QCursor HandCursor(qreal devicePixelRatio, qreal scale) {
  static QSvgRenderer renderer(QStringLiteral(":/tuvo/hand.svg"));
  const int size = qRound(32 * scale);
  QPixmap pixmap = QPixmap::fromImage(RenderSvg(renderer, QSize(size, size), devicePixelRatio));
  // The finger tip, in the drawing's 32 x 32 units.
  return QCursor(pixmap, qRound(12 * scale), qRound(1 * scale));
}

}  // namespace tuvo::art
