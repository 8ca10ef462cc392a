/*
 * Tests the record file: how a played word becomes one tab-separated line under a header naming
 * the format, and how ReadRecord and ReadRecordFile turn bytes back into entries. A damaged,
 * foreign or unreadable line is skipped with a warning, and the good lines around it are kept.
 * FormatLine writes the local time with its offset, so each formatting case sets TZ through
 * TimeZone for as long as the call runs, and formats the one fixed instant kMorning. The reading
 * cases build byte strings from HeaderLine and sample lines, while the disk cases work in a
 * ScratchFolderTest folder. Those disk cases also check file types and the size limit.
 */
#include "records/record_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "records/disk_file.h"
#include "scratch_folder.h"

namespace tuvo::records {
namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;
using Game = PlayRecord::Game;
using Outcome = PlayRecord::Outcome;
using std::chrono::system_clock;

// Sets the local time zone for one test (a POSIX TZ string), and puts the old one back.
class TimeZone {
 public:
  // The old TZ is kept only when one is set, and tzset makes the C library's local-time
  // conversions see the new zone at once.
  explicit TimeZone(const char* tz) {
    if (const char* old = std::getenv("TZ")) old_ = old;
    setenv("TZ", tz, 1);
    tzset();
  }
  // An empty old_ means TZ was unset before, so it is unset again rather than set to an empty
  // value.
  ~TimeZone() {
    if (old_.empty()) unsetenv("TZ");
    else setenv("TZ", old_.c_str(), 1);
    // Without this second tzset, later tests would still convert times in this test's zone.
    tzset();
  }

