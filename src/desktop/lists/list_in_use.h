#pragma once

#include <QObject>
#include <QString>

#include "toy/word_list.h"

namespace tuvo {
class Toy;
}

namespace tuvo::desktop {

class OwnWords;
class PlayerRecords;

// A word list the toy can play: its words, the name a record gives it, and
// the file it was read from.
struct WordListChoice {
  Vocabulary words;  // the built-in words unless told otherwise
  QString name;      // PlayerRecords::kBuiltInList, the file's name, or kReviewList
  QString path;      // the file, absolute; "" for the built-in words and a review round;
                     // "class:<list id>" for a class's list
  QString title;     // how the menu names it, when not by `name` ("Class: Week 12")

  static WordListChoice BuiltIn();
  static WordListChoice File(Vocabulary words, const QString& path);
  static WordListChoice Review(Vocabulary words);
  // A class's list: its record name and remembered path are both
  // "class:<list id>" (classroom::kClassListPrefix).
  static WordListChoice Class(Vocabulary words, const QString& listId, const QString& listName);
  bool isReview() const;
  bool isClass() const;
  // What the menu calls it.
  QString shown() const { return title.isEmpty() ? name : title; }
};

// The list in use, and its one owner. Whoever else needs it is told here, so
// that none is left behind: the toy plays its words, the own words' voices
// are made for them, the player's record names it on every line, and the
// player's next start takes it up again; changed() tells the rest (the menu).
class ListInUse : public QObject {
  Q_OBJECT
 public:
  enum class Remember { No, Yes };

  // Starts with the built-in words, as the toy loads them.
  ListInUse(Toy& toy, OwnWords& voices, PlayerRecords& records, QObject* parent = nullptr);

  const WordListChoice& current() const { return m_list; }
  QString name() const { return m_list.name; }

  // Makes `list` the list in use; with Remember::Yes also the player's list
  // at their next start (never a review round).
  void use(WordListChoice list, Remember remember);
  // The list in use is the player's at their next start.
  void remember();

 signals:
  void changed(const QString& name);

 private:
  Toy& m_toy;
  OwnWords& m_voices;
  PlayerRecords& m_records;
  WordListChoice m_list = WordListChoice::BuiltIn();
};

}  // namespace tuvo::desktop
