#pragma once

#include <QObject>
#include <functional>

namespace tuvo::desktop {

// Turns SIGTERM, SIGINT and SIGHUP into a call of `quit` on the event loop's
// thread, so a session ending or a Ctrl+C ends the program the ordinary way
// instead of killing it mid-sentence. `quit` is told which signal came and
// from where: "SIGTERM from process 4242 (pkill)", or "SIGINT" from the
// terminal. Installs the handlers once.
void InstallQuitSignals(QObject* context, std::function<void(const QString& signal)> quit);

// On a crash (SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT: a fault, an abort, an
// uncaught exception) writes "tuvo: fatal signal N (NAME)" and the stack, one
// frame a line as backtrace_symbols_fd() gives it, to standard error, then
// dies of the same signal as it would have (a core dump included). Nothing
// in it needs Qt or allocates. Not installed under AddressSanitizer, which
// reports crashes itself.
void InstallCrashReport();

}  // namespace tuvo::desktop
