#include "desktop/input/input_gate.h"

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

bool IsKey(QEvent::Type type) { return type == QEvent::KeyPress || type == QEvent::KeyRelease; }

bool IsInput(QEvent::Type type) { return IsMouse(type) || IsKey(type) || type == ToyInputEvent::eventType(); }

// Where the window's typed keys go.
QWidget* FocusOf(QWidget& window) { return window.focusWidget() ? window.focusWidget() : &window; }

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
  if (m_holdDepth == 0 && m_waiting.empty()) return false;
  auto* widget = qobject_cast<QWidget*>(watched);
  if (!widget || widget->window() != m_window) return false;
  // The bare face's mouse input moves the window, not the toy.
  if (widget == m_window && IsMouse(event->type())) return false;
  // Typed keys go to the focus; a key sent to one zone (a screen reader's
  // press) stays that zone's.
  const bool toFocus = IsKey(event->type()) && widget == FocusOf(*m_window);
  m_waiting.push_back({widget, std::unique_ptr<QEvent>(event->clone()), toFocus});
  if (m_holdDepth == 0) QTimer::singleShot(0, this, [this] { release(); });
  return true;
}

void InputGate::release() {
  ++m_releasing;
  while (!m_waiting.empty() && m_holdDepth == 0) {
    Waiting next = std::move(m_waiting.front());
    m_waiting.pop_front();
    // A typed key goes where the focus is now: a Tab that waited before it
    // may have moved the focus to a key zone.
    QObject* receiver = next.toFocus && m_window ? FocusOf(*m_window) : next.receiver.data();
    if (!receiver) continue;
    QEvent* const outer = m_replaying;
    m_replaying = next.event.get();
    QCoreApplication::sendEvent(receiver, next.event.get());
    m_replaying = outer;
  }
  --m_releasing;
}

void InputGate::releaseUnlessReleasing() {
  if (m_releasing == 0) release();
}

}  // namespace tuvo::desktop
