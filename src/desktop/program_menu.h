#pragma once

#include <QObject>
#include <QString>

namespace tuvo::desktop {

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
  // Lives as long as `toy`, whose menu it wires.
  ProgramMenu(ToyWindow& toy, PlayerChoices& choices, const ListInUse& list, const PlayerRecords& records,
              SideWindows& windows);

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

  ToyWindow& m_toy;
  PlayerChoices& m_choices;
  const ListInUse& m_list;
  const PlayerRecords& m_records;
  SideWindows& m_windows;
};

}  // namespace tuvo::desktop
