#pragma once

#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

namespace tuvo::records {

// Appends lines to a record file on a worker thread of its own, so that the
// caller never waits for the disk. Each line goes out in one write() on a
// descriptor opened with O_APPEND: a process killed at any moment leaves every
// line handed over earlier whole in the file (bar the one being written), and
// two programs writing one record never mix their lines.
//
// The file and its folders are made on the first line, private to the user; a
// new file starts with the header line. A line that cannot be written is
// reported once on standard error ("tuvo: ..."); later lines are still tried,
// and the caller is never told: play goes on.
class RecordWriter {
 public:
  explicit RecordWriter(std::string path);
  // Writes every line handed over, then ends the worker.
  ~RecordWriter();
  RecordWriter(const RecordWriter&) = delete;
  RecordWriter& operator=(const RecordWriter&) = delete;

  // Queues `line` (with its line end) and returns at once.
  void Append(std::string line);

  // Returns once every line handed over so far is written or given up on.
  void Flush();

  const std::string& Path() const { return path_; }

 private:
  void Run();
  void Write(const std::string& line);
  // Opens the file if it is not open; false (reported) if it cannot be.
  bool Open();
  void Fail(const std::string& what, int error);

  const std::string path_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable drained_;
  std::deque<std::string> queue_;
  bool busy_ = false;  // the worker holds a line it took from the queue
  bool stop_ = false;
  // Touched by the worker only.
  int fd_ = -1;
  bool header_ = false;        // the file is new: the header goes first
  bool needsLineEnd_ = false;  // the file ends inside a line
  bool failureTold_ = false;
  std::thread worker_;  // started by the first Append
};

}  // namespace tuvo::records
