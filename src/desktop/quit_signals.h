#pragma once

#include <QObject>
#include <functional>

namespace tuvo::ui {

// Turns SIGTERM, SIGINT and SIGHUP into a call of `quit` on the event loop's
// thread, so a session ending or a Ctrl+C ends the program the ordinary way
// instead of killing it mid-sentence. Installs the handlers once.
void InstallQuitSignals(QObject* context, std::function<void()> quit);

}  // namespace tuvo::ui
