/*
 * Turns play records to and from lines of tab-separated text: one header line naming the format,
 * then one line per play with its time, game, level, word, outcome, tries and list. FormatLine
 * writes a new play from live values, and EntryLine writes back an entry as it was read.
 * ReadRecord splits a whole file's bytes into lines, recognises headers through HeaderFormat and
 * hands every other line to ParseLine, which fills an Entry or gives the reason the line is
 * skipped. The kOutcomes table ties each outcome to its name and to its game, for writing and
 * parsing alike.
 */
#include "records/record_file.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "toy/display_line.h"

namespace tuvo::records {
namespace {

using namespace std::chrono;
using Outcome = PlayRecord::Outcome;

// No more skipped lines than this are named; one more warning counts the rest.
constexpr std::size_t kMaxWarnings = 10;

// The header is kHeaderStart, the format number, ")" and kColumns; with format 2 it starts "time
// (tuvo record 2)", followed by the column names after tabs.
constexpr std::string_view kHeaderStart = "time (tuvo record ";
// Dropped from the start of a file and of a header line when present.
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr std::string_view kColumns = "\tgame\tlevel\tword\toutcome\ttries\tlist";
// The time column plus the six names in kColumns.
constexpr int kFieldCount = 7;

// Each outcome belongs to one game, and ParseLine accepts a name only with that game, so "won" on
// a spell line is refused.
struct OutcomeRow {
  Outcome outcome;
  PlayRecord::Game game;
  std::string_view name;
};
constexpr OutcomeRow kOutcomes[] = {
    {Outcome::RightFirstTry, PlayRecord::Game::Spell, "right first try"},
    {Outcome::RightSecondTry, PlayRecord::Game::Spell, "right second try"},
    {Outcome::SpelledOut, PlayRecord::Game::Spell, "spelled out"},
    {Outcome::Won, PlayRecord::Game::MysteryWord, "won"},
    {Outcome::Lost, PlayRecord::Game::MysteryWord, "lost"},
};

// Anything but Spell is written as "mystery".
std::string_view GameName(PlayRecord::Game game) { return game == PlayRecord::Game::Spell ? "spell" : "mystery"; }

// A linear search of kOutcomes; an outcome not in it gives an empty name.
std::string_view NameOf(Outcome outcome) {
  for (const OutcomeRow& o : kOutcomes) {
    if (o.outcome == outcome) return o.name;
  }
  return "";
}

// Text for one field: no tab and no line end can break the line.
std::string FieldText(std::string_view text) {
  // Each tab, CR or LF becomes one space, so the text keeps its length and the line keeps its
  // seven columns.
  std::string out(text);
  for (char& c : out) {
    if (c == '\t' || c == '\n' || c == '\r') c = ' ';
  }
  return out;
}

// Always gives at least one part. "" gives one empty part, "A,,B" gives "A", "" and "B", and a
// separator at the end gives an empty last part. The parts view the bytes of text, which must
// outlive them.
std::vector<std::string_view> Split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  for (;;) {
    const std::size_t at = text.find(separator);
    parts.push_back(text.substr(0, at));
    if (at == std::string_view::npos) return parts;
    text.remove_prefix(at + 1);
  }
}

// The digits of `text` as a number, or -1 if it is not all digits.
int Number(std::string_view text) {
  // At most four digits, so the largest value is 9999 and nothing overflows. No sign is taken,
  // which leaves -1 free to mean failure.
  if (text.empty() || text.size() > 4) return -1;
  int n = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return -1;
    n = n * 10 + (c - '0');
  }
  return n;
}

// Capitals A to Z and apostrophes, at most the display's width, with a letter
// when `needLetter`; empty is allowed only when not.
bool IsTyped(std::string_view text, bool needLetter) {
  // Counts bytes, so any non-ASCII byte fails the character test. "DON'T" passes either way, while
  // "'" and "" pass only without needLetter.
  if (text.size() > kDisplayWidth) return false;
  bool letter = false;
  for (char c : text) {
    if (c >= 'A' && c <= 'Z') letter = true;
    else if (c != '\'') return false;
  }
  return letter || !needLetter;
}

