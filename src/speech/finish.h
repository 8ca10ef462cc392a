#pragma once

#include <optional>
#include <vector>

#include "wav/wav.h"

namespace tuvo::speech {

using wav::kSampleRate;
using wav::Pcm;

// How a take becomes a clip.
struct FinishRule {
  double leadSkipSeconds = 0;       // the start of a take, never sound, left out
  double silenceDb = -55;           // quieter than this at an edge counts as silence
  double startHoldSeconds = 0.002;  // the sound starts where it lasts this long ...
  double endHoldSeconds = 0.002;    // ... and ends where it lasted this long
  double fadeInSeconds = 0.002;
  double fadeOutSeconds = 0.01;
  double peakDb = -3;               // the sound's peak, unless a loudness is set
  std::optional<double> rmsDb;      // the sound's loudness (its RMS) ...
  double ceilingDb = -1.5;          // ... with no peak above this
  double tailSeconds = 0.3;         // silence after the sound: the player cuts a clip's end short
};

// The toy's voice: every clip of it, built in or a family's own word, is
// finished by these rules. They name the cache of spoken words too (the build
// hashes this file into the voice's key), so a change here renders every clip again.
//
// Speech: flite's take opens with a pause of at least 0.11 s that can hold a
// faint click, never sound; a start counts only when 20 ms in a row are above
// the silence; letters, words and phrases are brought to one loudness, short of clipping.
inline FinishRule SpeechRule() {
  FinishRule rule;
  rule.leadSkipSeconds = 0.08;
  rule.startHoldSeconds = 0.02;
  rule.rmsDb = -19;
  rule.ceilingDb = -1.5;
  return rule;
}
// Chimes: a sine's peak is near its loudness, speech's is not, so a tone is
// brought to a peak instead.
inline FinishRule ChimeRule() {
  FinishRule rule;
  rule.startHoldSeconds = 0.02;
  rule.peakDb = -9;
  return rule;
}
// A clip too long for its slot is played faster until its sound fills at
// most this share of what the slot allows ...
inline constexpr double kSlotHeadroom = 0.97;
// ... in at most this many tries; a tempo above kSlowTempo is worth a note.
inline constexpr int kMaxTempoTries = 4;
inline constexpr double kSlowTempo = 1.3;

// The sound of a take at `rate`: the first `skipSeconds` left out, the
// silence at both ends trimmed and the edges faded so that no cut clicks,
// at a peak of -3 dB. An edge is where the level of the last 20 ms (their
// RMS) passes the rule's silence and stays above it for the rule's hold.
// Empty when the take is all but silent.
std::vector<float> TrimSound(const std::vector<float>& take, double skipSeconds, const FinishRule& rule,
                             int rate = kSampleRate);

// The gain (dB) that brings a trimmed sound to the rule's level.
double LevelGainDb(const std::vector<float>& sound, const FinishRule& rule);

// A sound at kSampleRate made louder by `gainDb`, as 16-bit samples, and the
// rule's tail of silence after it.
Pcm GainAndTail(const std::vector<float>& sound, double gainDb, const FinishRule& rule);

// GainAndTail of the sound at its LevelGainDb.
Pcm LevelAndTail(const std::vector<float>& sound, const FinishRule& rule);

// The tempo after `tempo` that makes `soundSeconds` of sound (as played at
// `tempo`) fit in `aimSeconds`, a little faster than just enough.
double NextTempo(double tempo, double soundSeconds, double aimSeconds);

}  // namespace tuvo::speech
