/*
 * Checks the progress report built from a child's play record. ReadRecord turns tab-separated text
 * into entries and warnings, and ProgressPeriods groups those entries into days or weeks.
 * ReviewWords picks the words missed in the last 30 days, and Report or ReportOf render all of it
 * as text. Each test parses its record first and passes a fixed day, kToday or one of its own, so
 * the 30-day window and every expected line stay the same whatever the real date. SplitLines turns
 * a report into lines so that whole layouts can be compared.
 */
#include "records/report.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace tuvo::records {
namespace {

using Lines = std::vector<std::string>;

// A small record of one child: a month and a day of play, with a miss just
// outside the last 30 days, three words missed twice, two tied to the second.
const char* const kFixture =
    "time (tuvo record 1)\tgame\tlevel\tword\toutcome\ttries\tlist\n"
    "2026-11-13T10:00:00+01:00\tspell\tA\tAPPLE\tspelled out\tAPLE,APEL\tbuilt-in\n"
    "2026-11-14T10:00:00+01:00\tspell\tA\tFIVE\tright second try\tFIV,FIVE\tbuilt-in\n"
    "2026-12-01T17:00:00+01:00\tspell\tA\tAPPLE\tright first try\tAPPLE\tbuilt-in\n"
    "2026-12-01T17:00:10+01:00\tspell\tA\tNOW\tright first try\tNOW\tbuilt-in\n"
    "2026-12-01T17:00:20+01:00\tspell\tA\tFIVE\tspelled out\tFIEV,FEIV\tbuilt-in\n"
    "2026-12-01T17:02:00+01:00\tspell\tB\tWINDOW\tspelled out\tWINDO,WINDOE\tbuilt-in\n"
    "2026-12-01T17:05:00+01:00\tmystery\t\tLITTLE\twon\tL,I,T,E\tbuilt-in\n"
    "2026-12-01T17:06:00+01:00\tmystery\t\tCASTLE\tlost\tA,B,Q,Z,X,Y,W\tbuilt-in\n"
    "2026-12-02T16:00:00+01:00\tspell\tA\tHOW\tright second try\tHOU,HOW\tbuilt-in\n"
    "2026-12-10T09:00:00+01:00\tspell\tB\tDANCE\tspelled out\tDANSE,DANS\tweek 12.txt\n"
    "2026-12-10T09:00:00+01:00\tspell\tB\tCHAIR\tspelled out\tCHARE,CHAR\tweek 12.txt\n"
    "2026-12-12T23:30:00-05:00\tspell\tA\tHOW\tspelled out\tHAU,HOU\tbuilt-in\n"
    "2026-12-13T08:00:00+01:00\tspell\tA\tAPPLE\tright first try\tAPPLE\tbuilt-in\n"
    "2026-12-13T08:01:00+01:00\tspell\tB\tWINDOW\tright second try\tWINDO,WINDOW\tbuilt-in\n"
    "2026-12-13T08:02:00+01:00\tspell\tC\tAGAIN\tspelled out\tAGEN,AGIN\treview\n"
    "2026-12-13T08:03:00+01:00\tspell\tC\tBLOOD\tright second try\tBLUD,BLOOD\treview\n";

// A fixed today makes the last 30 days run from 2026-11-14 to 2026-12-13, inclusive, so the
// fixture's APPLE miss of 2026-11-13 falls just outside them.
const Day kToday = *ParseDay("2026-12-13");

// Expects no warnings, so a parsing change that flags any fixture line fails every test built on
// it.
std::vector<Entry> Fixture() {
  const Reading r = ReadRecord(kFixture, "fixture.tsv");
  EXPECT_EQ(r.warnings, Lines{});
  return r.entries;
}

// Splits on each newline. A final newline adds no empty last line, because the loop stops once
// `at` reaches the end, but a blank line in the middle stays as "": "a\n\nb\n" gives {"a", "",
// "b"}.
Lines SplitLines(const std::string& text) {
  Lines lines;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t end = text.find('\n', at);
    lines.push_back(text.substr(at, end - at));
    // With no further newline, `end` is npos, so the substr above took the rest of the text and
    // `at` jumps to the end to stop the loop.
    at = end == std::string::npos ? text.size() : end + 1;
  }
  return lines;
}