// "2026-12-13T09:15:02+01:00": the day and the UTC seconds, or false.
bool ParseTime(std::string_view text, Day& day, std::int64_t& utc) {
  // Fixed positions: the date at 0 to 9, T at 10, hours at 11 and 12, minutes at 14 and 15,
  // seconds at 17 and 18, the sign at 19, and offset hours and minutes at 20 and 21 and at 23 and
  // 24. Seconds may reach 60 and the offset 14 hours.
  if (text.size() != 25 || text[10] != 'T' || text[13] != ':' || text[16] != ':' || text[22] != ':') return false;
  const std::optional<Day> date = ParseDay(text.substr(0, 10));
  const int h = Number(text.substr(11, 2)), mi = Number(text.substr(14, 2)), s = Number(text.substr(17, 2));
  const int oh = Number(text.substr(20, 2)), om = Number(text.substr(23, 2));
  const char sign = text[19];
  if (!date || h < 0 || h > 23 || mi < 0 || mi > 59 || s < 0 || s > 60 || oh < 0 || oh > 14 || om < 0 || om > 59 ||
      (sign != '+' && sign != '-')) {
    return false;
  }
  day = *date;
  const std::int64_t offset = (sign == '-' ? -1 : 1) * (oh * 3600 + om * 60);
  // 2026-12-13T09:15:02+01:00 gives the day's count from the epoch times 86400, plus 33302, minus
  // 3600: 08:15:02 UTC. day keeps the local date, which can differ from the UTC date near
  // midnight.
  utc = std::int64_t{date->time_since_epoch().count()} * 86400 + h * 3600 + mi * 60 + s - offset;
  return true;
}

// One line turned into an entry, or the reason it is none.
std::string ParseLine(std::string_view line, Entry& e) {
  // Fields are checked in column order, and the first failure is the reason returned; e is then
  // partly filled. An empty string means the line is an entry.
  const std::vector<std::string_view> f = Split(line, '\t');
  if (f.size() != kFieldCount) {
    return "it has " + std::to_string(f.size()) + (f.size() == 1 ? " column" : " columns") + ", not " +
           std::to_string(kFieldCount);
  }
  if (!ParseTime(f[0], e.day, e.utc)) return "the time is not like 2026-12-13T09:15:02+01:00";
  // The time is kept exactly as written, so EntryLine gives it back unchanged.
  e.time = f[0];
  if (f[1] == "spell") e.play.game = PlayRecord::Game::Spell;
  else if (f[1] == "mystery") e.play.game = PlayRecord::Game::MysteryWord;
  else return "the game is neither spell nor mystery";
  const bool spell = e.play.game == PlayRecord::Game::Spell;
  if (spell ? (f[2].size() != 1 || f[2][0] < 'A' || f[2][0] > 'D') : !f[2].empty()) {
    return spell ? "a spell word needs a level A to D" : "a mystery game has no level";
  }
  e.play.level = f[2];
  if (!IsTyped(f[3], true)) return "the word is not capitals A to Z and apostrophes";
  e.play.word = f[3];
  bool known = false;
  // Only a row whose name and game both match is taken. Without the game test, a mystery outcome
  // could land on a spell line.
  for (const OutcomeRow& o : kOutcomes) {
    if (o.name == f[4] && o.game == e.play.game) {
      e.play.outcome = o.outcome;
      known = true;
    }
  }
  if (!known) return "the outcome is none of " + std::string(spell ? "the spell outcomes" : "won, lost");
  e.play.tries.clear();
  for (std::string_view t : Split(f[5], ',')) e.play.tries.emplace_back(t);
  if (spell) {
    // "right first try" needs exactly one try, while "right second try" and "spelled out" need
    // two. A try may be empty, but otherwise it must be capitals and apostrophes.
    const std::size_t want = e.play.outcome == Outcome::RightFirstTry ? 1 : 2;
    if (e.play.tries.size() != want) return "a word " + std::string(f[4]) + " needs " + std::to_string(want) + (want == 1 ? " try" : " tries");
    for (const std::string& t : e.play.tries) {
      if (!IsTyped(t, false)) return "a try is not capitals A to Z and apostrophes";
    }
  } else {
    // Split gives one empty part for an empty field, so it is cleared to zero guesses; "E,T,A"
    // gives three.
    if (f[5].empty()) e.play.tries.clear();
    for (const std::string& t : e.play.tries) {
      if (t.size() != 1 || t[0] < 'A' || t[0] > 'Z') return "a guess is not one letter A to Z";
    }
  }
  // The list is taken as it stands: any text without a tab, possibly empty.
  e.list = f[6];
  return "";
}

}  // namespace

