#pragma once

#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <optional>

namespace tuvo::ui {

// How large the toy is drawn, in percent of its natural size, and where its
// window was last: what the toy remembers between runs.
struct ToyView {
  int zoomPercent = 100;
  std::optional<QPoint> position;  // the window's top-left on the desktop
};

inline constexpr int kZoomMinPercent = 100;
inline constexpr int kZoomMaxPercent = 300;
inline constexpr int kZoomStepPercent = 25;

// The window's size at a zoom.
QSize ToyWindowSize(int zoomPercent);

// The largest zoom, from 100 % to 300 %, at which the whole window fits in
// `available` (100 % when even that does not fit).
int LargestZoomThatFits(QSize available);

// One step up (direction > 0) or down from `current`, on the 25 % steps, never
// below 100 % nor above `largest`; the largest size that fits is a step of
// its own when it falls between two.
int NextZoom(int current, int direction, int largest);

// True if a window at `window` shows enough of itself on one of `screens`
// (their available areas) to be seen and dragged back.
bool IsOnAScreen(const QRect& window, const QList<QRect>& screens);

// The view saved by the last run (the settings file of settings_file.h);
// values that cannot be a view are dropped. A settings file that must be
// left alone gives the default view, and takes nothing.
ToyView LoadToyView();
void SaveToyView(const ToyView& view);

}  // namespace tuvo::ui
