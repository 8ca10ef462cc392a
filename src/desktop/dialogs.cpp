/*
 * Builds the fixed-size splash and farewell windows, placing every widget by TwipsRect coordinates
 * inside one group frame. Small helpers make the labels, the face picture, the frame and the one
 * default button. Each window is shown centred with focus on its button. The splash is dismissed
 * by a click, any key or a close. The farewell ends on its button, Return, Enter, Escape or a
 * close. A flag in each window lets its signal be emitted at most once. InstallFontSubstitutes
 * maps the faces the forms name onto the listed free faces, for fonts resolved after it runs.
 */
#include "desktop/dialogs.h"

#include <QCloseEvent>
#include <QFont>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>

#include "art/artwork.h"
#include "art/face_layout.h"
#include "desktop/window_place.h"

namespace tuvo::ui {
namespace {

// Point sizes are fractional, such as 8.25.
QFont Face(const char* family, double points, bool bold) {
  QFont font(QString::fromLatin1(family));
  font.setPointSizeF(points);
  font.setBold(bold);
  return font;
}

// Built once, on the first call, and shared by every later caller.
const QFont& DefaultFont() {
  static const QFont font = Face("MS Sans Serif", 8.25, false);
  return font;
}

// AlignTop is always added, so text that wraps starts at the top of its rect. The default, invalid
// colour leaves the label's palette untouched.
QLabel* Label(QWidget* parent, const char* name, QRect rect, const QString& text, const QFont& font,
              Qt::Alignment alignment, QColor colour = QColor()) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(QString::fromLatin1(name));
  label->setGeometry(rect);
  label->setFont(font);
  label->setAlignment(alignment | Qt::AlignTop);
  if (colour.isValid()) {
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
  }
  return label;
}

// The toy's face, stretched to `rect`, cut to the case's outline.
QLabel* Picture(QWidget* parent, const char* name, QRect rect) {
  auto* picture = new QLabel(parent);
  picture->setObjectName(QString::fromLatin1(name));
  picture->setGeometry(rect);
  // The image is asked for at the rect's size and the parent's device pixel ratio;
  // setScaledContents stretches it to the label if the two differ.
  picture->setPixmap(QPixmap::fromImage(FacePicture(rect.size(), parent->devicePixelRatioF())));
  picture->setScaledContents(true);
  return picture;
}

QGroupBox* Frame(QWidget* parent, QRect rect) {
  auto* frame = new QGroupBox(parent);
  frame->setObjectName(QStringLiteral("Frame1"));
  frame->setGeometry(rect);
  return frame;
}

// Default and auto-default, so Enter in the window presses it. Both windows give their button the
// same object name.
QPushButton* Button(QWidget* parent, QRect rect, const QString& text, const QFont& font) {
  auto* button = new QPushButton(text, parent);
  button->setObjectName(QStringLiteral("Command1"));
  button->setGeometry(rect);
  button->setFont(font);
  button->setDefault(true);
  button->setAutoDefault(true);
  button->setFocusPolicy(Qt::StrongFocus);
  return button;
}

// Moved before it is shown, so it appears in place. Focus is set after activation, so the button
// takes the keyboard.
void ShowCentred(QWidget* window, QPushButton* focus) {
  MoveToScreenCentre(*window);
  window->show();
  window->raise();
  window->activateWindow();
  focus->setFocus(Qt::OtherFocusReason);
}

}  // namespace

