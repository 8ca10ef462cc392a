/*
 * Reads a WAV through tuvo::wav, passing its samples through ToPcm, and measures the samples:
 * where sound above a threshold starts and ends, the peak, the loudest sliding window and the RMS
 * over the sound. Every level goes through Dbfs, so all are in dB against 32768, and SoundRmsDbfs
 * takes its span from an Extent of MeasureExtent.
 */
#include "levels.h"

#include "wav/wav.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tuvo::voice_test {
namespace {

double Dbfs(double magnitude) {
  // Zero magnitude gives minus infinity rather than log10(0).
  if (magnitude <= 0) return -std::numeric_limits<double>::infinity();
  // Full scale is 32768, so a peak of 16384 gives about -6.02 dBFS.
  return 20.0 * std::log10(magnitude / 32768.0);
}

}  // namespace

bool ReadWav(const std::filesystem::path& file, Wav& wav, std::string& error) {
  tuvo::wav::Sound sound;
  if (!tuvo::wav::ReadFile(file, sound, error)) return false;
  wav.format = sound.format;
  wav.channels = sound.channels;
  wav.sample_rate = sound.sampleRate;
  wav.bits = sound.bits;
  wav.samples = tuvo::wav::ToPcm(sound.samples);
  return true;
}

Extent MeasureExtent(const Wav& wav, int threshold) {
  Extent e;
  const auto loud = [threshold](std::int16_t s) { return std::abs(static_cast<int>(s)) >= threshold; };
  const auto first = std::find_if(wav.samples.begin(), wav.samples.end(), loud);
  const double rate = wav.sample_rate;
  if (first == wav.samples.end()) {
    // With no loud sample the whole clip counts as both lead and trail, sound stays 0 and silent
    // stays true.
    e.lead = e.trail = static_cast<double>(wav.samples.size()) / rate;
    return e;
  }
  const auto last = std::find_if(wav.samples.rbegin(), wav.samples.rend(), loud);
  const auto lead = first - wav.samples.begin();
  // Distance along reverse iterators counts quiet samples after the last loud one: 2205 of them at
  // 22050 Hz give a 0.1 s trail.
  const auto trail = last - wav.samples.rbegin();
  e.silent = false;
  e.lead = static_cast<double>(lead) / rate;
  e.trail = static_cast<double>(trail) / rate;
  e.sound = static_cast<double>(static_cast<std::ptrdiff_t>(wav.samples.size()) - lead - trail) / rate;
  return e;
}

double PeakDbfs(const Wav& wav) {
  int peak = 0;
  for (std::int16_t s : wav.samples) peak = std::max(peak, std::abs(static_cast<int>(s)));
  return Dbfs(peak);
}

double LoudestDbfs(const Wav& wav, double window) {
  // The window in samples, at least one: 0.05 s at 22050 Hz gives 1102, the fraction dropped.
  const std::size_t n = std::max<std::size_t>(1, static_cast<std::size_t>(window * wav.sample_rate));
  if (wav.samples.size() < n) return -std::numeric_limits<double>::infinity();
  double sum = 0;
  for (std::size_t i = 0; i < n; ++i) sum += double(wav.samples[i]) * wav.samples[i];
  double loudest = sum;
  for (std::size_t i = n; i < wav.samples.size(); ++i) {
    // Slides the window by adding the new square and dropping the oldest, so the scan is linear in
    // clip length.
    sum += double(wav.samples[i]) * wav.samples[i] - double(wav.samples[i - n]) * wav.samples[i - n];
    loudest = std::max(loudest, sum);
  }
  // max(0, ...) keeps rounding drift in the running sum from reaching sqrt as a negative.
  return Dbfs(std::sqrt(std::max(0.0, loudest) / static_cast<double>(n)));
}

double SoundRmsDbfs(const Wav& wav, const Extent& extent) {
  // Seconds back to sample indexes by rounding; a silent extent, an empty span or one past the end
  // yields minus infinity.
  const auto first = static_cast<std::size_t>(std::lround(extent.lead * wav.sample_rate));
  const auto count = static_cast<std::size_t>(std::lround(extent.sound * wav.sample_rate));
  if (extent.silent || count == 0 || first + count > wav.samples.size()) {
    return -std::numeric_limits<double>::infinity();
  }
  double sum = 0;
  for (std::size_t i = first; i < first + count; ++i) sum += double(wav.samples[i]) * wav.samples[i];
  return Dbfs(std::sqrt(sum / static_cast<double>(count)));
}

}  // namespace tuvo::voice_test
