// The floor that start-up and memory are measured against: a bare Qt widgets
// window of the toy window's size, shown at once, doing nothing else.
#include <QApplication>
#include <QWidget>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QWidget window;
  window.setWindowTitle(QStringLiteral("floor"));
  window.setFixedSize(381, 535);
  window.show();
  return QApplication::exec();
}
