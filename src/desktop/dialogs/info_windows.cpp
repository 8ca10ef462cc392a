/*
 * Builds the non-modal side windows (the keyboard map, About and the word-list problems) on a
 * shared InfoWindow base. That base's vertical layout ends in a stretch and a Close button, and it
 * places its window beside the toy on the toy's screen. SideWindows belongs to the toy: it makes
 * each window on first request, then reuses it. It also keeps the class status line to hand to the
 * About window whenever one exists, and shows information boxes. Messages told in passing while
 * the toy is hidden are queued and shown after the toy's next Show event.
 */
#include "desktop/dialogs/info_windows.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QStandardPaths>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <utility>

#include "toy/about.h"
#include "toy/toy_keys.h"
#include "desktop/input/program_keys.h"
#include "desktop/base/settings_file.h"

namespace tuvo::desktop {
namespace {

// The gap between the toy and a window put beside it.
constexpr int kGap = 12;

// Each byte becomes one character, and the view needs no terminating zero.
QString Latin1(std::string_view text) { return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size())); }

// Selectable by mouse and keyboard, so the text can be copied.
QLabel* TextLabel(const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setWordWrap(true);
  label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  return label;
}

}  // namespace

// The body starts as a stretch and the buttons; subclasses insert their content from index 0 so it
// lands above the stretch.
InfoWindow::InfoWindow(const QString& name, const QString& title, QWidget* parent) : QDialog(parent) {
  setObjectName(name);
  setWindowTitle(title);
  setModal(false);
  m_body = new QVBoxLayout(this);
  // Room to spare goes under the text, not between its paragraphs.
  m_body->addStretch(1);
  // Close emits rejected, and reject hides the non-modal dialog.
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  m_body->addWidget(buttons);
}

// Placement happens only while the window is hidden, so a visible window stays where the user left
// it but is still raised and activated.
void ShowBeside(QWidget& window, const QWidget* toy) {
  // Falls back to the primary screen when there is no toy or it has no screen yet.
  QScreen* screen = toy && toy->screen() ? toy->screen() : QGuiApplication::primaryScreen();
  if (!window.isVisible() && screen) {
    const QRect area = screen->availableGeometry();
    // The frame is not known before the window is first shown (its frame
    // is then its bare size): the window manager's borders and title bar are
    // allowed for as well as a guess can.
    QSize frameExtra = window.frameGeometry().size() - window.size();
    if (frameExtra.isNull()) frameExtra = QSize(8, 32);
    // Shrunk so that the window plus its frame fits the screen's available area.
    window.resize(window.size().boundedTo(area.size() - frameExtra));
    QRect place(QPoint(0, 0), window.size() + frameExtra);
    // Starts centred on the screen; it moves beside the toy only when the toy is visible.
    place.moveCenter(area.center());
    if (toy && toy->isVisible()) {
      const QRect at = toy->frameGeometry();
      // Lined up with the toy's top, but kept on screen: with the area from 0 to 1079 and a
      // 600-high place, a toy top of 700 gives clamp(700, 0, 479) = 479. The max keeps the upper
      // bound at least area.top() when the window is taller than the area.
      place.moveTop(std::clamp(at.top(), area.top(), std::max(area.top(), area.bottom() - place.height())));
      // To the right of the toy first, else to its left; if neither fits, the window stays centred
      // across the screen at the toy's height.
      if (at.right() + kGap + place.width() <= area.right()) {
        place.moveLeft(at.right() + kGap);
      } else if (at.left() - kGap - place.width() >= area.left()) {
        place.moveRight(at.left() - kGap);
      }
    }
    window.move(place.topLeft());
  }
  window.show();
  window.raise();
  window.activateWindow();
}

// Sized only while hidden, like the placement, so a window the user resized keeps its size.
void InfoWindow::showBeside(const QWidget* toy) {
  if (!isVisible()) {
    // As tall as the text needs at the window's width: wrapped paragraphs
    // would otherwise be measured at a narrower width than they get.
    const int width = std::max(sizeHint().width(), minimumWidth());
    // Without height-for-width, the size hint's height is used.
    resize(width, layout()->hasHeightForWidth() ? layout()->totalHeightForWidth(width) : sizeHint().height());
  }
  ShowBeside(*this, toy);
}

