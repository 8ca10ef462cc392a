// What zoom and a pressed key cost the toy window: a zoom step (the face
// drawn afresh at the new size and the window painted), and one repaint of
// a pressed key's area, at each zoom.
//
//   tuvo_face_bench
//
// Prints "zoom PERCENT step_ms S press_paint_ms P" per zoom (medians). Runs on
// the X server in DISPLAY, or on the offscreen platform without one.
#include <QApplication>
#include <QElapsedTimer>
#include <QPainter>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "art/artwork.h"
#include "art/face_layout.h"
#include "desktop/input/input_gate.h"
#include "desktop/window/toy_window.h"

namespace {

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
  const char* display = std::getenv("DISPLAY");
  if (!std::getenv("QT_QPA_PLATFORM") && !(display && *display)) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  tuvo::desktop::InputGate gate;
  tuvo::desktop::ToyWindow window(gate);
  window.applyOutline();
  window.show();
  QApplication::processEvents();

  for (int zoom : {100, 150, 200, 250, 300}) {
    std::vector<double> steps, presses;
    for (int run = 0; run < 7; ++run) {
      window.setZoom(100);
      window.repaint();
      QElapsedTimer timer;
      timer.start();
      window.setZoom(zoom);
      window.repaint();
      steps.push_back(timer.nsecsElapsed() / 1e6);
      // A pressed key drawn over the face at this zoom, as the window paints it.
      const qreal scale = zoom / 100.0;
      const QImage zoomed = tuvo::art::RenderFace(window.devicePixelRatioF() * scale);
      QImage target(zoomed.size(), QImage::Format_ARGB32_Premultiplied);
      QImage source = zoomed;
      source.setDevicePixelRatio(window.devicePixelRatioF());
      QPainter painter(&target);
      timer.restart();
      for (tuvo::Key key : tuvo::AllKeys()) tuvo::art::DrawPressedKey(painter, source, key, scale);
      presses.push_back(timer.nsecsElapsed() / 1e6 / tuvo::kKeyCount);
    }
    std::printf("zoom %d step_ms %.3f press_paint_ms %.4f\n", zoom, Median(steps), Median(presses));
  }
  return 0;
}
