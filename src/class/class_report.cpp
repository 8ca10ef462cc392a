/*
 * Checks class record documents field by field and builds the missed-words TSV report from class
 * records given as text. TakeLine cuts the text into lines and Fields cuts each line at its tabs.
 * ChildPrefix starts a new child. RecordOfLine keeps a record only when RecordFieldsOk passes and
 * its id starts with that child's prefix. EntryOf turns each kept document into an entry, and
 * AppendChildReport writes a child's rows once all of that child's records are gathered.
 */
#include "class/class_report.h"

#include <algorithm>
#include <chrono>
#include <optional>

#include "records/report.h"

namespace tuvo::classroom {
namespace {

using Outcome = PlayRecord::Outcome;

bool AllOf(std::string_view text, bool (*ok)(char)) { return std::all_of(text.begin(), text.end(), ok); }
bool IsLowerHex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsWordChar(char c) { return (c >= 'A' && c <= 'Z') || c == '\''; }
bool IsListIdChar(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == '-';
}

// The prefix letter is followed by exactly kIdHexDigits lowercase hex digits, 25 bytes in all, so
// uppercase hex fails.
bool IsPrefixedId(std::string_view id, char prefix) {
  return id.size() == 1 + kIdHexDigits && id[0] == prefix && AllOf(id.substr(1), IsLowerHex);
}

struct OutcomeRow {
  std::string_view name;
  PlayRecord::Game game;
  Outcome outcome;
};
// Each name belongs to one game, so "won" on a spell record fails RecordFieldsOk; EntryOf maps the
// name to its Outcome.
constexpr OutcomeRow kOutcomes[] = {
    {"right first try", PlayRecord::Game::Spell, Outcome::RightFirstTry},
    {"right second try", PlayRecord::Game::Spell, Outcome::RightSecondTry},
    {"spelled out", PlayRecord::Game::Spell, Outcome::SpelledOut},
    {"won", PlayRecord::Game::MysteryWord, Outcome::Won},
    {"lost", PlayRecord::Game::MysteryWord, Outcome::Lost},
};

// The fields of one line, split at tabs.
std::vector<std::string_view> Fields(std::string_view line) {
  // There is always at least one field: an empty line gives one empty field, and "a\tb\t" gives
  // "a", "b" and "". Callers can therefore read f[0] without a size check.
  std::vector<std::string_view> fields;
  for (;;) {
    const std::size_t tab = line.find('\t');
    fields.push_back(line.substr(0, tab));
    if (tab == std::string_view::npos) return fields;
    line.remove_prefix(tab + 1);
  }
}

// The next line of `text` (without its end), taken off `text`.
std::string_view TakeLine(std::string_view& text) {
  const std::size_t end = text.find('\n');
  const std::string_view line = text.substr(0, end);
  // With no line end left, the rest of the text is the last line and text becomes empty, which
  // ends the callers' loops.
  text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
  return line;
}

// Fields of a "child<TAB>id<TAB>name" line: the child's id prefix of its
// record ids, or nullopt for any other line.
std::optional<std::string> ChildPrefix(const std::vector<std::string_view>& f) {
  // The ':' appended to the child id lets RecordOfLine match the whole child part of a record id.
  if (f[0] == "child" && f.size() == 3 && IsChildId(f[1])) return std::string(f[1]) + ":";
  return std::nullopt;
}

// Fields of a "record<TAB>id<TAB>game<TAB>...<TAB>listId" line of the child
// with `prefix`: its document, checked as the server's validator checks it,
// or nullopt.
std::optional<RecordDoc> RecordOfLine(const std::vector<std::string_view>& f, std::string_view prefix) {
  if (f[0] != "record" || f.size() != 8) return std::nullopt;
  RecordDoc doc{std::string(f[1]), std::string(f[2]), std::string(f[3]), std::string(f[4]),
                std::string(f[5]), std::string(f[6]), std::string(f[7])};
  // A well-formed record whose id belongs to a different child is dropped here.
  if (!RecordFieldsOk(doc) || !doc.id.starts_with(prefix)) return std::nullopt;
  return doc;
}

constexpr std::string_view kReportHeader = "child\tword\tmisses\tlast missed\n";

// One child's lines of the class report.
void AppendChildReport(std::string& out, std::string name, const std::vector<records::Entry>& entries,
                       records::Day today) {
  // Tabs and line ends become spaces so that each row keeps four columns on one line.
  std::replace_if(name.begin(), name.end(), [](char c) { return c == '\t' || c == '\n' || c == '\r'; }, ' ');
  for (const records::MissedWord& m : records::MissedMost(entries, today)) {
    out += name + "\t" + m.word + "\t" + std::to_string(m.times) + "\t" + records::FormatDay(m.lastDay) + "\n";
  }
}

}  // namespace

bool IsClassId(std::string_view id) { return IsPrefixedId(id, 'c'); }
bool IsChildId(std::string_view id) { return IsPrefixedId(id, 'k'); }
bool IsDeviceId(std::string_view id) { return id.size() == kDeviceHexDigits && AllOf(id, IsLowerHex); }

bool IsRecordListId(std::string_view id) {
  if (id == records::kBuiltInList || id == records::kReviewList || id == "own") return true;
  // The part after "list:" is 1 to 60 bytes of letters, digits, '_' or '-'; "list:" alone (5
  // bytes) fails.
  return id.size() > 5 && id.size() <= 65 && id.substr(0, 5) == "list:" && AllOf(id.substr(5), IsListIdChar);
}

bool RecordFieldsOk(const RecordDoc& doc) {
  // CHILD:DEVICE:COUNTER
  const std::string_view id = doc.id;
  const std::size_t first = id.find(':');
  if (first == std::string_view::npos || !IsChildId(id.substr(0, first))) return false;
  const std::string_view rest = id.substr(first + 1);
  // After the child id and ':', the rest is fixed: 16 hex digits, ':', then 12 decimal digits, 29
  // bytes in all.
  if (rest.size() != kDeviceHexDigits + 1 + kCounterDigits || rest[kDeviceHexDigits] != ':' ||
      !IsDeviceId(rest.substr(0, kDeviceHexDigits)) || !AllOf(rest.substr(kDeviceHexDigits + 1), IsDigit)) {
    return false;
  }
  const bool spell = doc.game == "spell";
  if (!spell && doc.game != "mystery") return false;
  // A spell record needs one level letter from A to D; a mystery record must leave the level
  // empty.
  if (spell ? !(doc.level.size() == 1 && doc.level[0] >= 'A' && doc.level[0] <= 'D') : !doc.level.empty()) {
    return false;
  }
  if (doc.word.empty() || doc.word.size() > 8 || !AllOf(doc.word, IsWordChar)) return false;
  const auto row = std::find_if(std::begin(kOutcomes), std::end(kOutcomes), [&](const OutcomeRow& r) {
    return r.name == doc.outcome && (r.game == PlayRecord::Game::Spell) == spell;
  });
  if (row == std::end(kOutcomes)) return false;
  return records::ParseDay(doc.day) && IsRecordListId(doc.listId);
}

records::Entry EntryOf(const RecordDoc& doc) {
  records::Entry entry;
  entry.play.game = doc.game == "spell" ? PlayRecord::Game::Spell : PlayRecord::Game::MysteryWord;
  entry.play.word = doc.word;
  entry.play.level = doc.level;
  // The outcome names are distinct, so at most one row matches; an unknown name leaves the default
  // outcome.
  for (const OutcomeRow& r : kOutcomes) {
    if (r.name == doc.outcome) entry.play.outcome = r.outcome;
  }
  entry.list = doc.listId;
  entry.day = records::ParseDay(doc.day).value_or(records::Day{});
  entry.time = doc.day;
  // Noon UTC in seconds: day 1 after the epoch gives 86400 + 43200 = 129600.
  entry.utc = std::chrono::duration_cast<std::chrono::seconds>(entry.day.time_since_epoch()).count() + 12 * 3600;
  return entry;
}

std::string ReportTsv(const std::vector<ChildReport>& children, records::Day today) {
  std::string out(kReportHeader);
  for (const ChildReport& child : children) AppendChildReport(out, child.name, child.entries, today);
  return out;
}

std::string ReportTsvOfText(std::string_view text, records::Day today, std::size_t& skipped) {
  // Child by child: each child's lines are written when the next child (or
  // the end) comes.
  std::string out(kReportHeader);
  std::optional<std::string> childId;
  std::string name;
  std::vector<records::Entry> entries;
  // Empty lines are passed over uncounted. Any other line that is not a child line or a record of
  // the current child is counted, including records before the first child line and child lines
  // whose id is malformed.
  skipped = 0;
  while (!text.empty()) {
    const std::string_view line = TakeLine(text);
    if (line.empty()) continue;
    const std::vector<std::string_view> f = Fields(line);
    if (std::optional<std::string> next = ChildPrefix(f)) {
      // The previous child's rows are written first, because entries is then cleared for the new
      // child.
      if (childId) AppendChildReport(out, name, entries, today);
      childId = std::move(next);
      name = std::string(f[2]);
      entries.clear();
      continue;
    }
    const std::optional<RecordDoc> doc = childId ? RecordOfLine(f, *childId) : std::nullopt;
    if (doc) entries.push_back(EntryOf(*doc));
    else ++skipped;
  }
  // The last child has no following child line, so it is written here; text with no child line
  // gives only the header.
  if (childId) AppendChildReport(out, name, entries, today);
  return out;
}

std::string FirstRecentDay(records::Day today) {
  // Subtracting kRecentDays - 1 makes today the last of the kRecentDays counted days.
  return records::FormatDay(today - std::chrono::days(records::kRecentDays - 1));
}

std::string RecordAgesOfText(std::string_view text, records::Day today) {
  const std::string cutoff = FirstRecentDay(today);
  std::string out;
  std::optional<std::string> childId;
  while (!text.empty()) {
    const std::string_view line = TakeLine(text);
    if (line.empty()) continue;
    const std::vector<std::string_view> f = Fields(line);
    // Only the first child line sets the prefix and gives no letter. Later child lines fall
    // through and get 'n', and every record is checked against the first child's id. Lines before
    // that first child line also get 'n'.
    if (!childId) {
      if ((childId = ChildPrefix(f))) continue;
    }
    char age = 'n';
    // A checked day is YYYY-MM-DD, so its text orders as the day does.
    if (const std::optional<RecordDoc> doc = childId ? RecordOfLine(f, *childId) : std::nullopt) {
      age = doc->day >= cutoff ? 'r' : 'o';
    }
    out += age;
  }
  return out;
}

}  // namespace tuvo::classroom
