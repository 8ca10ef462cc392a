// The record file and the report made from it: every line kept is a whole,
// well-formed entry, each line skipped is named, and the report counts the
// lines kept, no more and no fewer.
#include <cstdlib>
#include <sstream>
#include <vector>

#include "toy/display_line.h"
#include "toy/printable.h"
#include "fuzz_check.h"
#include "records/record_file.h"
#include "records/report.h"

namespace {

using namespace tuvo;
using namespace tuvo::records;
using Outcome = PlayRecord::Outcome;

// Every warning must begin with this name and a colon; the named ones then carry the 1-based
// number of the line skipped.
constexpr std::string_view kName = "record.tsv";

// True when the text fits the display width and holds only capitals and apostrophes; with
// needLetter it must also hold something besides apostrophes, so an empty text or "''" passes only
// as a try, never as a word.
bool IsTyped(const std::string& text, bool needLetter) {
  return text.size() <= kDisplayWidth && text.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ'") == std::string::npos &&
         (!needLetter || text.find_first_not_of('\'') != std::string::npos);
}

// A kept entry's time is 25 characters and opens with its own day as formatted.
void CheckEntry(const Entry& e) {
  FUZZ_REQUIRE(e.time.size() == 25 && e.time.substr(0, 10) == FormatDay(e.day), e.time);
  FUZZ_REQUIRE(IsTyped(e.play.word, true), e.play.word);
  FUZZ_REQUIRE(e.list.find_first_of("\t\n") == std::string::npos, e.list);
  // Spell entries carry a level A to D; the other game has no level and each try is one capital
  // letter.
  if (e.play.game == PlayRecord::Game::Spell) {
    FUZZ_REQUIRE(e.play.level.size() == 1 && e.play.level[0] >= 'A' && e.play.level[0] <= 'D', e.play.level);
    FUZZ_REQUIRE(e.play.outcome == Outcome::RightFirstTry || e.play.outcome == Outcome::RightSecondTry ||
                     e.play.outcome == Outcome::SpelledOut,
                 e.time);
    // Right first time has one try; right second time and spelled out have two.
    FUZZ_REQUIRE(e.play.tries.size() == (e.play.outcome == Outcome::RightFirstTry ? 1u : 2u), e.time);
    for (const std::string& t : e.play.tries) FUZZ_REQUIRE(IsTyped(t, false), t);
  } else {
    FUZZ_REQUIRE(e.play.level.empty(), e.play.level);
    FUZZ_REQUIRE(e.play.outcome == Outcome::Won || e.play.outcome == Outcome::Lost, e.time);
    for (const std::string& t : e.play.tries) FUZZ_REQUIRE(t.size() == 1 && t[0] >= 'A' && t[0] <= 'Z', t);
  }
}

// The words played that the report counts: Spell words in its day table,
// Mystery Word games in its own ("  2026-12-13  1 of 2").
std::pair<int, int> ReportCounts(const std::string& report) {
  // Which table a row belongs to follows the last heading seen; an empty line or a "Missed"
  // heading ends it. Day rows are two spaces, a parseable ten-character day, then cells from
  // column 12.
  std::istringstream in(report);
  std::string line;
  int spell = 0, mystery = 0;
  enum { None, Spell, Mystery } table = None;
  while (std::getline(in, line)) {
    if (line.starts_with("Spell:")) table = Spell;
    else if (line.starts_with("Mystery Word:")) table = Mystery;
    else if (line.empty() || line.starts_with("Missed")) table = None;
    else if (line.size() > 12 && line[0] == ' ' && line[1] == ' ' && ParseDay(line.substr(2, 10))) {
      std::istringstream cells(line.substr(12));
      if (table == Spell) {
        std::string cell;
        int levels = 0;
        // Each of the four level cells is "-" or a count followed by its share; "3 75% - 1 25% -"
        // gives four levels and adds 4.
        while (cells >> cell) {
          ++levels;
          if (cell == "-") continue;
          spell += std::stoi(cell);
          cells >> cell;  // the share
          FUZZ_REQUIRE(cell.ends_with("%"), line);
        }
        FUZZ_REQUIRE(levels == 4, line);
      } else if (table == Mystery) {
        int won = 0, played = 0;
        std::string of;
        // A row "1 of 2" adds the 2 games played.
        cells >> won >> of >> played;
        FUZZ_REQUIRE(of == "of" && won >= 0 && won <= played, line);
        mystery += played;
      }
    }
  }
  return {spell, mystery};
}

// Matched anywhere in a warning, since the file name comes before it.
constexpr std::string_view kNewerHeader = ": warning: the header of a newer record format (";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes = tuvo::fuzz::Bytes(data, size);
  // The test splits the bytes into lines on its own, so that it can check what ReadRecord kept and
  // skipped against them.
  const Reading reading = ReadRecord(bytes, kName);

