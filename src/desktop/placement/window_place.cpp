#include "desktop/placement/window_place.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <algorithm>

namespace tuvo::desktop {

// Qt offers no public capability for this; the Wayland platform plugins
// ("wayland", "wayland-egl", "wayland-xcomposite-...") are the ones that
// cannot place a top-level window.
bool WindowsCanBePlaced() { return !QGuiApplication::platformName().startsWith(QLatin1String("wayland")); }

void MoveToScreenCentre(QWidget& window) {
  if (!WindowsCanBePlaced()) return;
  QScreen* screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
  if (!screen) return;
  QRect frame(QPoint(0, 0), window.size());
  frame.moveCenter(screen->availableGeometry().center());
  window.move(frame.topLeft());
}

QPoint KeptInside(const QRect& window, const QRect& area) {
  const auto kept = [](int at, int length, int start, int areaLength) {
    return std::max(start, std::min(at, start + areaLength - length));
  };
  return {kept(window.x(), window.width(), area.x(), area.width()),
          kept(window.y(), window.height(), area.y(), area.height())};
}

}  // namespace tuvo::desktop
