/*
 * Keeps one folder for each player under the players folder, and the record writer of the player
 * playing now. switchPlayer checks the name, sets the folder and replaces the writer; record then
 * hands the writer one formatted line for each judged word. report, reviewList and openProgress
 * read the record file afresh on every call, and rememberList writes the list to remember into the
 * player's folder. The writer's notices come on its own thread and are passed to this object's
 * thread before they are emitted.
 */
#include "desktop/players/player_records.h"

#include <QCoreApplication>
#include <QDir>
#include <chrono>
#include <cstdio>

#include "desktop/base/trace.h"
#include "progress/progress_loader.h"
#include "records/disk_file.h"
#include "records/record_file.h"
#include "records/record_writer.h"
#include "records/report.h"

namespace tuvo::desktop {
namespace {

// The record file inside a player's folder, named by records::kRecordFileName.
std::string RecordFileOf(const QString& folder) {
  return QDir(folder).filePath(QString::fromLatin1(records::kRecordFileName.data())).toStdString();
}

}  // namespace

PlayerRecords::PlayerRecords(QString playersFolder, std::optional<records::PlayerName> player, bool keep, QObject* parent)
    : QObject(parent), m_playersFolder(std::move(playersFolder)), m_keep(keep) {
  // Goes through switchPlayer, so the folder and writer are set up as on any later switch; the
  // problem is not used.
  QString problem;
  switchPlayer(player ? QString::fromStdString(player->shown) : QString(), &problem);
}

PlayerRecords::~PlayerRecords() = default;

void PlayerRecords::record(const PlayRecord& play) {
  // There is no writer when nothing is kept (m_keep false): no trace, no line and no wordRecorded
  // then.
  if (!m_writer) return;
  Trace(trace::Record(play.word, records::OutcomeName(play.outcome)));
  // Each line carries the list name set last and the time it was handed over.
  m_writer->Append(records::FormatLine(play, m_listName.toStdString(), std::chrono::system_clock::now()));
  emit wordRecorded();
}

// The folder's last part, so the name as the folder spells it; "" when no named player is kept.
QString PlayerRecords::playerName() const { return m_player ? QDir(m_folder).dirName() : QString(); }

QString PlayerRecords::recordPath() const { return QString::fromStdString(RecordFileOf(m_folder)); }

QStringList PlayerRecords::players() const {
  QStringList names;
  for (const std::string& name : records::ListPlayers(m_playersFolder.toStdString())) names << QString::fromStdString(name);
  return names;
}

bool PlayerRecords::switchPlayer(const QString& name, QString* problem) {
  std::optional<records::PlayerName> player;
  // An empty name skips the check: it is the player without a name.
  if (!name.isEmpty()) {
    const records::NameCheck check = records::CheckPlayerName(name.toStdString());
    if (!check.name) {
      if (problem) *problem = QString::fromStdString(check.problem);
      return false;
    }
    player = check.name;
  }
  const std::string players = m_playersFolder.toStdString();
  // State changes only after the check has passed, so a refused name leaves the old player in
  // place.
  m_player = player;
  m_folder = QString::fromStdString(player ? records::PlayerFolder(players, *player) : records::DefaultPlayerFolder(players));
  // A player added by name shows in the list from now on, before any word.
  if (player && m_keep) QDir().mkpath(m_folder);
  // The new player may be told once more that their list cannot be remembered.
  m_rememberTold = false;
  m_writer.reset();  // the earlier player's lines are all written first
  if (m_keep) {
    records::RecordWriter::Options options;
    // Told on the writer's thread; said from this object's. A notice still
    // on its way when this object goes is dropped with it.
    options.notify = [this](const records::RecordNotice& notice) {
      QString text = QString::fromStdString(notice.text);
      // A notice "record is behind" is said as "Record is behind.".
      if (!text.isEmpty()) text[0] = text[0].toUpper();
      text += QLatin1Char('.');
      // Queued to this object's thread; the text goes by value, since the notice it came from
      // belongs to the writer's thread.
      QMetaObject::invokeMethod(this, [this, text] { emit recordNotice(text); }, Qt::QueuedConnection);
    };
    m_writer = std::make_unique<records::RecordWriter>(RecordFileOf(m_folder), std::move(options));
  }
  // Emitted on every switch that succeeds, even to the same player again.
  emit playerChanged(playerName());
  return true;
}

namespace {

records::Reading ReadAndWarn(const std::string& path) {
  records::Reading reading = records::ReadRecordFile(path);
  // Each warning about a damaged line goes to standard error; the reading is returned whole.
  for (const std::string& warning : reading.warnings) std::fprintf(stderr, "tuvo: %s\n", warning.c_str());
  return reading;
}

}  // namespace

std::string PlayerRecords::report() const {
  return records::ReportOf(ReadAndWarn(RecordFileOf(m_folder)), playerName().toStdString(), records::ReportToday());
}

std::optional<Vocabulary> PlayerRecords::reviewList(QString* why) const {
  std::vector<std::string> words = records::ReviewWords(ReadAndWarn(RecordFileOf(m_folder)).entries, records::ReportToday());
  // At least records::kMinReviewWords words; the vector is moved into the Vocabulary.
  if (static_cast<int>(words.size()) >= records::kMinReviewWords) return Vocabulary(std::move(words));
  // The reason is built from the too few words that were found.
  if (why) *why = QString::fromStdString(records::NoReviewReason(playerName().toStdString(), words));
  return std::nullopt;
}

QWidget* PlayerRecords::openProgress(QString* why) const {
  std::string error;
  // The module is looked for beside the program; today goes as the count since the epoch of
  // records::ReportToday().
  QWidget* window = progress::OpenProgressWindow(progress::ModulePath(QCoreApplication::applicationDirPath().toStdString()),
                                                 recordPath().toStdString(), playerName().toStdString(),
                                                 records::ReportToday().time_since_epoch().count(), error);
  if (!window && why) *why = QString::fromStdString(error);
  return window;
}

// Read from the folder on each call, never kept here.
QString PlayerRecords::rememberedList() const { return QString::fromStdString(records::RememberedList(m_folder.toStdString())); }

void PlayerRecords::rememberList(const QString& path) {
  // Nothing is remembered or told when no record is kept.
  if (!m_keep) return;
  // Only the first failure for each player is told; m_rememberTold goes back to false only on
  // switchPlayer, not when a later remembering succeeds.
  if (!records::RememberList(m_folder.toStdString(), path.toStdString()) && !m_rememberTold) {
    m_rememberTold = true;
    const QString message =
        QStringLiteral("the word list in use cannot be remembered in %1; the next start takes the list remembered before")
            .arg(m_folder);
    std::fprintf(stderr, "tuvo: %s\n", qUtf8Printable(message));
    // Capitalised and ended with a full stop, as the writer's notices are.
    emit recordNotice(message.left(1).toUpper() + message.mid(1) + QLatin1Char('.'));
  }
}

}  // namespace tuvo::desktop
