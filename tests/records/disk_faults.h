#pragma once

#include <sys/mount.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "records/disk_file.h"
#include "records/record_writer.h"

namespace tuvo::records {

// A disk that fills up when told, through the records' write seam, so that a
// test of a full disk runs without privileges. Room: writes go to the disk.
// Full: every write fails with ENOSPC. Cut: the next write puts half its
// bytes on the disk, and the disk is full after it.
class FullDisk {
 public:
  enum class Mode { Room, Full, Cut };
  FullDisk() { previous_ = SetWriteFunctionForTest(&Write); }
  ~FullDisk() {
    SetWriteFunctionForTest(previous_);
    mode = Mode::Room;
  }
  FullDisk(const FullDisk&) = delete;
  FullDisk& operator=(const FullDisk&) = delete;

  static inline std::atomic<Mode> mode{Mode::Room};

 private:
  static ssize_t Write(int fd, const void* data, std::size_t size) {
    switch (mode.load()) {
      case Mode::Room:
        return ::write(fd, data, size);
      case Mode::Cut:
        mode = Mode::Full;
        return ::write(fd, data, size / 2);
      case Mode::Full:
        break;
    }
    errno = ENOSPC;
    return -1;
  }
  WriteFunction previous_ = nullptr;
};

// A small tmpfs of its own mounted at `where` (made if need be), when the
// test runs as root; Mounted() says whether it is. Unmounted at the end.
class SmallTmpfs {
 public:
  SmallTmpfs(const std::filesystem::path& where, bool readOnly = false) : where_(where) {
    std::filesystem::create_directories(where_);
    if (::geteuid() != 0) return;
    mounted_ = ::mount("tmpfs", where_.c_str(), "tmpfs", readOnly ? MS_RDONLY : 0, "size=64k,mode=0700") == 0;
  }
  ~SmallTmpfs() {
    if (mounted_) ::umount2(where_.c_str(), MNT_DETACH);
  }
  SmallTmpfs(const SmallTmpfs&) = delete;
  SmallTmpfs& operator=(const SmallTmpfs&) = delete;
  bool Mounted() const { return mounted_; }

 private:
  std::filesystem::path where_;
  bool mounted_ = false;
};

// The notices a writer told, in order, from whichever thread.
class Notices {
 public:
  RecordWriter::Options Options(std::chrono::milliseconds retry = std::chrono::hours(1)) {
    RecordWriter::Options options;
    options.retry = retry;
    options.notify = [this](const RecordNotice& notice) {
      const std::lock_guard lock(mutex_);
      told_.push_back(notice);
    };
    return options;
  }
  std::vector<RecordNotice::Kind> Kinds() {
    const std::lock_guard lock(mutex_);
    std::vector<RecordNotice::Kind> kinds;
    for (const RecordNotice& n : told_) kinds.push_back(n.kind);
    return kinds;
  }
  std::vector<std::string> Texts() {
    const std::lock_guard lock(mutex_);
    std::vector<std::string> texts;
    for (const RecordNotice& n : told_) texts.push_back(n.text);
    return texts;
  }

 private:
  std::mutex mutex_;
  std::vector<RecordNotice> told_;
};

}  // namespace tuvo::records
