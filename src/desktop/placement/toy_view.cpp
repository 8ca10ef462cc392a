#include "desktop/placement/toy_view.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <algorithm>

#include "art/face_layout.h"
#include "desktop/placement/window_place.h"

namespace tuvo::desktop {
namespace {

// How much of the window must lie on a screen for a saved place to count.
constexpr int kVisibleEnough = 48;

}  // namespace

QSize ToyWindowSize(int zoomPercent) {
  return art::ScaledRect(QRect(QPoint(0, 0), art::kWindowSize), zoomPercent / 100.0).size();
}

int LargestZoomThatFits(QSize available) {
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
    const int step = (current / kZoomStepPercent + 1) * kZoomStepPercent;
    return std::min(step, largest);
  }
  if (direction < 0) {
    const int step = ((current + kZoomStepPercent - 1) / kZoomStepPercent - 1) * kZoomStepPercent;
    return std::max(step, kZoomMinPercent);
  }
  return current;
}

bool IsOnAScreen(const QRect& window, const QList<QRect>& screens) {
  return std::any_of(screens.begin(), screens.end(), [&](const QRect& screen) {
    const QRect seen = screen.intersected(window);
    return seen.width() >= std::min(kVisibleEnough, window.width()) &&
           seen.height() >= std::min(kVisibleEnough, window.height());
  });
}

ToyView PlacedView(const ToyView& saved, const QList<QRect>& screens, const QRect& fallback) {
  ToyView placed{saved.zoomPercent, std::nullopt};
  QRect area = fallback;
  if (saved.position) {
    const QRect window(*saved.position, ToyWindowSize(saved.zoomPercent));
    if (IsOnAScreen(window, screens)) {
      // The screen that shows the most of it.
      qint64 shown = -1;
      for (const QRect& screen : screens) {
        const QRect seen = screen.intersected(window);
        const qint64 size = seen.isEmpty() ? 0 : qint64(seen.width()) * seen.height();
        if (size > shown) {
          shown = size;
          area = screen;
        }
      }
      placed.position = *saved.position;
    }
  }
  placed.zoomPercent = std::min(saved.zoomPercent, LargestZoomThatFits(area.size()));
  if (placed.position) placed.position = KeptInside(QRect(*placed.position, ToyWindowSize(placed.zoomPercent)), area);
  return placed;
}

void ToyViewKeeper::restore() {
  m_remembers = true;
  ToyView view = LoadToyView();
  // Where windows cannot be placed the compositor chooses the place; a place
  // remembered from a session that could place them stays for the next one.
  if (!WindowsCanBePlaced()) view.position.reset();
  QList<QRect> screens;
  for (QScreen* screen : QGuiApplication::screens()) screens << screen->availableGeometry();
  const ToyView placed = PlacedView(view, screens, availableArea());
  m_zoom.setZoom(placed.zoomPercent);
  if (placed.position) {
    m_placed = true;  // no centring
    m_window.move(*placed.position);
  }
}

void ToyViewKeeper::placeForShow() {
  if (m_placed) return;
  m_placed = true;
  MoveToScreenCentre(m_window);
}

void ToyViewKeeper::zoomBy(int direction) {
  const QRect area = availableArea();
  m_zoom.setZoom(NextZoom(m_zoom.zoomPercent(), direction, LargestZoomThatFits(area.size())));
  // Grown past the free area's bottom or right edge: up or left as far as it must.
  const QPoint kept = KeptInside(QRect(m_window.pos(), m_window.size()), area);
  if (!m_window.isVisible() || kept == m_window.pos()) return;
  m_window.move(kept);
  if (m_remembers) save();
}

void ToyViewKeeper::zoomChanged() const {
  if (m_remembers && m_window.isVisible()) save();
}

void ToyViewKeeper::hidden() const {
  if (m_remembers && m_placed) save();
}

void ToyViewKeeper::save() const {
  SaveToyView({m_zoom.zoomPercent(), WindowsCanBePlaced() ? std::optional<QPoint>(m_window.pos()) : std::nullopt});
}

QRect ToyViewKeeper::availableArea() const {
  QScreen* screen = m_window.screen() ? m_window.screen() : QGuiApplication::primaryScreen();
  return screen ? screen->availableGeometry() : QRect(QPoint(0, 0), ToyWindowSize(kZoomMaxPercent));
}

}  // namespace tuvo::desktop
