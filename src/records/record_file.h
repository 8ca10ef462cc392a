#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/host.h"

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

// The line for `play` from list `list` at `when` (in the local time zone), with
// its line end. A tab or line end inside `list` becomes a space.
std::string FormatLine(const PlayRecord& play, std::string_view list, std::chrono::system_clock::time_point when);

// What a record gave: its good lines in file order, and a warning for each
// line skipped ("NAME:LINE: warning: ..."), the first few of them.
struct Reading {
  std::vector<Entry> entries;
  std::vector<std::string> warnings;
};

// Reads a record from its bytes; `name` is how warnings name the file. A
// damaged or foreign line is skipped; every other line is kept.
Reading ReadRecord(std::string_view bytes, std::string_view name);

// Reads the record file at `path`; a file that does not exist is an empty
// record, one that cannot be read is an empty record with a warning.
Reading ReadRecordFile(const std::string& path);

// "2026-12-13" for a day; a day from "2026-12-13" (nothing else).
std::string FormatDay(Day day);
std::optional<Day> ParseDay(std::string_view text);

}  // namespace tuvo::records
