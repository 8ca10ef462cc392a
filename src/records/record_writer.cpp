#include "records/record_writer.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string_view>
#include <system_error>

#include "records/disk_file.h"
#include "records/record_file.h"

namespace tuvo::records {
namespace {

// An advisory lock on a record while a line goes in, so that of two programs
// making one record at the same moment only one writes the header. A holder
// that keeps it too long is waited for a second at most: then the line goes
// in all the same (O_APPEND still keeps lines whole).
class FileLock {
 public:
  explicit FileLock(int fd) : fd_(fd) {
    for (int i = 0; i < 100; ++i) {
      if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) {
        locked_ = true;
        return;
      }
      if (errno != EWOULDBLOCK && errno != EINTR) return;  // no locks here (some network disks)
      ::usleep(10'000);
    }
  }
  ~FileLock() {
    if (locked_) ::flock(fd_, LOCK_UN);
  }
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

 private:
  int fd_;
  bool locked_ = false;
};

}  // namespace

RecordWriter::RecordWriter(std::string path) : RecordWriter(std::move(path), Options{}) {}

RecordWriter::RecordWriter(std::string path, Options options) : path_(std::move(path)), options_(std::move(options)) {}

RecordWriter::~RecordWriter() {
  {
    const std::lock_guard lock(mutex_);
    stop_ = true;
  }
  wake_.notify_one();
  if (worker_.joinable()) worker_.join();
  if (!waiting_.empty()) {
    std::fprintf(stderr, "tuvo: %zu %s of the record %s could not be written and %s lost\n", waiting_.size(),
                 waiting_.size() == 1 ? "line" : "lines", path_.c_str(), waiting_.size() == 1 ? "is" : "are");
  }
  CloseFile();
}

void RecordWriter::Append(std::string line) {
  {
    const std::lock_guard lock(mutex_);
    queue_.push_back(std::move(line));
    // The worker starts with the first line: a start that records nothing costs no thread.
    if (!worker_.joinable()) worker_ = std::thread([this] { Run(); });
  }
  wake_.notify_one();
}

void RecordWriter::Flush() {
  std::unique_lock lock(mutex_);
  drained_.wait(lock, [this] { return queue_.empty() && !busy_; });
}

void RecordWriter::Run() {
  std::unique_lock lock(mutex_);
  const auto ready = [this] { return stop_ || !queue_.empty(); };
  for (;;) {
    // Lines that wait for room are tried again at the next line, or `retry` later.
    if (waiting_.empty()) {
      wake_.wait(lock, ready);
    } else {
      wake_.wait_for(lock, options_.retry, ready);
    }
    while (!queue_.empty()) {
      waiting_.push_back(std::move(queue_.front()));
      queue_.pop_front();
    }
    waitingCount_ = waiting_.size();
    const bool stopping = stop_;
    busy_ = true;
    lock.unlock();
    WriteWaiting();
    lock.lock();
    busy_ = false;
    if (queue_.empty()) drained_.notify_all();
    if (stopping && queue_.empty()) return;
  }
}

void RecordWriter::WriteWaiting() {
  while (!waiting_.empty()) {
    int error = 0;
    const Result result = WriteLine(waiting_.front(), error);
    if (result == Result::LeftAlone) {
      // Nothing is kept for a record that is never written.
      waiting_.clear();
      behindTold_ = false;
      break;
    }
    if (result == Result::Failed) {
      TellFailure(error);
      break;
    }
    waiting_.pop_front();
  }
  if (waiting_.empty() && behindTold_) {
    behindTold_ = false;
    Tell(RecordNotice::Kind::CaughtUp, "the record " + path_ + " has caught up: every word played is written in it");
  }
  waitingCount_ = waiting_.size();
}

RecordWriter::Result RecordWriter::WriteLine(const std::string& line, int& error) {
  if (leftAlone_) return Result::LeftAlone;
  if (!Open(error)) return leftAlone_ ? Result::LeftAlone : Result::Failed;
  const FileLock lock(fd_);
  struct stat st {};
  if (::fstat(fd_, &st) != 0) {
    error = errno;
    return Result::Failed;
  }
  std::string bytes;
  if (st.st_size == 0) {
    // A new record, or one a full disk left empty: the header goes first, in
    // the one write with the line.
    bytes = HeaderLine();
  } else {
    // A line cut short (by another program, or before the file was opened)
    // must not swallow this one.
    char last = '\n';
    if (::pread(fd_, &last, 1, st.st_size - 1) == 1 && last != '\n' && last != '\r') bytes = "\n";
  }
  bytes += line;
  const std::size_t written = WriteAll(fd_, bytes, error);
  if (written == bytes.size()) return Result::Written;
  if (written > 0) {
    // Cut by the full disk: the part is taken back off if nothing came after
    // it, so the line goes in whole later. (With O_APPEND the offset is where
    // this write ended.) Else the next line starts on a line of its own.
    const off_t end = ::lseek(fd_, 0, SEEK_CUR);
    struct stat now {};
    if (end >= static_cast<off_t>(written) && ::fstat(fd_, &now) == 0 && now.st_size == end) {
      if (::ftruncate(fd_, end - static_cast<off_t>(written)) != 0) {
        // Left as it is: the reader skips a cut line, and the next line starts anew.
      }
    }
  }
  return Result::Failed;
}

bool RecordWriter::Open(int& error) {
  if (fd_ >= 0) {
    // A record removed or replaced since it was opened is opened anew: lines
    // written to a file no folder holds are lost.
    struct stat now {}, open {};
    if (::stat(path_.c_str(), &now) == 0 && ::fstat(fd_, &open) == 0 && now.st_dev == open.st_dev &&
        now.st_ino == open.st_ino) {
      return true;
    }
    CloseFile();
  }
  std::error_code made;
  std::filesystem::create_directories(std::filesystem::path(path_).parent_path(), made);
  if (made) {
    error = made.value();
    return false;
  }
  // Read as well as appended to: the writer looks at the header and the last byte.
  const OpenedFile file = OpenRegularFile(path_, O_RDWR | O_APPEND | O_CREAT, 0600);
  if (file.fd < 0 && !file.kind.empty()) {
    leftAlone_ = true;
    Tell(RecordNotice::Kind::LeftAlone,
         "the record " + path_ + " " + file.Why() + ": it is left alone, and the words played now are not recorded");
    return false;
  }
  if (file.fd < 0) {
    error = file.error;
    return false;
  }
  fd_ = file.fd;
  char head[64];
  const ssize_t n = ::pread(fd_, head, sizeof head, 0);
  const std::string_view first(head, n > 0 ? static_cast<std::size_t>(n) : 0);
  if (const int format = HeaderFormat(first.substr(0, first.find_first_of("\r\n"))); format > kRecordFormat) {
    leftAlone_ = true;
    CloseFile();
    Tell(RecordNotice::Kind::LeftAlone, "the record " + path_ + " was written by a newer version of TUVO (record format " +
                                            std::to_string(format) +
                                            "): it is left as it is, and the words played now are not recorded");
    return false;
  }
  return true;
}

void RecordWriter::CloseFile() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

void RecordWriter::Tell(RecordNotice::Kind kind, const std::string& text) {
  std::fprintf(stderr, "tuvo: %s\n", text.c_str());
  if (options_.notify) options_.notify(RecordNotice{kind, text});
}

void RecordWriter::TellFailure(int error) {
  if (behindTold_) return;
  behindTold_ = true;
  if (IsDiskFull(error)) {
    Tell(RecordNotice::Kind::Behind, "the disk is full: the record " + path_ +
                                         " is behind; the words played are kept and written as soon as there is room");
  } else {
    Tell(RecordNotice::Kind::CannotWrite, "the record " + path_ + " cannot be written (" + std::strerror(error) +
                                              "); play goes on, and the words played are kept and written as soon as "
                                              "it can be");
  }
}

}  // namespace tuvo::records
