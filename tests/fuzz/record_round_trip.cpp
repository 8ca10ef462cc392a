// A judged word written to the record and read back gives the same fields:
// the word, game, level, outcome, tries, the list's name (a tab or line end
// in it made a space) and the time, in any time zone.
#include <chrono>
#include <cstdlib>
#include <ctime>

#include "toy/display_line.h"
#include "fuzz_check.h"
#include "records/record_file.h"

namespace {

using namespace tuvo;
using namespace tuvo::records;
using Outcome = PlayRecord::Outcome;

// A word as the toy judges them: capitals and apostrophes, up to the display's width.
std::string Typed(tuvo::fuzz::Taker& take, bool needLetter) {
  static constexpr char kChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ'";
  std::string word;
  const std::size_t length = take.Below(kDisplayWidth + 1);
  for (std::size_t i = 0; i < length; ++i) word += kChars[take.Below(sizeof kChars - 1)];
  if (needLetter && word.find_first_not_of('\'') == std::string::npos) word += 'A';
  if (word.size() > kDisplayWidth) word.erase(0, 1);
  return word;
}

// Time zones with whole, half and three-quarter hours either side of UTC,
// written in the POSIX form so that no zone file is needed.
constexpr const char* kZones[] = {"UTC0", "CET-1CEST,M3.5.0,M10.5.0/3", "NPT-5:45", "NST3:30NDT,M3.2.0,M11.1.0",
                                  "HST10", "LINT-14", "BIT12"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  tuvo::fuzz::Taker take(tuvo::fuzz::Bytes(data, size));
  setenv("TZ", kZones[take.Below(std::size(kZones))], 1);
  tzset();

  PlayRecord play;
  play.game = take.Byte() & 1 ? PlayRecord::Game::MysteryWord : PlayRecord::Game::Spell;
  play.word = Typed(take, true);
  if (play.game == PlayRecord::Game::Spell) {
    play.level = std::string(1, static_cast<char>('A' + take.Below(4)));
    play.outcome = static_cast<Outcome>(take.Below(3));
    const int tries = play.outcome == Outcome::RightFirstTry ? 1 : 2;
    for (int i = 0; i < tries; ++i) play.tries.push_back(Typed(take, false));
  } else {
    play.outcome = take.Byte() & 1 ? Outcome::Won : Outcome::Lost;
    const std::size_t guesses = take.Below(27);
    for (std::size_t i = 0; i < guesses; ++i) play.tries.emplace_back(1, static_cast<char>('A' + take.Below(26)));
  }
  // Any second from 2000 to 2099.
  const std::int64_t second = 946'684'800 + static_cast<std::int64_t>(take.Below(100u * 365 * 86400));
  const std::chrono::system_clock::time_point when{std::chrono::seconds(second)};
  const std::string list = take.String(200);

  const std::string line = FormatLine(play, list, when);
  FUZZ_REQUIRE(line.ends_with("\n") && line.find('\n') == line.size() - 1, "one line");
  const Reading reading = ReadRecord(HeaderLine() + line, "record.tsv");
  FUZZ_REQUIRE(reading.warnings.empty(), reading.warnings.front());
  FUZZ_REQUIRE(reading.entries.size() == 1, line);
  const Entry& e = reading.entries.front();
  FUZZ_REQUIRE(e.play == play, line);
  FUZZ_REQUIRE(e.utc == second, line);
  const std::time_t t = static_cast<std::time_t>(second);
  std::tm local{};
  localtime_r(&t, &local);
  char day[16];
  std::strftime(day, sizeof day, "%Y-%m-%d", &local);
  FUZZ_REQUIRE(FormatDay(e.day) == day, line);
  FUZZ_REQUIRE(e.list.find_first_of("\t\r\n") == std::string::npos, e.list);
  if (list.find_first_of("\t\r\n") == std::string::npos) FUZZ_REQUIRE(e.list == list, line);
  FUZZ_REQUIRE(e.list.size() == list.size(), line);
  return 0;
}
