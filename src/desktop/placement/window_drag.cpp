#include "desktop/placement/window_drag.h"

#include <QMetaObject>
#include <QMouseEvent>
#include <QWidget>

#include "desktop/placement/system_move.h"

namespace tuvo::desktop {

WindowDrag::WindowDrag(QWidget& window) : m_window(window) {}

// The window system's own move starts from the press itself, so the grab
// point stays under the pointer from the first movement on; where it cannot,
// the window follows the pointer's events until the button is let go.
void WindowDrag::press(const QMouseEvent& event) {
  end();
  if (event.button() != Qt::LeftButton || !(event.buttons() & Qt::LeftButton)) return;
  m_pressedAt = event.globalPosition();
  m_grabOffset = event.globalPosition() - QPointF(m_window.pos());
  if (SystemMoveNamesLatestInput()) {
    // Asked for once the input that came with the press has been handled:
    // a release among it ends the drag before the request goes out.
    m_movePending = true;
    QMetaObject::invokeMethod(this, &WindowDrag::startPending, Qt::QueuedConnection);
    return;
  }
  start();
}

void WindowDrag::startPending() {
  if (!m_movePending) return;
  m_movePending = false;
  start();
}

void WindowDrag::start() {
  if (StartSystemMove(m_window, m_pressedAt)) {
    m_systemMove = true;
    return;
  }
  m_following = true;
}

void WindowDrag::move(const QMouseEvent& event) {
  if (!m_following) return;
  // A move without the left button down ends the drag; it never moves the window.
  if (!(event.buttons() & Qt::LeftButton)) {
    end();
    return;
  }
  m_window.move((event.globalPosition() - m_grabOffset).toPoint());
}

void WindowDrag::release(const QMouseEvent& event) {
  // The release reached the window, not the window manager: if the button was
  // let go before the manager took the pointer, its move must not go on.
  if (m_systemMove && event.button() == Qt::LeftButton) EndSystemMoveIfButtonUp(m_window);
  end();
}

void WindowDrag::end() {
  m_following = false;
  m_systemMove = false;
  m_movePending = false;
}

}  // namespace tuvo::desktop
