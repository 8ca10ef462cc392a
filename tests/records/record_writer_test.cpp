#include "records/record_writer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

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
  ::testing::internal::CaptureStderr();
  {
    RecordWriter writer(path.string());
    writer.Append(kLine1);
    writer.Append(kLine2);
    writer.Flush();
    writer.Append(kLine1);
  }
  const std::string told = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(told, "tuvo: cannot make the folder of the record " + path.string() +
                      ": Not a directory; play goes on without the record\n");
}

}  // namespace
}  // namespace tuvo::records
