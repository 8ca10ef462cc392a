#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <string>

#include "toy/host.h"
#include "toy/word_list.h"
#include "records/players.h"
#include "records/record_file.h"

class QWidget;

namespace tuvo::records {
class RecordWriter;
}

namespace tuvo::desktop {

// The player whose record is kept, and the keeping: one line for each word
// the toy judges, with the list the word came from, handed to a writer that
// does its writing on a thread of its own. Also what is remembered for the
// player's next start (the word list, as ListInUse tells it).
class PlayerRecords : public QObject {
  Q_OBJECT
 public:
  // The list name of the toy's own words in a record.
  static constexpr const char* kBuiltInList = records::kBuiltInList;
  // The list name of a review round in a record.
  static constexpr const char* kReviewList = records::kReviewList;

  // Keeps the record of `player` (none: the player without a name) under
  // `playersFolder`; with `keep` false writes nothing at all.
  PlayerRecords(QString playersFolder, std::optional<records::PlayerName> player, bool keep, QObject* parent = nullptr);
  ~PlayerRecords() override;

  // Writes the record of a judged word: returns at once (QtHost::RecordPlay).
  void record(const PlayRecord& play);

  // Whether a record is kept at all (not with --no-record).
  bool keeps() const { return m_keep; }

  // The name each line of the record gives the list in use, told by its
  // owner (ListInUse): kBuiltInList, an own list's file name, or kReviewList.
  void setListName(const QString& name) { m_listName = name; }

  // The player as their folder names them ("" for the player without a
  // name), their folder and their record file.
  QString playerName() const;
  QString folder() const { return m_folder; }
  QString recordPath() const;

  // The players who have a folder, A to Z.
  QStringList players() const;
  // Keeps the record of `name` from now on: a player who has played before,
  // or a new one, whose folder is made at once so that the list shows them.
  // An empty name is the player without a name. False, with the reason in
  // `problem`, for a name no player may have; nothing changes then.
  bool switchPlayer(const QString& name, QString* problem);

  // The progress report of the player (see records::ReportOf), today being
  // records::ReportToday(). Warnings about damaged lines go to standard error.
  std::string report() const;

  // The words of a review round, every level holding them all: those the
  // player missed in the last 30 days. Nothing, with the reason in `why`,
  // when there are fewer than records::kMinReviewWords.
  std::optional<Vocabulary> reviewList(QString* why) const;

  // A new progress window of the player (progress_module.h), its module
  // loaded from beside the program the first time; null, with the reason in
  // `why`, if it cannot be loaded.
  QWidget* openProgress(QString* why) const;

  // The word list file the player used last ("" for the built-in words), and
  // remembering it for the next start.
  QString rememberedList() const;
  void rememberList(const QString& path);

 signals:
  void playerChanged(const QString& name);
  // A judged word's line went to the writer.
  void wordRecorded();
  // What the keeping of the record has to tell the player's grown-up, a
  // sentence each (records::RecordNotice): it cannot be written and where,
  // it is behind for want of room and has caught up, or it is left alone;
  // and the list in use cannot be remembered. Each is told once when it
  // becomes so, and on standard error too.
  void recordNotice(const QString& message);

 private:
  const QString m_playersFolder;
  const bool m_keep;
  std::optional<records::PlayerName> m_player;
  QString m_folder;
  QString m_listName = QString::fromLatin1(kBuiltInList);
  std::unique_ptr<records::RecordWriter> m_writer;
  bool m_rememberTold = false;  // a list that could not be remembered was told, for this player
};

}  // namespace tuvo::desktop
