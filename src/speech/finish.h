#pragma once

#include <cstdint>
#include <vector>

namespace tuvo::speech {

// Every clip the toy plays: 16-bit mono PCM at this rate.
inline constexpr int kSampleRate = 22050;

using Pcm = std::vector<std::int16_t>;

// How a spoken clip is finished, the same for every clip of the toy's voice.
struct FinishRule {
  double peakDb = -3;        // the loudest sample, in dB below full scale
  double silenceDb = -55;    // quieter than this at an edge counts as silence
  double fadeInSeconds = 0.002;
  double fadeOutSeconds = 0.01;
  double tailSeconds = 0.3;  // silence after the sound: the player cuts a clip's end short
};

// Normalises `sound` to the rule's peak, trims the silence at both ends and
// fades the edges so that no cut clicks. The result has no tail; an all but
// silent input gives an empty result.
Pcm FinishSound(const std::vector<float>& sound, const FinishRule& rule);

// `sound` followed by the rule's tail of silence.
Pcm WithTail(Pcm sound, const FinishRule& rule);

// The tempo that makes `soundSeconds` of sound fit in `aimSeconds`, a little
// faster than just enough; 1 when it already fits.
double TempoToFit(double soundSeconds, double aimSeconds);

}  // namespace tuvo::speech
