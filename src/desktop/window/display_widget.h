#pragma once

#include <QWidget>

namespace tuvo::desktop {

// The toy's eight-character display line: lit segments in green over the
// dim cells painted on the face, one character per cell, nothing else. It
// takes presses so that they start no window drag, and does nothing with them.
class DisplayWidget : public QWidget {
  Q_OBJECT
 public:
  explicit DisplayWidget(QWidget* parent = nullptr);

  QString text() const { return m_text; }
  // Changes the text; it shows at the next paint.
  void setText(const QString& text);
  // Sets the text and paints it before returning; a new text is traced.
  void paintNow(const QString& text);

  // Draws the line at `scale` times its natural size, over the face drawn
  // at the same scale.
  void setScale(qreal scale);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;

 private:
  QString m_text;
  qreal m_scale = 1.0;
};

}  // namespace tuvo::desktop