KeyboardKeysWindow::KeyboardKeysWindow(const QList<KeyboardRow>& rows, QWidget* parent)
    : InfoWindow(QStringLiteral("keyboardKeys"), tr("Keyboard keys \u2013 TUVO"), parent) {
  auto* intro = TextLabel(tr("While the toy is the active window, these keys press its keys:"), this);
  m_table = new QTableWidget(static_cast<int>(rows.size()), 2, this);
  m_table->setObjectName(QStringLiteral("keyTable"));
  m_table->setAccessibleName(tr("Keyboard keys"));
  m_table->setHorizontalHeaderLabels({tr("Keyboard"), tr("Toy key or action")});
  m_table->verticalHeader()->hide();
  m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
  m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
  m_table->setSelectionMode(QAbstractItemView::SingleSelection);
  m_table->setShowGrid(false);
  m_table->setWordWrap(false);
  // Rows are the font's height plus 6 pixels.
  m_table->verticalHeader()->setDefaultSectionSize(m_table->fontMetrics().height() + 6);
  for (int row = 0; row < rows.size(); ++row) {
    m_table->setItem(row, 0, new QTableWidgetItem(rows[row].keys));
    m_table->setItem(row, 1, new QTableWidgetItem(rows[row].does));
  }
  m_table->resizeColumnsToContents();
  m_table->horizontalHeader()->setStretchLastSection(true);
  // Tall enough for every row: the map reads without scrolling.
  int height = m_table->horizontalHeader()->sizeHint().height() + 2 * m_table->frameWidth();
  for (int row = 0; row < rows.size(); ++row) height += m_table->rowHeight(row);
  m_table->setMinimumHeight(height);
  m_table->setMinimumWidth(m_table->horizontalHeader()->length() + 2 * m_table->frameWidth() + 24);
  // Placed at the top, above the stretch and Close button left by InfoWindow.
  body()->insertWidget(0, intro);
  body()->insertWidget(1, m_table);
}

// The first row covers all the letters. Letter keys, OFF and toy keys with no keyboard key get no
// row of their own. The program's keys and Tab come after the toy keys.
QList<KeyboardRow> KeyboardRows() {
  QList<KeyboardRow> rows;
  rows.append({QObject::tr("A to Z"), QObject::tr("the letter keys (with Shift or without)")});
  for (Key key : AllKeys()) {
    if (KeyLetter(key) || key == Key::Off) continue;  // OFF's key is the program's own
    QStringList keys;
    for (const std::string_view name : KeyboardKeysOf(key)) keys << Latin1(name);
    if (keys.isEmpty()) continue;
    if (key == Key::Enter) keys.replace(keys.indexOf(QStringLiteral("Enter")), QObject::tr("keypad Enter"));
    // The Comma key is described as the apostrophe rather than by its face label.
    rows.append({keys.join(QStringLiteral(", ")), key == Key::Comma ? QObject::tr("the apostrophe") : Latin1(FaceLabel(key))});
  }
  for (const ProgramKey& key : kProgramKeys) rows.append({Latin1(key.keys), Latin1(key.what)});
  rows.append({QObject::tr("Tab, Shift+Tab"), QObject::tr("go from key to key on the toy (past OFF); Space presses it")});
  return rows;
}

// Worked out at each call from the standard locations and the settings file path.
KeptPlaces KeptPlacesNow() {
  const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
  const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
  return {QDir(data).filePath(QStringLiteral("tuvo/players")),
          SettingsFilePath(),
          QDir(cache).filePath(QStringLiteral("tuvo/words"))};
}

QString LicenceSummary() {
  // The licence as the package states it (toy/about.h), in its own words.
  return QObject::tr("TUVO's code, artwork and sounds are under the %1. %3\n%4\nIn short (SPDX): %2.")
      .arg(Latin1(about::kLicenseName), Latin1(about::kLicenseSpdx), Latin1(about::kLicenseSummary),
           Latin1(about::kFontNotice));
}

