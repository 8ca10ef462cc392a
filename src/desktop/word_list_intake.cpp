/*
 * Reads a word list file into a LoadedWordList. Folders and files that are not plain files are
 * refused before opening. Otherwise the bytes go to ReadWordList, and its problems and warnings
 * are turned into Qt strings. OpenWordList does the same and also prints every problem and warning
 * to standard error.
 */
#include "desktop/word_list_intake.h"

#include <QFile>
#include <QFileInfo>
#include <cstdio>

#include "app/word_list_file.h"

namespace tuvo::desktop {
namespace {

QStringList ToQt(const std::vector<std::string>& lines) {
  QStringList out;
  for (const std::string& line : lines) out << QString::fromStdString(line);
  return out;
}

}  // namespace

LoadedWordList LoadWordListFile(const QString& path) {
  LoadedWordList loaded;
  const QFileInfo info(path);
  if (info.isDir()) {
    loaded.problems << path + QStringLiteral(": this is a folder, not a word list file");
    return loaded;
  }
  // A pipe or a device could keep the program waiting for ever.
  if (info.exists() && !info.isFile()) {
    loaded.problems << path + QStringLiteral(": this is not a plain file");
    return loaded;
  }
  QFile file(path);
  // A path that does not exist skips the check above and fails here instead.
  if (!file.open(QIODevice::ReadOnly)) {
    loaded.problems << path + QStringLiteral(": cannot be read (%1)").arg(file.errorString());
    return loaded;
  }
  // Reads at most one byte more than kMaxWordListBytes, so a longer file never comes in whole.
  const QByteArray bytes = file.read(static_cast<qint64>(kMaxWordListBytes) + 1);
  if (file.error() != QFileDevice::NoError) {
    loaded.problems << path + QStringLiteral(": cannot be read (%1)").arg(file.errorString());
    return loaded;
  }
  const QByteArray name = path.toUtf8();
  WordListReading reading = ReadWordList(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())),
                                         std::string_view(name.constData(), static_cast<std::size_t>(name.size())));
  loaded.words = std::move(reading.words);
  loaded.problems = ToQt(reading.problems);
  loaded.warnings = ToQt(reading.warnings);
  return loaded;
}

LoadedWordList OpenWordList(const QString& path) {
  LoadedWordList list = LoadWordListFile(path);
  // Problems come first, then warnings, one to a line; the list is returned whether or not there
  // were any.
  for (const QString& line : list.problems + list.warnings) std::fprintf(stderr, "%s\n", qUtf8Printable(line));
  return list;
}

}  // namespace tuvo::desktop
