#include "click_storm.h"

#include <memory>
#include <random>
#include <sstream>
#include <stdexcept>

#include "toy/toy.h"
#include "toy/word_list.h"
#include "sim_host.h"
#include "toy_probe.h"

namespace tuvo {
namespace {

// The bounds the toy keeps whatever is clicked; empty if all hold.
std::string BrokenBound(Toy& toy) {
  const ToyProbe probe(toy);
  std::ostringstream why;
  if (toy.DisplayText().size() > kDisplayWidth) why << "display text too long: \"" << toy.DisplayText() << "\" ";
  if (toy.ShownText().size() > kDisplayWidth) why << "shown text too long: \"" << toy.ShownText() << "\" ";
  if (probe.WordIndex() < 0 || probe.WordIndex() >= kWordListSize) why << "WordIndex " << probe.WordIndex() << ' ';
  if (probe.ChimeIndex() < 0 || probe.ChimeIndex() > 3) why << "ChimeIndex " << probe.ChimeIndex() << ' ';
  if (probe.ChancesLeft() < -1 || probe.ChancesLeft() > 7) why << "ChancesLeft " << probe.ChancesLeft() << ' ';
  if (probe.CluesUsed() < 0 || probe.CluesUsed() > 4) why << "CluesUsed " << probe.CluesUsed() << ' ';
  if (probe.WordCount() < 0 || probe.WordCount() > 10) why << "WordCount " << probe.WordCount() << ' ';
  if (probe.RightCount() < 0 || probe.RightCount() > 10) why << "RightCount " << probe.RightCount() << ' ';
  return why.str();
}

// What is wrong with a record the toy handed over; empty if nothing.
std::string BrokenRecord(const PlayRecord& r) {
  using Outcome = PlayRecord::Outcome;
  const std::string what = SimHost::Describe(r) + ": ";
  if (r.word.empty()) return what + "no word";
  if (r.game == PlayRecord::Game::MysteryWord) {
    if (!r.level.empty()) return what + "a level for Mystery Word";
    if (r.outcome != Outcome::Won && r.outcome != Outcome::Lost) return what + "a Spell outcome";
    if (LetterCount(r.word) < kMysteryLetters) return what + "too short for Mystery Word";
    return "";
  }
  if (r.level.size() != 1 || r.level[0] < 'A' || r.level[0] > 'D') return what + "no level A to D";
  const bool rightAtLast = !r.tries.empty() && r.tries.back() == r.word;
  switch (r.outcome) {
    case Outcome::RightFirstTry:
      return r.tries.size() == 1 && rightAtLast ? "" : what + "not one right try";
    case Outcome::RightSecondTry:
      return r.tries.size() == 2 && rightAtLast && r.tries[0] != r.word ? "" : what + "not a wrong try, then a right one";
    case Outcome::SpelledOut:
      return r.tries.size() == 2 && !rightAtLast && r.tries[0] != r.word ? "" : what + "not two wrong tries";
    default:
      return what + "a Mystery Word outcome";
  }
}

}  // namespace

StormResult RunClickStorm(std::uint32_t seed, std::int64_t clicks) {
  StormResult result;
  std::mt19937 pick(seed);
  std::uniform_int_distribution<int> zone(0, kKeyCount - 1);
  std::uniform_int_distribution<int> burst(1, 60);
  // Most clicks come quickly, some during long sequences, a few after a rest.
  std::exponential_distribution<double> gap(1.5);

  std::int64_t scheduled = 0;
  while (scheduled < clicks && result.failure.empty()) {
    SimHost host(seed + static_cast<std::uint32_t>(result.sessions));
    Toy toy(host);
    host.Attach(&toy);
    toy.Load();
    ++result.sessions;

    Key last = Key::On;
    std::size_t recordsChecked = 0;
    host.afterClick = [&](Key key) {
      ++result.clicks;
      last = key;
      if (!result.failure.empty()) return;
      std::string broken = BrokenBound(toy);
      for (; recordsChecked < host.Records().size(); ++recordsChecked) broken += BrokenRecord(host.Records()[recordsChecked]);
      if (!broken.empty()) {
        std::ostringstream why;
        why << "seed " << seed << ", toy " << result.sessions << ", click " << result.clicks << " ("
            << KeyName(key) << "): " << broken;
        result.failure = why.str();
      }
    };

    // A burst of clicks; ON first so that most of them do something.
    double at = 0;
    host.ClickAt(at, Key::On);
    ++scheduled;
    const int n = burst(pick);
    bool off = false;
    for (int i = 0; i < n && scheduled < clicks && !off; ++i) {
      at += gap(pick);
      Key key = static_cast<Key>(zone(pick));
      host.ClickAt(at, key);
      ++scheduled;
      off = key == Key::Off;
    }
    try {
      host.Run();
      result.records += static_cast<std::int64_t>(host.Records().size());
    } catch (const std::exception& e) {
      std::ostringstream why;
      why << "seed " << seed << ", toy " << result.sessions << ", after " << KeyName(last) << ": " << e.what();
      result.failure = why.str();
    }
  }
  return result;
}

}  // namespace tuvo
