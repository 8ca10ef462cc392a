#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QThread>
#include <cstdint>
#include <optional>

#include "toy/word_list.h"
#include "class/class_data.h"

namespace tuvo::desktop {

class PushWorker;

// A class's word list as the server gave it, read by the program's own
// word-list reader.
struct ClassList {
  QString id;    // the list document's id; later lists have larger ids
  QString name;  // as the teacher named it
  Vocabulary words;
  QStringList warnings;
};

// The player's class, kept up to date with its server: pushes the player's
// record lines from the session's cursor, fetches the class's lists, and
// joins a class. The talking is done on a thread of its own with its own
// network manager, so it never holds up a key or a clip; what it finds out
// comes back here by queued calls. Pushes at the player's start, a few
// seconds after each judged word, and after a failure with a growing wait;
// once the server refuses the card, not at all until a new card is joined.
// The secret goes to the server in a header and nowhere else.
class ClassPusher : public QObject {
  Q_OBJECT
 public:
  explicit ClassPusher(QObject* parent = nullptr);
  ~ClassPusher() override;

  // Pushes for the player whose record folder is `playerFolder` and whose
  // record is `recordPath` from now on: their session is read (a broken one
  // is told by problem() and ignored), and `link` joined before anything
  // is pushed, as join() does.
  void setPlayer(const QString& playerFolder, const QString& recordPath,
                 const std::optional<classroom::JoinLinkFields>& link = std::nullopt);
  // A word was judged: a push a few seconds later (one for a quick run).
  void wordJudged();
  // Joins the class of `link` (checked by ParseJoinLink) as the player set
  // last, replacing their session (a new card for the same child keeps what
  // waits to be sent: classroom::SessionAfterJoin); joined() tells how it went.
  void join(const classroom::JoinLinkFields& link);

  // Whether the player is in a class, and About's line about it ("" if not).
  bool inClass() const { return m_inClass; }
  QString statusLine() const;
  // The class's lists, oldest first, as fetched last.
  const QList<ClassList>& lists() const { return m_lists; }

  // Debounce before a push after a judged word, in milliseconds; tests may
  // shorten it with TUVO_CLASS_PUSH_DELAY_MS.
  static int pushDelayMs();

 signals:
  void statusChanged(const QString& line);
  // The lists changed; after a join `useNewest` asks for the newest to be
  // put in use.
  void listsChanged(bool useNewest);
  // A join is done: `problem` is empty, or says why it could not be kept;
  // `again` for a new card of the child the player was in the class as.
  void joined(const QString& problem, bool again);
  // A sentence part for the player's grown-up (a broken session file).
  void problem(const QString& message);
  // A whole sentence for the player's grown-up: the server refused the
  // card (said when it does, and at each start until a new card is joined).
  void notice(const QString& sentence);

 private:
  friend class PushWorker;
  void takeStatus(bool inClass, std::optional<std::int64_t> lastSent, std::uint64_t waiting);
  void takeLists(QList<ClassList> lists, bool useNewest);

  QThread m_thread;
  PushWorker* m_worker = nullptr;  // lives on m_thread
  bool m_inClass = false;
  std::optional<std::int64_t> m_lastSent;
  std::uint64_t m_waiting = 0;
  QList<ClassList> m_lists;
};

}  // namespace tuvo::desktop
