/*
 * An application-wide event filter queues clones of the watched window's input while the gate is
 * held or earlier input still waits; release() resends them in order, marking the one being resent
 * in m_replaying so the filter lets it through.
 */
#include "desktop/input_gate.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

namespace tuvo::desktop {
namespace {

bool IsMouse(QEvent::Type type) {
  switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
      return true;
    default:
      return false;
  }
}

bool IsInput(QEvent::Type type) {
  return IsMouse(type) || type == QEvent::KeyPress || type == QEvent::KeyRelease ||
         type == ToyInputEvent::eventType();
}

}  // namespace

QEvent::Type ToyInputEvent::eventType() {
  static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
  return type;
}

InputGate::InputGate(QObject* parent) : QObject(parent) {
  // Sees input before the widgets do.
  QCoreApplication::instance()->installEventFilter(this);
}

InputGate::~InputGate() = default;

void InputGate::watch(QWidget* window) { m_window = window; }

bool InputGate::eventFilter(QObject* watched, QEvent* event) {
  if (!m_window || event == m_replaying || !IsInput(event->type())) return false;
  // Once anything waits, new input queues behind it even when not held, so nothing overtakes.
  if (m_holdDepth == 0 && m_waiting.empty()) return false;
  auto* widget = qobject_cast<QWidget*>(watched);
  if (!widget || widget->window() != m_window) return false;
  // The bare face's mouse input moves the window, not the toy.
  if (widget == m_window && IsMouse(event->type())) return false;
  // A clone is queued because the original belongs to its sender and is gone once the filter
  // returns.
  m_waiting.push_back({widget, std::unique_ptr<QEvent>(event->clone())});
  // Queued only because input waited: a zero-time timer drains the queue on the next turn of the
  // event loop.
  if (m_holdDepth == 0) QTimer::singleShot(0, this, [this] { release(); });
  return true;
}

void InputGate::release() {
  ++m_releasing;
  // The hold is checked before each event, so a handler that holds again stops the loop and leaves
  // the rest queued.
  while (!m_waiting.empty() && m_holdDepth == 0) {
    Waiting next = std::move(m_waiting.front());
    m_waiting.pop_front();
    if (!next.receiver) continue;
    // Saved and restored because a handler may start a nested release.
    QEvent* const outer = m_replaying;
    m_replaying = next.event.get();
    QCoreApplication::sendEvent(next.receiver, next.event.get());
    m_replaying = outer;
  }
  --m_releasing;
}

void InputGate::releaseUnlessReleasing() {
  if (m_releasing == 0) release();
}

}  // namespace tuvo::desktop