  // The lines, each ended by LF, CR LF or CR alone, after a byte order mark.
  std::vector<std::string_view> lines;
  std::string_view rest = bytes;
  if (rest.starts_with("\xEF\xBB\xBF")) rest.remove_prefix(3);
  while (!rest.empty()) {
    const std::size_t end = std::min(rest.find_first_of("\r\n"), rest.size());
    lines.push_back(rest.substr(0, end));
    // CR LF is one line end, but LF CR is two: "A\n\rB" gives "A", "" and "B".
    std::size_t next = end == rest.size() ? end : end + 1;
    if (end < rest.size() && rest[end] == '\r' && next < rest.size() && rest[next] == '\n') ++next;
    rest.remove_prefix(next);
  }
  // The header as a line, without its last character, so it compares with the split lines.
  const std::string header = HeaderLine().substr(0, HeaderLine().size() - 1);
  std::size_t counted = 0;  // lines that are entries or are skipped
  // Empty lines and header lines are neither entries nor skipped lines.
  for (const std::string_view line : lines) counted += !line.empty() && line != header;
  FUZZ_REQUIRE(reading.entries.size() <= counted, "no more entries than lines");
  // A newer format's header is said once and is no line skipped.
  bool newer = false;
  for (const std::string& warning : reading.warnings) newer = newer || warning.find(kNewerHeader) != std::string::npos;
  // The bound leaves room for one "and ..." warning past the named lines, and one more when a
  // newer header was seen.
  FUZZ_REQUIRE(reading.warnings.size() <= (newer ? 12u : 11u), "the first few skipped lines are named, then counted");
  int lastNamed = 0;
  for (const std::string& warning : reading.warnings) {
    FUZZ_REQUIRE(warning.starts_with(std::string(kName) + ":"), warning);
    FUZZ_REQUIRE(Printable(warning) == warning, warning);
    if (warning.find(kNewerHeader) != std::string::npos) continue;
    if (warning.starts_with(std::string(kName) + ": warning: and ")) continue;
    // atoi reads the number after "record.tsv:"; "record.tsv:3: ..." gives 3, which must exceed
    // the previous number and points at lines[2].
    const int named = std::atoi(warning.c_str() + kName.size() + 1);
    FUZZ_REQUIRE(named > lastNamed && named <= static_cast<int>(lines.size()), "skipped lines named in order: " + warning);
    lastNamed = named;
    const std::string_view line = lines[static_cast<std::size_t>(named - 1)];
    FUZZ_REQUIRE(!line.empty() && line != header, "the line named is one that was skipped: " + warning);
  }
  // Every line is an entry or a line skipped, none lost without a word (where
  // every skipped line is named).
  if (reading.warnings.size() <= 10 && !newer) {
    FUZZ_REQUIRE(reading.entries.size() + reading.warnings.size() == counted,
                 std::to_string(reading.entries.size()) + " entries and " + std::to_string(reading.warnings.size()) +
                     " lines skipped of " + std::to_string(counted));
  }

  int spell = 0, mystery = 0;
  for (const Entry& e : reading.entries) {
    CheckEntry(e);
    (e.play.game == PlayRecord::Game::Spell ? spell : mystery) += 1;
  }

  // A fixed today keeps the report the same on each run of the same input.
  const Day today = *ParseDay("2026-12-13");
  const std::string report = Report(reading.entries, "Anna", today);
  if (reading.entries.empty()) {
    // With no entries there are no tables to count.
    FUZZ_REQUIRE(report.starts_with("No record yet"), report);
  } else {
    const auto [reportedSpell, reportedMystery] = ReportCounts(report);
    FUZZ_REQUIRE(reportedSpell == spell, "the report counts the Spell words read: " + std::to_string(reportedSpell) +
                                             " of " + std::to_string(spell));
    FUZZ_REQUIRE(reportedMystery == mystery, "the report counts the Mystery Word games read");
  }
  // ReviewWords must give only typed words; the result of ProgressPeriods is dropped, the call is
  // only run on the entries.
  for (const std::string& word : ReviewWords(reading.entries, today)) FUZZ_REQUIRE(IsTyped(word, true), word);
  (void)ProgressPeriods(reading.entries);
  return 0;
}
