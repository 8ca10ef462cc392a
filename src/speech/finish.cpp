#include "speech/finish.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tuvo::speech {
namespace {

// The edges are found in blocks this long, by their RMS level.
constexpr double kBlockSeconds = 0.002;

double FromDb(double db) { return std::pow(10.0, db / 20.0); }

// A half-sine ramp from 0 to 1 over n samples: sample i of it.
float Ramp(std::size_t i, std::size_t n) {
  return static_cast<float>(std::sin(std::numbers::pi / 2 * (static_cast<double>(i) + 0.5) / static_cast<double>(n)));
}

}  // namespace

Pcm FinishSound(const std::vector<float>& sound, const FinishRule& rule) {
  float peak = 0;
  for (float s : sound) peak = std::max(peak, std::abs(s));
  const double threshold = FromDb(rule.silenceDb);
  if (peak <= 0) return {};
  const double gain = FromDb(rule.peakDb) / peak;

  // The first and the last block that is louder than silence.
  const std::size_t block = std::max<std::size_t>(1, static_cast<std::size_t>(kBlockSeconds * kSampleRate));
  std::size_t first = sound.size();
  std::size_t last = 0;
  for (std::size_t at = 0; at < sound.size(); at += block) {
    const std::size_t end = std::min(sound.size(), at + block);
    double energy = 0;
    for (std::size_t i = at; i < end; ++i) energy += static_cast<double>(sound[i]) * sound[i];
    const double rms = std::sqrt(energy / static_cast<double>(end - at)) * gain;
    if (rms <= threshold) continue;
    first = std::min(first, at);
    last = end;
  }
  if (first >= last) return {};

  Pcm out(last - first);
  const std::size_t fadeIn = std::min(out.size(), static_cast<std::size_t>(rule.fadeInSeconds * kSampleRate));
  const std::size_t fadeOut = std::min(out.size(), static_cast<std::size_t>(rule.fadeOutSeconds * kSampleRate));
  for (std::size_t i = 0; i < out.size(); ++i) {
    float s = static_cast<float>(sound[first + i] * gain);
    if (i < fadeIn) s *= Ramp(i, fadeIn);
    if (out.size() - i <= fadeOut) s *= Ramp(out.size() - 1 - i, fadeOut);
    out[i] = static_cast<std::int16_t>(std::lround(std::clamp(s, -1.0f, 1.0f) * 32767.0f));
  }
  return out;
}

Pcm WithTail(Pcm sound, const FinishRule& rule) {
  sound.resize(sound.size() + static_cast<std::size_t>(std::lround(rule.tailSeconds * kSampleRate)), 0);
  return sound;
}

double TempoToFit(double soundSeconds, double aimSeconds) {
  if (soundSeconds <= aimSeconds || aimSeconds <= 0) return 1;
  return soundSeconds * 1.02 / aimSeconds;
}

}  // namespace tuvo::speech
