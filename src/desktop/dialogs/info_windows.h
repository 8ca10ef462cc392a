#pragma once

#include <QDialog>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>

class QLabel;
class QPlainTextEdit;
class QTableWidget;
class QVBoxLayout;

namespace tuvo::desktop {

// Shows a window of the program beside `toy` where the screen has room (over
// it where not; in the screen's middle without a toy), made no larger than
// the screen's free area, raised and with the focus. A window already shown
// stays where it is.
void ShowBeside(QWidget& window, const QWidget* toy);

// A small window of the program that tells something and asks nothing: it
// never blocks the toy (it is shown, never run), Escape or its Close button
// hides it, and showing it again brings the same window to the front.
class InfoWindow : public QDialog {
  Q_OBJECT
 public:
  // Shows the window beside `toy` where the screen has room (over it where
  // not), raised and with the focus.
  void showBeside(const QWidget* toy);

 protected:
  InfoWindow(const QString& name, const QString& title, QWidget* parent);
  QVBoxLayout* body() const { return m_body; }

 private:
  QVBoxLayout* m_body = nullptr;
};

// One line of the keyboard map: the keys, and what they press or do.
struct KeyboardRow {
  QString keys;
  QString does;
};

// "Keyboard keys": which keyboard key presses which of the toy's keys, and
// the program's own keys. F1 shows it.
class KeyboardKeysWindow : public InfoWindow {
  Q_OBJECT
 public:
  explicit KeyboardKeysWindow(const QList<KeyboardRow>& rows, QWidget* parent = nullptr);
  QTableWidget* table() const { return m_table; }

 private:
  QTableWidget* m_table = nullptr;
};

// What the keyboard-keys window lists, from the keyboard map: the toy's keys
// first, then the program's own.
QList<KeyboardRow> KeyboardRows();

// Where the program keeps what it writes, as shown in "About".
struct KeptPlaces {
  QString records;   // the players' records folder
  QString settings;  // the settings file
  QString words;     // the voices made for own words (a cache)
};
KeptPlaces KeptPlacesNow();

// The licence in a few lines, as the About window says it.
QString LicenceSummary();

// "About TUVO": the version, the licence, who made it and with what, and
// where the records and settings are kept.
class AboutWindow : public InfoWindow {
  Q_OBJECT
 public:
  explicit AboutWindow(QWidget* parent = nullptr);
  // The window's whole text, as a screen reader or a test reads it.
  QString text() const;
  // The line about the player's class ("Class records last sent ..."); none
  // for a player in no class.
  void setClassStatus(const QString& line);

 private:
  QList<QLabel*> m_labels;
  QLabel* m_classStatus = nullptr;
};

// Why a word list was not used, in the very lines written to standard error,
// one a line. Shown for a list dropped on the toy or opened from the menu.
class ListProblemsWindow : public InfoWindow {
  Q_OBJECT
 public:
  explicit ListProblemsWindow(QWidget* parent = nullptr);
  // Replaces what the window shows with `lines`.
  void setProblems(const QStringList& lines);
  QStringList problems() const;
  QPlainTextEdit* view() const { return m_view; }

 private:
  QPlainTextEdit* m_view = nullptr;
};

// The program's small windows beside the toy window, each made the first
// time it is shown and going with the toy window (its child, as they are):
// "Keyboard keys", "About", a refused list's problems, a message, and a
// window made elsewhere, such as a player's progress. None ever blocks the toy.
class SideWindows : public QObject {
  Q_OBJECT
 public:
  explicit SideWindows(QWidget& toy);

  void showKeyboardKeys();
  void showAbout();
  void showListProblems(const QStringList& lines);
  void hideListProblems();
  // Shows `window` as a window of the toy's: the desktop keeps it with the
  // toy, and a tiling compositor floats it beside the toy rather than giving
  // it the screen.
  void showOwn(QWidget& window);
  // Says `message` in a small window that does not stop the toy; nothing
  // for an empty message.
  void tell(const QString& message);
  // Says `message` as tell() does, but leaves the focus with the toy: for
  // news that comes while the child plays (such as the record's), whose
  // typing must go on reaching the toy, and whose Enter must not close it.
  // Said while the toy window is hidden (behind the splash), it waits to be
  // shown beside it.
  void tellInPassing(const QString& message);
  // Says in passing that the word list at `path` is in use, with what its
  // reading found worth knowing (`warnings`, as written to standard error);
  // nothing when there are no warnings.
  void tellListWarnings(const QString& path, const QStringList& warnings);
  // About's line on the player's class ("" for none), kept for when About opens.
  void setClassStatus(const QString& line);

  // The windows, once shown.
  KeyboardKeysWindow* keyboardKeys() const { return m_keyboardKeys; }
  AboutWindow* about() const { return m_about; }
  ListProblemsWindow* listProblems() const { return m_listProblems; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget& m_toy;
  QStringList m_inPassing;  // told while the toy was hidden
  QString m_classStatus;
  QPointer<KeyboardKeysWindow> m_keyboardKeys;
  QPointer<AboutWindow> m_about;
  QPointer<ListProblemsWindow> m_listProblems;
};

}  // namespace tuvo::desktop