AboutWindow::AboutWindow(QWidget* parent) : InfoWindow(QStringLiteral("about"), tr("About TUVO"), parent) {
  auto* heading = new QHBoxLayout;
  auto* icon = new QLabel(this);
  icon->setPixmap(QApplication::windowIcon().pixmap(64, 64));
  icon->setAccessibleName(tr("TUVO's icon"));
  heading->addWidget(icon, 0, Qt::AlignTop);
  auto* title = TextLabel(tr("<b style=\"font-size:large\">TUVO Speller</b><br>Version %1<br>"
                             "A talking spelling toy on your screen.")
                              .arg(Latin1(about::kVersion)),
                          this);
  title->setObjectName(QStringLiteral("aboutTitle"));
  heading->addWidget(title, 1);
  // The icon and title row goes first, at index 0.
  body()->insertLayout(0, heading);

  const KeptPlaces kept = KeptPlacesNow();
  const struct {
    const char* name;
    QString text;
  } parts[] = {
      {"aboutLicence", LicenceSummary()},
      {"aboutCredits",
       tr("Made by the TUVO team: code, pictures and voice, with thanks to every player who tried it. "
          "The voice is made with the flite speech synthesiser. Built with Qt %1.")
           .arg(QString::fromLatin1(qVersion()))},
      {"aboutPlaces",
       tr("Players' records are kept in %1.\nSettings (the toy's size and place) are kept in %2.\n"
          "Voices made for your own words are kept in %3; deleting that folder is always safe.")
           .arg(QDir::toNativeSeparators(kept.records), QDir::toNativeSeparators(kept.settings),
                QDir::toNativeSeparators(kept.words))},
  };
  // The parts, then the class status, are inserted after the heading in order, all above the
  // stretch.
  int at = 1;
  // The order of m_labels is the order text() joins them in; only the title is rich text.
  m_labels << title;
  for (const auto& part : parts) {
    QLabel* label = TextLabel(part.text, this);
    label->setObjectName(QString::fromLatin1(part.name));
    // Plain text, so paths are shown exactly as they are.
    label->setTextFormat(Qt::PlainText);
    body()->insertWidget(at++, label);
    m_labels << label;
  }
  m_classStatus = TextLabel(QString(), this);
  m_classStatus->setObjectName(QStringLiteral("aboutClass"));
  m_classStatus->setTextFormat(Qt::PlainText);
  // Stays hidden until setClassStatus gives a non-empty line.
  m_classStatus->hide();
  body()->insertWidget(at++, m_classStatus);
  setMinimumWidth(460);
}

// Removing and re-adding keeps the status in m_labels at most once and always last, and only while
// it has text.
void AboutWindow::setClassStatus(const QString& line) {
  m_classStatus->setText(line);
  m_classStatus->setVisible(!line.isEmpty());
  m_labels.removeAll(m_classStatus);
  if (!line.isEmpty()) m_labels << m_classStatus;
}

// Rich text is flattened: "<br>" becomes a newline first, then the other tags are dropped, so
// "<b>TUVO Speller</b><br>Version 1" reads "TUVO Speller\nVersion 1". The labels are joined with
// newlines.
QString AboutWindow::text() const {
  QStringList texts;
  for (const QLabel* label : m_labels) {
    QString text = label->text();
    if (label->textFormat() != Qt::PlainText) {
      text.replace(QLatin1String("<br>"), QLatin1String("\n"));
      text.remove(QRegularExpression(QStringLiteral("<[^>]*>")));
    }
    texts << text;
  }
  return texts.join(QLatin1Char('\n'));
}

ListProblemsWindow::ListProblemsWindow(QWidget* parent)
    : InfoWindow(QStringLiteral("listProblems"), tr("Word list not used \u2013 TUVO"), parent) {
  auto* intro = TextLabel(tr("TUVO did not take this word list and keeps the words it had. "
                             "Mend these lines and try the file again:"),
                          this);
  m_view = new QPlainTextEdit(this);
  m_view->setObjectName(QStringLiteral("problems"));
  m_view->setAccessibleName(tr("What is wrong with the word list"));
  m_view->setReadOnly(true);
  // Each problem is a paragraph of its own, wrapped to be read whole.
  m_view->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  m_view->setMinimumSize(600, 160);
  body()->insertWidget(0, intro);
  body()->insertWidget(1, m_view);
}

