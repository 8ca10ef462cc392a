#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include "desktop/players/player_removal.h"

namespace tuvo::desktop {

class ClassPusher;
class ListInUse;
class PlayerChoices;
class PlayerRecords;
class SideWindows;
class ToyWindow;

// The toy menu's entries that are the program's, wired here and nowhere else
// (the zoom and "Open word list" are the toy window's own). The windows open
// at once; the review round, a list change and a player switch act on the
// toy, so they wait their turn among its input, as keys do. A choice that
// cannot be made is said in a window beside the toy.
class ProgramMenu : public QObject {
  Q_OBJECT
 public:
  // Lives as long as `toy`, whose menu it wires. `removal` takes players
  // away (its players' folder is the one `records` keeps them in).
  ProgramMenu(ToyWindow& toy, PlayerChoices& choices, const ListInUse& list, const PlayerRecords& records,
              SideWindows& windows, PlayerRemoval removal);

  // "Join a class…" and the class's lists, with `pusher` (null: no record is
  // kept, so there is no class to join and the entry is greyed).
  void wireClass(ClassPusher* pusher);
  // Joins with `link` as pasted or given: a link that cannot be used is
  // told, saying what is wrong with it and never quoting it.
  void joinWith(const QString& link);

 signals:
  // "Quit" was chosen: the program ends as closing the toy's window ends it.
  void quitChosen();

 private:
  void wireRecordEntries();
  // Lists the players, the current one ticked, before the player menu opens.
  void fillPlayerMenu();
  // A player switch waits its turn among the toy's input.
  void choosePlayer(const QString& name);
  // Asks for a new player's name in a window that does not stop the toy.
  void askNewPlayer();
  // Asks which player to remove, in a window that does not stop the toy.
  void askRemovePlayer();
  // Removes the player in their turn among the toy's input, after any
  // player switch that waits; what cannot be done is told.
  void removePlayer(const QString& name);
  // Asks for the join link, in a window that does not show what is pasted.
  void askJoin();
  void fillClassLists();

  ToyWindow& m_toy;
  PlayerChoices& m_choices;
  const ListInUse& m_list;
  const PlayerRecords& m_records;
  SideWindows& m_windows;
  PlayerRemoval m_removal;
  QPointer<RemovePlayerDialog> m_removeDialog;
  ClassPusher* m_class = nullptr;
};

}  // namespace tuvo::desktop
