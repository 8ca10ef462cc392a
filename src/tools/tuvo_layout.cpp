// Prints where the program puts what a test clicks, in window pixels, one a
// line, so that the end-to-end tests read it rather than copy it:
//   zone NAME LEFT TOP WIDTH HEIGHT    each key zone of the toy window
//   display NAME LEFT TOP WIDTH HEIGHT the display in the toy window
//   colour NAME RED GREEN BLUE         a colour of the face ("display_lit")
//   button WINDOW X Y                  the centre of a dialog's button
//   window WINDOW WIDTH HEIGHT         a dialog's size, without a frame
//   menu WIDTH HEIGHT                  the size of the toy's menu
//   entry NAME X Y                     the centre of a menu entry, in the menu
#include <QAction>
#include <QApplication>
#include <QPushButton>
#include <cstdio>

#include "toy/toy_keys.h"
#include "desktop/dialogs/splash_and_farewell.h"
#include "art/face_layout.h"
#include "desktop/window/key_zone.h"
#include "desktop/window/toy_menu.h"

namespace {

void PrintDialog(const QWidget& window, const QPushButton& button) {
  const QPoint centre = button.mapTo(&window, button.rect().center());
  std::printf("button %s %d %d\n", qPrintable(window.objectName()), centre.x(), centre.y());
  std::printf("window %s %d %d\n", qPrintable(window.objectName()), window.width(), window.height());
}

}  // namespace

int main(int argc, char* argv[]) {
  // The dialogs are laid out, never shown: no display is needed.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  for (const tuvo::Key key : tuvo::AllKeys()) {
    const QRect r = tuvo::art::ZoneRect(key);
    std::printf("zone %s %d %d %d %d\n", qPrintable(tuvo::desktop::KeyZone::controlName(key)), r.left(), r.top(),
                r.width(), r.height());
  }
  const QRect display = tuvo::art::kDisplayRect;
  std::printf("display Display %d %d %d %d\n", display.left(), display.top(), display.width(), display.height());
  const QColor lit = tuvo::art::kDisplayLit;
  std::printf("colour display_lit %d %d %d\n", lit.red(), lit.green(), lit.blue());
  const tuvo::desktop::SplashWindow splash;
  PrintDialog(splash, *splash.button());
  const tuvo::desktop::FarewellWindow farewell;
  PrintDialog(farewell, *farewell.button());
  QWidget window;
  tuvo::desktop::ToyMenu menu(window);
  const QSize size = menu.sizeHint();
  std::printf("menu %d %d\n", size.width(), size.height());
  for (QAction* action : menu.actions()) {
    if (action->isSeparator()) continue;
    const QPoint centre = menu.actionGeometry(action).center();
    // "&Open word list…" is "Open_word_list".
    QString name = action->text().remove(QLatin1Char('&')).remove(QChar(0x2026));
    name.replace(QLatin1Char(' '), QLatin1Char('_'));
    std::printf("entry %s %d %d\n", qPrintable(name), centre.x(), centre.y());
  }
  return 0;
}
