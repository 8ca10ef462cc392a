#include "records/disk_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <string_view>

namespace tuvo::records {
namespace {

std::atomic<WriteFunction> gWrite{nullptr};

std::string KindOf(mode_t mode) {
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISFIFO(mode)) return "a named pipe";
  if (S_ISCHR(mode)) return "a character device";
  if (S_ISBLK(mode)) return "a block device";
  if (S_ISSOCK(mode)) return "a socket";
  return "not a regular file";
}

}  // namespace

std::string OpenedFile::Why() const {
  if (!kind.empty()) return "is " + kind + ", not a regular file";
  return std::strerror(error);
}

OpenedFile OpenRegularFile(const std::string& path, int flags, mode_t mode) {
  OpenedFile opened;
  // O_NONBLOCK: opening a named pipe must not wait for its other end. It
  // changes nothing for a regular file, and is taken off again below.
  const int fd = ::open(path.c_str(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, mode);
  if (fd < 0) {
    opened.error = errno;
    // A pipe without a reader, a socket or a folder refuses a writer: say what it is.
    struct stat st {};
    if ((errno == ENXIO || errno == EISDIR || errno == EOPNOTSUPP || errno == EWOULDBLOCK) &&
        ::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
      opened.kind = KindOf(st.st_mode);
    }
    return opened;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    opened.error = errno;
    ::close(fd);
    return opened;
  }
  if (!S_ISREG(st.st_mode)) {
    opened.kind = KindOf(st.st_mode);
    ::close(fd);
    return opened;
  }
  const int status = ::fcntl(fd, F_GETFL);
  if (status >= 0) ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK);
  opened.fd = fd;
  return opened;
}

ReadEnd ReadUpTo(int fd, std::size_t limit, std::string& bytes, int& error) {
  char buffer[1 << 16];
  for (;;) {
    const std::size_t room = limit > bytes.size() ? limit - bytes.size() : 0;
    // One byte past the limit tells a file that ends there from a longer one.
    const ssize_t n = ::read(fd, buffer, std::min(sizeof buffer, room + 1));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      error = errno;
      return ReadEnd::Error;
    }
    if (n == 0) return ReadEnd::End;
    if (static_cast<std::size_t>(n) > room) {
      bytes.append(buffer, room);
      return ReadEnd::Limit;
    }
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
}

ssize_t WriteToDisk(int fd, const void* data, std::size_t size) {
  const WriteFunction write = gWrite.load();
  return write ? write(fd, data, size) : ::write(fd, data, size);
}

WriteFunction SetWriteFunctionForTest(WriteFunction write) { return gWrite.exchange(write); }

std::size_t WriteAll(int fd, std::string_view bytes, int& error) {
  std::size_t written = 0;
  while (written < bytes.size()) {
    const ssize_t n = WriteToDisk(fd, bytes.data() + written, bytes.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // A write of nothing that is no error is a full disk as far as the caller goes.
      error = n < 0 ? errno : ENOSPC;
      return written;
    }
    written += static_cast<std::size_t>(n);
  }
  return written;
}

bool IsDiskFull(int error) { return error == ENOSPC || error == EDQUOT; }

Reading ReadRecordFile(const std::string& path, std::size_t limit) {
  const auto cannot = [&](const std::string& why) {
    Reading reading;
    reading.problem = "the record " + path + " cannot be read: " + why;
    reading.warnings.push_back(path + ": warning: the record cannot be read: " + why);
    return reading;
  };
  const OpenedFile file = OpenRegularFile(path, O_RDONLY);
  if (file.fd < 0) {
    if (file.kind.empty() && file.error == ENOENT) return {};
    return cannot(file.kind.empty() ? file.Why() : "it " + file.Why());
  }
  std::string bytes;
  int error = 0;
  const ReadEnd end = ReadUpTo(file.fd, limit, bytes, error);
  ::close(file.fd);
  if (end == ReadEnd::Error) return cannot(std::strerror(error));
  if (end == ReadEnd::End) return ReadRecord(bytes, path);
  // Too long: the lines that end within the limit are read, the rest is not.
  const std::size_t lastEnd = bytes.find_last_of("\r\n");
  bytes.resize(lastEnd == std::string::npos ? 0 : lastEnd + 1);
  Reading reading = ReadRecord(bytes, path);
  const std::string size = limit % (std::size_t{1} << 20) == 0 ? std::to_string(limit >> 20) + " MiB"
                                                                : std::to_string(limit) + " bytes";
  reading.warnings.push_back(path + ": warning: the record is larger than " + size + "; the lines past the first " +
                             size + " are not read");
  return reading;
}

}  // namespace tuvo::records
