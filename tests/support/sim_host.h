#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "toy/host.h"
#include "toy/toy_keys.h"

namespace tuvo {

class Toy;

// A host on a virtual clock. Waits advance time at once; clips, paints and
// the switch-off are written to a timeline; random numbers come from a
// script (then from a seeded generator); clicks are scheduled at virtual
// times and delivered as a window system's queue would: after the running
// handler returns, or at a pump point, in order.
class SimHost : public Host {
 public:
  enum class Kind { Clip, Alert, Paint, Record, Off };
  struct Event {
    std::int64_t atMs;  // virtual time in milliseconds
    Kind kind;
    std::string text;   // clip path, painted text, or the record described
    bool operator==(const Event&) const = default;
  };

  explicit SimHost(std::uint32_t seed = 1) : generator_(seed) {}

  void Attach(Toy* toy) { toy_ = toy; }

  // Numbers that Random() returns next, in order.
  void ScriptRandom(std::vector<double> values);
  // Queues a click at a virtual time in seconds (never before now).
  void ClickAt(double seconds, Key key);
  // Queues a click now and runs until every queued click is handled.
  void Click(Key key);
  // Queues the keys now, in order, and runs.
  void Clicks(std::initializer_list<Key> keys);
  // Delivers queued clicks, in time order, until none is left.
  void Run();

  double NowSeconds() const { return static_cast<double>(nowUs_) / 1e6; }
  std::int64_t NowMs() const { return nowUs_ / 1000; }
  const std::vector<Event>& Timeline() const { return timeline_; }
  void ClearTimeline() { timeline_.clear(); }
  // The clip paths started so far, in order.
  std::vector<std::string> Clips() const;
  // The texts painted so far, in order.
  std::vector<std::string> Paints() const;
  // The records handed over so far, in order (ClearTimeline leaves them).
  const std::vector<PlayRecord>& Records() const { return records_; }
  // A record in one line: "spell A APPLE [APLE,APPLE] right second try",
  // "mystery PLANT [E,A,T] won".
  static std::string Describe(const PlayRecord& record);
  bool SwitchedOff() const { return switchedOff_; }
  int PumpCount() const { return pumps_; }
  // Called after every delivered click, nested ones included.
  std::function<void(Key)> afterClick;

  // Host.
  void StartClip(const std::string& path) override;
  void Alert() override;
  void Wait(double seconds) override;
  void PumpEvents() override;
  void RepaintDisplay(const std::string& text) override;
  void SeedRandom() override {}
  double Random() override;
  void RecordPlay(const PlayRecord& record) override;
  void SwitchOff() override;

 private:
  struct Pending {
    std::int64_t atUs;
    Key key;
  };
  void Deliver(Key key);

  Toy* toy_ = nullptr;
  std::int64_t nowUs_ = 0;
  std::deque<Pending> queue_;  // kept in time order
  std::deque<double> script_;
  std::mt19937 generator_;
  std::vector<Event> timeline_;
  std::vector<PlayRecord> records_;
  bool switchedOff_ = false;
  int pumps_ = 0;
  int randomsSinceClick_ = 0;
  static constexpr int kMaxRandomsPerClick = 100000;
  int depth_ = 0;
};

}  // namespace tuvo
