/*
 * Builds the splash and farewell windows from the art layout tables. Build gives a window its
 * size, caption and font, puts a group box frame in it, and fills the frame with labels, a
 * stretched face picture and a button, returning that button. Both windows centre themselves and
 * put the focus on that button through ShowCentred. The splash takes its button, any key or a
 * close as a dismissal; the farewell takes its button, Return, Enter, Escape or a close. Each
 * emits its signal once, guarded by a flag, since a click and a close can both arrive.
 */
#include "desktop/dialogs/splash_and_farewell.h"

#include <QCloseEvent>
#include <QFont>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>

#include "art/artwork.h"
#include "art/dialog_layout.h"
#include "art/face_layout.h"
#include "desktop/placement/window_place.h"

namespace tuvo::desktop {
namespace {

// The length is passed with the data, so the view needs no terminating null.
QString Latin1Name(std::string_view name) {
  return QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size()));
}

QFont FontOf(const art::Face& face) {
  QFont font(Latin1Name(face.family));
  font.setPointSizeF(face.points);
  font.setBold(face.bold);
  return font;
}

// Layout rectangles are kept in twips; art::TwipsRect makes the QRect that widgets are placed
// with.
QRect RectOf(const art::Twips& twips) { return art::TwipsRect(twips.left, twips.top, twips.width, twips.height); }

// Left, and any value outside the enum, ends at AlignLeft after the switch.
Qt::Alignment AlignmentOf(art::Align align) {
  switch (align) {
    case art::Align::Right:
      return Qt::AlignRight;
    case art::Align::Centre:
      return Qt::AlignHCenter;
    case art::Align::Left:
      break;
  }
  return Qt::AlignLeft;
}

QLabel* Label(QWidget* parent, const art::DialogItem& item) {
  auto* label = new QLabel(QString::fromStdString(art::DialogText(item)), parent);
  label->setObjectName(Latin1Name(item.name));
  label->setGeometry(RectOf(item.rect));
  label->setFont(FontOf(item.face));
  // AlignTop keeps text that wraps anchored to the item's top edge instead of QLabel's default
  // vertical centring.
  label->setAlignment(AlignmentOf(item.align) | Qt::AlignTop);
  // Without a colour the label keeps the palette it inherits from the frame.
  if (item.colour) {
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, QColor(item.colour->red, item.colour->green, item.colour->blue));
    label->setPalette(palette);
  }
  return label;
}

// The toy's face, stretched to the item's rectangle, cut to the case's outline.
QLabel* Picture(QWidget* parent, const art::DialogItem& item) {
  auto* picture = new QLabel(parent);
  picture->setObjectName(Latin1Name(item.name));
  const QRect rect = RectOf(item.rect);
  picture->setGeometry(rect);
  // The screen's device pixel ratio goes with the size, and scaled contents stretch the image to
  // the rectangle.
  picture->setPixmap(QPixmap::fromImage(art::FacePicture(rect.size(), parent->devicePixelRatioF())));
  picture->setScaledContents(true);
  return picture;
}

QPushButton* Button(QWidget* parent, const art::DialogItem& item) {
  auto* button = new QPushButton(QString::fromStdString(art::DialogText(item)), parent);
  button->setObjectName(Latin1Name(item.name));
  button->setGeometry(RectOf(item.rect));
  button->setFont(FontOf(item.face));
  // Default and auto-default let Return and Enter press the button; StrongFocus lets it take the
  // focus by Tab or click.
  button->setDefault(true);
  button->setAutoDefault(true);
  button->setFocusPolicy(Qt::StrongFocus);
  return button;
}

// Lays `window` out as `layout` says: its size, caption, face and frame, and
// the items in the frame in the table's order (the tab order). Returns the
// window's button.
QPushButton* Build(QWidget* window, const art::DialogLayout& layout) {
  window->setObjectName(Latin1Name(layout.name));
  window->setWindowTitle(QString::fromUtf8(layout.title.data(), static_cast<qsizetype>(layout.title.size())));
  window->setFixedSize(RectOf(layout.size).size());
  window->setFont(FontOf(layout.font));
  // The items are the frame's children, so their rectangles are relative to the frame, not to the
  // window.
  auto* frame = new QGroupBox(window);
  frame->setObjectName(QStringLiteral("Frame1"));
  frame->setGeometry(RectOf(layout.frame));
  QPushButton* button = nullptr;
  for (const art::DialogItem& item : layout.items) {
    switch (item.kind) {
      case art::ItemKind::Label:
        Label(frame, item);
        break;
      case art::ItemKind::Picture:
        Picture(frame, item);
        break;
      case art::ItemKind::Button:
        // With several button items, the last one is returned.
        button = Button(frame, item);
        break;
    }
  }
  return button;
}

// Moving before showing lets the window first appear at the centre; raising and activating come
// before the focus so that the focus lands in the active window.
void ShowCentred(QWidget* window, QPushButton* focus) {
  MoveToScreenCentre(*window);
  window->show();
  window->raise();
  window->activateWindow();
  focus->setFocus(Qt::OtherFocusReason);
}

}  // namespace

// Registers each family's list of substitutes from art::kFaceSubstitutes with QFont.
void InstallFontSubstitutes() {
  for (const art::FaceSubstitutes& face : art::kFaceSubstitutes) {
    QStringList substitutes;
    for (const std::string_view name : face.substitutes) substitutes << Latin1Name(name);
    QFont::insertSubstitutions(Latin1Name(face.family), substitutes);
  }
}

SplashWindow::SplashWindow(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::MSWindowsFixedSizeDialogHint) {
  m_button = Build(this, art::kSplashLayout);
  connect(m_button, &QPushButton::clicked, this, &SplashWindow::dismiss);
  // Every key counts, even those the button would keep to itself.
  m_button->installEventFilter(this);
}

void SplashWindow::showCentred() { ShowCentred(this, m_button); }

// Accepting ShortcutOverride keeps a key from being taken as a shortcut, and returning false lets
// it reach the button as a KeyPress; the KeyPress then dismisses and is eaten, so Space or Return
// never waits for its release to click.
bool SplashWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == m_button && (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride)) {
    if (event->type() == QEvent::KeyPress) dismiss();
    event->accept();
    return event->type() == QEvent::KeyPress;
  }
  return QWidget::eventFilter(watched, event);
}

void SplashWindow::keyPressEvent(QKeyEvent* event) {
  event->accept();
  dismiss();
}

void SplashWindow::closeEvent(QCloseEvent* event) {
  event->accept();
  dismiss();
}

// The flag makes a click followed by a close, or a key followed by a click, emit dismissed only
// once.
void SplashWindow::dismiss() {
  if (m_dismissed) return;
  m_dismissed = true;
  emit dismissed();
}

FarewellWindow::FarewellWindow(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::MSWindowsFixedSizeDialogHint) {
  m_button = Build(this, art::kFarewellLayout);
  connect(m_button, &QPushButton::clicked, this, &FarewellWindow::finish);
}

void FarewellWindow::showCentred() { ShowCentred(this, m_button); }

void FarewellWindow::keyPressEvent(QKeyEvent* event) {
  // Only these three keys act; others take QWidget's default handling. click() goes through the
  // clicked signal to finish, as a mouse click does.
  switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
      event->accept();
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

// Guarded as the splash's dismiss is, so a click and a later close emit finished once.
void FarewellWindow::finish() {
  if (m_finished) return;
  m_finished = true;
  emit finished();
}

}  // namespace tuvo::desktop