void ListProblemsWindow::setProblems(const QStringList& lines) { m_view->setPlainText(lines.join(QLatin1Char('\n'))); }

// Empty lines are dropped: setProblems({"a", "", "b"}) reads back as {"a", "b"}.
QStringList ListProblemsWindow::problems() const {
  return m_view->toPlainText().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// Parented to the toy, so it goes when the toy does; the filter watches the toy for Show events.
SideWindows::SideWindows(QWidget& toy) : QObject(&toy), m_toy(toy) { m_toy.installEventFilter(this); }

bool SideWindows::eventFilter(QObject* watched, QEvent* event) {
  // Always returns false, so the toy still gets every event.
  if (watched == &m_toy && event->type() == QEvent::Show && !m_inPassing.isEmpty()) {
    // Once the toy is in its place, for the messages to go beside it.
    QTimer::singleShot(0, this, [this] {
      for (const QString& message : std::exchange(m_inPassing, {})) tellInPassing(message);
    });
  }
  return false;
}

void SideWindows::showKeyboardKeys() {
  // Made, and its rows gathered, only on the first request; later calls reuse it.
  if (!m_keyboardKeys) m_keyboardKeys = new KeyboardKeysWindow(KeyboardRows(), &m_toy);
  m_keyboardKeys->showBeside(&m_toy);
}

// Kept even when no About window exists yet; showAbout passes it on.
void SideWindows::setClassStatus(const QString& line) {
  m_classStatus = line;
  if (m_about) m_about->setClassStatus(line);
}

void SideWindows::showAbout() {
  if (!m_about) m_about = new AboutWindow(&m_toy);
  m_about->setClassStatus(m_classStatus);
  m_about->showBeside(&m_toy);
}

void SideWindows::showListProblems(const QStringList& lines) {
  if (!m_listProblems) m_listProblems = new ListProblemsWindow(&m_toy);
  m_listProblems->setProblems(lines);
  m_listProblems->showBeside(&m_toy);
}

void SideWindows::hideListProblems() {
  if (m_listProblems) m_listProblems->hide();
}

// Reparented as a top-level window of the toy, so it is deleted with the toy and placed beside it.
void SideWindows::showOwn(QWidget& window) {
  window.setParent(&m_toy, Qt::Window);
  ShowBeside(window, &m_toy);
}

namespace {

QMessageBox* MessageBox(const QString& message, QWidget& toy) {
  // Non-modal and deleted when it closes, so several boxes may be open at once.
  auto* box = new QMessageBox(QMessageBox::Information, QObject::tr("TUVO"), message, QMessageBox::Ok, &toy);
  box->setTextFormat(Qt::PlainText);  // it quotes file names and players' names as they are
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->setWindowModality(Qt::NonModal);
  return box;
}

}  // namespace

// An empty message shows nothing; otherwise the box takes focus as it opens.
void SideWindows::tell(const QString& message) {
  if (message.isEmpty()) return;
  MessageBox(message, m_toy)->show();
}

// Shown without activating, so the keyboard stays with the toy; while the toy is hidden the
// message waits in m_inPassing.
void SideWindows::tellInPassing(const QString& message) {
  if (message.isEmpty()) return;
  if (!m_toy.isVisible()) {
    m_inPassing << message;
    return;
  }
  QMessageBox* box = MessageBox(message, m_toy);
  box->setAttribute(Qt::WA_ShowWithoutActivating);
  box->show();
}

// No box when there are no warnings; the path is quoted as given.
void SideWindows::tellListWarnings(const QString& path, const QStringList& warnings) {
  if (warnings.isEmpty()) return;
  tellInPassing(
      tr("TUVO plays the words of %1. Worth knowing about this list:\n%2").arg(path, warnings.join(QLatin1Char('\n'))));
}

}  // namespace tuvo::desktop
