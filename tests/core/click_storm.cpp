/*
 * Drives the toy with random clicks and checks its state bounds after every click. Each round
 * builds a fresh SimHost and Toy, queues an ON click and a burst of random keys at random gaps,
 * and runs the host; afterClick runs BrokenBound and keeps the first failure. Rounds repeat until
 * the requested clicks are queued, a bound breaks or Run throws.
 */
#include "click_storm.h"

#include <memory>
#include <random>
#include <sstream>
#include <stdexcept>

#include "app/toy.h"
#include "sim_host.h"

namespace tuvo {
namespace {

// The bounds the toy keeps whatever is clicked; empty if all hold.
std::string BrokenBound(const Toy& toy) {
  // Each broken bound is appended, so one report can name several.
  std::ostringstream why;
  if (toy.DisplayText().size() > 8) why << "display text longer than 8: \"" << toy.DisplayText() << "\" ";
  if (toy.ShownText().size() > 8) why << "shown text longer than 8: \"" << toy.ShownText() << "\" ";
  if (toy.WordIndex < 0 || toy.WordIndex > 144) why << "WordIndex " << toy.WordIndex << ' ';
  if (toy.ChimeIndex < 0 || toy.ChimeIndex > 3) why << "ChimeIndex " << toy.ChimeIndex << ' ';
  if (toy.ChancesLeft < -1 || toy.ChancesLeft > 7) why << "ChancesLeft " << toy.ChancesLeft << ' ';
  if (toy.CluesUsed < 0 || toy.CluesUsed > 4) why << "CluesUsed " << toy.CluesUsed << ' ';
  if (toy.WordCount < 0 || toy.WordCount > 10) why << "WordCount " << toy.WordCount << ' ';
  if (toy.RightCount < 0 || toy.RightCount > 10) why << "RightCount " << toy.RightCount << ' ';
  return why.str();
}

}  // namespace

StormResult RunClickStorm(std::uint32_t seed, std::int64_t clicks) {
  StormResult result;
  std::mt19937 pick(seed);
  std::uniform_int_distribution<int> zone(0, kKeyCount - 1);
  // The burst counts keys after the ON click, 1 to 60.
  std::uniform_int_distribution<int> burst(1, 60);
  // Most clicks come quickly, some during long sequences, a few after a rest.
  std::exponential_distribution<double> gap(1.5);

  // scheduled counts queued clicks and bounds the storm; result.clicks counts those the host
  // reports through afterClick.
  std::int64_t scheduled = 0;
  while (scheduled < clicks && result.failure.empty()) {
    // Seeding each host with seed plus the round number gives each toy its own seed while the
    // whole run depends on seed alone.
    SimHost host(seed + static_cast<std::uint32_t>(result.sessions));
    Toy toy(host);
    host.Attach(&toy);
    toy.Load();
    ++result.sessions;

    Key last = Key::On;
    host.afterClick = [&](Key key) {
      ++result.clicks;
      last = key;
      // After a failure later clicks are still counted but not checked, so the report keeps the
      // first one.
      if (!result.failure.empty()) return;
      std::string broken = BrokenBound(toy);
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
      // Gaps accumulate, so click times only rise; at rate 1.5 the mean gap is about 0.67.
      at += gap(pick);
      Key key = static_cast<Key>(zone(pick));
      host.ClickAt(at, key);
      ++scheduled;
      // An Off click ends the burst; the next round starts a new toy.
      off = key == Key::Off;
    }
    // An exception from Run becomes the failure, naming the last key clicked.
    try {
      host.Run();
    } catch (const std::exception& e) {
      std::ostringstream why;
      why << "seed " << seed << ", toy " << result.sessions << ", after " << KeyName(last) << ": " << e.what();
      result.failure = why.str();
    }
  }
  return result;
}

}  // namespace tuvo
