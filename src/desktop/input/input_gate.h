#pragma once

#include <QEvent>
#include <QObject>
#include <QPointer>
#include <deque>
#include <memory>

class QWidget;

namespace tuvo::desktop {

// Input of the program's own making for the toy (a dropped word list), held
// and delivered in order with the clicks. A subclass's clone() copies all of it.
class ToyInputEvent : public QEvent {
 public:
  ToyInputEvent() : QEvent(eventType()) {}
  // The one event type of every such event.
  static QEvent::Type eventType();
  QEvent* clone() const override = 0;
};

// Holds the toy's input while the toy speaks and delivers it afterwards, in
// the order it was made. It watches one window: mouse and key input, and
// ToyInputEvents, meant for that window's widgets waits in the gate's queue while the gate is held (and
// behind input that already waits, so that nothing overtakes); everything
// else (paints, timers, the window system's requests) goes on. Mouse input on
// the window itself, the bare face, belongs to the window and is never held,
// so the toy can be dragged while it speaks.
class InputGate : public QObject {
  Q_OBJECT
 public:
  explicit InputGate(QObject* parent = nullptr);
  ~InputGate() override;

  // The window whose input the gate holds; null watches nothing.
  void watch(QWidget* window);

  // While held (holds nest), the watched window's input waits in the queue.
  void hold() { ++m_holdDepth; }
  void unhold() { --m_holdDepth; }
  bool held() const { return m_holdDepth > 0; }

  // Holds the gate for as long as it lives.
  class Hold {
   public:
    explicit Hold(InputGate& gate) : m_gate(gate) { m_gate.hold(); }
    ~Hold() { m_gate.unhold(); }
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;

   private:
    InputGate& m_gate;
  };

  // Delivers the waiting input in order, each event's handler to its end;
  // input that arrives meanwhile joins the end of the queue and is delivered
  // too. Stops early if the gate is held again.
  void release();
  // As release(), unless a release is already delivering further up the
  // stack (that one goes on with the queue when the handler returns).
  void releaseUnlessReleasing();
  bool hasWaiting() const { return !m_waiting.empty(); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct Waiting {
    QPointer<QObject> receiver;
    std::unique_ptr<QEvent> event;
    bool toFocus = false;  // a typed key, for whichever widget has the focus when it is delivered
  };
  QPointer<QWidget> m_window;
  std::deque<Waiting> m_waiting;
  int m_holdDepth = 0;
  int m_releasing = 0;
  QEvent* m_replaying = nullptr;  // the waiting event being delivered now
};

}  // namespace tuvo::desktop
