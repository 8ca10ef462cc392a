/*
 * Reads and writes a player's class session file under the user's generic configuration folder.
 * ClassSessionPath names the file after the last part of the player's folder. LoadClassSession
 * checks the file's type and size before reading it, hands the bytes to classroom::ReadSession,
 * and turns every failure into a one-line problem. SaveClassSession makes the folder and narrows
 * its mode, then writes the session text through QSaveFile, so the old file stays in place until
 * the new one is committed.
 */
#include "desktop/class_session_file.h"

#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

namespace tuvo::desktop {

// Only the last part of playerFolder is used: "/home/x/players/ana" gives
// "<config>/tuvo/class/ana.session".
QString ClassSessionPath(const QString& playerFolder) {
  return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
      .filePath(QStringLiteral("tuvo/class/") + QDir(playerFolder).dirName() + QStringLiteral(".session"));
}

ClassSessionLoad LoadClassSession(const QString& path) {
  ClassSessionLoad load;
  const QFileInfo info(path);
  // A dangling symlink is not "existing" but is a symlink, so it goes on and is reported as not a
  // regular file rather than treated as absent.
  if (!info.exists() && !info.isSymLink()) return load;
  // Every failure path returns through this lambda, so `session` stays empty whenever `problem` is
  // set.
  const auto broken = [&](const QString& why) {
    load.problem = QStringLiteral("the class session %1 %2; it is left alone, and this player's records are not sent")
                       .arg(QDir::toNativeSeparators(path), why);
    return load;
  };
  if (!info.isFile()) return broken(QStringLiteral("is not a regular file"));
  if (info.size() > 64 * 1024) return broken(QStringLiteral("is too large to be a class session"));
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return broken(QStringLiteral("cannot be read (%1)").arg(file.errorString()));
  // At most one byte past the limit is read, so a file that grew after the size check is cut off
  // there and not read whole.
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
  bool ok = file.open(QIODevice::WriteOnly);
  // The mode is set on the open temporary file before any session bytes go into it; commit then
  // puts that file in place.
  if (ok) ok = ::fchmod(file.handle(), 0600) == 0;
  if (ok) ok = file.write(text.data(), static_cast<qint64>(text.size())) == static_cast<qint64>(text.size());
  if (ok) ok = file.commit();
  // The error text is taken before cancelWriting, which throws away the temporary file and leaves
  // any earlier session as it was.
  if (!ok) {
    const QString why = file.errorString();
    file.cancelWriting();
    if (problem) {
      *problem = QStringLiteral("the class session %1 cannot be written (%2)").arg(QDir::toNativeSeparators(path), why);
    }
  }
  return ok;
}

}  // namespace tuvo::desktop
