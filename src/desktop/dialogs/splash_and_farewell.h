#pragma once

#include <QWidget>

class QPushButton;

// The two windows around the toy's life: the splash before it, the farewell
// after it, both laid out from art/dialog_layout.h.
namespace tuvo::desktop {

// The greeting shown while the toy loads. Its button, any key pressed while it
// is active, or a close by the window system dismisses it (once).
class SplashWindow : public QWidget {
  Q_OBJECT
 public:
  explicit SplashWindow(QWidget* parent = nullptr);
  QPushButton* button() const { return m_button; }
  // Centres the window on its screen, shows it and gives it the focus.
  void showCentred();

 signals:
  void dismissed();

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void dismiss();
  QPushButton* m_button = nullptr;
  bool m_dismissed = false;
};

// The parting window shown after OFF. Its button (Return or Escape too), or
// a close by the window system, finishes it (once); the program then ends.
class FarewellWindow : public QWidget {
  Q_OBJECT
 public:
  explicit FarewellWindow(QWidget* parent = nullptr);
  QPushButton* button() const { return m_button; }
  void showCentred();

 signals:
  void finished();

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void finish();
  QPushButton* m_button = nullptr;
  bool m_finished = false;
};

// Maps the faces the windows are drawn in to what the system has: Arial to
// the metric-compatible Liberation Sans, Verdana to DejaVu Sans.
void InstallFontSubstitutes();

}  // namespace tuvo::desktop
