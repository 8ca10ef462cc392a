/*
 * Builds the toy's non-modal information windows: the keyboard key list, the About window and the
 * list of problems in a refused word list. Each one derives from InfoWindow, whose layout holds a
 * stretch and a Close button; the subclasses insert their own widgets at the top, ahead of both.
 * showBeside sizes a hidden window to its text and places it next to the toy before showing it.
 * KeyboardRows, KeptPlacesNow and LicenceSummary supply the text that the windows show.
 */
#include "ui/info_windows.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QSettings>
#include <QStandardPaths>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "app/toy_keys.h"
#include "ui/keyboard_map.h"

#ifndef TUVO_VERSION
#error "TUVO_VERSION must be defined by the build"
#endif

namespace tuvo::ui {
namespace {

// The gap between the toy and a window put beside it.
constexpr int kGap = 12;

// The key's label as printed on the toy.
QString FaceLabel(Key key) {
  // KeyLetter returns 0 for a key that is no letter, so such keys fall through to the switch; a
  // key the switch does not list gets an empty label.
  if (const char letter = KeyLetter(key)) return QString(QLatin1Char(letter));
  switch (key) {
    case Key::Off: return QStringLiteral("OFF");
    case Key::Go: return QStringLiteral("GO");
    case Key::Replay: return QStringLiteral("REPLAY");
    case Key::Repeaet: return QStringLiteral("REPEAT");
    case Key::Clue: return QStringLiteral("CLUE");
    case Key::Word: return QStringLiteral("MYSTERY WORD");
    case Key::Code: return QStringLiteral("SECRET CODE");
    case Key::Letter: return QStringLiteral("LETTER");
    case Key::Sayit: return QStringLiteral("SAY IT");
    case Key::On: return QStringLiteral("ON");
    case Key::Erase: return QStringLiteral("ERASE");
    case Key::Enter: return QStringLiteral("ENTER");
    default: return {};
  }
}

QLabel* TextLabel(const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setWordWrap(true);
  // Selectable, so that the text can be marked and copied.
  label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  return label;
}

}  // namespace

InfoWindow::InfoWindow(const QString& name, const QString& title, QWidget* parent) : QDialog(parent) {
  setObjectName(name);
  setWindowTitle(title);
  setModal(false);
  m_body = new QVBoxLayout(this);
  // Room to spare goes under the text, not between its paragraphs.
  m_body->addStretch(1);
  // Close rejects the dialog, which hides it.
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  m_body->addWidget(buttons);
}

void InfoWindow::showBeside(const QWidget* toy) {
  // Size and place are set only while the window is hidden, so showing it again keeps it where the
  // user moved it.
  if (!isVisible()) {
    // As tall as the text needs at the window's width: wrapped paragraphs
    // would otherwise be measured at a narrower width than they get.
    const int width = std::max(sizeHint().width(), minimumWidth());
    resize(width, layout()->hasHeightForWidth() ? layout()->totalHeightForWidth(width) : sizeHint().height());
    QScreen* screen = toy && toy->screen() ? toy->screen() : QGuiApplication::primaryScreen();
    if (screen) {
      const QRect area = screen->availableGeometry();
      // Before the first show the frame is not known yet, so the bare size takes its place.
      const QRect frame = frameGeometry().isValid() ? frameGeometry() : QRect(QPoint(), size());
      QRect place(QPoint(0, 0), frame.size());
      place.moveCenter(area.center());
      if (toy && toy->isVisible()) {
        const QRect at = toy->frameGeometry();
        // The window's top lines up with the toy's top, clamped so that its bottom stays inside
        // the available area; if the window is taller than the area, its top goes to the area's
        // top.
        place.moveTop(std::clamp(at.top(), area.top(), std::max(area.top(), area.bottom() - place.height())));
        // The window goes right of the toy if it fits, else left, else it stays centred across the
        // screen. With an area from 0 to 1919, a toy frame from 1000 to 1500 and a window 500
        // wide: 1500 + 12 + 500 = 2012 is past 1919, but 1000 - 12 - 500 = 488 is inside, so the
        // window's right edge goes to 988.
        if (at.right() + kGap + place.width() <= area.right()) {
          place.moveLeft(at.right() + kGap);
        } else if (at.left() - kGap - place.width() >= area.left()) {
          place.moveRight(at.left() - kGap);
        }
      }
      move(place.topLeft());
    }
  }
  show();
  // raise and activateWindow bring a window that is already open to the front.
  raise();
  activateWindow();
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
  // Each row is one text line high plus a small margin, as word wrap is off.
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
  // The minimum width follows the resized columns, so no column is cut off.
  m_table->setMinimumWidth(m_table->horizontalHeader()->length() + 2 * m_table->frameWidth() + 24);
  // Inserted at 0 and 1, ahead of InfoWindow's stretch and Close button.
  body()->insertWidget(0, intro);
  body()->insertWidget(1, m_table);
}

QList<KeyboardRow> KeyboardRows() {
  QList<KeyboardRow> rows;
  rows.append({QStringLiteral("A to Z"), QObject::tr("the letter keys (with Shift or without)")});
  for (Key key : AllKeys()) {
    // The first row covers the letter keys; keys with no keyboard name have nothing to list.
    if (KeyLetter(key)) continue;
    QString keys = KeyboardKeyName(key);
    if (keys.isEmpty()) continue;
    if (key == Key::Enter) keys += QObject::tr(", keypad Enter");
    // FaceLabel has no label for Key::Comma, so its row names the apostrophe instead.
    rows.append({keys, key == Key::Comma ? QObject::tr("the apostrophe") : FaceLabel(key)});
  }
  rows.append({QObject::tr("Tab, Shift+Tab"), QObject::tr("go from key to key on the toy (past OFF); Space presses it")});
  rows.append({QObject::tr("Ctrl+plus, Ctrl+minus"), QObject::tr("make the toy bigger, smaller")});
  rows.append({QObject::tr("Ctrl+0"), QObject::tr("the toy at its first size")});
  rows.append({QObject::tr("Ctrl+O"), QObject::tr("open a word list")});
  rows.append({QObject::tr("Menu, Shift+F10"), QObject::tr("the menu (a right click on the toy opens it too)")});
  rows.append({QObject::tr("F1"), QObject::tr("this list")});
  return rows;
}

KeptPlaces KeptPlacesNow() {
  const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
  const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
  // Each path is worked out from the platform's standard locations at call time, and nothing is
  // created here. The settings entry is whatever QSettings for organisation and application "tuvo"
  // reports as its store.
  return {QDir(data).filePath(QStringLiteral("tuvo/players")),
          QSettings(QStringLiteral("tuvo"), QStringLiteral("tuvo")).fileName(),
          QDir(cache).filePath(QStringLiteral("tuvo/words"))};
}

QString LicenceSummary() {
  return QObject::tr(
      "TUVO's code, artwork and sounds are under the PolyForm Noncommercial License 1.0.0 "
      "(PolyForm-Noncommercial-1.0.0): anyone may use, change and share them for any "
      "noncommercial purpose; schools and charities count as noncommercial. "
      "The display font, DSEG, is under the SIL Open Font License 1.1 (OFL-1.1).");
}

AboutWindow::AboutWindow(QWidget* parent) : InfoWindow(QStringLiteral("about"), tr("About TUVO"), parent) {
  auto* heading = new QHBoxLayout;
  auto* icon = new QLabel(this);
  icon->setPixmap(QApplication::windowIcon().pixmap(64, 64));
  icon->setAccessibleName(tr("TUVO's icon"));
  heading->addWidget(icon, 0, Qt::AlignTop);
  // The title is rich text, which QLabel recognises by its tags; text() strips them again.
  auto* title = TextLabel(tr("<b style=\"font-size:large\">TUVO Speller</b><br>Version %1<br>"
                             "A talking spelling toy on your screen.")
                              .arg(QStringLiteral(TUVO_VERSION)),
                          this);
  title->setObjectName(QStringLiteral("aboutTitle"));
  heading->addWidget(title, 1);
  body()->insertLayout(0, heading);

  const KeptPlaces kept = KeptPlacesNow();
  // The name and text of each paragraph under the heading, in the order they are shown.
  const struct {
    const char* name;
    QString text;
  } parts[] = {
      {"aboutLicence", LicenceSummary()},
      {"aboutCredits",
       tr("Made by the TUVO team: code, pictures and voice, with thanks to every player who tried it. "
          "The voice is made with the flite speech synthesiser; the display's lettering is the DSEG font "
          "by Keshikan. Built with Qt %1.")
           .arg(QString::fromLatin1(qVersion()))},
      {"aboutPlaces",
       tr("Players' records are kept in %1.\nSettings (the toy's size and place) are kept in %2.\n"
          "Voices made for your own words are kept in %3; deleting that folder is always safe.")
           .arg(QDir::toNativeSeparators(kept.records), QDir::toNativeSeparators(kept.settings),
                QDir::toNativeSeparators(kept.words))},
  };
  // Paragraphs go in from index 1, after the heading row and before the stretch and the Close
  // button.
  int at = 1;
  // m_labels holds the title first and the paragraphs after it, the order in which text() joins
  // them.
  m_labels << title;
  for (const auto& part : parts) {
    QLabel* label = TextLabel(part.text, this);
    label->setObjectName(QString::fromLatin1(part.name));
    // Plain text, so that a path with '<' or '&' shows as written and the line breaks in the
    // places paragraph stay breaks.
    label->setTextFormat(Qt::PlainText);
    body()->insertWidget(at++, label);
    m_labels << label;
  }
  setMinimumWidth(460);
}

QString AboutWindow::text() const {
  QStringList texts;
  for (const QLabel* label : m_labels) {
    QString text = label->text();
    // Rich labels lose their markup: "<br>" becomes a newline and every other tag is removed, so
    // the title reads as three lines: "TUVO Speller", the version and the tagline.
    if (label->textFormat() != Qt::PlainText) {
      text.replace(QLatin1String("<br>"), QLatin1String("\n"));
      text.remove(QRegularExpression(QStringLiteral("<[^>]*>")));
    }
    texts << text;
  }
  // Labels are joined by single newlines, with the title's own lines kept.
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

// One problem to a line; problems() splits them apart again.
void ListProblemsWindow::setProblems(const QStringList& lines) { m_view->setPlainText(lines.join(QLatin1Char('\n'))); }

QStringList ListProblemsWindow::problems() const {
  // Empty lines are dropped, so an empty view gives an empty list rather than one empty string.
  return m_view->toPlainText().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

}  // namespace tuvo::ui
