/*
 * Turns each choice into a list put in use through ListInUse, with what goes wrong told through
 * SideWindows, and does nothing once the toy is closed. A player switch clears any class list left
 * waiting, puts the built-in words in use and then calls useRememberedList, which relies on those
 * words being in use. A remembered class list cannot be used before a ClassPusher is set and holds
 * it, so it waits in m_waitingClassList until useRememberedList or takeClassLists finds it.
 */
#include "desktop/player_choices.h"

#include <cstdio>
#include <optional>

#include "toy/toy.h"
#include "class/class_data.h"
#include "desktop/class/class_pusher.h"
#include "desktop/dialogs/info_windows.h"
#include "desktop/lists/list_in_use.h"
#include "desktop/players/player_records.h"

namespace tuvo::desktop {

PlayerChoices::PlayerChoices(Toy& toy, ListInUse& list, PlayerRecords& records, SideWindows& windows, QObject* parent)
    : QObject(parent), m_toy(toy), m_list(list), m_records(records), m_windows(windows) {}

bool PlayerChoices::switchPlayer(const QString& name, QString* problem) {
  // A refused name returns before anything here changes: the waiting class list and the list in
  // use stay as they were.
  if (!m_records.switchPlayer(name, problem)) return false;
  // A class list the earlier player was waiting for must not be put in use for this one.
  m_waitingClassList.clear();
  if (!m_toy.Closed()) {
    // The new player's own list, or the built-in words.
    m_list.use(WordListChoice::BuiltIn(), ListInUse::Remember::No);
    useRememberedList();
  }
  return true;
}

bool PlayerChoices::startReview(QString* why) {
  if (m_toy.Closed()) return false;
  std::optional<Vocabulary> words = m_records.reviewList(why);
  // reviewList has already put the reason in `why`.
  if (!words) return false;
  // Not remembered, so the next start takes the player's own list rather than the review.
  m_list.use(WordListChoice::Review(std::move(*words)), ListInUse::Remember::No);
  return true;
}

void PlayerChoices::useBuiltInWords() {
  if (m_toy.Closed()) return;
  m_list.use(WordListChoice::BuiltIn(), ListInUse::Remember::Yes);
}

// The lines OpenWordList told on standard error (as with --words) show in a
// window of their own too, for whoever started the toy from the desktop's menu.
void PlayerChoices::useDroppedList(const LoadedWordList& list, const QString& path) {
  if (m_toy.Closed()) return;
  // A list with words is used even when it has warnings; only one without words is refused.
  if (list.words) {
    m_list.use(WordListChoice::File(*list.words, path), ListInUse::Remember::Yes);
    // The problems shown for an earlier dropped list no longer apply.
    m_windows.hideListProblems();
    m_windows.tellListWarnings(path, list.warnings);
    return;
  }
  // The list in use stays as it was.
  m_windows.showListProblems(list.problems + list.warnings);
  m_toy.RefuseWords();
}

// Called while the built-in words are in use.
void PlayerChoices::useRememberedList() {
  const QString path = m_records.rememberedList();
  // "" stands for the built-in words, which are in use already.
  if (path.isEmpty()) return;
  const QLatin1String classPrefix(classroom::kClassListPrefix.data(), classroom::kClassListPrefix.size());
  if (path.startsWith(classPrefix)) {
    // Used once the class's lists are fetched; the built-in words meanwhile.
    m_waitingClassList = path.mid(classPrefix.size());
    // When the class's lists are not here yet, or do not hold this id, the id stays waiting for
    // takeClassLists.
    if (m_class && useClassList(m_waitingClassList)) m_waitingClassList.clear();
    return;
  }
  if (const LoadedWordList list = OpenWordList(path); list.words) {
    // Not remembered again: it is the list already remembered.
    m_list.use(WordListChoice::File(*list.words, path), ListInUse::Remember::No);
    m_windows.tellListWarnings(path, list.warnings);
    return;
  }
  // Its problems are on standard error already; the player starts afresh.
  const QString who = m_records.playerName().isEmpty() ? QStringLiteral("the last time") : QStringLiteral("by ") + m_records.playerName();
  const QString message = QStringLiteral("the word list used %1 (%2) cannot be used any more; the toy plays its built-in words").arg(who, path);
  std::fprintf(stderr, "tuvo: %s\n", qUtf8Printable(message));
  emit wordListProblem(message);
  m_windows.tellInPassing(message);
  // The built-in words now in use are remembered in its place, so the next start does not try the
  // file again.
  m_list.remember();
}

bool PlayerChoices::useClassList(const QString& listId) {
  if (m_toy.Closed() || !m_class) return false;
  // The first list with that id, among the lists as last fetched.
  for (const ClassList& list : m_class->lists()) {
    if (list.id != listId) continue;
    m_list.use(WordListChoice::Class(list.words, list.id, list.name), ListInUse::Remember::Yes);
    m_windows.tellListWarnings(QStringLiteral("Class: ") + list.name, list.warnings);
    return true;
  }
  return false;
}

void PlayerChoices::takeClassLists(bool useNewest) {
  // With no pusher or no lists yet, a waiting id keeps waiting.
  if (!m_class || m_class->lists().isEmpty()) return;
  if (useNewest) {
    m_waitingClassList.clear();
    // last() is the newest; a list waiting from the start gives way to the one the join brings.
    useClassList(m_class->lists().last().id);
  } else if (!m_waitingClassList.isEmpty() && useClassList(m_waitingClassList)) {
    m_waitingClassList.clear();
  }
}

}  // namespace tuvo::desktop
