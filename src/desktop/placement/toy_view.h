#pragma once

#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <optional>

#include "desktop/placement/saved_view.h"

class QWidget;

namespace tuvo::desktop {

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

// Where the toy comes up, from the view the last run saved, on screens with
// these free areas: at the zoom saved, cut to what the screen that shows the
// saved place can hold, at that place pulled inside that screen's free area
// as far as it must be. A place that shows too little of the window on any
// screen (IsOnAScreen) gives no place: the window is centred, at a zoom that
// `fallback` (its screen's free area) can hold.
ToyView PlacedView(const ToyView& saved, const QList<QRect>& screens, const QRect& fallback);

// A window drawn at a zoom, in percent of its natural size: it lays itself
// out at whatever zoom it is given. What a ToyViewKeeper needs of the window
// it keeps besides moving it.
class Zoomable {
 public:
  virtual int zoomPercent() const = 0;
  // Lays the window out at `percent`, keeping its top-left corner; the
  // window tells its keeper (ToyViewKeeper::zoomChanged()).
  virtual void setZoom(int percent) = 0;

 protected:
  ~Zoomable() = default;
};

// Keeps the toy window's view: its zoom, stepped within what its screen can
// hold, and its zoom and place, taken from the last run and remembered for
// the next. The window lays itself out at a zoom; this decides which.
class ToyViewKeeper {
 public:
  // `window` is the top-level widget it moves, `zoom` the same window's zoom.
  ToyViewKeeper(QWidget& window, Zoomable& zoom) : m_window(window), m_zoom(zoom) {}

  // Takes the zoom and place the toy had when it last ran, and remembers
  // them from now on whenever they change or the window goes.
  void restore();
  // Before the window is shown: the first time, centres it on its screen,
  // unless a remembered place was taken.
  void placeForShow();
  // One step up or down, within what the window's screen can hold; the
  // window then moves up or left where it must, so that the screen's free
  // area holds all of it.
  void zoomBy(int direction);

  // The window tells its new zoom, and that it has been hidden.
  void zoomChanged() const;
  void hidden() const;

 private:
  void save() const;
  QRect availableArea() const;

  QWidget& m_window;
  Zoomable& m_zoom;
  bool m_remembers = false;
  bool m_placed = false;  // shown once, or put at a remembered place
};

}  // namespace tuvo::desktop
