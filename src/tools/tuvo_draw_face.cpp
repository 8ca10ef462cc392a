// tuvo-draw-face WIDTHxHEIGHT RATIO FILE: draws the toy's face as the dialogs
// show it, WIDTH x HEIGHT logical pixels at a device pixel ratio, and writes
// its bare pixels to FILE, which the program then reads instead of drawing
// the face while it starts (see FacePictureName).
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QString>
#include <cstdio>

#include "art/artwork.h"

int main(int argc, char* argv[]) {
  // Drawn into an image, never shown: no display is needed.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  const QStringList args = QGuiApplication::arguments();
  const QStringList size = args.value(1).split(QLatin1Char('x'));
  bool wideOk = false;
  bool highOk = false;
  bool ratioOk = false;
  const int width = size.value(0).toInt(&wideOk);
  const int height = size.value(1).toInt(&highOk);
  const int ratio = args.value(2).toInt(&ratioOk);
  if (args.size() != 4 || size.size() != 2 || !wideOk || !highOk || !ratioOk || width <= 0 || height <= 0 ||
      ratio <= 0) {
    std::fputs("usage: tuvo-draw-face WIDTHxHEIGHT RATIO FILE\n", stderr);
    return 2;
  }
  const QImage face = tuvo::art::RenderFaceScaled(QSize(width, height), ratio);
  QFile file(args.at(3));
  const auto bytes = static_cast<qint64>(face.sizeInBytes());
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
      file.write(reinterpret_cast<const char*>(face.constBits()), bytes) != bytes || !file.flush()) {
    std::fprintf(stderr, "tuvo-draw-face: cannot write %s\n", qPrintable(args.at(3)));
    return 1;
  }
  return 0;
}
