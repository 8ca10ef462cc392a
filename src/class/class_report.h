#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "records/record_file.h"

// The class's records and the class report: the ids' form, the limits a
// server's answers are held to, a record document's fields and their check,
// the entry each stands for, and the report of the class's missed words. No
// JSON and no network here, so that the page's core (the teacher's view)
// reports by the very rule, and holds answers to the very limits, of the
// teacher's tool.
namespace tuvo::classroom {

inline constexpr std::size_t kIdHexDigits = 24;
inline constexpr std::size_t kDeviceHexDigits = 16;
inline constexpr int kCounterDigits = 12;

// The server's answers are read up to this size; a longer one is refused.
inline constexpr std::size_t kMaxAnswerBytes = std::size_t{16} << 20;
// JSON nested deeper than this is refused before it is parsed.
inline constexpr int kMaxJsonDepth = 32;
// A class holds at most this many children; a name at most this many bytes.
inline constexpr std::size_t kMaxChildren = 500;
inline constexpr std::size_t kMaxNameBytes = 80;

bool IsClassId(std::string_view id);
bool IsChildId(std::string_view id);
bool IsDeviceId(std::string_view id);
// Whether `id` may stand in a record's listId: "built-in", "review", "own"
// or a class list's id (list: and up to 60 of A-Za-z0-9_-).
bool IsRecordListId(std::string_view id);

// A record document's fields, as pushed.
struct RecordDoc {
  std::string id;
  std::string game, level, word, outcome, day, listId;
  bool operator==(const RecordDoc&) const = default;
};
// Whether the fields are as the child database's validate_doc_update lets
// them be: the id CHILD:DEVICE:COUNTER, a game and its level and outcome, a
// word of A-Z and ', a day and a list id.
bool RecordFieldsOk(const RecordDoc& doc);
// The entry a checked record stands for: the day as its time (noon UTC of
// it, for ordering), no tries.
records::Entry EntryOf(const RecordDoc& doc);

// One child's part of the class report.
struct ChildReport {
  std::string name;
  std::vector<records::Entry> entries;
};
// The class's missed words as TSV: a header line "child\tword\tmisses\tlast
// missed", then for each child in the given order the words they missed in
// the 30 days up to `today`, most missed first (the rule of the program's
// own report, records::MissedMost); a child with none gives no line.
std::string ReportTsv(const std::vector<ChildReport>& children, records::Day today);

// The class report of records handed over as plain text, one item a line
// (fields separated by tabs):
//   child  ID  NAME                       a child, in the class's order
//   record ID GAME LEVEL WORD OUTCOME DAY LISTID   one record of the child before
// A record whose fields fail RecordFieldsOk, or whose id is not the child's,
// and any other line are skipped and counted in `skipped`, as the teacher's
// tool skips documents that are no records.
std::string ReportTsvOfText(std::string_view text, records::Day today, std::size_t& skipped);

// The first day the report of `today` counts ("YYYY-MM-DD", the first of the
// last 30 days): a checked record's day text is in them when it is not less.
std::string FirstRecentDay(records::Day today);

// For the lines of ReportTsvOfText's text, one letter a line after the first
// child line (which gives none): 'r' for a record of the child whose day is
// in the 30 days the report of `today` counts (or later), 'o' for a record
// of the child from before them, 'n' for any other line (a line the report
// skips). The teacher's view so tells, while it reads a child, which records
// end a device's run of old ones, as the teacher's tool does.
std::string RecordAgesOfText(std::string_view text, records::Day today);

}  // namespace tuvo::classroom
