/*
 * Tracks which face keys look pressed by watching every event sent to the toy window's native
 * window, through an application-wide filter that never consumes anything. Left presses on a zone
 * and mapped keyboard keys call press, and their releases call release. Each Down counts its
 * holders and the earliest time it may come up. expire drops keys with no holders whose time has
 * passed, emitting changed, and arms the single-shot timer for the soonest key still waiting.
 */
#include "desktop/window/key_press_look.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <utility>

#include "art/face_layout.h"
#include "desktop/window/key_zone.h"
#include "desktop/input/qt_key_lookup.h"

namespace tuvo::desktop {

KeyPressLook::KeyPressLook(QWidget& window) : QObject(&window), m_window(window) {
  m_clock.start();
  m_expiry.setSingleShot(true);
  connect(&m_expiry, &QTimer::timeout, this, &KeyPressLook::expire);
  // The window-level event comes before the widget-level one that input
  // holding works on.
  QCoreApplication::instance()->installEventFilter(this);
}

KeyPressLook::~KeyPressLook() = default;

bool KeyPressLook::eventFilter(QObject* watched, QEvent* event) {
  // Only events to the window's QWindow count, not the copies delivered on to its widgets, so each
  // input is seen once.
  if (watched != m_window.windowHandle()) return false;
  switch (event->type()) {
    case QEvent::MouseButtonPress: {
      auto* mouse = static_cast<QMouseEvent*>(event);
      // While a left press is held, another one is ignored, since only one zone is tracked for the
      // mouse.
      if (mouse->button() != Qt::LeftButton || m_mouseKey) break;
      m_mouseKey = zoneAt(mouse->position());
      if (m_mouseKey) press(*m_mouseKey);
      break;
    }
    case QEvent::MouseButtonRelease:
      if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton && m_mouseKey) {
        release(*m_mouseKey);
        m_mouseKey.reset();
      }
      break;
    case QEvent::KeyPress: {
      auto* key = static_cast<QKeyEvent*>(event);
      // Autorepeats and a code already held are skipped, so one physical key adds one holder.
      if (key->isAutoRepeat() || m_keyboardKeys.contains(key->key())) break;
      std::optional<Key> face = FaceKeyFor(*key);
      if (!face && key->key() == Qt::Key_Space && key->modifiers() == Qt::NoModifier) face = focusedZone();
      if (face) {
        m_keyboardKeys.insert(key->key(), *face);
        press(*face);
      }
      break;
    }
    case QEvent::KeyRelease: {
      auto* key = static_cast<QKeyEvent*>(event);
      if (key->isAutoRepeat()) break;
      if (const auto held = m_keyboardKeys.find(key->key()); held != m_keyboardKeys.end()) {
        const Key face = held.value();
        m_keyboardKeys.erase(held);
        release(face);
      }
      break;
    }
    case QEvent::FocusOut:
    case QEvent::Hide:
      // Key releases go elsewhere now; nothing must stay down for good.
      releaseKeyboard();
      break;
    default:
      break;
  }
  return false;
}

void KeyPressLook::press(Key key) {
  const bool wasDown = m_down.contains(key);
  Down& down = m_down[key];
  ++down.holders;
  // Each press moves upAt to kShortestPressMs after the latest press, so even a quick tap stays
  // visible that long.
  down.upAt = m_clock.elapsed() + art::kShortestPressMs;
  // changed is emitted only when the key goes from up to down.
  if (!wasDown) emit changed(key);
}

void KeyPressLook::release(Key key) {
  const auto it = m_down.find(key);
  if (it == m_down.end()) return;
  it->holders = std::max(0, it->holders - 1);
  // After the count drops, expire decides whether the key comes up now or later.
  expire();
}

void KeyPressLook::releaseKeyboard() {
  // The map is emptied before the releases, so the held keys are forgotten, since release itself
  // never touches this map.
  const QHash<int, Key> held = std::exchange(m_keyboardKeys, {});
  for (Key key : held) release(key);
}

void KeyPressLook::expire() {
  const qint64 now = m_clock.elapsed();
  qint64 next = -1;
  for (auto it = m_down.begin(); it != m_down.end();) {
    if (it->holders == 0 && it->upAt <= now) {
      const Key key = it.key();
      it = m_down.erase(it);
      emit changed(key);
      continue;
    }
    // Keys still held are not scheduled, because their release calls expire again.
    if (it->holders == 0 && (next < 0 || it->upAt < next)) next = it->upAt;
    ++it;
  }
  // For example, upAt 1080 at now 1000 arms 80 ms; start restarts the timer, replacing any earlier
  // wait.
  if (next >= 0) m_expiry.start(static_cast<int>(next - now));
}

std::optional<Key> KeyPressLook::zoneAt(const QPointF& position) const {
  if (auto* zone = qobject_cast<KeyZone*>(m_window.childAt(position.toPoint()))) return zone->key();
  return std::nullopt;
}

std::optional<Key> KeyPressLook::focusedZone() const {
  auto* zone = qobject_cast<KeyZone*>(QApplication::focusWidget());
  // Space counts only when the focused zone belongs to this toy window.
  if (zone && zone->window() == &m_window) return zone->key();
  return std::nullopt;
}

}  // namespace tuvo::desktop
