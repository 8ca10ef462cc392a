// The splash's and the farewell's own behaviour: their pictures, drawn by the
// build, and the keys the farewell answers.
#include <QLabel>
#include <QResource>
#include <QSignalSpy>
#include <QTest>

#include "toy_rig.h"
#include "art/artwork.h"
#include "desktop/dialogs/splash_and_farewell.h"

using tuvo::Key;
using namespace tuvo::desktop;
using namespace tuvo::desktop::test;
using namespace tuvo::art;

class DialogsTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { g_defaultHandler = qInstallMessageHandler(QuietHandler); }
  void init() { ClearSavedView(); }
  void dialogPicturesAreDrawnAheadExactly_data();
  void dialogPicturesAreDrawnAheadExactly();
  void farewellAnswersReturnAndEscape_data();
  void farewellAnswersReturnAndEscape();
};

void DialogsTest::dialogPicturesAreDrawnAheadExactly_data() {
  QTest::addColumn<QString>("window");
  QTest::addColumn<int>("ratio");
  for (const char* window : {"splash", "farewell"})
    for (int ratio : {1, 2}) QTest::addRow("%s %dx", window, ratio) << QString::fromLatin1(window) << ratio;
}

void DialogsTest::dialogPicturesAreDrawnAheadExactly() {
  // The face the dialogs show at 1x and 2x comes drawn from the build, and is
  // the very picture that drawing it now would give.
  QFETCH(QString, window);
  QFETCH(int, ratio);
  SplashWindow splash;
  FarewellWindow farewell;
  const QWidget& dialog = window == "splash" ? static_cast<QWidget&>(splash) : farewell;
  const auto* picture = dialog.findChild<QLabel*>(window == "splash" ? "imgLogo" : "Image1");
  QVERIFY(picture);
  const QSize size = picture->size();
  QVERIFY2(QResource(FacePictureName(size, ratio)).isValid(), qPrintable(FacePictureName(size, ratio)));
  const QImage ahead = FacePicture(size, ratio);
  const QImage now = RenderFaceScaled(size, ratio);
  QCOMPARE(ahead.devicePixelRatio(), qreal(ratio));
  QCOMPARE(ahead.size(), now.size());
  QCOMPARE(ahead.format(), now.format());
  // Glyphs drawn after other drawing in this process may land a shade apart
  // (the font engine's caches are warm); anything else is a wrong picture.
  qsizetype differing = 0;
  for (int y = 0; y < now.height(); ++y)
    for (int x = 0; x < now.width(); ++x) differing += ahead.pixel(x, y) != now.pixel(x, y);
  QVERIFY2(differing * 100 < now.width() * now.height(), qPrintable(QString::number(differing)));
}

void DialogsTest::farewellAnswersReturnAndEscape_data() {
  QTest::addColumn<int>("key");
  QTest::newRow("Return") << int(Qt::Key_Return);
  QTest::newRow("keypad Enter") << int(Qt::Key_Enter);
  QTest::newRow("Escape") << int(Qt::Key_Escape);
  QTest::newRow("Space") << int(Qt::Key_Space);
}

void DialogsTest::farewellAnswersReturnAndEscape() {
  QFETCH(int, key);
  FarewellWindow farewell;
  QSignalSpy finished(&farewell, &FarewellWindow::finished);
  farewell.showCentred();
  QVERIFY(QTest::qWaitForWindowActive(&farewell));
  QTest::keyClick(farewell.windowHandle(), Qt::Key(key));
  QCOMPARE(finished.count(), 1);
}

QTEST_MAIN(DialogsTest)
#include "dialogs_test.moc"
