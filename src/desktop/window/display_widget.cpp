/*
 * Shows the display's text as lit cells drawn at a scale, and gives screen readers a static-text
 * view of the same text. The accessible factory is installed on the first construction. Each
 * DisplayAccessible reads the widget's current text on every call, so setText only has to send an
 * update event. paintNow traces a change and paints before returning, while setText only schedules
 * a paint.
 */
#include "desktop/window/display_widget.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <utility>

#include "art/face_layout.h"
#include "desktop/base/trace.h"

namespace tuvo::desktop {
namespace {

// What a screen reader finds: a piece of static text called "Display" whose
// text is what the display shows.
class DisplayAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
 public:
  explicit DisplayAccessible(DisplayWidget* display) : QAccessibleWidget(display, QAccessible::StaticText) {}

  void* interface_cast(QAccessible::InterfaceType type) override {
    if (type == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
  }

  QString shown() const { return static_cast<DisplayWidget*>(widget())->text(); }

  // Static text: no selection, no cursor to move.
  void selection(int, int* start, int* end) const override { *start = *end = 0; }
  int selectionCount() const override { return 0; }
  void addSelection(int, int) override {}
  void removeSelection(int) override {}
  void setSelection(int, int, int) override {}
  int cursorPosition() const override { return 0; }
  void setCursorPosition(int) override {}
  QString text(int start, int end) const override {
    const QString all = shown();
    // A negative or too large end means the end of the text, and start is kept between 0 and end:
    // on "HELLO", text(2, -1) gives "LLO".
    if (end < 0 || end > all.size()) end = int(all.size());
    start = std::clamp(start, 0, end);
    return all.mid(start, end - start);
  }
  int characterCount() const override { return int(shown().size()); }
  QRect characterRect(int offset) const override {
    const QRect area = rect();
    // The width is split into kDisplayCells equal cells, and the rect is the offset-th cell from
    // the left.
    const int cell = area.width() / art::kDisplayCells;
    return QRect(area.left() + offset * cell, area.top(), cell, area.height());
  }
  int offsetAtPoint(const QPoint& point) const override {
    const QRect area = rect();
    // A display narrower than the cell count would give zero-width cells, so no point maps to a
    // character; cells past the text's end also give -1.
    if (!area.contains(point) || area.width() < art::kDisplayCells) return -1;
    const int offset = (point.x() - area.left()) * art::kDisplayCells / area.width();
    return offset < characterCount() ? offset : -1;
  }
  void scrollToSubstring(int, int) override {}
  QString attributes(int, int* start, int* end) const override {
    *start = 0;
    *end = characterCount();
    return {};
  }
  using QAccessibleWidget::text;
};

QAccessibleInterface* DisplayAccessibleFactory(const QString&, QObject* object) {
  if (auto* display = qobject_cast<DisplayWidget*>(object)) return new DisplayAccessible(display);
  return nullptr;
}

}  // namespace

DisplayWidget::DisplayWidget(QWidget* parent) : QWidget(parent) {
  // Before anything asks for the display's accessible face, which is kept.
  static const bool factoryInstalled = [] {
    QAccessible::installFactory(DisplayAccessibleFactory);
    return true;
  }();
  Q_UNUSED(factoryInstalled);
  setObjectName(QStringLiteral("Display"));
  // No background is filled, so the face painted beneath shows through the unlit cells.
  setAttribute(Qt::WA_NoSystemBackground);
  setAutoFillBackground(false);
  setGeometry(art::kDisplayRect);
  setAccessibleName(tr("Display"));
}

void DisplayWidget::setText(const QString& text) {
  // An unchanged text sends no accessibility event and schedules no paint.
  if (text == m_text) return;
  const QString old = std::exchange(m_text, text);
  setAccessibleDescription(text);
  if (QAccessible::isActive()) {
    // Carries both the old and the new text from offset 0, so a reader can announce what changed.
    QAccessibleTextUpdateEvent event(this, 0, old, text);
    QAccessible::updateAccessibility(&event);
  }
  update();
}

void DisplayWidget::setScale(qreal scale) {
  m_scale = scale;
  setGeometry(art::ScaledRect(art::kDisplayRect, scale));
  update();
}

void DisplayWidget::paintNow(const QString& text) {
  // Compared before setText replaces m_text, so only a new text is traced.
  if (text != m_text) Trace(trace::Show(text.toStdString()));
  setText(text);
  // repaint paints at once, where the update in setText would wait for the event loop.
  repaint();
}

void DisplayWidget::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::TextAntialiasing);
  // The cells are drawn in natural coordinates, and the painter's scale matches the geometry set
  // by setScale.
  painter.scale(m_scale, m_scale);
  art::DrawDisplayCells(painter, QPoint(0, 0), m_text, art::kDisplayLit);
}

// Accepting each mouse event keeps it from reaching the parent, so a press on the display starts
// no window drag.
void DisplayWidget::mousePressEvent(QMouseEvent* event) { event->accept(); }
void DisplayWidget::mouseReleaseEvent(QMouseEvent* event) { event->accept(); }
void DisplayWidget::mouseDoubleClickEvent(QMouseEvent* event) { event->accept(); }
void DisplayWidget::mouseMoveEvent(QMouseEvent* event) { event->accept(); }

}  // namespace tuvo::desktop
