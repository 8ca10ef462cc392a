/*
 * Turns the entries read back from a record into a player's progress report: a Spell table of
 * words played and first-try share per day and level, Mystery Word wins per day, and the words
 * missed most in the last kRecentDays days. MissedMost ranks the misses; ReviewWords takes the top
 * of that ranking for a review round, and NoReviewReason explains when the toy plays its usual
 * words instead. ProgressPeriods sums play per day, or per Monday-started week once there are too
 * many days. ReportOf adds the reading's problem, newer-format and skipped-line notes around
 * Report, and ReportToday picks the day the report ends on.
 */
#include "records/report.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <optional>

namespace tuvo::records {
namespace {

using Outcome = PlayRecord::Outcome;

bool IsSpell(const Entry& e) { return e.play.game == PlayRecord::Game::Spell; }

// A Spell entry's level, 0 to 3 for A to D; none for a level no game has.
std::optional<std::size_t> SpellLevel(const Entry& e) {
  // Only a single capital A to D counts: "a" or "AB" gives none, so SpellDays leaves the entry out
  // and ProgressPeriods drops it.
  if (e.play.level.size() != 1 || e.play.level[0] < 'A' || e.play.level[0] > 'D') return std::nullopt;
  return static_cast<std::size_t>(e.play.level[0] - 'A');
}

void Count(LevelDay& l, const Entry& e) {
  ++l.played;
  // The comparison adds 1 or 0.
  l.rightFirst += e.play.outcome == Outcome::RightFirstTry;
}

// snprintf cuts anything longer than 127 characters to fit the buffer.
std::string Printed(const char* format, auto... values) {
  char text[128];
  std::snprintf(text, sizeof text, format, values...);
  return text;
}

void SpellTable(std::string& out, const std::map<Day, std::array<LevelDay, 4>>& days) {
  out += "Spell: words played, and the share right at the first try\n";
  out += Printed("  %-10s", "day");
  for (const char* level : {"level A", "level B", "level C", "level D"}) out += Printed("  %10s", level);
  out += "\n";
  for (const auto& [day, levels] : days) {
    out += "  " + FormatDay(day);
    for (const LevelDay& l : levels) {
      // Every cell is 12 characters wide, the same as the header's "  %10s": 7 played with 5 right
      // first prints "     7   71%".
      out += l.played == 0 ? Printed("  %10s", "-") : Printed("  %4d %4d%%", l.played, Percent(l.rightFirst, l.played));
    }
    out += "\n";
  }
}

void MysteryTable(std::string& out, const std::vector<Entry>& entries) {
  // Keyed by day, so rows come out in date order.
  std::map<Day, std::pair<int, int>> days;  // won, played
  for (const Entry& e : entries) {
    if (IsSpell(e)) continue;
    auto& [won, played] = days[e.day];
    won += e.play.outcome == Outcome::Won;
    ++played;
  }
  // With no Mystery entry the whole section is left out.
  if (days.empty()) return;
  out += "\nMystery Word: games won\n";
  for (const auto& [day, count] : days) out += "  " + FormatDay(day) + Printed("  %d of %d", count.first, count.second) + "\n";
}

void MissedList(std::string& out, const std::vector<Entry>& entries, Day today) {
  const std::vector<MissedWord> missed = MissedMost(entries, today);
  // The window ends today and holds kRecentDays days in all: with 7, today 2026-12-13 gives
  // 2026-12-07.
  const Day first = today - std::chrono::days(kRecentDays - 1);
  out += "\nMissed most in the last " + std::to_string(kRecentDays) + " days (" + FormatDay(first) + " to " +
         FormatDay(today) + ")\n";
  if (missed.empty()) out += "  none\n";
  for (std::size_t i = 0; i < missed.size() && i < kMaxMissedListed; ++i) {
    const MissedWord& m = missed[i];
    const std::string times = m.times == 1 ? "once" : std::to_string(m.times) + " times";
    out += Printed("  %-10s", m.word.c_str()) + times + ", last on " + FormatDay(m.lastDay) + "\n";
  }
  // Words past kMaxMissedListed are only counted, not named.
  if (missed.size() > kMaxMissedListed) {
    out += "  and " + std::to_string(missed.size() - kMaxMissedListed) + " more\n";
  }
  out += "A word is missed when the toy spelled it out, or it was right only at the second try.\n";
}

}  // namespace

bool IsMiss(const PlayRecord& play) {
  return play.game == PlayRecord::Game::Spell &&
         (play.outcome == Outcome::SpelledOut || play.outcome == Outcome::RightSecondTry);
}

std::vector<MissedWord> MissedMost(const std::vector<Entry>& entries, Day today) {
  const Day first = today - std::chrono::days(kRecentDays - 1);
  std::map<std::string, MissedWord> byWord;
  for (const Entry& e : entries) {
    // Days after `today` are skipped too, which matters when ReportToday takes an earlier day from
    // TUVO_TODAY.
    if (!IsMiss(e.play) || e.day < first || e.day > today) continue;
    MissedWord& m = byWord[e.play.word];
    m.word = e.play.word;
    ++m.times;
    // The latest miss wins whatever the file order; the first miss of a word always sets it.
    if (m.times == 1 || e.utc > m.lastUtc) {
      m.lastUtc = e.utc;
      m.lastDay = e.day;
    }
  }
  std::vector<MissedWord> missed;
  for (auto& [word, m] : byWord) missed.push_back(std::move(m));
  // Most misses first, then the most recent last miss; stable_sort keeps the map's word order for
  // full ties.
  std::stable_sort(missed.begin(), missed.end(), [](const MissedWord& a, const MissedWord& b) {
    if (a.times != b.times) return a.times > b.times;
    return a.lastUtc > b.lastUtc;  // equal: A to Z, as the map gave them
  });
  return missed;
}

std::vector<std::string> ReviewWords(const std::vector<Entry>& entries, Day today) {
  std::vector<std::string> words;
  for (MissedWord& m : MissedMost(entries, today)) {
    // Takes the ranking's top kMaxReviewWords words, in ranked order.
    if (words.size() == kMaxReviewWords) break;
    words.push_back(std::move(m.word));
  }
  return words;
}

std::string NoReviewReason(std::string_view player, const std::vector<std::string>& words) {
  std::string text = player.empty() ? std::string("The player without a name") : std::string(player);
  // For example, " missed only 2 words", then the words in parentheses.
  text += words.empty() ? " missed no word" : words.size() == 1 ? " missed only 1 word" : " missed only " + std::to_string(words.size()) + " words";
  text += " in the last " + std::to_string(kRecentDays) + " days";
  if (!words.empty()) {
    text += " (";
    for (std::size_t i = 0; i < words.size(); ++i) text += (i ? ", " : "") + words[i];
    text += ")";
  }
  return text + "; a review round needs at least " + std::to_string(kMinReviewWords) + ", so the toy plays its usual words";
}

std::map<Day, std::array<LevelDay, 4>> SpellDays(const std::vector<Entry>& entries) {
  std::map<Day, std::array<LevelDay, 4>> days;
  for (const Entry& e : entries) {
    const std::optional<std::size_t> level = SpellLevel(e);
    // Mystery entries and Spell entries with no level are not counted here.
    if (IsSpell(e) && level) Count(days[e.day][*level], e);
  }
  return days;
}

std::vector<Period> ProgressPeriods(const std::vector<Entry>& entries) {
  // The entries counted, with the day each is shown under.
  std::map<Day, Period> byDay;
  for (const Entry& e : entries) {
    const std::optional<std::size_t> level = SpellLevel(e);
    // A Spell entry with no level is dropped; a Mystery entry always counts.
    if (IsSpell(e) && !level) continue;
    Period& p = byDay[e.day];
    p.first = p.last = e.day;
    if (IsSpell(e)) {
      Count(p.spell[*level], e);
    } else {
      ++p.mysteryPlayed;
      p.mysteryWon += e.play.outcome == Outcome::Won;
    }
  }
  std::vector<Period> periods;
  // Up to kMaxDaysShown days with play, each such day is a period of its own; days without play
  // get none.
  if (byDay.size() <= kMaxDaysShown) {
    for (auto& [day, period] : byDay) periods.push_back(period);
    return periods;
  }
  const auto mondayOf = [](Day day) {
    // iso_encoding runs from 1 for Monday to 7 for Sunday: Sunday 2026-12-13 goes back 6 days to
    // Monday 2026-12-07.
    return day - std::chrono::days(std::chrono::weekday(day).iso_encoding() - 1);
  };
  const Day lastWeek = mondayOf(byDay.rbegin()->first);
  // At most kWeeksShown weeks, ending with the week of the last day played and starting no earlier
  // than the first day's week.
  const Day firstWeek = std::max(mondayOf(byDay.begin()->first), lastWeek - std::chrono::weeks(kWeeksShown - 1));
  // Days before the first week shown go into one Earlier period that ends on the Sunday before it.
  if (byDay.begin()->first < firstWeek) {
    Period earlier;
    earlier.kind = Period::Kind::Earlier;
    earlier.first = byDay.begin()->first;
    earlier.last = firstWeek - std::chrono::days(1);
    periods.push_back(earlier);
  }
  const std::size_t weeksFrom = periods.size();
  // Every week in the range gets a period, even one with no play.
  for (Day monday = firstWeek; monday <= lastWeek; monday += std::chrono::weeks(1)) {
    Period week;
    week.kind = Period::Kind::Week;
    week.first = monday;
    week.last = monday + std::chrono::days(6);
    periods.push_back(week);
  }
  for (const auto& [day, one] : byDay) {
    // weeksFrom is 1 when an Earlier period leads, else 0. With firstWeek Monday 2026-11-30, the
    // day 2026-12-09 is 9 days on, so 9 / 7 = 1 picks the second week.
    Period& into = day < firstWeek ? periods.front() : periods[weeksFrom + static_cast<std::size_t>((day - firstWeek).count() / 7)];
    for (std::size_t level = 0; level < 4; ++level) {
      into.spell[level].played += one.spell[level].played;
      into.spell[level].rightFirst += one.spell[level].rightFirst;
    }
    into.mysteryPlayed += one.mysteryPlayed;
    into.mysteryWon += one.mysteryWon;
  }
  return periods;
}

// Rounds 100 * part / whole to the nearest whole percent, halves up: 1 of 3 gives 203 / 6 = 33, 2
// of 3 gives 403 / 6 = 67, and a whole of 0 or less gives 0.
int Percent(int part, int whole) { return whole <= 0 ? 0 : (200 * part + whole) / (2 * whole); }

std::string Report(const std::vector<Entry>& entries, std::string_view player, Day today) {
  if (entries.empty()) {
    return player.empty() ? "No record yet: no word has been played without a player's name.\n"
                          : "No record yet for " + std::string(player) + ": no word has been played under this name.\n";
  }
  std::string out = "Progress of " + (player.empty() ? std::string("the player without a name") : std::string(player)) +
                    ", up to " + FormatDay(today) + "\n\n";
  const auto days = SpellDays(entries);
  // The Spell table appears only when some Spell entry has a level A to D.
  if (!days.empty()) SpellTable(out, days);
  MysteryTable(out, entries);
  MissedList(out, entries, today);
  return out;
}

std::string ReportOf(const Reading& reading, std::string_view player, Day today) {
  if (!reading.problem.empty()) {
    std::string problem = reading.problem;
    // problem is not empty here, so its first letter can be made a capital to start the sentence.
    problem[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(problem[0])));
    return problem + ".\n";
  }
  const std::string who = player.empty() ? "the player without a name" : std::string(player);
  const std::string lines = reading.skipped == 1 ? "1 line" : std::to_string(reading.skipped) + " lines";
  // When every line was skipped, this says so instead of "No record yet".
  if (reading.entries.empty() && reading.skipped > 0) {
    return "The record of " + who + " holds no line that can be read: " + lines + " skipped.\n";
  }
  std::string out = Report(reading.entries, player, today);
  // The entries are still shown, with a note that a newer format wrote the record.
  if (reading.format > kRecordFormat) {
    out += "\nThe record was written by a newer version of TUVO (record format " + std::to_string(reading.format) +
           "): only what this version can read is shown.\n";
  }
  if (reading.skipped > 0) out += "\n" + SkippedNote(reading.skipped) + "\n";
  return out;
}

std::string SkippedNote(std::size_t skipped) {
  return (skipped == 1 ? std::string("1 line") : std::to_string(skipped) + " lines") + " of the record could not be read and " +
         (skipped == 1 ? "was" : "were") + " skipped.";
}

Day ReportToday() {
  // An empty TUVO_TODAY counts as unset; one that does not parse is reported and today's date is
  // used.
  if (const char* text = std::getenv("TUVO_TODAY"); text != nullptr && text[0] != '\0') {
    if (const std::optional<Day> day = ParseDay(text)) return *day;
    std::fprintf(stderr, "tuvo: TUVO_TODAY=%s is no day like 2026-12-13; today is used\n", text);
  }
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  // The local calendar date, the same kind of day as each Entry's `day`.
  localtime_r(&now, &local);
  return Day(std::chrono::year_month_day{std::chrono::year(local.tm_year + 1900),
                                         std::chrono::month(static_cast<unsigned>(local.tm_mon + 1)),
                                         std::chrono::day(static_cast<unsigned>(local.tm_mday))});
}

}  // namespace tuvo::records
