#pragma once

#include <array>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "toy/word_list.h"
#include "records/record_file.h"

namespace tuvo::records {

// The days counted as "the last 30 days": today and the 29 before it.
inline constexpr int kRecentDays = 30;
// A review round needs at least this many words (as a family's list does).
inline constexpr int kMinReviewWords = 4;
// The report names at most this many of the words missed most.
inline constexpr std::size_t kMaxMissedListed = 20;

// A Spell word is missed when the toy spelled it out or it was right only at
// the second try.
bool IsMiss(const PlayRecord& play);

// A word missed in the last 30 days: how often, and its latest miss.
struct MissedWord {
  std::string word;
  int times = 0;
  Day lastDay;
  std::int64_t lastUtc = 0;
  bool operator==(const MissedWord&) const = default;
};

// The words missed in the 30 days up to `today`, most missed first; ties by
// the latest miss, then A to Z.
std::vector<MissedWord> MissedMost(const std::vector<Entry>& entries, Day today);

// A review round takes at most this many words: a level's worth.
inline constexpr std::size_t kMaxReviewWords = kLevelSize;

// The review round's words: the words missed in the 30 days up to `today`,
// in the order of MissedMost, the most missed kMaxReviewWords of them.
std::vector<std::string> ReviewWords(const std::vector<Entry>& entries, Day today);

// Why there is no review round for `player` ("" for the player without a
// name) who missed only `words` in the last 30 days, fewer than
// kMinReviewWords: a sentence naming them, with no full stop.
std::string NoReviewReason(std::string_view player, const std::vector<std::string>& words);

// One day of Spell at one level.
struct LevelDay {
  int played = 0;
  int rightFirst = 0;
  bool operator==(const LevelDay&) const = default;
};
// Spell words by local day, then by level (A to D: 0 to 3).
std::map<Day, std::array<LevelDay, 4>> SpellDays(const std::vector<Entry>& entries);

// A stretch of days the progress window shows as one point: a day, a week
// (Monday to Sunday), or every day before the weeks shown.
struct Period {
  enum class Kind { Day, Week, Earlier };
  Kind kind = Kind::Day;
  Day first;  // the stretch's first and last day: a week's Monday and Sunday,
  Day last;   // the earlier days' first day played and the eve of the weeks
  std::array<LevelDay, 4> spell{};  // levels A to D
  int mysteryPlayed = 0;
  int mysteryWon = 0;
  bool operator==(const Period&) const = default;
};
// Days played up to this many are shown one by one.
inline constexpr std::size_t kMaxDaysShown = 14;
// Beyond that, this many weeks are shown one by one.
inline constexpr int kWeeksShown = 12;

// The record by period for the progress window, oldest first, Spell and
// Mystery Word alike: each day played while there are at most kMaxDaysShown;
// else the kWeeksShown weeks up to the last week played (from the first week
// played, if later), a week without play among them included, and every day
// before them summed up as one period. So a year of play stays 13 points.
std::vector<Period> ProgressPeriods(const std::vector<Entry>& entries);

// Share of `part` in `whole` as a whole percentage, halves rounded up.
int Percent(int part, int whole);

// The progress report: for each day the Spell words played and the share right
// at the first try by level, the Mystery Word games won, then the words missed
// most in the last 30 days. `player` names the player in the text; empty for
// the default player. With no entries it is one line that says so.
std::string Report(const std::vector<Entry>& entries, std::string_view player, Day today);

// The report of a record as it was read: Report() of its entries, after a
// line that says why the file could not be read at all, or ending with one
// that says how many of its lines were skipped.
std::string ReportOf(const Reading& reading, std::string_view player, Day today);
// "3 lines of the record could not be read and were skipped." (no line end).
std::string SkippedNote(std::size_t skipped);

// Today's local date, or the day TUVO_TODAY names (YYYY-MM-DD), so that a
// fixed record gives a fixed report. A TUVO_TODAY that names no day is
// reported on standard error and not used.
Day ReportToday();

}  // namespace tuvo::records
