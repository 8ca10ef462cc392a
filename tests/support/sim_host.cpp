#include "sim_host.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "toy/toy.h"

namespace tuvo {
namespace {

std::int64_t ToUs(double seconds) { return std::llround(seconds * 1e6); }

}  // namespace

void SimHost::ScriptRandom(std::vector<double> values) {
  script_.insert(script_.end(), values.begin(), values.end());
}

void SimHost::ClickAt(double seconds, Key key) {
  const std::int64_t at = std::max(ToUs(seconds), nowUs_);
  auto pos = std::upper_bound(queue_.begin(), queue_.end(), at,
                              [](std::int64_t t, const Pending& p) { return t < p.atUs; });
  queue_.insert(pos, Pending{at, key});
}

void SimHost::Click(Key key) {
  ClickAt(NowSeconds(), key);
  Run();
}

void SimHost::Clicks(std::initializer_list<Key> keys) {
  for (Key key : keys) ClickAt(NowSeconds(), key);
  Run();
}

void SimHost::Run() {
  while (!queue_.empty()) {
    const Pending next = queue_.front();
    queue_.pop_front();
    nowUs_ = std::max(nowUs_, next.atUs);
    Deliver(next.key);
  }
}

void SimHost::Deliver(Key key) {
  if (toy_ == nullptr) throw std::logic_error("SimHost: no toy attached");
  randomsSinceClick_ = 0;
  ++depth_;
  toy_->Click(key);
  --depth_;
  if (afterClick) afterClick(key);
}

std::vector<std::string> SimHost::Clips() const {
  std::vector<std::string> clips;
  for (const Event& e : timeline_) {
    if (e.kind == Kind::Clip) clips.push_back(e.text);
  }
  return clips;
}

std::vector<std::string> SimHost::Paints() const {
  std::vector<std::string> paints;
  for (const Event& e : timeline_) {
    if (e.kind == Kind::Paint) paints.push_back(e.text);
  }
  return paints;
}

void SimHost::StartClip(const std::string& path) {
  if (switchedOff_) throw std::logic_error("clip started after switch-off: " + path);
  timeline_.push_back({NowMs(), Kind::Clip, path});
}

void SimHost::Alert() {
  if (switchedOff_) throw std::logic_error("alert after switch-off");
  timeline_.push_back({NowMs(), Kind::Alert, ""});
}

void SimHost::Wait(double seconds) {
  if (switchedOff_) throw std::logic_error("wait after switch-off");
  if (!(seconds >= 0) || seconds > 60) throw std::logic_error("unreasonable wait");
  nowUs_ += ToUs(seconds);
}

void SimHost::PumpEvents() {
  ++pumps_;
  while (!queue_.empty() && queue_.front().atUs <= nowUs_) {
    const Pending next = queue_.front();
    queue_.pop_front();
    Deliver(next.key);
  }
}

void SimHost::RepaintDisplay(const std::string& text) {
  if (switchedOff_) throw std::logic_error("display painted after switch-off");
  timeline_.push_back({NowMs(), Kind::Paint, text});
}

double SimHost::Random() {
  // A draw loop that never ends would hang the test; no click needs this many draws.
  if (++randomsSinceClick_ > kMaxRandomsPerClick) throw std::logic_error("runaway random draws");
  if (!script_.empty()) {
    const double r = script_.front();
    script_.pop_front();
    return r;
  }
  // 53 random bits: never 1.0, unlike some library shortcuts.
  const std::uint64_t bits = (static_cast<std::uint64_t>(generator_()) << 21) ^ (generator_() >> 11);
  return static_cast<double>(bits & ((std::uint64_t{1} << 53) - 1)) * 0x1p-53;
}

std::string SimHost::Describe(const PlayRecord& record) {
  std::string text = record.game == PlayRecord::Game::Spell ? "spell " + record.level : "mystery";
  text += " " + record.word + " [";
  for (std::size_t i = 0; i < record.tries.size(); ++i) text += (i ? "," : "") + record.tries[i];
  text += "]";
  switch (record.outcome) {
    case PlayRecord::Outcome::RightFirstTry: return text + " right first try";
    case PlayRecord::Outcome::RightSecondTry: return text + " right second try";
    case PlayRecord::Outcome::SpelledOut: return text + " spelled out";
    case PlayRecord::Outcome::Won: return text + " won";
    case PlayRecord::Outcome::Lost: return text + " lost";
  }
  return text;
}

void SimHost::RecordPlay(const PlayRecord& record) {
  if (switchedOff_) throw std::logic_error("record after switch-off");
  records_.push_back(record);
  timeline_.push_back({NowMs(), Kind::Record, Describe(record)});
}

void SimHost::SwitchOff() {
  if (switchedOff_) throw std::logic_error("switched off twice");
  switchedOff_ = true;
  timeline_.push_back({NowMs(), Kind::Off, ""});
}

}  // namespace tuvo
