#include "desktop/quit_signals.h"

#include <QSocketNotifier>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace tuvo::ui {
namespace {

int g_signalWriteEnd = -1;

// Only async-signal-safe work here: one byte down the pipe.
extern "C" void OnQuitSignal(int) {
  const char byte = 1;
  [[maybe_unused]] const ssize_t written = ::write(g_signalWriteEnd, &byte, 1);
}

}  // namespace

void InstallQuitSignals(QObject* context, std::function<void()> quit) {
  if (g_signalWriteEnd >= 0) return;
  int ends[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, ends) != 0) return;
  g_signalWriteEnd = ends[1];

  auto* notifier = new QSocketNotifier(ends[0], QSocketNotifier::Read, context);
  QObject::connect(notifier, &QSocketNotifier::activated, context, [fd = ends[0], quit = std::move(quit)] {
    char bytes[16];
    while (::read(fd, bytes, sizeof bytes) > 0) {
    }
    quit();
  });

  struct sigaction action {};
  action.sa_handler = OnQuitSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (int signal : {SIGTERM, SIGINT, SIGHUP}) ::sigaction(signal, &action, nullptr);
}

}  // namespace tuvo::ui
