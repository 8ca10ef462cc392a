#include "ui/toy_window.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QShortcut>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <cmath>

#include "app/toy.h"
#include "ui/artwork.h"
#include "ui/display_widget.h"
#include "ui/face_layout.h"
#include "ui/key_press_look.h"
#include "ui/key_zone.h"
#include "ui/keyboard_map.h"
#include "ui/toy_view.h"
#include "ui/trace.h"

namespace tuvo::ui {
namespace {

bool IsInput(QEvent::Type type) {
  switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Wheel:
      return true;
    default:
      return false;
  }
}

}  // namespace

ToyWindow::ToyWindow(QWidget* parent) : QWidget(parent, Qt::Window | Qt::FramelessWindowHint) {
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
  m_outline = OutlineRegion();

  m_look = new KeyPressLook(*this);
  connect(m_look, &KeyPressLook::changed, this, [this](Key key) { update(PressedKeyArea(key, scale())); });

  // Zoom answers at once, even while the toy speaks: it is not the toy's input.
  const auto shortcut = [this](QKeySequence sequence, auto action) {
    connect(new QShortcut(sequence, this), &QShortcut::activated, this, action);
  };
  for (auto key : {Qt::Key_Plus, Qt::Key_Equal}) shortcut(QKeySequence(Qt::CTRL | key), [this] { zoomBy(1); });
  shortcut(QKeySequence(Qt::CTRL | Qt::Key_Minus), [this] { zoomBy(-1); });
  shortcut(QKeySequence(Qt::CTRL | Qt::Key_0), [this] { setZoom(kZoomMinPercent); });

  // Sees input before the widgets do, so that it can be held back while the
  // toy speaks.
  QCoreApplication::instance()->installEventFilter(this);
}

ToyWindow::~ToyWindow() = default;

void ToyWindow::applyOutline() {
  m_outlined = true;
  setMask(m_outline);
}

void ToyWindow::setZoom(int percent) {
  percent = std::clamp(percent, kZoomMinPercent, kZoomMaxPercent);
  if (percent == m_zoom) return;
  const QPoint topLeft = pos();
  m_zoom = percent;
  const qreal s = scale();
  setFixedSize(ToyWindowSize(m_zoom));
  for (KeyZone* zone : m_zones) zone->setGeometry(ScaledRect(ZoneRect(zone->key()), s));
  m_display->setScale(s);
  m_outline = OutlineRegion(s);
  if (m_outlined) setMask(m_outline);
  m_face = QImage();  // drawn afresh at the new size
  setCursor(HandCursor(devicePixelRatioF(), s));
  move(topLeft);
  update();
  if (m_remembers && isVisible()) saveView();
}

void ToyWindow::zoomBy(int direction) {
  setZoom(NextZoom(m_zoom, direction, LargestZoomThatFits(availableArea().size())));
}

QRect ToyWindow::availableArea() const {
  QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
  return screen ? screen->availableGeometry() : QRect(QPoint(0, 0), ToyWindowSize(kZoomMaxPercent));
}

void ToyWindow::restoreView() {
  m_remembers = true;
  const ToyView view = LoadToyView();
  QList<QRect> screens;
  for (QScreen* screen : QGuiApplication::screens()) screens << screen->availableGeometry();
  QRect area = availableArea();
  if (view.position && IsOnAScreen(QRect(*view.position, ToyWindowSize(view.zoomPercent)), screens)) {
    m_shownOnce = true;  // placed: no centring
    move(*view.position);
    if (QScreen* screen = QGuiApplication::screenAt(*view.position)) area = screen->availableGeometry();
  }
  setZoom(std::min(view.zoomPercent, LargestZoomThatFits(area.size())));
}

void ToyWindow::saveView() const { SaveToyView({m_zoom, pos()}); }

void ToyWindow::paintDisplayNow(const QString& text) {
  if (text != m_display->text()) qCDebug(lcDisplay).noquote() << "show" << ('"' + text + '"');
  m_display->setText(text);
  m_display->repaint();
}

void ToyWindow::showToy() {
  if (!m_shownOnce) {
    m_shownOnce = true;
    QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    if (screen) {
      QRect frame(QPoint(0, 0), size());
      frame.moveCenter(screen->availableGeometry().center());
      move(frame.topLeft());
    }
  }
  // The face itself has the focus until Tab moves it to a zone: activation
  // alone would focus the first zone, and Space would then press OFF.
  if (!focusWidget()) setFocus(Qt::OtherFocusReason);
  show();
  raise();
  activateWindow();
}

