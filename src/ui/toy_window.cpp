#include "ui/toy_window.h"

#include <QCloseEvent>
#include <QMouseEvent>
#include <QPainter>

#include "app/toy.h"
#include "ui/artwork.h"
#include "ui/display_widget.h"
#include "ui/face_layout.h"
#include "ui/input_gate.h"
#include "ui/key_zone.h"
#include "ui/system_move.h"
#include "ui/trace.h"
#include "ui/window_place.h"

namespace tuvo::ui {

ToyWindow::ToyWindow(InputGate& gate, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint), m_gate(gate) {
  setObjectName(QStringLiteral("Form1"));
  setWindowTitle(QStringLiteral("TUVO"));
  setWindowIcon(FlagIcon());
  setAttribute(Qt::WA_TranslucentBackground);
  setFixedSize(kWindowSize);
  setCursor(HandCursor(devicePixelRatioF()));

  // The zones are made in table order, so a later zone lies on top of an
  // earlier one: on the pixel row or column that two zones share, the one
  // further down the table takes the click (row 2's letters over row 1's
  // keys, Enter over T, the right-hand column over the left-hand one).
  for (Key key : AllKeys()) {
    auto* zone = new KeyZone(key, this);
    connect(zone, &QAbstractButton::clicked, this, [this, key] { clickZone(key); });
    m_zones[static_cast<int>(key)] = zone;
  }
  m_display = new DisplayWidget(this);
  m_gate.watch(this);
}

ToyWindow::~ToyWindow() = default;

void ToyWindow::applyOutline() { setMask(OutlineRegion()); }

void ToyWindow::showToy() {
  if (!m_shownOnce) {
    m_shownOnce = true;
    MoveToScreenCentre(*this);
  }
  show();
  raise();
  activateWindow();
}

void ToyWindow::clickZone(Key key) {
  qCDebug(lcKeys).noquote() << "click" << KeyZone::controlName(key);
  ++m_clickDepth;
  emit zoneClicked(key);
  if (m_toy) m_toy->Click(key);
  --m_clickDepth;
  if (m_clickDepth == 0) {
    emit clicksFinished();
    // Input made while the handler spoke comes now, in the order made.
    m_gate.releaseUnlessReleasing();
  }
}

void ToyWindow::paintEvent(QPaintEvent*) {
  const qreal ratio = devicePixelRatioF();
  if (m_face.isNull() || !qFuzzyCompare(m_face.devicePixelRatio(), ratio)) {
    // First paint, or the window moved to a screen of another density.
    m_face = RenderFace(ratio);
    setCursor(HandCursor(ratio));
  }
  QPainter painter(this);
  // Clear to transparent first: where the system cannot cut the window to
  // its outline, the cut-away parts must at least be see-through.
  painter.setCompositionMode(QPainter::CompositionMode_Source);
  painter.fillRect(rect(), Qt::transparent);
  painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
  painter.setClipRegion(OutlineRegion());
  painter.drawImage(QPoint(0, 0), m_face);
}

// A left press on the bare face drags the window. The window system's own
// move starts from the press itself, so the grab point stays under the
// pointer from the first movement on; where it cannot, the window follows
// the pointer's events until the button is let go.
void ToyWindow::mousePressEvent(QMouseEvent* event) {
  event->accept();
  endDrag();
  if (event->button() != Qt::LeftButton || !(event->buttons() & Qt::LeftButton)) return;
  if (StartSystemMove(*this, event->globalPosition())) {
    m_systemMove = true;
    return;
  }
  m_dragging = true;
  m_grabOffset = event->globalPosition() - QPointF(pos());
}

void ToyWindow::mouseMoveEvent(QMouseEvent* event) {
  event->accept();
  if (!m_dragging) return;
  // A move without the left button down ends the drag; it never moves the window.
  if (!(event->buttons() & Qt::LeftButton)) {
    endDrag();
    return;
  }
  move((event->globalPosition() - m_grabOffset).toPoint());
}

void ToyWindow::mouseReleaseEvent(QMouseEvent* event) {
  // The release reached the window, not the window manager: if the button was
  // let go before the manager took the pointer, its move must not go on.
  if (m_systemMove && event->button() == Qt::LeftButton) EndSystemMoveIfButtonUp(*this);
  endDrag();
  event->accept();
}

void ToyWindow::endDrag() {
  m_dragging = false;
  m_systemMove = false;
}

void ToyWindow::closeEvent(QCloseEvent* event) {
  // The program decides when the window goes; a handler may be running.
  event->ignore();
  emit closeRequested();
}

}  // namespace tuvo::ui
