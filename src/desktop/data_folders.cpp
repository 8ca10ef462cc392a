/*
 * Lists the folders that may hold the program's data, found from the program's own location and
 * the working folder at each call, and the "sounds" folder inside each one.
 */
#include "desktop/data_folders.h"

#include <QCoreApplication>
#include <QDir>

#ifndef TUVO_DATA_FROM_BIN
#error "TUVO_DATA_FROM_BIN (the data folder relative to the program's folder) must be defined by the build"
#endif

namespace tuvo::desktop {

QStringList DataFolders() {
  const QDir programFolder(QCoreApplication::applicationDirPath());
  // cleanPath folds the relative part from TUVO_DATA_FROM_BIN into a plain path, for example
  // "<prefix>/bin/../share/tuvo" becomes "<prefix>/share/tuvo".
  return {programFolder.path(), QDir::cleanPath(programFolder.filePath(QStringLiteral(TUVO_DATA_FROM_BIN))),
          QDir::currentPath()};
}

QStringList SoundFolders() {
  QStringList folders = DataFolders();
  // Each entry is changed in place, so the order of DataFolders is kept.
  for (QString& folder : folders) folder += QStringLiteral("/sounds");
  return folders;
}

}  // namespace tuvo::desktop
