#include "desktop/qt_host.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTime>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <thread>

#include "sound/clip_player.h"
#include "desktop/lists/own_words.h"
#include "desktop/window/display_widget.h"
#include "desktop/input/input_gate.h"
#include "desktop/players/player_records.h"
#include "desktop/base/trace.h"

namespace tuvo::desktop {
namespace {

// Below this much of a wait, sleep instead of arming a timer.
constexpr qint64 kSleepUnderNs = 2'000'000;

// An own word is made in a few hundredths of a second; a clip that takes
// longer than this is given up on (it then plays as a missing clip does), so
// that the toy never hangs on its voice.
constexpr int kClipWaitLimitMs = 10'000;

}  // namespace

QtHost::QtHost(sound::ClipPlayer& player, OwnWords& ownWords, DisplayWidget& display, InputGate& gate, PlayerRecords& records,
               QObject* parent)
    : QObject(parent), m_player(player), m_ownWords(ownWords), m_display(display), m_gate(gate), m_records(records) {}

void QtHost::StartClip(const std::string& path) {
  if (m_shutDown) return;
  const QString name = QString::fromStdString(path);
  waitForClip(name);
  if (m_shutDown) return;
  Trace(trace::Play(path));
  m_player.play(name);
}

void QtHost::Alert() {
  if (m_shutDown) return;
  Trace(trace::Alert());
  m_player.playAlert();
}

// Sleeps in the Qt event loop: the window repaints and answers the window
// system (a close request included), while the toy's input is held back in
// order for after the handler. The loop blocks until a precise timer fires,
// so a wait costs next to no CPU; the last fraction of a millisecond is slept
// off so that the wait ends on time.
void QtHost::Wait(double seconds) {
  if (m_shutDown || !(seconds > 0)) return;
  QElapsedTimer timer;
  timer.start();
  const qint64 total = static_cast<qint64>(seconds * 1e9);
  const InputGate::Hold hold(m_gate);
  QEventLoop loop;
  m_waitLoop = &loop;
  QTimer wake;
  wake.setSingleShot(true);
  wake.setTimerType(Qt::PreciseTimer);
  QObject::connect(&wake, &QTimer::timeout, &loop, &QEventLoop::quit);
  for (;;) {
    const qint64 left = total - timer.nsecsElapsed();
    if (left <= 0 || m_shutDown) break;
    if (left < kSleepUnderNs) {
      std::this_thread::sleep_for(std::chrono::nanoseconds(left));
      break;
    }
    // Wake a little early and sleep the rest: timers only count whole milliseconds.
    wake.start(static_cast<int>((left - kSleepUnderNs / 2) / 1'000'000));
    loop.exec();
  }
  wake.stop();
  m_waitLoop = nullptr;
}

void QtHost::waitForClip(const QString& name) {
  if (m_ownWords.ready(name)) return;
  const InputGate::Hold hold(m_gate);
  QEventLoop loop;
  m_waitLoop = &loop;
  const QMetaObject::Connection done = QObject::connect(&m_ownWords, &OwnWords::clipDone, &loop, [&](const QString& clip) {
    if (clip == name) loop.quit();
  });
  QTimer limit;
  limit.setSingleShot(true);
  QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
  limit.start(kClipWaitLimitMs);
  while (!m_shutDown && limit.isActive() && !m_ownWords.ready(name)) loop.exec();
  QObject::disconnect(done);
  m_waitLoop = nullptr;
}

// Lets every waiting event run, clicks held during the sequence's waits
// first, in the order they were made.
void QtHost::PumpEvents() {
  if (m_shutDown) return;
  do {
    m_gate.release();
    if (m_shutDown) return;
    QCoreApplication::processEvents(QEventLoop::AllEvents);
  } while (!m_shutDown && m_gate.hasWaiting());
}

void QtHost::RepaintDisplay(const std::string& text) {
  if (m_shutDown) return;
  m_display.paintNow(QString::fromStdString(text));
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

void QtHost::SwitchOff() {
  if (m_shutDown) return;
  m_shutDown = true;
  emit switchOffRequested();
}

void QtHost::shutDown() {
  m_shutDown = true;
  if (m_waitLoop) m_waitLoop->quit();
}

void QtHost::RecordPlay(const PlayRecord& record) {
  m_records.record(record);
}

}  // namespace tuvo::desktop
