#pragma once

#include <QObject>
#include <QString>

#include "desktop/lists/word_list_intake.h"

namespace tuvo {
class Toy;
}

namespace tuvo::desktop {

class ClassPusher;
class ListInUse;
class PlayerRecords;
class SideWindows;

// The player's choices of who plays and with which words, from the menu, a
// dropped file or the start: each player plays their own list, a review
// round plays the words they missed, a list that cannot be used changes
// nothing. Acts on the list in use and the player's record; what it cannot
// do it says in a window beside the toy. Once OFF has closed the toy, no
// choice reaches it.
class PlayerChoices : public QObject {
  Q_OBJECT
 public:
  PlayerChoices(Toy& toy, ListInUse& list, PlayerRecords& records, SideWindows& windows, QObject* parent = nullptr);

  // Plays as `name` from now on (a new name adds the player; "" is the
  // player without a name), with the list that player used last; false, with
  // the reason in `problem`, for a name no player may have.
  bool switchPlayer(const QString& name, QString* problem);
  // A review round of the words the player missed in the last 30 days; false,
  // with the reason in `why`, when there are fewer than four.
  bool startReview(QString* why);
  // Goes back to the toy's own words, for this start and the player's next.
  void useBuiltInWords();
  // A list dropped on the toy or opened from the menu: used and remembered,
  // or, when it cannot be used, refused with the toy's beep and its problems
  // shown beside the toy.
  void useDroppedList(const tuvo::desktop::LoadedWordList& list, const QString& path);
  // The list the player used last, or the built-in words, told, if it has
  // gone bad.
  void useRememberedList();

  // The player's class (null: none is kept), whose lists the player may use.
  void setClassPusher(ClassPusher* pusher) { m_class = pusher; }
  // Plays the class's list `listId` (as fetched last) from now on, for this
  // start and the player's next; false when the class has no such list.
  bool useClassList(const QString& listId);
  // The class's lists changed: the newest goes into use after a join
  // (`useNewest`), and a class list remembered at the start once it comes.
  void takeClassLists(bool useNewest);

 signals:
  // A remembered word list could not be used (told on standard error and in
  // a window too).
  void wordListProblem(const QString& message);

 private:
  Toy& m_toy;
  ListInUse& m_list;
  PlayerRecords& m_records;
  SideWindows& m_windows;
  ClassPusher* m_class = nullptr;
  // A class list remembered for this player, waiting for the class's lists.
  QString m_waitingClassList;
};

}  // namespace tuvo::desktop
