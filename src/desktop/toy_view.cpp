/*
 * Works out the toy window's size at a zoom and the zoom steps, checks whether a window place is
 * visible on some screen, and reads and writes the zoom and position in the settings file.
 * LargestZoomThatFits gives the ceiling that NextZoom keeps to. A loaded zoom is clamped to
 * 100–300, and a position is kept only if it was stored as a point.
 */
#include "desktop/toy_view.h"

#include <algorithm>

#include "art/face_layout.h"
#include "desktop/settings_file.h"

namespace tuvo::ui {
namespace {

// How much of the window must lie on a screen for a saved place to count.
constexpr int kVisibleEnough = 48;

}  // namespace

QSize ToyWindowSize(int zoomPercent) {
  return ScaledRect(QRect(QPoint(0, 0), kWindowSize), zoomPercent / 100.0).size();
}

int LargestZoomThatFits(QSize available) {
  // Tries 300 down to 101 and stops at the first zoom that fits. 100 is returned when none does,
  // even if 100 itself does not fit.
  int largest = kZoomMinPercent;
  // At most a few hundred sizes to try; exact, with the window's own rounding.
  for (int percent = kZoomMaxPercent; percent > kZoomMinPercent; --percent) {
    const QSize size = ToyWindowSize(percent);
    if (size.width() <= available.width() && size.height() <= available.height()) {
      largest = percent;
      break;
    }
  }
  return largest;
}

int NextZoom(int current, int direction, int largest) {
  largest = std::clamp(largest, kZoomMinPercent, kZoomMaxPercent);
  current = std::clamp(current, kZoomMinPercent, largest);
  if (direction > 0) {
    // Next multiple of 25 above current: 110 and 100 both give 125. With largest 230, current 225
    // gives 250, cut to 230.
    const int step = (current / kZoomStepPercent + 1) * kZoomStepPercent;
    return std::min(step, largest);
  }
  if (direction < 0) {
    // Last multiple of 25 below current: 230 gives (254 / 25 - 1) * 25 = 225, and 225 gives 200.
    const int step = ((current + kZoomStepPercent - 1) / kZoomStepPercent - 1) * kZoomStepPercent;
    return std::max(step, kZoomMinPercent);
  }
  return current;
}

bool IsOnAScreen(const QRect& window, const QList<QRect>& screens) {
  return std::any_of(screens.begin(), screens.end(), [&](const QRect& screen) {
    const QRect seen = screen.intersected(window);
    // A window smaller than 48 in one dimension must show all of itself in that dimension.
    return seen.width() >= std::min(kVisibleEnough, window.width()) &&
           seen.height() >= std::min(kVisibleEnough, window.height());
  });
}

ToyView LoadToyView() {
  ToyView view;
  const std::unique_ptr<QSettings> settings = OpenSettings();
  if (!settings) return view;
  bool ok = false;
  const int zoom = settings->value(QStringLiteral("toy/zoom")).toInt(&ok);
  if (ok) view.zoomPercent = std::clamp(zoom, kZoomMinPercent, kZoomMaxPercent);
  const QVariant position = settings->value(QStringLiteral("toy/position"));
  // Only a value stored as a point counts; a value of another type is dropped even when it could
  // convert.
  if (position.canConvert<QPoint>() && position.typeId() == QMetaType::QPoint) view.position = position.toPoint();
  return view;
}

void SaveToyView(const ToyView& view) {
  const std::unique_ptr<QSettings> settings = OpenSettings();
  if (!settings) return;
  settings->setValue(QStringLiteral("toy/zoom"), view.zoomPercent);
  // Without a position, the position saved earlier is left as it was.
  if (view.position) settings->setValue(QStringLiteral("toy/position"), *view.position);
}

}  // namespace tuvo::ui
