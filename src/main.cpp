// TUVO: a talking spelling toy on the desktop.
#include <QApplication>
#include <cstdio>
#include <cstdlib>

#include "ui/artwork.h"
#include "ui/clip_player.h"
#include "ui/program.h"

namespace {

bool HasDisplay() {
  auto set = [](const char* name) {
    const char* value = std::getenv(name);
    return value && *value;
  };
  return set("QT_QPA_PLATFORM") || set("DISPLAY") || set("WAYLAND_DISPLAY");
}

}  // namespace

int main(int argc, char* argv[]) {
  // Without a display Qt would abort with a long message; say it in one line.
  if (!HasDisplay()) {
    std::fputs("tuvo: no display found; set DISPLAY or run under a desktop session\n", stderr);
    return 1;
  }
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("tuvo"));
  QApplication::setQuitOnLastWindowClosed(false);
  QApplication::setWindowIcon(tuvo::ui::FlagIcon());

  tuvo::ui::Program program(tuvo::ui::ClipPlayer::DefaultSoundFolders());
  QObject::connect(&program, &tuvo::ui::Program::finished, &app, [](int code) { QApplication::exit(code); });
  program.start();
  return QApplication::exec();
}