void ToyWindow::clickZone(Key key) {
  const std::string_view name = KeyName(key);
  qCDebug(lcKeys).noquote() << "click" << QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size()));
  ++m_clickDepth;
  emit zoneClicked(key);
  if (m_toy) {
    m_toy->Click(key);
    if (!m_toy->Closed()) m_display->setVisible(m_toy->DisplayVisible());
  }
  --m_clickDepth;
  if (m_clickDepth == 0) {
    emit clicksFinished();
    // Clicks made while the handler spoke come now, in the order made.
    if (m_releasing == 0) releaseHeldInput();
  }
}

bool ToyWindow::eventFilter(QObject* watched, QEvent* event) {
  if (event == m_replaying || !IsInput(event->type())) return false;
  // Input also waits behind input that is already waiting, to keep its order.
  if (m_holdDepth == 0 && m_held.empty()) return false;
  auto* widget = qobject_cast<QWidget*>(watched);
  if (!widget || widget->window() != this) return false;
  m_held.push_back({widget, std::unique_ptr<QEvent>(event->clone())});
  if (m_holdDepth == 0) QTimer::singleShot(0, this, [this] { releaseHeldInput(); });
  return true;
}

void ToyWindow::releaseHeldInput() {
  ++m_releasing;
  while (!m_held.empty() && m_holdDepth == 0) {
    HeldEvent held = std::move(m_held.front());
    m_held.pop_front();
    if (!held.receiver) continue;
    QEvent* const outer = m_replaying;
    m_replaying = held.event.get();
    QCoreApplication::sendEvent(held.receiver, held.event.get());
    m_replaying = outer;
  }
  --m_releasing;
}

void ToyWindow::paintEvent(QPaintEvent*) {
  const qreal ratio = devicePixelRatioF();
  if (m_face.isNull() || !qFuzzyCompare(m_face.devicePixelRatio(), ratio)) {
    // First paint, a new zoom, or the window moved to a screen of another
    // density: the face is drawn at exactly the pixels it covers.
    m_face = RenderFace(ratio * scale());
    m_face.setDevicePixelRatio(ratio);
    setCursor(HandCursor(ratio, scale()));
  }
  QPainter painter(this);
  // Clear to transparent first: where the system cannot cut the window to
  // its outline, the cut-away parts must at least be see-through.
  painter.setCompositionMode(QPainter::CompositionMode_Source);
  painter.fillRect(rect(), Qt::transparent);
  painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
  painter.setClipRegion(m_outline);
  painter.drawImage(QPoint(0, 0), m_face);
  if (m_look->anyDown()) {
    for (Key key : AllKeys()) {
      if (m_look->isDown(key)) DrawPressedKey(painter, m_face, key, scale());
    }
  }
}

// A left press on the bare face arms the drag; the first move starts it, with
// the window system's own move where it offers one.
void ToyWindow::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) {
    event->accept();
    return;
  }
  m_dragArmed = true;
  m_dragging = false;
  m_grabOffset = event->globalPosition() - QPointF(pos());
  if (m_toy) {
    // In the toy's own units, whatever the zoom.
    m_toy->DragStartX = static_cast<std::int32_t>(std::lround(event->position().x() / scale()));
    m_toy->DragStartY = static_cast<std::int32_t>(std::lround(event->position().y() / scale()));
    m_toy->Dragging = -1;
  }
  event->accept();
}

void ToyWindow::mouseMoveEvent(QMouseEvent* event) {
  if (!m_dragArmed) return;
  if (!m_dragging) {
    m_dragging = true;
    if (QWindow* window = windowHandle(); window && window->startSystemMove()) {
      // The window system moves the window and ends the move itself.
      endDrag();
      return;
    }
  }
  // Keep the grab point under the pointer.
  move((event->globalPosition() - m_grabOffset).toPoint());
  event->accept();
}

void ToyWindow::mouseReleaseEvent(QMouseEvent* event) {
  endDrag();
  event->accept();
}

void ToyWindow::endDrag() {
  m_dragArmed = false;
  m_dragging = false;
  if (m_toy && !m_toy->Closed()) m_toy->Dragging = 0;
}

// A keyboard key that presses a face key clicks its zone, exactly as the
// mouse does; a held key presses once.
void ToyWindow::keyPressEvent(QKeyEvent* event) {
  const std::optional<Key> key = FaceKeyFor(*event);
  if (!key) {
    QWidget::keyPressEvent(event);
    return;
  }
  event->accept();
  if (!event->isAutoRepeat()) clickZone(*key);
}

void ToyWindow::hideEvent(QHideEvent* event) {
  if (m_remembers && m_shownOnce) saveView();
  QWidget::hideEvent(event);
}

void ToyWindow::closeEvent(QCloseEvent* event) {
  // The program decides when the window goes; a handler may be running.
  event->ignore();
  emit closeRequested();
}

}  // namespace tuvo::ui
