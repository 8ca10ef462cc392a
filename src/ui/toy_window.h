#pragma once

#include <QImage>
#include <QPointF>
#include <QWidget>
#include <array>

#include "app/toy_keys.h"

namespace tuvo {
class Toy;
}

namespace tuvo::ui {

class DisplayWidget;
class InputGate;
class KeyZone;

// The toy window: the face picture cut to the case's outline, forty key zones
// and the display line. It turns zone clicks into the toy's clicks and lets
// the face be dragged; it holds no state of the game.
class ToyWindow : public QWidget {
  Q_OBJECT
 public:
  // `gate` holds this window's input while the toy speaks.
  explicit ToyWindow(InputGate& gate, QWidget* parent = nullptr);
  ~ToyWindow() override;

  // The toy that zone clicks go to (not owned); null sends them nowhere.
  void setToy(Toy* toy) { m_toy = toy; }

  // Cuts the window to the case less the handle opening.
  void applyOutline();

  DisplayWidget* display() const { return m_display; }
  KeyZone* zone(Key key) const { return m_zones[static_cast<int>(key)]; }

  // Shows the window, centred on its screen the first time.
  void showToy();

  // How many zone clicks are on the stack (more than one inside Say It).
  int clickDepth() const { return m_clickDepth; }

  // True while the window follows the pointer by itself (a drag on the bare
  // face where the window system offers no move of its own).
  bool dragging() const { return m_dragging; }

 signals:
  // A zone was clicked; emitted before the toy handles it.
  void zoneClicked(tuvo::Key key);
  // The outermost zone click has returned.
  void clicksFinished();
  // The window system asked the window to close.
  void closeRequested();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void clickZone(Key key);
  void endDrag();

  InputGate& m_gate;
  Toy* m_toy = nullptr;
  std::array<KeyZone*, kKeyCount> m_zones{};
  DisplayWidget* m_display = nullptr;
  QImage m_face;
  int m_clickDepth = 0;
  bool m_shownOnce = false;
  // A drag that this window carries out itself, from a left press on the
  // bare face to the button's release.
  bool m_dragging = false;
  bool m_systemMove = false;  // the window system was asked to move the window
  QPointF m_grabOffset;  // pointer minus window position, at the press
};

}  // namespace tuvo::ui
