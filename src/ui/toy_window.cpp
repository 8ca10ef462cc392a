#include "ui/toy_window.h"

#include <QCloseEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <QWindow>
#include <cmath>

#include "app/toy.h"
#include "ui/artwork.h"
#include "ui/display_widget.h"
#include "ui/face_layout.h"
#include "ui/key_zone.h"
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
      return type == WordListDropEvent::eventType();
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
  setAcceptDrops(true);
  // Sees input before the widgets do, so that it can be held back while the
  // toy speaks.
  QCoreApplication::instance()->installEventFilter(this);
}

ToyWindow::~ToyWindow() = default;

void ToyWindow::applyOutline() { setMask(OutlineRegion()); }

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
    m_toy->DragStartX = static_cast<std::int32_t>(std::lround(event->position().x()));
    m_toy->DragStartY = static_cast<std::int32_t>(std::lround(event->position().y()));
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

namespace {

// The local file a drag carries, or an empty string.
QString DraggedFile(const QMimeData* mime) {
  if (!mime || !mime->hasUrls() || mime->urls().isEmpty()) return {};
  return mime->urls().first().toLocalFile();
}

}  // namespace

void ToyWindow::dragEnterEvent(QDragEnterEvent* event) {
  if (!DraggedFile(event->mimeData()).isEmpty()) event->acceptProposedAction();
}

void ToyWindow::dragMoveEvent(QDragMoveEvent* event) {
  if (!DraggedFile(event->mimeData()).isEmpty()) event->acceptProposedAction();
}

// The file is read now, while it surely exists; the list reaches the toy in
// its turn, through the queue the toy's input waits in.
void ToyWindow::dropEvent(QDropEvent* event) {
  const QString file = DraggedFile(event->mimeData());
  if (file.isEmpty()) return;
  event->acceptProposedAction();
  QCoreApplication::postEvent(this, new WordListDropEvent(LoadWordListFile(file)));
}

bool ToyWindow::event(QEvent* event) {
  if (event->type() == WordListDropEvent::eventType()) {
    emit wordListDropped(static_cast<WordListDropEvent*>(event)->list());
    return true;
  }
  return QWidget::event(event);
}

void ToyWindow::closeEvent(QCloseEvent* event) {
  // The program decides when the window goes; a handler may be running.
  event->ignore();
  emit closeRequested();
}

}  // namespace tuvo::ui
