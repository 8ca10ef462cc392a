#pragma once

#include <QImage>
#include <QPointer>
#include <QWidget>
#include <array>
#include <functional>

#include "toy/toy_keys.h"
#include "desktop/input/held_keys.h"
#include "desktop/placement/toy_view.h"
#include "desktop/placement/window_drag.h"
#include "desktop/lists/word_list_intake.h"

class QFileDialog;

namespace tuvo {
class Toy;
}

namespace tuvo::desktop {

class DisplayWidget;
class InputGate;
class KeyPressLook;
class KeyZone;
class ToyMenu;
class WordListDialog;

// The toy window: the face picture cut to the case's outline, forty key zones
// and the display line. It turns zone clicks and keyboard keys into the toy's
// clicks, shows pressed keys going down, and lays itself out at a zoom; a
// drag of the bare face goes to its WindowDrag, the choice of zoom and the
// remembered place to its ToyViewKeeper. It holds no state of the game.
class ToyWindow : public QWidget, public Zoomable {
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
  // The toy's menu; its zoom and "Open word list" entries are this window's,
  // the others its owner's.
  ToyMenu* menu() const { return m_menu; }

  // Shows the window, centred on its screen the first time unless a saved
  // place was restored.
  void showToy();

  // Zoom, in percent of the natural size: the face, zones, display, outline
  // and pointer all scale; the window keeps its top-left corner.
  int zoomPercent() const override { return m_zoom; }
  qreal scale() const { return m_zoom / 100.0; }
  void setZoom(int percent) override;
  // ToyViewKeeper::zoomBy() and ToyViewKeeper::restore(), for the menu and
  // the program.
  void zoomBy(int direction) { m_view.zoomBy(direction); }
  void restoreView() { m_view.restore(); }

  const KeyPressLook& pressLook() const { return *m_look; }

  // How many zone clicks are on the stack (more than one inside Say It).
  int clickDepth() const { return m_clickDepth; }

  // Reads the word list file at `path` now and hands it on in its turn among
  // the toy's input, as a file dropped on the toy is (wordListDropped()).
  void takeWordListFile(const QString& path);
  // The file dialog of "Open word list", shown without waiting for it; the
  // file chosen goes to takeWordListFile().
  void openWordListDialog();
  QFileDialog* wordListDialog() const;

  // Runs `action` in its turn among the toy's input, as a click: while the
  // toy speaks it waits with the clicks and keys, in the order made. For
  // what the program does to the toy, such as a round started from the menu.
  void inTurn(std::function<void()> action);

  // True while the window follows the pointer by itself (a drag on the bare
  // face where the window system offers no move of its own).
  bool dragging() const { return m_drag.following(); }

 signals:
  // A zone was clicked; emitted before the toy handles it.
  void zoneClicked(tuvo::Key key);
  // The outermost zone click has returned.
  void clicksFinished();
  // The window system asked the window to close.
  void closeRequested();
  // A word list file was dropped on the toy; emitted in its turn among the
  // toy's input, as a click would be handled.
  // `words` is the list to use, or nothing for a list to refuse.
  void wordListDropped(const tuvo::desktop::LoadedWordList& list, const QString& path);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  bool event(QEvent* event) override;

 private:
  void clickZone(Key key);
  // Runs a click's handler: counted on the stack, then the input it held.
  void runAsClick(const std::function<void()>& handler);

  InputGate& m_gate;
  Toy* m_toy = nullptr;
  std::array<KeyZone*, kKeyCount> m_zones{};
  DisplayWidget* m_display = nullptr;
  QImage m_face;
  KeyPressLook* m_look = nullptr;
  ToyMenu* m_menu = nullptr;
  QPointer<WordListDialog> m_listDialog;
  int m_zoom = 100;
  QRegion m_outline;  // at the current zoom
  bool m_outlined = false;
  int m_clickDepth = 0;
  HeldKeys m_heldKeys;
  WindowDrag m_drag;
  ToyViewKeeper m_view;
};

}  // namespace tuvo::desktop
