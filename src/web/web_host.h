#pragma once

#include <functional>
#include <random>
#include <string>

#include "toy/host.h"
#include "toy/trace_line.h"
#include "records/record_file.h"

namespace tuvo::web {

// The browser's Host. Clips, the alert tone and the display go to the page;
// a wait sleeps through -sASYNCIFY, so the page goes on drawing and queueing
// input while the toy's stack is kept; the toy's input is never delivered
// inside a wait, only where the toy pumps (through `pump`).
class WebHost : public Host {
 public:
  // `pump` runs every input waiting in the page's queue, each to its end.
  explicit WebHost(std::function<void()> pump) : pump_(std::move(pump)) {}

  void StartClip(const std::string& path) override;
  void Alert() override;
  void Wait(double seconds) override;
  void PumpEvents() override;
  void RepaintDisplay(const std::string& text) override;
  void SeedRandom() override;
  double Random() override;
  void SwitchOff() override;
  // Hands the judged word's line to the page, for the player's record.
  void RecordPlay(const PlayRecord& record) override;

  // The name the record gives the list in use: "built-in", an own list's
  // file name, or "review".
  void SetListName(std::string name) { listName_ = std::move(name); }

  // True once OFF has been answered: no clip, paint or wait happens any more.
  bool SwitchedOff() const { return switchedOff_; }

 private:
  std::function<void()> pump_;
  std::string painted_;  // the text last painted, for the trace
  std::string listName_ = records::kBuiltInList;
  bool switchedOff_ = false;
  std::mt19937_64 random_;
};

// Writes one trace line ("tuvo.keys: click On") to the browser console when
// the page was opened with ?trace.
void Trace(const trace::Line& line);

}  // namespace tuvo::web
