#include "desktop/base/settings_file.h"

#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace tuvo::desktop {
namespace {

QString KindOf(mode_t mode) {
  if (S_ISDIR(mode)) return QStringLiteral("a folder");
  if (S_ISFIFO(mode)) return QStringLiteral("a named pipe");
  if (S_ISCHR(mode)) return QStringLiteral("a character device");
  if (S_ISBLK(mode)) return QStringLiteral("a block device");
  if (S_ISSOCK(mode)) return QStringLiteral("a socket");
  return QStringLiteral("not a regular file");
}

}  // namespace

QString SettingsFilePath() {
  // QSettings' own rule for a user's settings on this system.
  return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
      .filePath(QStringLiteral("tuvo/tuvo.conf"));
}

QString SettingsFileProblem() {
  const QString path = SettingsFilePath();
  // stat() follows the links and opens nothing, so a named pipe cannot block.
  struct stat target {};
  int error = 0;
  if (::stat(QFile::encodeName(path).constData(), &target) != 0) {
    error = errno;
    if (error == ENOENT) return {};  // made on the first save (where a link points, if it is one)
  } else if (S_ISREG(target.st_mode)) {
    return {};
  }
  const QFileInfo info(path);
  const QString file = info.isSymLink() ? QStringLiteral("%1 (a link to %2)").arg(path, info.symLinkTarget()) : path;
  const QString what = error != 0 ? QStringLiteral("cannot be looked at (%1)").arg(QString::fromLocal8Bit(std::strerror(error)))
                                  : QStringLiteral("is %1, not a regular file").arg(KindOf(target.st_mode));
  return QStringLiteral("the settings file %1 %2: it is left alone, and the toy's size and place are not remembered")
      .arg(file, what);
}

std::unique_ptr<QSettings> OpenSettings() {
  const QString problem = SettingsFileProblem();
  if (problem.isEmpty()) return std::make_unique<QSettings>(QStringLiteral("tuvo"), QStringLiteral("tuvo"));
  static bool told = false;
  if (!told) std::fprintf(stderr, "tuvo: %s\n", qUtf8Printable(problem));
  told = true;
  return nullptr;
}

}  // namespace tuvo::desktop