 private:
  std::string old_;
};

// 2026-12-13 08:15:02 UTC.
const system_clock::time_point kMorning = system_clock::from_time_t(1797149702);

TEST(RecordFile, TheHeaderNamesTheColumnsAndTheFormat) {
  // The first column carries the format number in parentheses, which HeaderFormat reads back.
  // Seven columns follow in the order each line must use, and the header ends with a line end so
  // lines can follow it directly.
  EXPECT_EQ(HeaderLine(), "time (tuvo record 1)\tgame\tlevel\tword\toutcome\ttries\tlist\n");
}

TEST(RecordFile, OneLineForEachWord) {
  struct Case {
    const char* what;
    const char* tz;
    PlayRecord play;
    std::string list;
    std::string line;
  };
  // The cases cover zones east and west of UTC and a half-hour zone. A mystery game writes an
  // empty level column, and an empty try still takes its place between commas. A Lost game with no
  // guesses writes an empty tries column. A list name's tab and line end are written as spaces so
  // the line keeps seven columns.
  const Case cases[] = {
      {"right first try, east of UTC", "CET-1", {Game::Spell, "APPLE", "A", {"APPLE"}, Outcome::RightFirstTry}, "built-in",
       "2026-12-13T09:15:02+01:00\tspell\tA\tAPPLE\tright first try\tAPPLE\tbuilt-in\n"},
      {"right second try, west of UTC", "<-03>3", {Game::Spell, "WINDOW", "B", {"WINDO", "WINDOW"}, Outcome::RightSecondTry},
       "built-in", "2026-12-13T05:15:02-03:00\tspell\tB\tWINDOW\tright second try\tWINDO,WINDOW\tbuilt-in\n"},
      {"spelled out, a half-hour zone, empty tries", "<+0530>-5:30", {Game::Spell, "DON'T", "D", {"", "DONT"}, Outcome::SpelledOut},
       "week 12.txt", "2026-12-13T13:45:02+05:30\tspell\tD\tDON'T\tspelled out\t,DONT\tweek 12.txt\n"},
      {"a mystery game won", "UTC0", {Game::MysteryWord, "LITTLE", "", {"L", "Z", "I", "T", "E"}, Outcome::Won}, "review",
       "2026-12-13T08:15:02+00:00\tmystery\t\tLITTLE\twon\tL,Z,I,T,E\treview\n"},
      {"a mystery game lost to clues, with no guess", "UTC0", {Game::MysteryWord, "CASTLE", "", {}, Outcome::Lost}, "built-in",
       "2026-12-13T08:15:02+00:00\tmystery\t\tCASTLE\tlost\t\tbuilt-in\n"},
      {"a list's name with a tab and a line end", "UTC0", {Game::Spell, "CAT", "A", {"CAT"}, Outcome::RightFirstTry},
       "my\tlist\n.txt", "2026-12-13T08:15:02+00:00\tspell\tA\tCAT\tright first try\tCAT\tmy list .txt\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The zone must outlive FormatLine, since the offset comes from local time; it is put back at
    // the end of each iteration.
    const TimeZone zone(c.tz);
    const std::string line = FormatLine(c.play, c.list, kMorning);
    EXPECT_EQ(line, c.line);
    // And read back as it was.
    const Reading back = ReadRecord(HeaderLine() + line, "r.tsv");
    EXPECT_EQ(back.warnings, Lines{});
    ASSERT_EQ(back.entries.size(), 1u);
    // Only the play is compared, not the list, because the list name with a tab and a line end
    // does not come back as given.
    EXPECT_EQ(back.entries[0].play, c.play);
    // 25 characters are the time with its offset: 19 of date and time, then 6 of a sign, hours,
    // colon and minutes.
    EXPECT_EQ(back.entries[0].time + "", line.substr(0, 25));
    // Each zone's local time minus its offset gives back the same seconds since the epoch, so one
    // value fits every case.
    EXPECT_EQ(back.entries[0].utc, 1797149702);
    // The day is the local calendar day, the first 10 characters, not the UTC day.
    EXPECT_EQ(FormatDay(back.entries[0].day), line.substr(0, 10));
    // The line it was read from, as written: what the page compares lines by.
    EXPECT_EQ(EntryLine(back.entries[0]) + "\n", line);
  }
}

TEST(RecordFile, DamagedAndForeignLinesAreSkippedWithAWarningAndTheRestKept) {
  const std::string good1 = "2026-12-01T17:00:00+01:00\tspell\tA\tAPPLE\tright first try\tAPPLE\tbuilt-in";
  const std::string good2 = "2026-12-01T17:01:00+01:00\tmystery\t\tLITTLE\tlost\tA,B\tbuilt-in";
  struct Case {
    const char* what;
    std::string line;
    std::string warning;  // after "r.tsv:3: warning: line skipped: "; empty: no warning, no entry
  };
  const Case cases[] = {
      {"cut short by a crash", "2026-12-01T17:02:00+01:00\tspell\tA\tAPP", "it has 4 columns, not 7"},
      {"a column too many", good1 + "\textra", "it has 8 columns, not 7"},
      {"a time without its offset", "2026-12-01T17:00:00\tspell\tA\tAPPLE\tright first try\tAPPLE\tbuilt-in",
       "the time is not like 2026-12-13T09:15:02+01:00"},
      {"a day that does not exist", "2026-02-30T17:00:00+01:00\tspell\tA\tAPPLE\tright first try\tAPPLE\tbuilt-in",
       "the time is not like 2026-12-13T09:15:02+01:00"},
      {"an unknown game", "2026-12-01T17:00:00+01:00\tcode\tA\tAPPLE\tright first try\tAPPLE\tbuilt-in",
       "the game is neither spell nor mystery"},
      {"a spell word without a level", "2026-12-01T17:00:00+01:00\tspell\t\tAPPLE\tright first try\tAPPLE\tbuilt-in",
       "a spell word needs a level A to D"},
      {"a mystery game with a level", "2026-12-01T17:00:00+01:00\tmystery\tB\tLITTLE\twon\tL\tbuilt-in",
       "a mystery game has no level"},
      {"a word in small letters", "2026-12-01T17:00:00+01:00\tspell\tA\tapple\tright first try\tapple\tbuilt-in",
       "the word is not capitals A to Z and apostrophes"},
      {"an unknown outcome", "2026-12-01T17:00:00+01:00\tspell\tA\tAPPLE\tperfect\tAPPLE\tbuilt-in",
       "the outcome is none of the spell outcomes"},
      {"a mystery outcome for spell", "2026-12-01T17:00:00+01:00\tspell\tA\tAPPLE\twon\tAPPLE\tbuilt-in",
       "the outcome is none of the spell outcomes"},
      {"one try for a second-try word", "2026-12-01T17:00:00+01:00\tspell\tA\tAPPLE\tright second try\tAPPLE\tbuilt-in",
       "a word right second try needs 2 tries"},
      {"a try of other characters", "2026-12-01T17:00:00+01:00\tspell\tA\tAPPLE\tspelled out\tAP-LE,APL\tbuilt-in",
       "a try is not capitals A to Z and apostrophes"},
      {"a guess of two letters", "2026-12-01T17:00:00+01:00\tmystery\t\tLITTLE\twon\tL,IT\tbuilt-in",
       "a guess is not one letter A to Z"},
      {"the header of this format with other columns", "time (tuvo record 1)\tgame\tword",
       "the header of another record format"},
      {"a line of another program", "Name,Score\r", "it has 1 column, not 7"},
      {"the header again, where two programs began the file at once", HeaderLine().substr(0, HeaderLine().size() - 1), ""},
      {"an empty line", "", ""},
      {"saved again by a spreadsheet with Windows line ends", good1 + "\r", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Reading r = ReadRecord(HeaderLine() + good1 + "\n" + c.line + "\n" + good2 + "\n", "r.tsv");
    // A case without a warning keeps its line as a third entry, unless it is empty or a repeated
    // header. Those two are dropped silently, and only the two good lines remain.
    const bool kept = c.warning.empty() && !c.line.empty() && !c.line.starts_with("time");
    if (c.warning.empty()) {
      EXPECT_EQ(r.warnings, Lines{});
    } else {
      EXPECT_EQ(r.warnings, Lines{"r.tsv:3: warning: line skipped: " + c.warning});
    }
    ASSERT_EQ(r.entries.size(), kept ? 3u : 2u);
    EXPECT_EQ(r.entries.front().play.word, "APPLE");
    EXPECT_EQ(r.entries.back().play.word, "LITTLE");
  }
}

TEST(RecordFile, ALastLineWithoutItsLineEndIsKept) {
  const Reading r = ReadRecord(HeaderLine() + "2026-12-01T17:00:00+01:00\tspell\tA\tAPPLE\tright first try\tAPPLE\tbuilt-in",
                               "r.tsv");
  EXPECT_EQ(r.warnings, Lines{});
  EXPECT_EQ(r.entries.size(), 1u);
}

TEST(RecordFile, AFileOfNothingButDamageNamesTheFirstTenAndCountsTheRest) {
  std::string bytes;
  for (int i = 0; i < 25; ++i) bytes += "garbage\n";
  const Reading r = ReadRecord(bytes, "r.tsv");
  EXPECT_TRUE(r.entries.empty());
  ASSERT_EQ(r.warnings.size(), 11u);
  EXPECT_EQ(r.warnings[9], "r.tsv:10: warning: line skipped: it has 1 column, not 7");
  EXPECT_EQ(r.warnings[10], "r.tsv: warning: and 15 more lines skipped");
}

TEST(RecordFile, AMissingFileIsAnEmptyRecord) {
  const Reading r = ReadRecordFile("/nonexistent/tuvo/record.tsv");
  EXPECT_TRUE(r.entries.empty());
  EXPECT_EQ(r.warnings, Lines{});
}

// A leap day is accepted in a leap year and refused in another. A month without its leading zero,
// a two-digit year, trailing characters, an empty text and slashes are all refused.
TEST(RecordFile, Days) {
  EXPECT_EQ(FormatDay(*ParseDay("2024-02-29")), "2024-02-29");
  const char* refused[] = {"2023-02-29", "2026-13-01", "2026-1-01", "26-12-01", "2026-12-01x", "", "2026/12/01"};
  for (const char* text : refused) EXPECT_FALSE(ParseDay(text).has_value()) << text;
}

// These lines have no line end, so each case chooses its own.
const std::string kApple = "2026-12-01T17:00:00+01:00\tspell\tA\tAPPLE\tright first try\tAPPLE\tbuilt-in";
const std::string kFive = "2026-12-01T17:00:09+01:00\tspell\tA\tFIVE\tspelled out\tFIV,FVE\tbuilt-in";

// However a spreadsheet or another system saved the record, its lines are read.
TEST(RecordFile, LinesEndAtLfCrLfOrCrAloneAndAByteOrderMarkSaysNothing) {
  // The header loses its line end too, for the same reason.
  const std::string header = HeaderLine().substr(0, HeaderLine().size() - 1);
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"LF", header + "\n" + kApple + "\n" + kFive + "\n"},
      {"CR LF", header + "\r\n" + kApple + "\r\n" + kFive + "\r\n"},
      {"CR alone", header + "\r" + kApple + "\r" + kFive + "\r"},
      {"all three, and blank lines", header + "\r\n\r\n" + kApple + "\r\r" + kFive},
      {"a byte order mark first", "\xEF\xBB\xBF" + header + "\r\n" + kApple + "\r\n" + kFive + "\r\n"},
  };
  for (const auto& c : cases) {
    const Reading r = ReadRecord(c.bytes, "r.tsv");
    EXPECT_EQ(r.warnings, Lines{}) << c.name;
    EXPECT_EQ(r.format, 1) << c.name;
    ASSERT_EQ(r.entries.size(), 2u) << c.name;
    EXPECT_EQ(r.entries[0].play.word, "APPLE") << c.name;
    EXPECT_EQ(r.entries[1].play.word, "FIVE") << c.name;
    // If a CR were left on the last line ending, it would show here as part of the list column.
    EXPECT_EQ(r.entries[1].list, "built-in") << c.name;  // no CR left on the last column
  }
}

// Whatever the damage, the good lines are kept and the rest counted.
TEST(RecordFile, ADamagedRecordKeepsItsGoodLinesAndCountsTheOthers) {
  std::string garbage;
  // The pattern of bytes makes an unknown number of lines, so its case checks only that some were
  // skipped.
  for (int i = 0; i < 4096; ++i) garbage += static_cast<char>((i * 7919) % 256);
  const struct {
    const char* name;
    std::string bytes;
    std::size_t skipped;
    std::string warning;  // the first one
  } cases[] = {
      {"cut in the middle of its last line", HeaderLine() + kApple + "\n" + kFive + "\n" + kFive.substr(0, 30), 1,
       "r.tsv:4: warning: line skipped: it has 2 columns, not 7"},
      {"binary garbage in the middle", HeaderLine() + kApple + "\n" + garbage + "\n" + kFive + "\n", 0, ""},
      {"a line of 1 MB", HeaderLine() + kApple + "\n" + std::string(1 << 20, 'A') + "\n" + kFive + "\n", 1,
       "r.tsv:3: warning: line skipped: it has 1 column, not 7"},
      {"a NUL inside a line", HeaderLine() + kApple + "\n" + kFive.substr(0, 36) + '\0' + kFive.substr(36) + "\n" + kFive, 1,
       "r.tsv:3: warning: line skipped: the word is not capitals A to Z and apostrophes"},
  };
  for (const auto& c : cases) {
    const Reading r = ReadRecord(c.bytes, "r.tsv");
    ASSERT_GE(r.entries.size(), 2u) << c.name;
    EXPECT_EQ(r.entries.front().play.word, "APPLE") << c.name;
    EXPECT_EQ(r.entries.back().play.word, "FIVE") << c.name;
    if (c.warning.empty()) {
      EXPECT_GT(r.skipped, 0u) << c.name;  // however many lines the garbage makes
      EXPECT_EQ(r.entries.size(), 2u) << c.name;
    } else {
      EXPECT_EQ(r.skipped, c.skipped) << c.name;
      ASSERT_FALSE(r.warnings.empty()) << c.name;
      EXPECT_EQ(r.warnings.front(), c.warning) << c.name;
    }
    // The 1 MB line and the garbage would make long warnings if a warning quoted the line, so a
    // short warning shows it names only the reason.
    for (const std::string& w : r.warnings) EXPECT_LT(w.size(), 200u) << c.name << ": a warning quotes no damage";
  }
}

TEST(RecordFile, ANewerFormatIsNamedAndWhatCanBeReadIsRead) {
  // The number is taken from inside the parentheses, after a byte order mark if there is one. Any
  // header that is not of this shape, or any non-header, gives 0.
  EXPECT_EQ(HeaderFormat("time (tuvo record 1)\tgame"), 1);
  EXPECT_EQ(HeaderFormat("\xEF\xBB\xBFtime (tuvo record 12)\tgame\tmore"), 12);
  for (const char* none : {"time (tuvo record )", "time (tuvo record 2", "time", "", "2026-12-01T17:00:00+01:00"}) {
    EXPECT_EQ(HeaderFormat(none), 0) << none;
  }
  // The newer header has an eighth column, but kApple still has the seven this version reads, so
  // it is kept and nothing is skipped.
  const Reading r = ReadRecord("time (tuvo record 2)\tgame\tlevel\tword\toutcome\ttries\tlist\tmood\n" + kApple + "\n", "r.tsv");
  EXPECT_EQ(r.format, 2);
  EXPECT_EQ(r.entries.size(), 1u);
  EXPECT_EQ(r.skipped, 0u);
  EXPECT_EQ(r.warnings, Lines{"r.tsv:1: warning: the header of a newer record format (2): lines this version cannot read "
                              "are skipped"});
  // Further down the file, as two programs of different versions would leave it.
  const Reading later = ReadRecord(HeaderLine() + kApple + "\ntime (tuvo record 2)\tgame\tmore\n" + kFive + "\n", "r.tsv");
  // The format comes from the first header, and a newer header further down only warns with its
  // line number, 3; the lines after it are still read.
  EXPECT_EQ(later.format, 1);
  EXPECT_EQ(later.entries.size(), 2u);
  EXPECT_EQ(later.warnings, Lines{"r.tsv:3: warning: the header of a newer record format (2): lines this version cannot "
                                  "read are skipped"});
}

using RecordFileOnDisk = ScratchFolderTest;

// Only a regular file is read, and opening one never waits: a named pipe
// would keep --report waiting for ever, a device could be read for ever.
TEST_F(RecordFileOnDisk, OnlyARegularFileIsReadAndNothingWaits) {
  // A named pipe, a link to a character device and a folder are each refused before any read.
  const fs::path pipe = folder / "pipe.tsv", zero = folder / "zero.tsv", inside = folder / "folder.tsv";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  // The link is followed, so the reason names the device it points to, not the link.
  fs::create_symlink("/dev/zero", zero);
  fs::create_directory(inside);
  const struct {
    fs::path path;
    std::string what;
  } cases[] = {{pipe, "it is a named pipe, not a regular file"},
               {zero, "it is a character device, not a regular file"},
               {inside, "it is a folder, not a regular file"}};
  for (const auto& c : cases) {
    const Reading r = ReadRecordFile(c.path.string());
    EXPECT_TRUE(r.entries.empty());
    // The same reason is given twice: once as the problem and once as a warning with the path in
    // place of a line number.
    EXPECT_EQ(r.problem, "the record " + c.path.string() + " cannot be read: " + c.what);
    EXPECT_EQ(r.warnings, Lines{c.path.string() + ": warning: the record cannot be read: " + c.what});
  }
  // A link to a regular file is followed.
  std::ofstream(folder / "real.tsv") << HeaderLine() << kApple << "\n";
  fs::create_symlink(folder / "real.tsv", folder / "link.tsv");
  EXPECT_EQ(ReadRecordFile((folder / "link.tsv").string()).entries.size(), 1u);
}

TEST_F(RecordFileOnDisk, NoMoreThanTheLimitIsReadAndTheLinesPastItAreNamed) {
  const fs::path path = folder / "record.tsv";
  std::ofstream(path) << HeaderLine() << kApple << "\n" << kFive << "\n" << kApple << "\n";
  // The limit falls inside the third line: two lines are read, none skipped.
  const std::size_t limit = HeaderLine().size() + 2 * (kApple.size() + 1) + 10;
  const Reading r = ReadRecordFile(path.string(), limit);
  ASSERT_EQ(r.entries.size(), 2u);
  EXPECT_EQ(r.skipped, 0u);
  EXPECT_EQ(r.warnings, Lines{path.string() + ": warning: the record is larger than " + std::to_string(limit) +
                              " bytes; the lines past the first " + std::to_string(limit) + " bytes are not read"});
  // With no limit given, ReadRecordFile reads at most 256 MiB.
  EXPECT_EQ(kMaxRecordBytes, std::size_t{256} << 20);
}

}  // namespace
}  // namespace tuvo::records