std::string HeaderLine() {
  // Ends in a newline, unlike the lines ReadRecord compares, which is why ReadRecord cuts it off.
  return std::string(kHeaderStart) + std::to_string(kRecordFormat) + ")" + std::string(kColumns) + "\n";
}

std::string FormatDay(Day day) {
  const year_month_day ymd(day);
  char text[16];
  // Zero-padded, the form that ParseDay and the time column take: 2026-12-13.
  std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(ymd.year()), static_cast<unsigned>(ymd.month()),
                static_cast<unsigned>(ymd.day()));
  return text;
}

std::optional<Day> ParseDay(std::string_view text) {
  // The positions force four, two and two digits. ymd.ok() then refuses a date that does not
  // exist, so 2026-02-30 gives nullopt.
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
  const int y = Number(text.substr(0, 4)), m = Number(text.substr(5, 2)), d = Number(text.substr(8, 2));
  if (y < 0 || m < 0 || d < 0) return std::nullopt;
  const year_month_day ymd{year(y), month(static_cast<unsigned>(m)), std::chrono::day(static_cast<unsigned>(d))};
  if (!ymd.ok()) return std::nullopt;
  return Day(ymd);
}

std::string_view OutcomeName(PlayRecord::Outcome outcome) { return NameOf(outcome); }

std::string FormatLine(const PlayRecord& play, std::string_view list, system_clock::time_point when) {
  // Writes local time with its UTC offset from tm_gmtoff, so the line parses back through
  // ParseTime. An offset of 19800 seconds gives 19800 / 3600 = 5 and 19800 / 60 % 60 = 30, which
  // is "+05:30"; -5400 gives "-01:30".
  const std::time_t t = system_clock::to_time_t(when);
  std::tm local{};
  localtime_r(&t, &local);
  char time[32];
  std::strftime(time, sizeof time, "%Y-%m-%dT%H:%M:%S", &local);
  const long offset = local.tm_gmtoff;
  char zone[32];
  std::snprintf(zone, sizeof zone, "%c%02ld:%02ld", offset < 0 ? '-' : '+', std::labs(offset) / 3600, std::labs(offset) / 60 % 60);

  std::string line = std::string(time) + zone + "\t" + std::string(GameName(play.game)) + "\t" + FieldText(play.level) +
                     "\t" + FieldText(play.word) + "\t" + std::string(NameOf(play.outcome)) + "\t";
  // Tries are joined by commas, with none before the first: "CAT" and "KAT" give "CAT,KAT".
  for (std::size_t i = 0; i < play.tries.size(); ++i) line += (i ? "," : "") + FieldText(play.tries[i]);
  line += "\t" + FieldText(list) + "\n";
  return line;
}

