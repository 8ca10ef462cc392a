#include "speech/finish.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tuvo::speech {
namespace {

// The edges are found in blocks this long, by their RMS level.
constexpr double kBlockSeconds = 0.002;
// Every take is first brought to this peak, as the voice recipe does.
constexpr double kTrimPeakDb = -3;

double FromDb(double db) { return std::pow(10.0, db / 20.0); }
double ToDb(double level) { return 20.0 * std::log10(level); }

// A half-sine ramp from 0 to 1 over n samples: sample i of it.
float Ramp(std::size_t i, std::size_t n) {
  return static_cast<float>(std::sin(std::numbers::pi / 2 * (static_cast<double>(i) + 0.5) / static_cast<double>(n)));
}

std::size_t Samples(double seconds) { return static_cast<std::size_t>(std::lround(seconds * kSampleRate)); }

}  // namespace

std::vector<float> TrimSound(const std::vector<float>& take, double skipSeconds, const FinishRule& rule) {
  const std::size_t from = std::min(take.size(), Samples(std::max(0.0, skipSeconds)));
  float peak = 0;
  for (std::size_t i = from; i < take.size(); ++i) peak = std::max(peak, std::abs(take[i]));
  if (peak <= 0) return {};
  const double gain = FromDb(kTrimPeakDb) / peak;
  const double threshold = FromDb(rule.silenceDb);

  // Which blocks are louder than silence.
  const std::size_t block = std::max<std::size_t>(1, Samples(kBlockSeconds));
  std::vector<std::size_t> starts;
  std::vector<bool> loud;
  for (std::size_t at = from; at < take.size(); at += block) {
    const std::size_t end = std::min(take.size(), at + block);
    double energy = 0;
    for (std::size_t i = at; i < end; ++i) energy += static_cast<double>(take[i]) * take[i];
    starts.push_back(at);
    loud.push_back(std::sqrt(energy / static_cast<double>(end - at)) * gain > threshold);
  }
  // The sound starts with the first run of loud blocks that lasts long
  // enough, and ends with the last loud block.
  const std::size_t hold = std::max<std::size_t>(1, Samples(rule.startHoldSeconds) / block);
  std::size_t first = take.size();
  for (std::size_t b = 0, run = 0; b < loud.size(); ++b) {
    run = loud[b] ? run + 1 : 0;
    if (run == hold) {
      first = starts[b + 1 - hold];
      break;
    }
  }
  std::size_t last = 0;
  for (std::size_t b = loud.size(); b-- > 0;) {
    if (loud[b]) {
      last = std::min(take.size(), starts[b] + block);
      break;
    }
  }
  if (first >= last) return {};

  std::vector<float> sound(last - first);
  const std::size_t fadeIn = std::min(sound.size(), Samples(rule.fadeInSeconds));
  const std::size_t fadeOut = std::min(sound.size(), Samples(rule.fadeOutSeconds));
  for (std::size_t i = 0; i < sound.size(); ++i) {
    float s = static_cast<float>(take[first + i] * gain);
    if (i < fadeIn) s *= Ramp(i, fadeIn);
    if (sound.size() - i <= fadeOut) s *= Ramp(sound.size() - 1 - i, fadeOut);
    sound[i] = s;
  }
  return sound;
}

Pcm LevelAndTail(const std::vector<float>& sound, const FinishRule& rule) {
  double peak = 0;
  double energy = 0;
  for (float s : sound) {
    peak = std::max(peak, static_cast<double>(std::abs(s)));
    energy += static_cast<double>(s) * s;
  }
  double gainDb = 0;
  if (peak > 0) {
    const double peakDb = ToDb(peak);
    if (rule.rmsDb) {
      gainDb = *rule.rmsDb - ToDb(std::sqrt(energy / static_cast<double>(sound.size())));
      gainDb = std::min(gainDb, rule.ceilingDb - peakDb);  // short of clipping
    } else {
      gainDb = rule.peakDb - peakDb;
    }
  }
  const double gain = FromDb(gainDb);
  Pcm out(sound.size() + Samples(rule.tailSeconds), 0);
  for (std::size_t i = 0; i < sound.size(); ++i) {
    out[i] = static_cast<std::int16_t>(std::lround(std::clamp(sound[i] * gain, -1.0, 1.0) * 32767.0));
  }
  return out;
}

double NextTempo(double tempo, double soundSeconds, double aimSeconds) {
  if (soundSeconds <= aimSeconds || aimSeconds <= 0) return tempo;
  return tempo * soundSeconds * 1.01 / aimSeconds;
}

}  // namespace tuvo::speech
