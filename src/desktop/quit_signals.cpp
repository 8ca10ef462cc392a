#include "desktop/quit_signals.h"

#include <QFile>
#include <QSocketNotifier>
#include <csignal>
#include <cstring>
#include <execinfo.h>
#include <sys/socket.h>
#include <unistd.h>

namespace tuvo::desktop {
namespace {

int g_signalWriteEnd = -1;

// A quit signal as it goes down the pipe: which, and who sent it (0 for the
// kernel, as for a terminal's Ctrl+C).
struct CaughtSignal {
  int signal;
  pid_t sender;
};

// Only async-signal-safe work here: one record down the pipe, in one write.
extern "C" void OnQuitSignal(int signal, siginfo_t* info, void*) {
  const CaughtSignal caught{signal, info ? info->si_pid : 0};
  [[maybe_unused]] const ssize_t written = ::write(g_signalWriteEnd, &caught, sizeof caught);
}

const char* SignalName(int signal) {
  switch (signal) {
    case SIGTERM: return "SIGTERM";
    case SIGINT: return "SIGINT";
    case SIGHUP: return "SIGHUP";
    case SIGSEGV: return "SIGSEGV";
    case SIGBUS: return "SIGBUS";
    case SIGILL: return "SIGILL";
    case SIGFPE: return "SIGFPE";
    case SIGABRT: return "SIGABRT";
    default: return "signal";
  }
}

void WriteText(const char* text) { [[maybe_unused]] const ssize_t n = ::write(STDERR_FILENO, text, std::strlen(text)); }

// Async-signal-safe: write(), and backtrace(), whose unwinder was loaded at
// installation. The handler is reset on entry, so the signal raised again at
// the end (or the fault met again on return) ends the program as the default
// action does.
extern "C" void OnFatalSignal(int signal) {
  char number[4] = {static_cast<char>('0' + signal / 10 % 10), static_cast<char>('0' + signal % 10), 0, 0};
  WriteText("tuvo: fatal signal ");
  WriteText(signal < 10 ? number + 1 : number);
  WriteText(" (");
  WriteText(SignalName(signal));
  WriteText("), stack:\n");
  void* frames[64];
  const int count = ::backtrace(frames, 64);
  ::backtrace_symbols_fd(frames, count, STDERR_FILENO);
  WriteText("tuvo: end of stack\n");
  ::raise(signal);
}

// "SIGTERM from process 4242 (pkill)": the sender's name while it runs.
QString Describe(const CaughtSignal& caught) {
  QString text = QLatin1String(SignalName(caught.signal));
  if (caught.sender <= 0) return text;
  text += QStringLiteral(" from process %1").arg(caught.sender);
  QFile comm(QStringLiteral("/proc/%1/comm").arg(caught.sender));
  if (comm.open(QIODevice::ReadOnly)) {
    const QString name = QString::fromLocal8Bit(comm.readAll()).trimmed();
    if (!name.isEmpty()) text += QStringLiteral(" (%1)").arg(name);
  }
  return text;
}

}  // namespace

void InstallQuitSignals(QObject* context, std::function<void(const QString& signal)> quit) {
  if (g_signalWriteEnd >= 0) return;
  int ends[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, ends) != 0) return;
  g_signalWriteEnd = ends[1];

  auto* notifier = new QSocketNotifier(ends[0], QSocketNotifier::Read, context);
  QObject::connect(notifier, &QSocketNotifier::activated, context, [fd = ends[0], quit = std::move(quit)] {
    CaughtSignal caught{};
    CaughtSignal first{};
    while (::read(fd, &caught, sizeof caught) == static_cast<ssize_t>(sizeof caught)) {
      if (first.signal == 0) first = caught;
    }
    if (first.signal != 0) quit(Describe(first));
  });

  struct sigaction action {};
  action.sa_sigaction = OnQuitSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART | SA_SIGINFO;
  for (int signal : {SIGTERM, SIGINT, SIGHUP}) ::sigaction(signal, &action, nullptr);
}

void InstallCrashReport() {
#if !defined(__SANITIZE_ADDRESS__)
  // The first backtrace() loads the unwinder, which a signal handler must not do.
  void* warm[1];
  ::backtrace(warm, 1);
  // A stack of its own, so that a stack overflow is reported too.
  static char altStack[64 * 1024];
  stack_t stack{};
  stack.ss_sp = altStack;
  stack.ss_size = sizeof altStack;
  ::sigaltstack(&stack, nullptr);

  struct sigaction action {};
  action.sa_handler = OnFatalSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESETHAND | SA_ONSTACK;
  for (int signal : {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT}) ::sigaction(signal, &action, nullptr);
#endif
}

}  // namespace tuvo::desktop