// No FieldText and no newline: an entry's text came from one line split at tabs, so it holds
// neither, and the time is the text as read.
std::string EntryLine(const Entry& e) {
  std::string line = e.time + "\t" + std::string(GameName(e.play.game)) + "\t" + e.play.level + "\t" + e.play.word + "\t" +
                     std::string(NameOf(e.play.outcome)) + "\t";
  for (std::size_t i = 0; i < e.play.tries.size(); ++i) line += (i ? "," : "") + e.play.tries[i];
  return line + "\t" + e.list;
}

// Returns the number of one to six digits between kHeaderStart and ")", or 0 for a line that is no
// header. "time (tuvo record 3)" followed by anything gives 3, and "time (tuvo record x)" gives 0.
// The six-digit cap keeps the int from overflowing.
int HeaderFormat(std::string_view line) {
  if (line.starts_with(kByteOrderMark)) line.remove_prefix(kByteOrderMark.size());
  if (!line.starts_with(kHeaderStart)) return 0;
  line.remove_prefix(kHeaderStart.size());
  int format = 0;
  std::size_t digits = 0;
  while (digits < line.size() && digits < 6 && line[digits] >= '0' && line[digits] <= '9') {
    format = format * 10 + (line[digits++] - '0');
  }
  return digits > 0 && digits < line.size() && line[digits] == ')' ? format : 0;
}

// Each line is either a header, handled by its format, or an entry for ParseLine. Empty lines are
// passed over but still counted, so the line numbers in warnings include them.
Reading ReadRecord(std::string_view bytes, std::string_view name) {
  Reading reading;
  int lineNumber = 0;
  const auto skip = [&](const std::string& why) {
    if (++reading.skipped <= kMaxWarnings) {
      reading.warnings.push_back(std::string(name) + ":" + std::to_string(lineNumber) + ": warning: line skipped: " + why);
    }
  };
  if (bytes.starts_with(kByteOrderMark)) bytes.remove_prefix(kByteOrderMark.size());  // a spreadsheet's
  const std::string header = HeaderLine();
  // The own header without its newline, the form a line has once it is split off.
  const std::string_view ownHeader = std::string_view(header).substr(0, header.size() - 1);
  bool newerSaid = false;
  while (!bytes.empty()) {
    ++lineNumber;
    // LF, CR LF (saved again by a spreadsheet) and CR alone each end a line.
    const std::size_t end = bytes.find_first_of("\r\n");
    const std::string_view line = bytes.substr(0, end);
    std::size_t next = end == std::string_view::npos ? bytes.size() : end + 1;
    // A CR followed straight by LF is one line end. "A\r\nB" is two lines, while "A\r\rB" is three
    // with an empty middle one.
    if (end != std::string_view::npos && bytes[end] == '\r' && next < bytes.size() && bytes[next] == '\n') ++next;
    bytes.remove_prefix(next);
    if (line.empty()) continue;
    if (const int format = HeaderFormat(line); format != 0) {
      // reading.format is the first header's number, even when later headers differ.
      if (reading.format == 0) reading.format = format;
      if (format > kRecordFormat) {
        // Not a line skipped: the lines after it say what can be read. Said
        // once, however many such headers the file holds.
        if (newerSaid) continue;
        newerSaid = true;
        reading.warnings.push_back(std::string(name) + ":" + std::to_string(lineNumber) +
                                   ": warning: the header of a newer record format (" + std::to_string(format) +
                                   "): lines this version cannot read are skipped");
      } else if (line != ownHeader) {
        skip("the header of another record format");
      }
      continue;
    }
    Entry e;
    const std::string why = ParseLine(line, e);
    if (why.empty()) reading.entries.push_back(std::move(e));
    else skip(why);
  }
  // With 13 bad lines, 10 are named and this adds "and 3 more lines skipped".
  if (reading.skipped > kMaxWarnings) {
    reading.warnings.push_back(std::string(name) + ": warning: and " + std::to_string(reading.skipped - kMaxWarnings) +
                               " more lines skipped");
  }
  return reading;
}

}  // namespace tuvo::records
