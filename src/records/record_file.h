#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "toy/host.h"

namespace tuvo::records {

// A player's record: one file of plain text a spreadsheet opens. UTF-8,
// tab-separated, a header line, then one line for each word played:
//
//   time (tuvo record 1)  game  level  word  outcome  tries  list
//
// - time: local time with its UTC offset, 2026-12-13T09:15:02+01:00; the
//   day of a line is the local calendar day it names.
// - game: "spell" or "mystery"; level: "A" to "D" for spell, empty for
//   mystery, which draws from the whole list.
// - outcome: "right first try", "right second try", "spelled out" (spell);
//   "won", "lost" (mystery).
// - tries: what was typed at each try (spell) or each letter guessed
//   (mystery), comma-separated in the one column.
// - list: the list the word came from ("built-in", an own list's file name,
//   "review").
inline constexpr int kRecordFormat = 1;
// The list column's names for the toy's own words and for a review round.
inline constexpr const char* kBuiltInList = "built-in";
inline constexpr const char* kReviewList = "review";
inline constexpr std::string_view kRecordFileName = "record.tsv";

// The header line, with its line end.
std::string HeaderLine();

// A calendar day, by its days since 1970-01-01.
using Day = std::chrono::sys_days;

// One line of a record, read back.
struct Entry {
  PlayRecord play;
  std::string list;
  std::string time;     // as written
  Day day;              // the local calendar day of `time`
  std::int64_t utc = 0;  // `time` as seconds since 1970 UTC, for ordering
};

// An outcome as the record's outcome column names it ("right first try").
std::string_view OutcomeName(PlayRecord::Outcome outcome);

// The line for `play` from list `list` at `when` (in the local time zone), with
// its line end. A tab or line end inside `list` becomes a space.
std::string FormatLine(const PlayRecord& play, std::string_view list, std::chrono::system_clock::time_point when);

// A record is read up to this many bytes (decades of play); the lines past
// it are left unread, and a warning says so.
inline constexpr std::size_t kMaxRecordBytes = std::size_t{256} << 20;

// What a record gave: its good lines in file order, and a warning for each
// line skipped ("NAME:LINE: warning: ..."), the first few of them.
struct Reading {
  std::vector<Entry> entries;
  std::vector<std::string> warnings;
  std::size_t skipped = 0;  // lines that could not be read, all of them
  int format = 0;           // the record format its header names; 0: no header
  // Why the file could not be read at all ("PATH is a named pipe, not a
  // regular file"); empty when it was read, or is not there.
  std::string problem;
};

// Reads a record from its bytes; `name` is how warnings name the file. Lines
// end at LF, CR LF or CR alone; a byte order mark before the header says
// nothing. A damaged or foreign line is skipped; every other line is kept.
Reading ReadRecord(std::string_view bytes, std::string_view name);

// The line `entry` was read from, without its line end: every field as it
// was written, so two lines read back are the same exactly when these are.
std::string EntryLine(const Entry& entry);

// The record format a header line names ("time (tuvo record 2)..."): its
// number, or 0 when `line` is no header. A byte order mark is skipped.
int HeaderFormat(std::string_view line);

// "2026-12-13" for a day; a day from "2026-12-13" (nothing else).
std::string FormatDay(Day day);
std::optional<Day> ParseDay(std::string_view text);

}  // namespace tuvo::records
