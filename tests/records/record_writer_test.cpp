#include "records/record_writer.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>
#include <utility>
#include <vector>
#include <fstream>
#include <string>

#include "disk_faults.h"
#include "records/players.h"
#include "records/disk_file.h"
#include "records/record_file.h"
#include "scratch_folder.h"

namespace tuvo::records {
namespace {

namespace fs = std::filesystem;

using RecordWriterTest = ScratchFolderTest;

const std::string kLine1 = "2026-12-01T17:00:00+01:00\tspell\tA\tAPPLE\tright first try\tAPPLE\tbuilt-in\n";
const std::string kLine2 = "2026-12-01T17:00:09+01:00\tspell\tA\tFIVE\tspelled out\tFIV,FVE\tbuilt-in\n";

TEST_F(RecordWriterTest, ANewRecordGetsItsFolderThenTheHeaderThenTheLinesInOrder) {
  const fs::path path = folder / "players" / "Anna" / "record.tsv";
  {
    RecordWriter writer(path.string());
    EXPECT_FALSE(fs::exists(path));  // nothing is made before the first line
    writer.Append(kLine1);
    writer.Append(kLine2);
  }
  EXPECT_EQ(Slurp(path), HeaderLine() + kLine1 + kLine2);
  // A child's record is the user's own.
  EXPECT_EQ(fs::status(path).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
}

TEST_F(RecordWriterTest, AnExistingRecordIsAppendedToWithoutASecondHeader) {
  const fs::path path = folder / "record.tsv";
  std::ofstream(path) << HeaderLine() << kLine1;
  {
    RecordWriter writer(path.string());
    writer.Append(kLine2);
    writer.Flush();
    EXPECT_EQ(Slurp(path), HeaderLine() + kLine1 + kLine2);  // written before the writer ends
  }
}

TEST_F(RecordWriterTest, ALineCutShortBeforeDoesNotSwallowTheNextOne) {
  const fs::path path = folder / "record.tsv";
  std::ofstream(path) << HeaderLine() << kLine1 << "2026-12-01T17:00:05+01:00\tspell\tA\tHO";
  {
    RecordWriter writer(path.string());
    writer.Append(kLine2);
  }
  const Reading r = ReadRecordFile(path.string());
  ASSERT_EQ(r.entries.size(), 2u);
  EXPECT_EQ(r.entries[1].play.word, "FIVE");
  EXPECT_EQ(r.warnings, std::vector<std::string>{path.string() + ":3: warning: line skipped: it has 4 columns, not 7"});
}

TEST_F(RecordWriterTest, ARecordThatCannotBeWrittenIsToldOnceAndTheCallerGoesOn) {
  std::ofstream(folder / "players") << "a file where the players' folder should be";
  const fs::path path = folder / "players" / "Anna" / "record.tsv";
  Notices notices;
  ::testing::internal::CaptureStderr();
  {
    RecordWriter writer(path.string(), notices.Options());
    writer.Append(kLine1);
    writer.Append(kLine2);
    writer.Flush();
    writer.Append(kLine1);
    writer.Flush();
    EXPECT_EQ(writer.Waiting(), 3u);  // kept, in case the folder can be made later
  }
  const std::string told = ::testing::internal::GetCapturedStderr();
  const std::string said = "the record " + path.string() +
                           " cannot be written (Not a directory); play goes on, and the words played are kept and "
                           "written as soon as it can be";
  EXPECT_EQ(notices.Texts(), std::vector<std::string>{said});
  EXPECT_EQ(told, "tuvo: " + said + "\ntuvo: 3 lines of the record " + path.string() + " could not be written and are lost\n");
}

using Kinds = std::vector<RecordNotice::Kind>;
using Kind = RecordNotice::Kind;

const std::string kLine3 = "2026-12-01T17:00:20+01:00\tmystery\t\tLITTLE\twon\tL,I,T,E\tbuilt-in\n";
const std::string kLine4 = "2026-12-01T17:00:30+01:00\tspell\tB\tWINDOW\tright second try\tWINDO,WINDOW\tbuilt-in\n";

// A full disk loses no word: the lines wait in memory and go out in order once
// there is room; the record says once that it is behind, once that it caught up.
TEST_F(RecordWriterTest, OnAFullDiskTheLinesWaitAndGoOutInOrderWhenThereIsRoom) {
  const fs::path path = folder / "record.tsv";
  FullDisk disk;
  Notices notices;
  RecordWriter writer(path.string(), notices.Options());
  writer.Append(kLine1);
  writer.Flush();
  FullDisk::mode = FullDisk::Mode::Full;
  writer.Append(kLine2);
  writer.Append(kLine3);
  writer.Flush();
  EXPECT_EQ(writer.Waiting(), 2u);
  EXPECT_EQ(Slurp(path), HeaderLine() + kLine1);
  writer.Append(kLine4);  // still full: tried, and not told again
  writer.Flush();
  EXPECT_EQ(writer.Waiting(), 3u);
  EXPECT_EQ(notices.Kinds(), Kinds{Kind::Behind});
  EXPECT_NE(notices.Texts().front().find("the disk is full: the record " + path.string() + " is behind"), std::string::npos);

  FullDisk::mode = FullDisk::Mode::Room;
  writer.Append(kLine1);
  writer.Flush();
  EXPECT_EQ(writer.Waiting(), 0u);
  EXPECT_EQ(Slurp(path), HeaderLine() + kLine1 + kLine2 + kLine3 + kLine4 + kLine1);
  EXPECT_EQ(notices.Kinds(), (Kinds{Kind::Behind, Kind::CaughtUp}));
}

// The part of a line the full disk let through is taken back off, so the
// line goes in whole later and the record never holds half of it.
TEST_F(RecordWriterTest, ALineCutByTheFullDiskIsTakenBackAndWrittenWholeLater) {
  for (const bool newRecord : {false, true}) {
    const fs::path path = folder / (newRecord ? "new.tsv" : "record.tsv");
    FullDisk disk;
    RecordWriter writer(path.string());
    if (!newRecord) {
      writer.Append(kLine1);
      writer.Flush();
    }
    FullDisk::mode = FullDisk::Mode::Cut;
    writer.Append(kLine2);
    writer.Flush();
    EXPECT_EQ(Slurp(path), newRecord ? "" : HeaderLine() + kLine1) << newRecord;
    FullDisk::mode = FullDisk::Mode::Room;
    writer.Append(kLine3);
    writer.Flush();
    EXPECT_EQ(Slurp(path), HeaderLine() + (newRecord ? "" : kLine1) + kLine2 + kLine3) << newRecord;
  }
}

// Without another word played, the lines that wait are tried again.
TEST_F(RecordWriterTest, LinesThatWaitAreTriedAgainWithoutANewLine) {
  const fs::path path = folder / "record.tsv";
  FullDisk disk;
  Notices notices;
  RecordWriter writer(path.string(), notices.Options(std::chrono::milliseconds(20)));
  FullDisk::mode = FullDisk::Mode::Full;
  writer.Append(kLine1);
  writer.Flush();
  EXPECT_EQ(writer.Waiting(), 1u);
  FullDisk::mode = FullDisk::Mode::Room;
  for (int i = 0; i < 1000 && writer.Waiting() > 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(writer.Waiting(), 0u);
  EXPECT_EQ(Slurp(path), HeaderLine() + kLine1);
  EXPECT_EQ(notices.Kinds(), (Kinds{Kind::Behind, Kind::CaughtUp}));
}

// A real full filesystem: a 64 KiB tmpfs (when the tests run as root).
TEST_F(RecordWriterTest, OnAFullTmpfsNoLineIsLostAndTheListInUseLeavesNothingBehind) {
  const SmallTmpfs disk(folder / "disk");
  if (!disk.Mounted()) GTEST_SKIP() << "a tmpfs of its own needs root; the write seam tests the same as any user";
  const fs::path anna = folder / "disk" / "players" / "Anna";
  fs::create_directories(anna);
  {
    std::ofstream filler(folder / "disk" / "filler", std::ios::binary);
    const std::string block(4096, 'x');
    while (filler.write(block.data(), block.size())) {
    }
  }
  const fs::path path = anna / "record.tsv";
  Notices notices;
  {
    RecordWriter writer(path.string(), notices.Options());
    writer.Append(kLine1);
    writer.Append(kLine2);
    writer.Flush();
    EXPECT_EQ(writer.Waiting(), 2u);
    EXPECT_FALSE(RememberList(anna.string(), "/home/family/week 12.txt"));
    EXPECT_FALSE(fs::exists(anna / "list-in-use.new"));  // no empty file left behind
    EXPECT_EQ(RememberedList(anna.string()), "");

    fs::remove(folder / "disk" / "filler");
    writer.Append(kLine3);
    writer.Flush();
    EXPECT_EQ(writer.Waiting(), 0u);
  }
  EXPECT_EQ(notices.Kinds(), (Kinds{Kind::Behind, Kind::CaughtUp}));
  const Reading r = ReadRecordFile(path.string());
  EXPECT_EQ(r.skipped, 0u);
  ASSERT_EQ(r.entries.size(), 3u);
  EXPECT_EQ(r.entries[2].play.word, "LITTLE");
}

// A data folder that cannot be written to: said once, where, and play goes on.
TEST_F(RecordWriterTest, AReadOnlyDataFolderIsToldOnceWithWhereItTried) {
  const SmallTmpfs readOnly(folder / "data", true);
  if (!readOnly.Mounted()) {
    if (::geteuid() == 0) GTEST_SKIP() << "root writes anywhere, and no read-only tmpfs could be mounted";
    fs::permissions(folder / "data", fs::perms::owner_read | fs::perms::owner_exec);
  }
  const fs::path path = folder / "data" / "tuvo" / "players" / "Anna" / "record.tsv";
  Notices notices;
  {
    RecordWriter writer(path.string(), notices.Options());
    writer.Append(kLine1);
    writer.Flush();
    writer.Append(kLine2);
    writer.Flush();
    EXPECT_EQ(writer.Waiting(), 2u);
  }
  if (!readOnly.Mounted()) fs::permissions(folder / "data", fs::perms::owner_all);
  ASSERT_EQ(notices.Kinds(), Kinds{Kind::CannotWrite});
  const std::string said = notices.Texts().front();
  EXPECT_TRUE(said.starts_with("the record " + path.string() + " cannot be written (")) << said;
  EXPECT_FALSE(fs::exists(path));
}

// A record that is no regular file is never written, and nothing waits on it.
TEST_F(RecordWriterTest, ARecordThatIsNoRegularFileIsLeftAlone) {
  const fs::path pipe = folder / "pipe" / "record.tsv", device = folder / "device" / "record.tsv";
  fs::create_directories(pipe.parent_path());
  fs::create_directories(device.parent_path());
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  fs::create_symlink("/dev/null", device);
  for (const auto& [path, what] : {std::pair{pipe, "a named pipe"}, std::pair{device, "a character device"}}) {
    Notices notices;
    {
      RecordWriter writer(path.string(), notices.Options());
      writer.Append(kLine1);
      writer.Flush();
      writer.Append(kLine2);
      writer.Flush();
      EXPECT_EQ(writer.Waiting(), 0u);
    }
    EXPECT_EQ(notices.Texts(), std::vector<std::string>{"the record " + path.string() + " is " + what +
                                                        ", not a regular file: it is left alone, and the words played "
                                                        "now are not recorded"});
  }
  EXPECT_EQ(fs::status(pipe).type(), fs::file_type::fifo);
  EXPECT_TRUE(fs::is_symlink(device));
}

// A newer TUVO's record is not this one's to add to: it stays byte for byte.
TEST_F(RecordWriterTest, ARecordOfANewerFormatIsNeverWrittenAndToldOnce) {
  const fs::path path = folder / "record.tsv";
  const std::string newer = "\xEF\xBB\xBFtime (tuvo record 2)\tgame\tlevel\tword\toutcome\ttries\tlist\tmood\r\n" + kLine1;
  std::ofstream(path, std::ios::binary) << newer;
  Notices notices;
  {
    RecordWriter writer(path.string(), notices.Options());
    for (int i = 0; i < 3; ++i) writer.Append(kLine2);
  }
  EXPECT_EQ(Slurp(path), newer);
  EXPECT_EQ(notices.Texts(), std::vector<std::string>{"the record " + path.string() +
                                                      " was written by a newer version of TUVO (record format 2): it is "
                                                      "left as it is, and the words played now are not recorded"});
}

// A record removed while the program runs is made again, not written into the void.
TEST_F(RecordWriterTest, ARecordRemovedMeanwhileIsMadeAgain) {
  const fs::path path = folder / "record.tsv";
  RecordWriter writer(path.string());
  writer.Append(kLine1);
  writer.Flush();
  fs::remove(path);
  writer.Append(kLine2);
  writer.Flush();
  EXPECT_EQ(Slurp(path), HeaderLine() + kLine2);
}

// Runs `child` in a process of its own, which ends with it.
pid_t Fork(const std::function<void()>& child) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    child();
    ::_exit(0);
  }
  return pid;
}

// Programs that make one player's record at the same moment write its
// header once, first, and every line of each whole.
TEST_F(RecordWriterTest, ProgramsMakingOneRecordAtOnceWriteOneHeader) {
  constexpr int kPrograms = 4, kLines = 5, kRounds = 20;
  for (int round = 0; round < kRounds; ++round) {
    const fs::path path = folder / ("round" + std::to_string(round)) / "record.tsv";
    int go[2];
    ASSERT_EQ(::pipe(go), 0);
    std::vector<pid_t> programs;
    for (int p = 0; p < kPrograms; ++p) {
      programs.push_back(Fork([&] {
        ::close(go[1]);
        char c;
        while (::read(go[0], &c, 1) < 0 && errno == EINTR) {
        }
        RecordWriter writer(path.string());
        for (int i = 0; i < kLines; ++i) writer.Append(kLine1);
      }));
    }
    ::close(go[0]);
    ::close(go[1]);  // all start
    for (const pid_t pid : programs) {
      int status = 0;
      ASSERT_EQ(::waitpid(pid, &status, 0), pid);
      ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    const std::string bytes = Slurp(path);
    std::string want = HeaderLine();
    for (int i = 0; i < kPrograms * kLines; ++i) want += kLine1;
    ASSERT_EQ(bytes, want) << "round " << round;
  }
}

// A program killed while it writes leaves every line it wrote before whole;
// at most the last is cut, and the next program's lines do not join it.
TEST_F(RecordWriterTest, AProgramKilledWhileWritingLosesNoWholeLine) {
  const fs::path path = folder / "record.tsv";
  const pid_t pid = Fork([&] {
    RecordWriter writer(path.string());
    for (;;) {
      writer.Append(kLine4);
      writer.Append(kLine3);
      writer.Flush();
    }
  });
  std::error_code error;
  const auto written = [&] {
    const std::uintmax_t size = fs::file_size(path, error);
    return error ? 0 : size;
  };
  for (int i = 0; i < 2000 && written() < 64 * 1024; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ::kill(pid, SIGKILL);
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFSIGNALED(status));
  const Reading killed = ReadRecordFile(path.string());
  EXPECT_LE(killed.skipped, 1u);
  EXPECT_GT(killed.entries.size(), 100u);
  {
    RecordWriter writer(path.string());
    writer.Append(kLine1);
  }
  const Reading after = ReadRecordFile(path.string());
  EXPECT_EQ(after.skipped, killed.skipped);
  ASSERT_EQ(after.entries.size(), killed.entries.size() + 1);
  EXPECT_EQ(after.entries.back().play.word, "APPLE");
  for (std::size_t i = 0; i < killed.entries.size(); ++i) {
    EXPECT_EQ(after.entries[i].play.word, i % 2 == 0 ? "WINDOW" : "LITTLE") << i;
  }
}

}  // namespace
}  // namespace tuvo::records
