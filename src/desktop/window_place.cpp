/*
 * Centres a window on its own screen's free area, or on the primary screen's if it has none.
 */
#include "desktop/window_place.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace tuvo::ui {

void MoveToScreenCentre(QWidget& window) {
  QScreen* screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
  if (!screen) return;
  QRect frame(QPoint(0, 0), window.size());
  // Centring a rectangle of the window's size gives the top-left corner to move to.
  frame.moveCenter(screen->availableGeometry().center());
  window.move(frame.topLeft());
}

}  // namespace tuvo::ui