void InstallFontSubstitutes() {
  QFont::insertSubstitutions(QStringLiteral("Arial"), {QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")});
  QFont::insertSubstitutions(QStringLiteral("Verdana"), {QStringLiteral("DejaVu Sans"), QStringLiteral("Liberation Sans")});
  QFont::insertSubstitutions(QStringLiteral("MS Sans Serif"),
                             {QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")});
}

SplashWindow::SplashWindow(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::MSWindowsFixedSizeDialogHint) {
  setObjectName(QStringLiteral("frmSplash"));
  // No caption; a blank keeps the system from putting the program's name there.
  setWindowTitle(QStringLiteral(" "));
  // Only the size of the twips rect matters here; the origin is zero.
  setFixedSize(TwipsRect(0, 0, 7305, 4545).size());
  setFont(DefaultFont());

  QGroupBox* frame = Frame(this, TwipsRect(120, 0, 7080, 4410));
  const auto left = Qt::AlignLeft;
  const auto right = Qt::AlignRight;
  const auto centre = Qt::AlignHCenter;
  Label(frame, "lblLicenseTo", TwipsRect(3480, 240, 3495, 255), tr("Please read README.txt"),
        Face("Arial", 9.75, true), right);
  Label(frame, "Label1", TwipsRect(2280, 600, 3255, 375), tr("The TUVO Team"), Face("MS Sans Serif", 18, true), left);
  Label(frame, "Label3", TwipsRect(2280, 1080, 4695, 615), tr("TUVO Speller"), Face("Verdana", 20.25, true), left,
        QColor(255, 0, 0));
  Label(frame, "Label2", TwipsRect(2280, 1680, 1215, 255), tr("Simulator"), Face("Arial", 11.25, true), left);
  // The version label keeps its right edge and has room to the left, so a
  // wider substitute face shows the whole text without measuring it first.
  Label(frame, "lblVersion", TwipsRect(2280, 1800, 3600 + 3315 - 2280, 285), tr("Version: Public Release 1.0.0"),
        Face("Arial", 12, true), right);
  Label(frame, "lblCopyright", TwipsRect(5040, 2160, 1935, 255), tr("\u00A9 2024 the TUVO team"),
        Face("Arial", 8.25, false), right);
  m_button = Button(frame, TwipsRect(2880, 2280, 1455, 735), tr("Lets Go!"), Face("Verdana", 8.25, true));
  Picture(frame, "imgLogo", TwipsRect(240, 555, 1815, 2625));
  Label(frame, "lblWarning1", TwipsRect(120, 3360, 6855, 315), tr("This simulator is free: share it with anyone,"),
        Face("Arial", 12, true), centre);
  Label(frame, "lblWarning0", TwipsRect(120, 3720, 6855, 315), tr("at home, at school or in a classroom,"),
        Face("Arial", 12, true), centre);
  Label(frame, "lblWarning2", TwipsRect(120, 4080, 6855, 315), tr("as long as nobody pays for it."),
        Face("Arial", 12, true), centre);

  // The filter sees the button's keys before the button does, so even Space and Enter go through
  // the filter rather than the button's own handling.
  connect(m_button, &QPushButton::clicked, this, &SplashWindow::dismiss);
  // Every key counts, even those the button would keep to itself.
  m_button->installEventFilter(this);
}

void SplashWindow::showCentred() { ShowCentred(this, m_button); }

// A ShortcutOverride is accepted but not consumed, so the key is not taken as a shortcut and comes
// back as a KeyPress. The KeyPress is then consumed and dismisses the splash.
bool SplashWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == m_button && (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride)) {
    if (event->type() == QEvent::KeyPress) dismiss();
    event->accept();
    return event->type() == QEvent::KeyPress;
  }
  return QWidget::eventFilter(watched, event);
}

// Keys sent to the window itself, not to the button, dismiss it as well.
void SplashWindow::keyPressEvent(QKeyEvent* event) {
  event->accept();
  dismiss();
}

// Closing from the title bar counts as dismissing, and the close goes ahead.
void SplashWindow::closeEvent(QCloseEvent* event) {
  event->accept();
  dismiss();
}

// A click followed by a close, or several key presses, still emits dismissed only once.
void SplashWindow::dismiss() {
  if (m_dismissed) return;
  m_dismissed = true;
  emit dismissed();
}

FarewellWindow::FarewellWindow(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::MSWindowsFixedSizeDialogHint) {
  setObjectName(QStringLiteral("Form2"));
  setWindowTitle(tr("Final Words"));
  setFixedSize(TwipsRect(0, 0, 5175, 4440).size());
  const QFont& font = DefaultFont();
  setFont(font);

  QGroupBox* frame = Frame(this, TwipsRect(120, 120, 4935, 4215));
  const auto left = Qt::AlignLeft;
  const auto right = Qt::AlignRight;
  const auto centre = Qt::AlignHCenter;
  const QFont notice = Face("MS Sans Serif", 9.75, true);
  Label(frame, "Label1", TwipsRect(120, 240, 4695, 375), tr("TUVO, the talking speller"), Face("Verdana", 12, true),
        centre);
  Label(frame, "Label2", TwipsRect(120, 600, 4695, 255), tr("Written in C++ with Qt, voiced by a speech synthesiser."),
        font, centre);
  Label(frame, "Label3", TwipsRect(240, 960, 615, 255), tr("Credits:"), font, right);
  Label(frame, "Label4", TwipsRect(960, 960, 1575, 255), tr("the TUVO team"), font, left);
  Label(frame, "Label5", TwipsRect(960, 1200, 2415, 255), tr("code, pictures and voice"), font, left);
  Label(frame, "Label6", TwipsRect(960, 1440, 2415, 255), tr("and every player who tried it"), font, left);
  Label(frame, "Label7", TwipsRect(120, 1800, 735, 255), tr("Words:"), font, right);
  Label(frame, "Label9", TwipsRect(960, 1800, 1815, 255), tr("142 to spell"), font, left);
  Label(frame, "Label8", TwipsRect(960, 2040, 2175, 255), tr("in four levels, A to D"), font, left);
  Label(frame, "Label10", TwipsRect(360, 2520, 3015, 255), tr("Come back soon and keep on spelling!"), font, left);
  Label(frame, "S", TwipsRect(120, 2880, 4695, 255), tr("TUVO is a simulation made for fun."), notice, centre);
  Label(frame, "Label11", TwipsRect(120, 3120, 4695, 255), tr("It is not connected with any toy maker."), notice,
        centre);
  Picture(frame, "Image1", TwipsRect(3480, 960, 1245, 1650));
  m_button = Button(frame, TwipsRect(1080, 3600, 2535, 495), tr("OK let me out now!"), font);

  connect(m_button, &QPushButton::clicked, this, &FarewellWindow::finish);
}

void FarewellWindow::showCentred() { ShowCentred(this, m_button); }

// Only these three keys press the button; all other keys get QWidget's usual handling.
void FarewellWindow::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
      event->accept();
      // click() emits clicked, so the keyboard ends the window by the same path as the mouse.
      m_button->click();
      return;
    default:
      QWidget::keyPressEvent(event);
  }
}

void FarewellWindow::closeEvent(QCloseEvent* event) {
  event->accept();
  finish();
}

// Guards against the button and a close both emitting finished.
void FarewellWindow::finish() {
  if (m_finished) return;
  m_finished = true;
  emit finished();
}

}  // namespace tuvo::ui
