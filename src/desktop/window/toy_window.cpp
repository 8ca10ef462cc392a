#include "desktop/window/toy_window.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDropEvent>
#include <QFileDialog>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QAction>
#include <algorithm>

#include "toy/toy.h"
#include "art/artwork.h"
#include "desktop/window/display_widget.h"
#include "art/face_layout.h"
#include "desktop/input/input_gate.h"
#include "desktop/window/key_press_look.h"
#include "desktop/window/key_zone.h"
#include "desktop/input/qt_key_lookup.h"
#include "desktop/window/toy_menu.h"
#include "desktop/placement/toy_view.h"
#include "desktop/base/trace.h"
#include "desktop/placement/window_place.h"
#include "desktop/lists/word_list_dialog.h"

namespace tuvo::desktop {
namespace {

// Something the program does to the toy, run in its turn among the toy's input.
class ToyTurnEvent : public ToyInputEvent {
 public:
  explicit ToyTurnEvent(std::function<void()> action) : m_action(std::move(action)) {}
  void run() const { m_action(); }
  QEvent* clone() const override { return new ToyTurnEvent(*this); }

 private:
  std::function<void()> m_action;
};

}  // namespace

ToyWindow::ToyWindow(InputGate& gate, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint), m_gate(gate), m_drag(*this), m_view(*this, *this) {
  setObjectName(QStringLiteral("Form1"));
  setWindowTitle(QStringLiteral("TUVO"));
  setWindowIcon(art::AppIcon());
  setAttribute(Qt::WA_TranslucentBackground);
  setFixedSize(art::kWindowSize);
  setCursor(art::HandCursor(devicePixelRatioF()));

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
  m_outline = art::OutlineRegion();

  m_look = new KeyPressLook(*this);
  connect(m_look, &KeyPressLook::changed, this, [this](Key key) { update(art::PressedKeyArea(key, scale())); });

  // Zoom answers at once, even while the toy speaks: it is not the toy's
  // input, and the menu's shortcuts are matched before any key is held.
  m_menu = new ToyMenu(*this);
  const auto entry = [this](ToyMenu::Entry which, auto action) {
    connect(m_menu->action(which), &QAction::triggered, this, action);
  };
  entry(ToyMenu::Entry::ZoomIn, [this] { zoomBy(1); });
  entry(ToyMenu::Entry::ZoomOut, [this] { zoomBy(-1); });
  entry(ToyMenu::Entry::ActualSize, [this] { setZoom(kZoomMinPercent); });
  entry(ToyMenu::Entry::OpenWordList, [this] { openWordListDialog(); });
  m_gate.watch(this);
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
  for (KeyZone* zone : m_zones) zone->setGeometry(art::ScaledRect(art::ZoneRect(zone->key()), s));
  m_display->setScale(s);
  m_outline = art::OutlineRegion(s);
  if (m_outlined) setMask(m_outline);
  m_face = QImage();  // drawn afresh at the new size
  setCursor(art::HandCursor(devicePixelRatioF(), s));
  if (WindowsCanBePlaced()) move(topLeft);
  update();
  m_view.zoomChanged();
}

void ToyWindow::showToy() {
  m_view.placeForShow();
  // The face itself has the focus until Tab moves it to a zone: activation
  // alone would focus the first zone, and Space would then press OFF.
  if (!focusWidget()) setFocus(Qt::OtherFocusReason);
  show();
  raise();
  activateWindow();
}

void ToyWindow::clickZone(Key key) {
  Trace(trace::Click(key));
  runAsClick([this, key] {
    emit zoneClicked(key);
    if (m_toy) m_toy->Click(key);
  });
}

void ToyWindow::inTurn(std::function<void()> action) {
  QCoreApplication::postEvent(this, new ToyTurnEvent(std::move(action)));
}

void ToyWindow::runAsClick(const std::function<void()>& handler) {
  ++m_clickDepth;
  handler();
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
    // First paint, a new zoom, or the window moved to a screen of another
    // density: the face is drawn at exactly the pixels it covers.
    m_face = art::RenderFace(ratio * scale());
    m_face.setDevicePixelRatio(ratio);
    setCursor(art::HandCursor(ratio, scale()));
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
      if (m_look->isDown(key)) art::DrawPressedKey(painter, m_face, key, scale());
    }
  }
}

// A left press on the bare face drags the window.
void ToyWindow::mousePressEvent(QMouseEvent* event) {
  event->accept();
  m_drag.press(*event);
}

void ToyWindow::mouseMoveEvent(QMouseEvent* event) {
  event->accept();
  m_drag.move(*event);
}

void ToyWindow::mouseReleaseEvent(QMouseEvent* event) {
  m_drag.release(*event);
  event->accept();
}
// A keyboard key that presses a face key clicks its zone, exactly as the
// mouse does; a held key presses once, however the window system repeats it.
void ToyWindow::keyPressEvent(QKeyEvent* event) {
  const std::optional<Key> key = FaceKeyFor(*event);
  if (!key) {
    QWidget::keyPressEvent(event);
    return;
  }
  event->accept();
  if (!m_heldKeys.pressIsRepeat(*event)) clickZone(*key);
}

void ToyWindow::keyReleaseEvent(QKeyEvent* event) {
  m_heldKeys.released(*event);
  QWidget::keyReleaseEvent(event);
}

void ToyWindow::hideEvent(QHideEvent* event) {
  m_view.hidden();
  QWidget::hideEvent(event);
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
  takeWordListFile(file);
}

void ToyWindow::takeWordListFile(const QString& path) {
  QCoreApplication::postEvent(this, new WordListDropEvent(path, OpenWordList(path)));
}

// One dialog, shown and never run: the toy goes on meanwhile. A second
// "Open word list" brings the same dialog to the front.
void ToyWindow::openWordListDialog() {
  if (!m_listDialog) {
    m_listDialog = new WordListDialog(*this);
    connect(m_listDialog, &QFileDialog::fileSelected, this, &ToyWindow::takeWordListFile);
  }
  m_listDialog->showAndRaise();
}

QFileDialog* ToyWindow::wordListDialog() const { return m_listDialog; }

bool ToyWindow::event(QEvent* event) {
  // Keys let go while another window had the keyboard were never seen here.
  if (event->type() == QEvent::WindowActivate || event->type() == QEvent::WindowDeactivate) m_heldKeys.clear();
  if (event->type() == ToyInputEvent::eventType()) {
    if (const auto* drop = dynamic_cast<const WordListDropEvent*>(event)) emit wordListDropped(drop->list(), drop->path());
    if (const auto* turn = dynamic_cast<const ToyTurnEvent*>(event)) runAsClick([turn] { turn->run(); });
    return true;
  }
  return QWidget::event(event);
}

void ToyWindow::closeEvent(QCloseEvent* event) {
  // The program decides when the window goes; a handler may be running.
  event->ignore();
  emit closeRequested();
}

}  // namespace tuvo::desktop
