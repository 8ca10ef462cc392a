#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "toy/toy.h"
#include "sim_host.h"
#include "toy_probe.h"
#include "toy/voice/clips.h"

namespace tuvo {

// The key that types `c` (a letter or the apostrophe).
inline Key LetterKeyOf(char c) { return KeyOfCharacter(c).value(); }

// A host's timeline as readable lines: "12.300 play sounds\on2.wav",
// "0.000 show \"\"", "4.000 record spell A APPLE [,] spelled out".
inline std::vector<std::string> TranscriptOf(const SimHost& host) {
  std::vector<std::string> lines;
  for (const auto& e : host.Timeline()) {
    char when[32];
    std::snprintf(when, sizeof when, "%.3f ", static_cast<double>(e.atMs) / 1000.0);
    switch (e.kind) {
      case SimHost::Kind::Clip: lines.push_back(when + std::string("play ") + e.text); break;
      case SimHost::Kind::Paint: lines.push_back(when + std::string("show \"") + e.text + "\""); break;
      case SimHost::Kind::Alert: lines.push_back(when + std::string("alert")); break;
      case SimHost::Kind::Record: lines.push_back(when + std::string("record ") + e.text); break;
      case SimHost::Kind::Off: lines.push_back(when + std::string("off")); break;
    }
  }
  return lines;
}

// A loaded toy on its own virtual-time host.
struct LoadedToy {
  LoadedToy() {
    host.Attach(&toy);
    toy.Load();
  }
  SimHost host;
  Toy toy{host};
  ToyProbe probe{toy};
};

// A test with a loaded toy: `host` and `toy`.
class ToyTest : public ::testing::Test, protected LoadedToy {
 protected:
  // The random number that makes the integer part of n x r equal to i.
  static double Pick(int i, int n) { return (i + 0.5) / n; }

  // Switches on (chime 2), clears the timeline.
  void SwitchOn() {
    host.Click(Key::On);
    host.ClearTimeline();
  }

  // Types a text with the letter and apostrophe keys.
  void Type(const std::string& text) {
    for (char c : text) host.Click(LetterKeyOf(c));
  }

  // The timeline as readable lines (see TranscriptOf).
  std::vector<std::string> Transcript() const { return TranscriptOf(host); }

  // Virtual time (ms) of the first clip with this path at or after `fromMs`, or -1.
  std::int64_t ClipTime(const std::string& path, std::int64_t fromMs = 0) const {
    for (const auto& e : host.Timeline()) {
      if (e.kind == SimHost::Kind::Clip && e.text == path && e.atMs >= fromMs) return e.atMs;
    }
    return -1;
  }

  int CountClips(const std::string& path) const {
    int n = 0;
    for (const auto& clip : host.Clips()) n += clip == path;
    return n;
  }
};


}  // namespace tuvo