TEST(Report, ReadsAsItShould) {
  // Worked from the fixture: on 2026-12-01 level A has APPLE and NOW right first and FIVE spelled
  // out, so 3 played and Percent(2, 3) gives 67%. The -05:00 entry stays on 2026-12-12, the day as
  // written. WINDOW counts 2 misses because a second-try right counts as one; tied counts go by
  // latest miss, so HOW (2026-12-12) comes before FIVE (2026-12-01). The lost Mystery Word game
  // adds no missed word.
  const Lines want = {
      "Progress of Anna, up to 2026-12-13",
      "",
      "Spell: words played, and the share right at the first try",
      "  day            level A     level B     level C     level D",
      "  2026-11-13     1    0%           -           -           -",
      "  2026-11-14     1    0%           -           -           -",
      "  2026-12-01     3   67%     1    0%           -           -",
      "  2026-12-02     1    0%           -           -           -",
      "  2026-12-10           -     2    0%           -           -",
      "  2026-12-12     1    0%           -           -           -",
      "  2026-12-13     1  100%     1    0%     2    0%           -",
      "",
      "Mystery Word: games won",
      "  2026-12-01  1 of 2",
      "",
      "Missed most in the last 30 days (2026-11-14 to 2026-12-13)",
      "  WINDOW    2 times, last on 2026-12-13",
      "  HOW       2 times, last on 2026-12-12",
      "  FIVE      2 times, last on 2026-12-01",
      "  BLOOD     once, last on 2026-12-13",
      "  AGAIN     once, last on 2026-12-13",
      "  CHAIR     once, last on 2026-12-10",
      "  DANCE     once, last on 2026-12-10",
      "A word is missed when the toy spelled it out, or it was right only at the second try.",
  };
  EXPECT_EQ(SplitLines(Report(Fixture(), "Anna", kToday)), want);
}

TEST(Report, APlayerWithNoRecordGetsOneLine) {
  // An empty record gives a single line, with other wording when the player has no name.
  EXPECT_EQ(Report({}, "Anna", kToday), "No record yet for Anna: no word has been played under this name.\n");
  EXPECT_EQ(Report({}, "", kToday), "No record yet: no word has been played without a player's name.\n");
}

// What could not be read is said: the whole file, or how many lines.
TEST(Report, SaysWhatItCouldNotRead) {
  const std::string good = "2026-12-13T08:00:00+01:00\tspell\tD\tEAGLE\tright first try\tEAGLE\tbuilt-in\n";
  // Two unreadable lines sit between two good ones, and the report still begins with its usual
  // heading.
  const Lines some = SplitLines(ReportOf(ReadRecord(good + "garbage\r\n\x01\x02\n" + good, "r.tsv"), "Anna", kToday));
  EXPECT_EQ(some.front(), "Progress of Anna, up to 2026-12-13");
  // The last line gives the count of skipped lines, in the plural for 2.
  EXPECT_EQ(some.back(), "2 lines of the record could not be read and were skipped.");
  // When no line can be read, the whole report is one line, with "line" in the singular for a
  // count of 1.
  EXPECT_EQ(ReportOf(ReadRecord("garbage\n", "r.tsv"), "Anna", kToday),
            "The record of Anna holds no line that can be read: 1 line skipped.\n");
  // A Reading with only `problem` set stands for a file that could not be opened; ReportOf starts
  // the message with a capital and ends it with a period.
  Reading unreadable;
  unreadable.problem = "the record /r.tsv cannot be read: it is a named pipe, not a regular file";
  EXPECT_EQ(ReportOf(unreadable, "", kToday), "The record /r.tsv cannot be read: it is a named pipe, not a regular file.\n");
  // With nothing skipped, ReportOf adds nothing to what Report gives for the same entries.
  EXPECT_EQ(ReportOf(ReadRecord(good, "r.tsv"), "Anna", kToday), Report(ReadRecord(good, "r.tsv").entries, "Anna", kToday));
  // The header of record format 2 adds a note on the newer version before the count; the header
  // itself is not counted, only the one format-2 line after it.
  const Lines newer = SplitLines(ReportOf(ReadRecord("time (tuvo record 2)\tgame\tmore\n" + good + "a line of format 2\n", "r.tsv"),
                                          "Anna", kToday));
  EXPECT_EQ(Lines(newer.end() - 3, newer.end()),
            (Lines{"The record was written by a newer version of TUVO (record format 2): only what this version can read "
                   "is shown.",
                   "", "1 line of the record could not be read and was skipped."}));
}

