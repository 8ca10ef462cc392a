/*
 * Keeps each player's class session and cached class lists as files under the user's configuration
 * folder, in tuvo/class, named after the player folder. A session is loaded only from a regular
 * file of at most 64 KiB, and any refusal comes back as a sentence in ClassSessionLoad::problem.
 * Saving makes the folder, narrows it to the owner, and writes through QSaveFile with mode 0600,
 * so the old file stays whole if a write fails. The lists file is written the same way and read
 * back through CheckListDoc, as fetched lists are.
 */
#include "desktop/class/class_session_file.h"

#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <nlohmann/json.hpp>

namespace tuvo::desktop {

QString ClassSessionPath(const QString& playerFolder) {
  // Only the player folder's last name is used, e.g. ".../records/p1" gives tuvo/class/p1.session.
  return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
      .filePath(QStringLiteral("tuvo/class/") + QDir(playerFolder).dirName() + QStringLiteral(".session"));
}

ClassSessionLoad LoadClassSession(const QString& path) {
  ClassSessionLoad load;
  const QFileInfo info(path);
  // A missing file is no problem, just no class; a link that leads nowhere goes on and is refused
  // by isFile.
  if (!info.exists() && !info.isSymLink()) return load;
  const auto broken = [&](const QString& why) {
    load.problem = QStringLiteral("the class session %1 %2; it is left alone, and this player's records are not sent")
                       .arg(QDir::toNativeSeparators(path), why);
    return load;
  };
  if (!info.isFile()) return broken(QStringLiteral("is not a regular file"));
  if (info.size() > 64 * 1024) return broken(QStringLiteral("is too large to be a class session"));
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return broken(QStringLiteral("cannot be read (%1)").arg(file.errorString()));
  // The size was checked above; reading at most one byte past 64 KiB keeps a file that grew
  // meanwhile bounded.
  const QByteArray bytes = file.read(64 * 1024 + 1);
  std::string problem;
  load.session = classroom::ReadSession(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())), problem);
  if (!load.session) return broken(QStringLiteral("is broken: %1").arg(QString::fromStdString(problem)));
  return load;
}

bool SaveClassSession(const QString& path, const classroom::Session& session, QString* problem) {
  const QFileInfo info(path);
  const QString folder = info.absolutePath();
  if (!QFileInfo(folder).isDir()) {
    // The parent (tuvo's own configuration folder) as QSettings would make
    // it; the class folder for the user alone.
    if (!QDir().mkpath(folder)) {
      if (problem) *problem = QStringLiteral("the folder %1 cannot be made").arg(QDir::toNativeSeparators(folder));
      return false;
    }
  }
  ::chmod(QFile::encodeName(folder).constData(), 0700);
  QSaveFile file(path);
  const std::string text = classroom::SessionText(session);
  // Each step runs only if the one before succeeded; on failure cancelWriting leaves any earlier
  // file in place.
  bool ok = file.open(QIODevice::WriteOnly);
  if (ok) ok = ::fchmod(file.handle(), 0600) == 0;
  if (ok) ok = file.write(text.data(), static_cast<qint64>(text.size())) == static_cast<qint64>(text.size());
  if (ok) ok = file.commit();
  if (!ok) {
    const QString why = file.errorString();
    file.cancelWriting();
    if (problem) {
      *problem = QStringLiteral("the class session %1 cannot be written (%2)").arg(QDir::toNativeSeparators(path), why);
    }
  }
  return ok;
}

namespace {

// Writes `text` to `path` atomically, mode 0600.
bool WritePrivately(const QString& path, const std::string& text, QString* why) {
  QSaveFile file(path);
  bool ok = file.open(QIODevice::WriteOnly);
  if (ok) ok = ::fchmod(file.handle(), 0600) == 0;
  if (ok) ok = file.write(text.data(), static_cast<qint64>(text.size())) == static_cast<qint64>(text.size());
  if (ok) ok = file.commit();
  if (!ok) {
    if (why) *why = file.errorString();
    file.cancelWriting();
  }
  return ok;
}

}  // namespace

QString ClassListsPath(const QString& sessionPath) {
  QString path = sessionPath;
  // "x.session" gives "x.lists"; a path without the suffix just gets ".lists" appended.
  if (path.endsWith(QStringLiteral(".session"))) path.chop(8);
  return path + QStringLiteral(".lists");
}

std::vector<classroom::ListDoc> LoadClassLists(const QString& path) {
  std::vector<classroom::ListDoc> lists;
  QFile file(path);
  if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly)) return lists;
  // One byte past kMaxAnswerBytes is read so an oversized file is detected and refused, as are a
  // missing, unreadable or too deeply nested one.
  const QByteArray bytes = file.read(static_cast<qint64>(classroom::kMaxAnswerBytes) + 1);
  const std::string_view text(bytes.constData(), static_cast<std::size_t>(bytes.size()));
  if (bytes.size() > static_cast<qint64>(classroom::kMaxAnswerBytes) || !classroom::ShallowEnough(text)) return lists;
  // Parsing without exceptions yields a discarded value on bad JSON, which fails is_array and
  // gives no lists.
  const nlohmann::json json = nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
  if (!json.is_array()) return lists;
  for (const nlohmann::json& doc : json) {
    if (std::optional<classroom::ListDoc> list = classroom::CheckListDoc(doc)) lists.push_back(std::move(*list));
  }
  return lists;
}

bool SaveClassLists(const QString& path, const std::vector<classroom::ListDoc>& lists) {
  nlohmann::json json = nlohmann::json::array();
  for (const classroom::ListDoc& list : lists) {
    json.push_back({{"_id", list.id}, {"name", list.name}, {"assigned", list.assigned}, {"text", list.text}});
  }
  // The replace handler substitutes invalid UTF-8 instead of throwing during dump.
  return WritePrivately(path, json.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n", nullptr);
}

}  // namespace tuvo::desktop
