#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace tuvo::records {

// What the writer has to tell the player's grown-up: each said once when it
// becomes so, on standard error ("tuvo: ...") and to whoever listens.
struct RecordNotice {
  enum class Kind {
    // The record cannot be written (its folder or file cannot be made or
    // opened, or a write fails): the lines wait in memory and are tried again.
    CannotWrite,
    // The disk is full: the record is behind, its lines wait in memory.
    Behind,
    // Every line that waited is written now.
    CaughtUp,
    // The record is no regular file, or a newer TUVO's: it is left as it is
    // and nothing is written to it while this writer lives.
    LeftAlone,
  };
  Kind kind = Kind::CannotWrite;
  // One sentence without its full stop that names the file, such as "the
  // disk is full: the record /home/a/.local/share/tuvo/players/Anna/record.tsv
  // is behind; ...".
  std::string text;
};

// Appends lines to a record file on a worker thread of its own, so that the
// caller never waits for the disk, and loses no line the disk has room for:
//
// - Each line goes out in one write() on a descriptor opened with O_APPEND: a
//   process killed at any moment leaves every line handed over earlier whole
//   (bar the one being written), and two programs writing one record never
//   mix their lines.
// - The file and its folders are made on the first line, private to the
//   user; the header goes first in a new file, written once whoever else
//   makes the file at the same moment (an advisory lock on the file guards
//   each write).
// - A line the disk has no room for waits in memory with those after it, and
//   they go out in order at the next line or the next try, `retry` later. A
//   line cut by the full disk is taken back off the file when it is the
//   file's last (else the next line starts on a line of its own).
// - Only a regular file is written (a link to one is followed), and never one
//   whose header names a newer record format.
class RecordWriter {
 public:
  struct Options {
    // Told each notice, on the worker thread.
    std::function<void(const RecordNotice&)> notify;
    // How long lines that could not be written wait before they are tried
    // again, if no new line comes first.
    std::chrono::milliseconds retry{std::chrono::seconds(10)};
  };

  explicit RecordWriter(std::string path);
  RecordWriter(std::string path, Options options);
  // Tries once more to write every line handed over, then ends the worker.
  // What still cannot be written is lost, and standard error says how much.
  ~RecordWriter();
  RecordWriter(const RecordWriter&) = delete;
  RecordWriter& operator=(const RecordWriter&) = delete;

  // Queues `line` (with its line end) and returns at once.
  void Append(std::string line);

  // Returns once every line handed over so far is written, waits for room
  // (Waiting), or is given up on.
  void Flush();

  // Lines handed over that wait for the disk.
  std::size_t Waiting() const { return waitingCount_.load(); }

  const std::string& Path() const { return path_; }

 private:
  enum class Result { Written, Failed, LeftAlone };

  void Run();
  // Writes the lines that wait, in order, up to the first that fails.
  void WriteWaiting();
  Result WriteLine(const std::string& line, int& error);
  // Opens the file if it is not open (again, if it was removed or replaced
  // meanwhile); false with `error` set if it cannot be, or it is left alone.
  bool Open(int& error);
  void CloseFile();
  void Tell(RecordNotice::Kind kind, const std::string& text);
  // The notice of a failure to write, once until the record catches up.
  void TellFailure(int error);

  const std::string path_;
  const Options options_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable drained_;
  std::deque<std::string> queue_;
  bool busy_ = false;  // the worker holds lines it took from the queue
  bool stop_ = false;
  std::atomic<std::size_t> waitingCount_{0};
  // Touched by the worker only.
  std::deque<std::string> waiting_;  // taken from the queue, not yet written
  int fd_ = -1;
  bool leftAlone_ = false;
  bool behindTold_ = false;  // a failure was told and the record has not caught up since
  std::thread worker_;  // started by the first Append
};

}  // namespace tuvo::records