TEST(Report, AMonthWithoutMissesSaysSo) {
  const Reading r = ReadRecord("2026-12-13T08:00:00+01:00\tspell\tD\tEAGLE\tright first try\tEAGLE\tbuilt-in\n", "r.tsv");
  const Lines lines = SplitLines(Report(r.entries, "", kToday));
  // Guards the slice of the last three lines below.
  ASSERT_GE(lines.size(), 3u);
  // An empty player name is named "the player without a name".
  EXPECT_EQ(lines[0], "Progress of the player without a name, up to 2026-12-13");
  EXPECT_EQ(Lines(lines.end() - 3, lines.end()),
            (Lines{"Missed most in the last 30 days (2026-11-14 to 2026-12-13)", "  none",
                   "A word is missed when the toy spelled it out, or it was right only at the second try."}));
}

// There are 23 words, each missed once at the same time; the list names 20 of them and sums up the
// rest in one line.
TEST(Report, NamesTwentyMissedWordsAndCountsTheRest) {
  std::string bytes;
  for (int i = 0; i < 23; ++i) {
    const std::string word = std::string("WORD") + static_cast<char>('A' + i);
    bytes += "2026-12-13T08:00:00+01:00\tspell\tA\t" + word + "\tspelled out\tX,Y\tbuilt-in\n";
  }
  const Lines lines = SplitLines(Report(ReadRecord(bytes, "r.tsv").entries, "Ben", kToday));
  ASSERT_GE(lines.size(), 3u);
  // With equal counts and times the words come out from WORDA on, so the twentieth shown is WORDT
  // ('A' + 19), and WORDU to WORDW make the 3 more.
  EXPECT_EQ(lines[lines.size() - 3], "  WORDT     once, last on 2026-12-13");
  EXPECT_EQ(lines[lines.size() - 2], "  and 3 more");
}

TEST(Review, PicksTheWordsMissedInTheLastThirtyDaysMostMissedFirst) {
  struct Case {
    const char* today;
    Lines words;
  };
  // With 2026-12-12 as today the window starts on 2026-11-13, so APPLE comes in last. With
  // 2027-01-11 it starts on 2026-12-13, where WINDOW (08:01) comes after AGAIN (08:02) and BLOOD
  // (08:03), the latest miss first. With 2027-01-12 it starts after every miss.
  const Case cases[] = {
      {"2026-12-13", {"WINDOW", "HOW", "FIVE", "BLOOD", "AGAIN", "CHAIR", "DANCE"}},
      // A day earlier: APPLE's miss of 2026-11-13 is in; nothing of 2026-12-13 is.
      {"2026-12-12", {"HOW", "FIVE", "CHAIR", "DANCE", "WINDOW", "APPLE"}},
      // A month on, only the misses of 2026-12-13 are left.
      {"2027-01-11", {"BLOOD", "AGAIN", "WINDOW"}},
      {"2027-01-12", {}},
      // Before any play.
      {"2026-11-01", {}},
  };
  const std::vector<Entry> entries = Fixture();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.today);
    EXPECT_EQ(ReviewWords(entries, *ParseDay(c.today)), c.words);
  }
}

TEST(Review, TooFewWordsSayWhoMissedWhich) {
  struct Case {
    const char* player;
    Lines words;
    const char* why;
  };
  // The reason takes a singular or a plural and lists the missed words in parentheses. A name with
  // a non-ASCII letter passes through unchanged.
  const Case cases[] = {
      {"", {}, "The player without a name missed no word in the last 30 days; a review round needs at least 4, so the toy plays its usual words"},
      {"Zo\u00eb", {"CAT"}, "Zo\u00eb missed only 1 word in the last 30 days (CAT); a review round needs at least 4, so the toy plays its usual words"},
      {"Dan", {"CAT", "DON'T", "FISH"},
       "Dan missed only 3 words in the last 30 days (CAT, DON'T, FISH); a review round needs at least 4, so the toy plays its usual words"},
  };
  for (const Case& c : cases) EXPECT_EQ(NoReviewReason(c.player, c.words), c.why);
}

