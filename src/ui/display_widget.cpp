/*
 * Shows the display text with lit segments, drawn over the face with no background of its own.
 */
#include "ui/display_widget.h"

#include <QMouseEvent>
#include <QPainter>

#include "ui/face_layout.h"
#include "ui/trace.h"

namespace tuvo::ui {

DisplayWidget::DisplayWidget(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("Display"));
  setAttribute(Qt::WA_NoSystemBackground);
  setAutoFillBackground(false);
  setGeometry(kDisplayRect);
  setAccessibleName(tr("Display"));
}

void DisplayWidget::setText(const QString& text) {
  if (text == m_text) return;
  m_text = text;
  setAccessibleDescription(text);
  update();
}

void DisplayWidget::paintNow(const QString& text) {
  // Logs only real changes. repaint then paints at once, where setText's update() alone would wait
  // for the event loop.
  if (text != m_text) qCDebug(lcDisplay).noquote() << "show" << ('"' + text + '"');
  setText(text);
  repaint();
}

void DisplayWidget::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::TextAntialiasing);
  DrawDisplayCells(painter, QPoint(0, 0), m_text, kDisplayLit);
}

// Accepting every mouse event keeps clicks on the display from reaching the widget beneath it.
void DisplayWidget::mousePressEvent(QMouseEvent* event) { event->accept(); }
void DisplayWidget::mouseReleaseEvent(QMouseEvent* event) { event->accept(); }
void DisplayWidget::mouseDoubleClickEvent(QMouseEvent* event) { event->accept(); }
void DisplayWidget::mouseMoveEvent(QMouseEvent* event) { event->accept(); }

}  // namespace tuvo::ui
