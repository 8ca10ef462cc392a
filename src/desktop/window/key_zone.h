#pragma once

#include <QAbstractButton>

#include "toy/toy_keys.h"

namespace tuvo::desktop {

// An invisible button over one painted key. A left press and release inside
// it is a click; the second click of a double click is a click too; Space
// clicks it when Tab has brought the focus to it. It paints only a focus
// ring; screen readers see a button with the key's spoken name, described by
// the keyboard key that presses it.
class KeyZone : public QAbstractButton {
  Q_OBJECT
 public:
  KeyZone(Key key, QWidget* parent);

  Key key() const { return m_key; }

  // The key's control name ("On", "Repeaet", "Comma", "A"): the zone's
  // object name and the name in the trace.
  static QString controlName(Key key);

  // What a screen reader says for the key ("Letter A", "Apostrophe").
  static QString spokenName(Key key);
  // "Keyboard: F10": the keyboard key that presses the zone's key.
  static QString keyboardHint(Key key);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  Key m_key;
};

}  // namespace tuvo::desktop