// A record with one Spell word at level A on each day from `first` on, every
// `step` days, `count` of them: right at the first try on even days since 1970.
std::vector<Entry> SpellEvery(const char* first, int step, int count) {
  std::string bytes;
  for (int i = 0; i < count; ++i) {
    // The i-th entry lands `i * step` days after `first`.
    const Day day = *ParseDay(first) + std::chrono::days(i * step);
    // The day's count since the epoch, taken by its parity, makes about half the words right at
    // the first try, so both outcomes show up without a random source.
    const bool right = day.time_since_epoch().count() % 2 == 0;
    bytes += FormatDay(day) + "T17:00:00+01:00\tspell\tA\tNOW\t" + (right ? "right first try\tNOW" : "spelled out\tNO,NWO") +
             "\tbuilt-in\n";
  }
  const Reading r = ReadRecord(bytes, "r.tsv");
  // A warning here would mean the built line no longer parses, and `count` would stop matching the
  // entries.
  EXPECT_EQ(r.warnings, Lines{});
  return r.entries;
}

int SpellPlayed(const std::vector<Period>& periods) {
  int played = 0;
  // Only level A (index 0) is summed, since SpellEvery writes nothing else; the sum equals the
  // word count only if each entry lands in exactly one period.
  for (const Period& p : periods) played += p.spell[0].played;
  return played;
}

TEST(ProgressPeriods, FewDaysOneByOneWithBothGames) {
  const std::vector<Period> periods = ProgressPeriods(Fixture());
  // The fixture has seven days of play, each made its own Day period.
  ASSERT_EQ(periods.size(), 7u);
  for (const Period& p : periods) {
    EXPECT_EQ(p.kind, Period::Kind::Day);
    EXPECT_EQ(p.first, p.last);
  }
  // Periods keep day order, so index 2 is the third day, 2026-12-01.
  const Period& december1 = periods[2];
  EXPECT_EQ(FormatDay(december1.first), "2026-12-01");
  // Level A on that day: APPLE, NOW and FIVE played, two of them right at the first try; level B
  // has only WINDOW, spelled out.
  EXPECT_EQ(december1.spell[0], (LevelDay{3, 2}));
  EXPECT_EQ(december1.spell[1], (LevelDay{1, 0}));
  EXPECT_EQ(december1.mysteryPlayed, 2);
  EXPECT_EQ(december1.mysteryWon, 1);

  // Mystery Word alone is progress too.
  const Reading mystery = ReadRecord("2026-12-13T08:00:00+01:00\tmystery\t\tLITTLE\twon\tL,I,T,E\tbuilt-in\n", "r.tsv");
  const std::vector<Period> one = ProgressPeriods(mystery.entries);
  ASSERT_EQ(one.size(), 1u);
  EXPECT_EQ(one[0].mysteryWon, 1);
  EXPECT_EQ(one[0].spell[0].played, 0);
  // No entries give no periods at all.
  EXPECT_TRUE(ProgressPeriods({}).empty());
}

TEST(ProgressPeriods, ManyDaysWeekByWeekWithTheEarlierOnesSummedUp) {
  struct Case {
    const char* first;
    int step;
    int count;
    std::size_t periods;
    Period::Kind firstKind;
    const char* firstDay;  // of the first period
    const char* lastWeek;  // the last week's Monday
  };
  // The first case runs from 2026-12-02 to 2026-12-16, which covers the weeks of 2026-11-30, 12-07
  // and 12-14. The second ends on 2026-12-31, so the twelve weeks end with the one of 2026-12-28,
  // and everything before them becomes one Earlier period from the first day. The third ends on
  // 2027-01-03, a Sunday, and of its twelve weeks only every other one has play.
  const Case cases[] = {
      // Fifteen days in a row from a Wednesday: three weeks, from that Monday.
      {"2026-12-02", 1, 15, 3, Period::Kind::Week, "2026-11-30", "2026-12-14"},
      // A year of play every other day: the earlier days, then twelve weeks.
      {"2026-01-01", 2, 183, 13, Period::Kind::Earlier, "2026-01-01", "2026-12-28"},
      // Every other week for a year and a half, Sunday to Sunday: weeks without
      // play stay in the twelve.
      {"2025-07-06", 14, 40, 13, Period::Kind::Earlier, "2025-07-06", "2026-12-28"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.first);
    const std::vector<Entry> entries = SpellEvery(c.first, c.step, c.count);
    const std::vector<Period> periods = ProgressPeriods(entries);
    ASSERT_EQ(periods.size(), c.periods);
    EXPECT_EQ(periods.front().kind, c.firstKind);
    EXPECT_EQ(FormatDay(periods.front().first), c.firstDay);
    EXPECT_EQ(FormatDay(periods.back().first), c.lastWeek);
    // The last period must contain the last day played.
    EXPECT_LE(periods.back().first, entries.back().day);
    EXPECT_GE(periods.back().last, entries.back().day);
    // Every word counted once, in order, each week Monday to Sunday and
    // without a gap after the one before.
    EXPECT_EQ(SpellPlayed(periods), c.count);
    // Starting at 1 leaves the first period, Earlier or a Week, to the firstDay check above.
    for (std::size_t i = 1; i < periods.size(); ++i) {
      EXPECT_EQ(periods[i].kind, Period::Kind::Week);
      EXPECT_EQ(std::chrono::weekday(periods[i].first), std::chrono::Monday);
      EXPECT_EQ(periods[i].last - periods[i].first, std::chrono::days(6));
      // Each period begins the day after the one before it ends, so no day falls between two
      // periods.
      EXPECT_EQ(periods[i].first - periods[i - 1].last, std::chrono::days(1));
    }
  }
}

