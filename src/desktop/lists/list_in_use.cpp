/*
 * WordListChoice's factories build the four kinds of list (built-in, file, review round, class
 * list), told apart later only by their name and path. ListInUse keeps one of them and, on each
 * use(), passes its words to the own-word voices and the toy, renames the player's record, may
 * store its path for the next start, and then emits changed().
 */
#include "desktop/lists/list_in_use.h"

#include <QFileInfo>

#include "toy/toy.h"
#include "class/class_data.h"
#include "desktop/lists/own_words.h"
#include "desktop/players/player_records.h"

namespace tuvo::desktop {

WordListChoice WordListChoice::BuiltIn() { return {Vocabulary(), QString::fromLatin1(PlayerRecords::kBuiltInList), QString(), QString()}; }

WordListChoice WordListChoice::File(Vocabulary words, const QString& path) {
  const QFileInfo file(path);
  return {std::move(words), file.fileName(), file.absoluteFilePath(), QString()};
}

WordListChoice WordListChoice::Review(Vocabulary words) {
  return {std::move(words), QString::fromLatin1(PlayerRecords::kReviewList), QString(), QString()};
}

WordListChoice WordListChoice::Class(Vocabulary words, const QString& listId, const QString& listName) {
  // The prefix followed by the list id serves as both name and path, so isClass() can recognise
  // the list by its path alone.
  const QString key = QLatin1String(classroom::kClassListPrefix.data(), classroom::kClassListPrefix.size()) + listId;
  return {std::move(words), key, key, QStringLiteral("Class: ") + listName};
}

bool WordListChoice::isClass() const {
  return path.startsWith(QLatin1String(classroom::kClassListPrefix.data(), classroom::kClassListPrefix.size()));
}

// Both tests are needed: a file whose name equals kReviewList still has a non-empty absolute path,
// so it is not taken for a review round.
bool WordListChoice::isReview() const { return path.isEmpty() && name == QLatin1String(PlayerRecords::kReviewList); }

ListInUse::ListInUse(Toy& toy, OwnWords& voices, PlayerRecords& records, QObject* parent)
    : QObject(parent), m_toy(toy), m_voices(voices), m_records(records) {
  // m_list starts as BuiltIn(), so the record carries the built-in list's name before any use()
  // call.
  m_records.setListName(m_list.name);
}

void ListInUse::use(WordListChoice list, Remember remember) {
  m_list = std::move(list);
  // OwnWords::use starts making clips for words with no built-in clip before the toy starts
  // playing those words.
  m_voices.use(m_list.words);
  m_toy.UseWords(m_list.words);
  m_records.setListName(m_list.name);
  // A review round's path is empty, so storing it would lose the list the player had chosen; the
  // list remembered earlier stays.
  if (remember == Remember::Yes && !m_list.isReview()) this->remember();
  emit changed(m_list.name);
}

// The path is what gets stored, and it is empty for the built-in words.
void ListInUse::remember() { m_records.rememberList(m_list.path); }

}  // namespace tuvo::desktop
