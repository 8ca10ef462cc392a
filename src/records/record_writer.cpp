#include "records/record_writer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "records/record_file.h"

namespace tuvo::records {

RecordWriter::RecordWriter(std::string path) : path_(std::move(path)) {}

RecordWriter::~RecordWriter() {
  {
    const std::lock_guard lock(mutex_);
    stop_ = true;
  }
  wake_.notify_one();
  if (worker_.joinable()) worker_.join();
  if (fd_ >= 0) ::close(fd_);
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
  for (;;) {
    wake_.wait(lock, [this] { return stop_ || !queue_.empty(); });
    if (queue_.empty()) return;  // stopped, and every line written
    const std::string line = std::move(queue_.front());
    queue_.pop_front();
    busy_ = true;
    lock.unlock();
    Write(line);
    lock.lock();
    busy_ = false;
    if (queue_.empty()) drained_.notify_all();
  }
}

void RecordWriter::Fail(const std::string& what, int error) {
  if (failureTold_) return;
  failureTold_ = true;
  std::fprintf(stderr, "tuvo: %s %s: %s; play goes on without the record\n", what.c_str(), path_.c_str(),
               std::strerror(error));
}

bool RecordWriter::Open() {
  if (fd_ >= 0) return true;
  std::error_code error;
  const std::filesystem::path folder = std::filesystem::path(path_).parent_path();
  std::filesystem::create_directories(folder, error);
  if (error) {
    Fail("cannot make the folder of the record", error.value());
    return false;
  }
  // Read as well, to look at the last byte.
  fd_ = ::open(path_.c_str(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
  if (fd_ < 0) {
    Fail("cannot open the record", errno);
    return false;
  }
  struct stat st {};
  if (::fstat(fd_, &st) == 0 && st.st_size > 0) {
    // A line cut short by an earlier failure must not swallow the next one.
    char last = '\n';
    if (::pread(fd_, &last, 1, st.st_size - 1) == 1 && last != '\n') needsLineEnd_ = true;
  } else {
    // Header and first line go out in the one write below.
    needsLineEnd_ = false;
    header_ = true;
  }
  return true;
}

void RecordWriter::Write(const std::string& line) {
  if (!Open()) return;
  std::string bytes = header_ ? HeaderLine() : std::string(needsLineEnd_ ? "\n" : "");
  bytes += line;
  ssize_t n;
  do {
    n = ::write(fd_, bytes.data(), bytes.size());
  } while (n < 0 && errno == EINTR);
  if (n == static_cast<ssize_t>(bytes.size())) {
    header_ = false;
    needsLineEnd_ = false;
    return;
  }
  // Nothing or part of the line went out: the next line starts on a line of its own.
  if (n > 0) {
    header_ = false;
    needsLineEnd_ = true;
  }
  Fail("cannot write the record", n < 0 ? errno : ENOSPC);
}

}  // namespace tuvo::records
