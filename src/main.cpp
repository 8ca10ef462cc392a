// TUVO: a talking spelling toy on the desktop.
#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <xcb/xcb.h>

#include "ui/clip_player.h"
#include "ui/program.h"
#include "ui/quit_signals.h"

namespace {

bool IsSet(const char* name) {
  const char* value = std::getenv(name);
  return value && *value;
}

// True unless the program would end up on an X display that cannot be
// reached; Qt aborts with a core dump there. The probe's connection is left
// in `probe` to be closed once Qt has its own: an X server whose last client
// leaves resets itself, and would turn Qt away meanwhile.
bool HasDisplay(xcb_connection_t*& probe) {
  const char* platform = std::getenv("QT_QPA_PLATFORM");
  if (platform && *platform && std::strncmp(platform, "xcb", 3) != 0) return true;
  if (!(platform && *platform) && IsSet("WAYLAND_DISPLAY")) return true;
  if (!IsSet("DISPLAY")) return false;
  probe = xcb_connect(nullptr, nullptr);
  if (xcb_connection_has_error(probe) == 0) return true;
  xcb_disconnect(probe);
  probe = nullptr;
  return false;
}

}  // namespace

int main(int argc, char* argv[]) {
  // Without a display Qt would abort with a long message; say it in one line.
  xcb_connection_t* probe = nullptr;
  if (!HasDisplay(probe)) {
    std::fputs("tuvo: no display found; set DISPLAY to a running X server or start a desktop session\n", stderr);
    return 1;
  }
  QApplication app(argc, argv);
  if (probe) xcb_disconnect(probe);
  QApplication::setApplicationName(QStringLiteral("tuvo"));
  QApplication::setQuitOnLastWindowClosed(false);

  tuvo::ui::Program program(tuvo::ui::ClipPlayer::DefaultSoundFolders());
  QObject::connect(&program, &tuvo::ui::Program::finished, &app, [](int code) { QApplication::exit(code); });
  tuvo::ui::InstallQuitSignals(&program, [&program] { program.quit(); });
  program.start();
  return QApplication::exec();
}
