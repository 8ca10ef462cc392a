#pragma once

#include <QPoint>
#include <optional>

namespace tuvo::desktop {

// How large the toy is drawn, in percent of its natural size, and where its
// window was last: what the toy remembers between runs.
struct ToyView {
  int zoomPercent = 100;
  std::optional<QPoint> position;  // the window's top-left on the desktop
};

inline constexpr int kZoomMinPercent = 100;
inline constexpr int kZoomMaxPercent = 300;
inline constexpr int kZoomStepPercent = 25;

// The view saved by the last run (the settings file of settings_file.h);
// values that cannot be a view are dropped. A settings file that must be
// left alone gives the default view, and takes nothing.
ToyView LoadToyView();
void SaveToyView(const ToyView& view);

}  // namespace tuvo::desktop
