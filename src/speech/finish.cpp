#include "speech/finish.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tuvo::speech {
namespace {

// Every take is first brought to this peak, so that the silence is judged
// against the sound's own level.
constexpr double kTrimPeakDb = -3;
// An edge's level is the RMS of the last this many seconds.
constexpr double kLevelWindowSeconds = 0.02;

double FromDb(double db) { return std::pow(10.0, db / 20.0); }
double ToDb(double level) { return 20.0 * std::log10(level); }

std::size_t Samples(double seconds, int rate) { return static_cast<std::size_t>(std::lround(seconds * rate)); }

// A raised-cosine ramp from 0 to 1 over n samples: sample i of it.
float Ramp(std::size_t i, std::size_t n) {
  return static_cast<float>((1 - std::cos(std::numbers::pi * static_cast<double>(i) / static_cast<double>(n))) / 2);
}

// Where the sound of `samples` (scaled by `gain`) starts, walking from the
// front: the first sample of the first run of `hold` samples at which the
// RMS of the window ending there is above `threshold`. samples.size() if none.
std::size_t SoundStart(const float* samples, std::size_t count, std::ptrdiff_t step, double gain, double threshold,
                       std::size_t window, std::size_t hold) {
  std::vector<double> squares(window, 0.0);
  double sum = 0;
  std::size_t run = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const double s = samples[static_cast<std::ptrdiff_t>(i) * step] * gain;
    double& oldest = squares[i % window];
    sum = std::max(0.0, sum - oldest + s * s);
    oldest = s * s;
    run = std::sqrt(sum / static_cast<double>(window)) > threshold ? run + 1 : 0;
    if (run >= hold) return i + 1 - run;
  }
  return count;
}

}  // namespace

std::vector<float> TrimSound(const std::vector<float>& take, double skipSeconds, const FinishRule& rule, int rate) {
  const std::size_t from = std::min(take.size(), Samples(std::max(0.0, skipSeconds), rate));
  float peak = 0;
  for (std::size_t i = from; i < take.size(); ++i) peak = std::max(peak, std::abs(take[i]));
  if (peak <= 0) return {};
  const double gain = FromDb(kTrimPeakDb) / peak;
  const double threshold = FromDb(rule.silenceDb);
  const std::size_t window = std::max<std::size_t>(1, Samples(kLevelWindowSeconds, rate));

  // The start needs its sound to last; the end is where any sound is last
  // heard, found by the same walk from the back.
  const std::size_t first = from + SoundStart(take.data() + from, take.size() - from, 1, gain, threshold, window,
                                              std::max<std::size_t>(1, Samples(rule.startHoldSeconds, rate)));
  if (first >= take.size()) return {};
  const std::size_t fromEnd = SoundStart(take.data() + take.size() - 1, take.size() - first, -1, gain, threshold,
                                         window, std::max<std::size_t>(1, Samples(rule.endHoldSeconds, rate)));
  const std::size_t last = take.size() - fromEnd;
  if (first >= last) return {};

  std::vector<float> sound(last - first);
  const std::size_t fadeIn = std::min(sound.size(), Samples(rule.fadeInSeconds, rate));
  const std::size_t fadeOut = std::min(sound.size(), Samples(rule.fadeOutSeconds, rate));
  for (std::size_t i = 0; i < sound.size(); ++i) {
    float s = static_cast<float>(take[first + i] * gain);
    if (i < fadeIn) s *= Ramp(i, fadeIn);
    if (sound.size() - 1 - i < fadeOut) s *= Ramp(sound.size() - 1 - i, fadeOut);
    sound[i] = s;
  }
  return sound;
}

double LevelGainDb(const std::vector<float>& sound, const FinishRule& rule) {
  double peak = 0;
  double energy = 0;
  for (float s : sound) {
    peak = std::max(peak, static_cast<double>(std::abs(s)));
    energy += static_cast<double>(s) * s;
  }
  if (peak <= 0) return 0;
  const double peakDb = ToDb(peak);
  if (!rule.rmsDb) return rule.peakDb - peakDb;
  const double gainDb = *rule.rmsDb - ToDb(std::sqrt(energy / static_cast<double>(sound.size())));
  return std::min(gainDb, rule.ceilingDb - peakDb);  // short of clipping
}

Pcm GainAndTail(const std::vector<float>& sound, double gainDb, const FinishRule& rule) {
  const double gain = FromDb(gainDb);
  Pcm out(sound.size() + Samples(rule.tailSeconds, kSampleRate), 0);
  for (std::size_t i = 0; i < sound.size(); ++i) {
    out[i] = static_cast<std::int16_t>(std::lround(std::clamp(sound[i] * gain, -1.0, 1.0) * 32767.0));
  }
  return out;
}

Pcm LevelAndTail(const std::vector<float>& sound, const FinishRule& rule) {
  return GainAndTail(sound, LevelGainDb(sound, rule), rule);
}

double NextTempo(double tempo, double soundSeconds, double aimSeconds) {
  if (soundSeconds <= aimSeconds || aimSeconds <= 0) return tempo;
  return tempo * soundSeconds * 1.01 / aimSeconds;
}

}  // namespace tuvo::speech
