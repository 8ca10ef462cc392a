/*
 * Reads a word list file through its raw name bytes with POSIX calls, so a name that is not UTF-8
 * still opens. Folders and other non-plain files are refused before opening, and at most one byte
 * over kMaxWordListBytes is read. The bytes go to ReadWordList, and its messages are copied into
 * Qt strings. OpenWordList wraps the load and prints every message on standard error. The QString
 * overloads convert the name with QFile::encodeName first.
 */
#include "desktop/lists/word_list_intake.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "toy/printable.h"
#include "toy/word_list_file.h"

namespace tuvo::desktop {
namespace {

QStringList ToQt(const std::vector<std::string>& lines) {
  QStringList out;
  for (const std::string& line : lines) out << QString::fromStdString(line);
  return out;
}

}  // namespace

LoadedWordList LoadWordListFile(const std::string& fileName) {
  LoadedWordList loaded;
  const std::string shown = Printable(fileName);
  const QString name = QString::fromStdString(shown);
  // Adds one problem carrying the system's error text and returns with no words.
  const auto cannot = [&](int error) {
    loaded.problems << name + QStringLiteral(": cannot be read (%1)").arg(QString::fromLocal8Bit(std::strerror(error)));
    return loaded;
  };
  struct stat info {};
  // If stat fails, nothing is reported here; open() below then fails and reports errno.
  if (::stat(fileName.c_str(), &info) == 0) {
    if (S_ISDIR(info.st_mode)) {
      loaded.problems << name + QStringLiteral(": this is a folder, not a word list file");
      return loaded;
    }
    // A pipe or a device could keep the program waiting for ever.
    if (!S_ISREG(info.st_mode)) {
      loaded.problems << name + QStringLiteral(": this is not a plain file");
      return loaded;
    }
  }
  // The name's bytes as given: a name that is not UTF-8 opens all the same.
  const int fd = ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return cannot(errno);
  std::string bytes;
  // Reading one byte past the limit lets an over-long file reach ReadWordList longer than the
  // limit, without reading the whole file.
  const std::size_t wanted = kMaxWordListBytes + 1;
  char buffer[1 << 14];
  while (bytes.size() < wanted) {
    // Each read asks for no more than the 16384-byte buffer or what is left of the limit,
    // whichever is smaller.
    const ssize_t n = ::read(fd, buffer, std::min(sizeof buffer, wanted - bytes.size()));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      // errno is saved because close() may overwrite it.
      const int error = errno;
      ::close(fd);
      return cannot(error);
    }
    if (n == 0) break;
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  // The printable name goes in so that messages show escaped bytes rather than raw ones.
  WordListReading reading = ReadWordList(bytes, shown);
  loaded.words = std::move(reading.words);
  loaded.problems = ToQt(reading.problems);
  loaded.warnings = ToQt(reading.warnings);
  return loaded;
}

LoadedWordList LoadWordListFile(const QString& path) { return LoadWordListFile(QFile::encodeName(path).toStdString()); }

LoadedWordList OpenWordList(const std::string& fileName) {
  LoadedWordList list = LoadWordListFile(fileName);
  // Problems are printed first, then warnings, one line each.
  for (const QString& line : list.problems + list.warnings) std::fprintf(stderr, "%s\n", qUtf8Printable(line));
  return list;
}

LoadedWordList OpenWordList(const QString& path) { return OpenWordList(QFile::encodeName(path).toStdString()); }

}  // namespace tuvo::desktop
