// Prints where the program puts what a test clicks, in window pixels, one a
// line, so that the end-to-end tests read it rather than copy it:
//   zone NAME LEFT TOP WIDTH HEIGHT    each key zone of the toy window
//   button WINDOW X Y                  the centre of a dialog's button
#include <QApplication>
#include <QPushButton>
#include <cstdio>

#include "app/toy_keys.h"
#include "desktop/dialogs.h"
#include "art/face_layout.h"
#include "desktop/key_zone.h"

namespace {

void PrintButton(const QWidget& window, const QPushButton& button) {
  const QPoint centre = button.mapTo(&window, button.rect().center());
  std::printf("button %s %d %d\n", qPrintable(window.objectName()), centre.x(), centre.y());
}

}  // namespace

int main(int argc, char* argv[]) {
  // The dialogs are laid out, never shown: no display is needed.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  for (const tuvo::Key key : tuvo::AllKeys()) {
    const QRect r = tuvo::ui::ZoneRect(key);
    std::printf("zone %s %d %d %d %d\n", qPrintable(tuvo::ui::KeyZone::controlName(key)), r.left(), r.top(),
                r.width(), r.height());
  }
  const tuvo::ui::SplashWindow splash;
  PrintButton(splash, *splash.button());
  const tuvo::ui::FarewellWindow farewell;
  PrintButton(farewell, *farewell.button());
  return 0;
}
