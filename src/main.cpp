// TUVO: a talking spelling toy on the desktop.
#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <xcb/xcb.h>

#include "ui/artwork.h"
#include "ui/clip_player.h"
#include "ui/program.h"
#include "ui/quit_signals.h"

namespace {

bool IsSet(const char* name) {
  const char* value = std::getenv(name);
  return value && *value;
}

// True unless the program would end up on an X display that cannot be
// reached; Qt aborts with a core dump there.
bool HasDisplay() {
  const char* platform = std::getenv("QT_QPA_PLATFORM");
  if (platform && *platform && std::strncmp(platform, "xcb", 3) != 0) return true;
  if (!(platform && *platform) && IsSet("WAYLAND_DISPLAY")) return true;
  if (!IsSet("DISPLAY")) return false;
  xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
  const bool reached = xcb_connection_has_error(connection) == 0;
  xcb_disconnect(connection);
  return reached;
}

}  // namespace

int main(int argc, char* argv[]) {
  // Without a display Qt would abort with a long message; say it in one line.
  if (!HasDisplay()) {
    std::fputs("tuvo: no display found; set DISPLAY to a running X server or start a desktop session\n", stderr);
    return 1;
  }
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("tuvo"));
  QApplication::setQuitOnLastWindowClosed(false);
  QApplication::setWindowIcon(tuvo::ui::FlagIcon());

  tuvo::ui::Program program(tuvo::ui::ClipPlayer::DefaultSoundFolders());
  QObject::connect(&program, &tuvo::ui::Program::finished, &app, [](int code) { QApplication::exit(code); });
  tuvo::ui::InstallQuitSignals(&program, [&program] { program.quit(); });
  program.start();
  return QApplication::exec();
}
