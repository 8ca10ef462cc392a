#pragma once

#include <QPoint>
#include <QRect>

class QWidget;

namespace tuvo::desktop {

// True where the window system lets a program place its windows and tells it
// where they are (X11). False where the compositor alone places them
// (Wayland): there a window's position is neither known nor settable, so
// the program neither takes a remembered place nor remembers one.
bool WindowsCanBePlaced();

// Moves a top-level window so that it sits in the middle of its screen's
// available area (the primary screen's if it has none yet). Leaves the window
// where it is when there is no screen at all, and where windows cannot be
// placed: the compositor puts a new window where it puts new windows.
void MoveToScreenCentre(QWidget& window);

// Where a window of `window`'s size goes so that all of it lies in `area`,
// as near as can be to where it is: it moves up or left (or down or right)
// only as far as it must. A window larger than the area keeps to its
// top-left corner.
QPoint KeptInside(const QRect& window, const QRect& area);

}  // namespace tuvo::desktop
