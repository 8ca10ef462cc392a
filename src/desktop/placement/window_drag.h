#pragma once

#include <QObject>
#include <QPointF>

class QMouseEvent;
class QWidget;

namespace tuvo::desktop {

// Drags a frameless top-level window by a left press on it, from the press
// to the button's release: the window system's own move where it has one
// (system_move.h), else the window follows the pointer's events. The window
// hands it its mouse events; it leaves every other event alone.
class WindowDrag : public QObject {
  Q_OBJECT
 public:
  explicit WindowDrag(QWidget& window);

  void press(const QMouseEvent& event);
  void move(const QMouseEvent& event);
  void release(const QMouseEvent& event);

  // True while the window follows the pointer by itself (where the window
  // system offers no move of its own).
  bool following() const { return m_following; }

 private:
  // Starts the drag of the press at m_pressedAt.
  void start();
  void startPending();
  void end();

  QWidget& m_window;
  bool m_following = false;
  bool m_systemMove = false;   // the window system was asked to move the window
  bool m_movePending = false;  // a press whose move is asked for once its input is handled
  QPointF m_pressedAt;         // the press, on the screen
  QPointF m_grabOffset;        // pointer minus window position, at the press
};

}  // namespace tuvo::desktop
