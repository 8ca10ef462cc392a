#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace tuvo::speech {

// Every clip the toy plays: 16-bit mono PCM at this rate.
inline constexpr int kSampleRate = 22050;

using Pcm = std::vector<std::int16_t>;

// How a spoken take becomes a clip, the same for every clip of the toy's voice.
struct FinishRule {
  double leadSkipSeconds = 0;       // the start of a take, never sound, left out
  double silenceDb = -55;           // quieter than this at an edge counts as silence
  double startHoldSeconds = 0.002;  // the sound starts where it lasts this long
  double fadeInSeconds = 0.002;
  double fadeOutSeconds = 0.01;
  double peakDb = -3;               // the sound's peak, unless a loudness is set
  std::optional<double> rmsDb;      // the sound's loudness (its RMS) ...
  double ceilingDb = -1.5;          // ... with no peak above this
  double tailSeconds = 0.3;         // silence after the sound: the player cuts a clip's end short
};

// The sound of a take at kSampleRate: the first `skipSeconds` left out, the
// silence at both ends trimmed and the edges faded so that no cut clicks,
// at a peak of -3 dB. Empty when the take is all but silent.
std::vector<float> TrimSound(const std::vector<float>& take, double skipSeconds, const FinishRule& rule);

// The trimmed sound brought to the rule's level, as 16-bit samples, and the
// rule's tail of silence after it.
Pcm LevelAndTail(const std::vector<float>& sound, const FinishRule& rule);

// The tempo after `tempo` that makes `soundSeconds` of sound (as played at
// `tempo`) fit in `aimSeconds`, a little faster than just enough.
double NextTempo(double tempo, double soundSeconds, double aimSeconds);

}  // namespace tuvo::speech
