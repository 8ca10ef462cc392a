#include "ui/qt_host.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QDateTime>
#include <QEventLoop>
#include <QTime>
#include <algorithm>
#include <chrono>
#include <thread>

#include "ui/clip_player.h"
#include "ui/trace.h"

namespace tuvo::ui {
namespace {

// The longest sleep between two looks at the window system during a wait:
// short enough for smooth repaints, long enough to cost next to no CPU.
constexpr qint64 kWaitSliceNs = 5'000'000;

}  // namespace

QtHost::QtHost(ClipPlayer& player, Hooks hooks) : m_player(player), m_hooks(std::move(hooks)) {
  m_clock.start();
}

void QtHost::StartClip(const std::string& path) {
  if (m_shutDown) return;
  const QString name = QString::fromStdString(path);
  qCDebug(lcVoice).noquote() << "play" << name;
  m_player.play(name);
}

// Sleeps in short slices, handling every event but user input between them:
// the window repaints and answers the window system while clicks and keys stay
// queued, in order, for after the handler. The end is measured on a monotonic
// clock and never overshot by more than the last slice's scheduling delay.
void QtHost::Wait(double seconds) {
  if (m_shutDown || !(seconds > 0)) return;
  QElapsedTimer timer;
  timer.start();
  const qint64 total = static_cast<qint64>(seconds * 1e9);
  for (;;) {
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    const qint64 left = total - timer.nsecsElapsed();
    if (left <= 0 || m_shutDown) break;
    std::this_thread::sleep_for(std::chrono::nanoseconds(std::min(left, kWaitSliceNs)));
  }
  // Input held back above is not announced again by the window system; wake
  // the event loop so that it is delivered as soon as the handler returns.
  if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance()) dispatcher->wakeUp();
}

void QtHost::PumpEvents() {
  if (m_shutDown) return;
  QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void QtHost::RepaintDisplay(const std::string& text) {
  if (m_shutDown || !m_hooks.paintDisplay) return;
  m_hooks.paintDisplay(QString::fromStdString(text));
}

void QtHost::SeedRandom() {
  // The time of day, plus what tells two starts in the same millisecond apart.
  std::seed_seq seed{static_cast<std::uint64_t>(QTime::currentTime().msecsSinceStartOfDay()),
                     static_cast<std::uint64_t>(QCoreApplication::applicationPid()),
                     static_cast<std::uint64_t>(QDateTime::currentMSecsSinceEpoch()),
                     static_cast<std::uint64_t>(std::random_device{}())};
  m_random.seed(seed);
}

double QtHost::Random() {
  // The top 53 bits, scaled into [0, 1).
  return static_cast<double>(m_random() >> 11) * 0x1.0p-53;
}

double QtHost::Now() { return static_cast<double>(m_clock.nsecsElapsed()) / 1e9; }

void QtHost::SwitchOff() {
  if (m_shutDown) return;
  m_shutDown = true;
  if (m_hooks.switchOff) m_hooks.switchOff();
}

void QtHost::shutDown() { m_shutDown = true; }

}  // namespace tuvo::ui