// However many words were missed, a review round is a level's 36 words: the
// most missed, then the latest missed.
TEST(Review, TakesTheThirtySixMostMissed) {
  // Two letters follow from the tens and units of i: 38 gives 'A' + 3 and 'A' + 8, WORDDI.
  const auto word = [](int i) { return std::string("WORD") + static_cast<char>('A' + i / 10) + static_cast<char>('A' + i % 10); };
  std::string bytes;
  for (int i = 0; i < 39; ++i) {
    // The minute is also built from i's digits, so word i is missed at 08:i and a larger i is
    // later.
    bytes += "2026-12-13T08:" + std::string(1, static_cast<char>('0' + i / 10)) + static_cast<char>('0' + i % 10) +
             ":00+01:00\tspell\tA\t" + word(i) + "\tspelled out\tX,Y\tbuilt-in\n";
  }
  // ZEBRA, missed twice a day earlier, outranks every word missed once, however recent.
  for (int i = 0; i < 2; ++i) bytes += "2026-12-12T07:00:00+01:00\tspell\tA\tZEBRA\tspelled out\tX,Y\tbuilt-in\n";
  Lines expected = {"ZEBRA"};
  // Of the 39 words missed once, the 35 latest fill the round after ZEBRA, so WORDAA to WORDAD
  // (08:00 to 08:03) are dropped.
  for (int i = 38; i >= 4; --i) expected.push_back(word(i));  // WORDDI (08:38) down to WORDAE (08:04)
  const std::vector<std::string> words = ReviewWords(ReadRecord(bytes, "r.tsv").entries, kToday);
  EXPECT_EQ(words.size(), 36u);
  EXPECT_EQ(words, expected);
}

TEST(Report, TodayCanBeSetForTests) {
  // TUVO_TODAY, when it parses as a day, replaces the real date.
  setenv("TUVO_TODAY", "2026-02-01", 1);
  EXPECT_EQ(FormatDay(ReportToday()), "2026-02-01");
  setenv("TUVO_TODAY", "yesterday", 1);
  ::testing::internal::CaptureStderr();
  const Day today = ReportToday();
  // A value that is not a day is reported on stderr, and the real date is used.
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "tuvo: TUVO_TODAY=yesterday is no day like 2026-12-13; today is used\n");
  // This holds only while the real date is not 2026-02-01.
  EXPECT_NE(FormatDay(today), "2026-02-01");
  // Unsetting keeps the override from reaching later tests in the same process.
  unsetenv("TUVO_TODAY");
}

TEST(Report, PercentRoundsHalvesUp) {
  // 1 of 8 is 12.5%, so a half rounds up to 13.
  EXPECT_EQ(Percent(1, 8), 13);  // 12.5
  EXPECT_EQ(Percent(2, 3), 67);
  EXPECT_EQ(Percent(1, 3), 33);
  // Nothing played gives 0 rather than a division by zero.
  EXPECT_EQ(Percent(0, 0), 0);
  EXPECT_EQ(Percent(7, 7), 100);
}

}  // namespace
}  // namespace tuvo::records
