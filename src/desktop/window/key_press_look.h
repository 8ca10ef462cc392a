#pragma once

#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QTimer>
#include <optional>

#include "toy/toy_keys.h"

class QWidget;

namespace tuvo::desktop {

// Which keys of the face are down. A left press on a zone holds its key down
// until the button comes up; a keyboard key that presses a face key (or Space
// on a focused zone) until the keyboard key comes up; either way for at least
// kShortestPressMs (art/face_layout.h, the page's too), so that a quick tap
// shows. It watches the toy window's input as it arrives, before anything
// holds it back for later, and only looks: the input goes on unchanged, so
// the look never delays a handler.
class KeyPressLook : public QObject {
  Q_OBJECT
 public:
  explicit KeyPressLook(QWidget& window);
  ~KeyPressLook() override;

  bool isDown(Key key) const { return m_down.contains(key); }
  bool anyDown() const { return !m_down.isEmpty(); }

 signals:
  // `key` went down or came back up.
  void changed(tuvo::Key key);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct Down {
    int holders = 0;      // mouse buttons and keyboard keys holding it
    qint64 upAt = 0;      // not up before this time (ms on m_clock)
  };
  void press(Key key);
  void release(Key key);
  void releaseKeyboard();
  void expire();
  std::optional<Key> zoneAt(const QPointF& position) const;
  std::optional<Key> focusedZone() const;

  QWidget& m_window;
  QHash<Key, Down> m_down;
  std::optional<Key> m_mouseKey;   // the zone the left button went down on
  QHash<int, Key> m_keyboardKeys;  // keyboard key code -> face key, while held
  QElapsedTimer m_clock;
  QTimer m_expiry;
};

}  // namespace tuvo::desktop
