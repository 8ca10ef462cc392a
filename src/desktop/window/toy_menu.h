#pragma once

#include <QList>
#include <QKeySequence>
#include <QMenu>
#include <QPoint>
#include <QStringList>
#include <array>

class QAction;
class QActionGroup;

namespace tuvo::desktop {

// The toy's menu: what the program offers beyond the toy's own keys. A right
// click anywhere on the toy, the Menu key or Shift+F10 opens it. It opens
// with popup() and never waits for a choice, so it comes up at once even
// while the toy speaks; the menu only reports what was chosen, its owner acts.
//
// Every entry's shortcut works while the toy window is active, menu open or
// not: the entries are actions of that window as well.
class ToyMenu : public QMenu {
  Q_OBJECT
 public:
  enum class Entry {
    OpenWordList,
    BuiltInWords,
    ReviewMissedWords,
    Progress,
    JoinClass,
    ZoomIn,
    ZoomOut,
    ActualSize,
    KeyboardKeys,
    About,
    Quit,
  };
  static constexpr int kEntryCount = 11;

  // A menu of `window`, the toy window, that opens over it.
  explicit ToyMenu(QWidget& window);

  QAction* action(Entry entry) const { return m_actions[static_cast<int>(entry)]; }
  // "Player": who is playing; its entries come with the players' records.
  QMenu* playerMenu() const { return m_playerMenu; }
  // Fills "Player" with the player without a name, then `names`, one of
  // them checked as a radio button is: `current` ("" for the player without
  // a name), with "New player…" and "Remove player…" last. Choosing one emits
  // playerChosen, even the current one; "New player…" emits newPlayerAsked;
  // "Remove player…", greyed unless a player other than `current` is among
  // `names`, emits removePlayerAsked.
  void showPlayers(const QStringList& names, const QString& current);

  // Shows the class's lists, `lists` (id, name) as "Class: NAME" below the
  // built-in words, the one whose id is `current` checked. Choosing one
  // emits classListChosen.
  void showClassLists(const QList<QPair<QString, QString>>& lists, const QString& current);

  // Opens the menu with its top-left corner at `globalPosition` and returns at once.
  void openAt(QPoint globalPosition);
  // Opens it where a keyboard user looks: under the zone that has the focus,
  // else over the display.
  void openFromKeyboard();

  // The keys that open the menu.
  static QList<QKeySequence> openingKeys();

 signals:
  void playerChosen(const QString& name);
  void newPlayerAsked();
  void removePlayerAsked();
  void classListChosen(const QString& listId);

 private:
  QAction* add(Entry entry, const QString& text, const QList<QKeySequence>& shortcuts = {});

  QWidget& m_window;
  std::array<QAction*, kEntryCount> m_actions{};
  QMenu* m_playerMenu = nullptr;
  QActionGroup* m_players = nullptr;
  QList<QAction*> m_classLists;
};

// `text` (a file or player's name) as a menu entry shows it: every '&'
// doubled, so that none is taken for an entry's key.
QString MenuText(QString text);

}  // namespace tuvo::desktop
