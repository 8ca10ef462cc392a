#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace tuvo::voice_test {

// A WAV file as read from disk: the format fields and the samples, the
// channels mixed to one, at 16 bits.
struct Wav {
  int format = 0;  // 1 = PCM, 3 = float (also under an extensible header)
  int channels = 0;
  int sample_rate = 0;
  int bits = 0;
  std::vector<std::int16_t> samples;
};

// Reads a WAV file (tuvo::wav::ReadFile). Returns false and says why in
// `error` when the file is not one.
bool ReadWav(const std::filesystem::path& file, Wav& wav, std::string& error);

// Where the sound in a clip lies: a sample is sound when its magnitude reaches
// `threshold` (out of 32768), everything before the first and after the last
// such sample is silence.
struct Extent {
  double lead = 0;   // seconds of silence before the sound
  double sound = 0;  // seconds from the first to the last sample of sound
  double trail = 0;  // seconds of silence after the sound
  bool silent = true;
};
Extent MeasureExtent(const Wav& wav, int threshold);

// Peak level in dB relative to full scale (-inf for digital silence).
double PeakDbfs(const Wav& wav);

// The loudest stretch of `window` seconds (RMS, in dBFS), a rough measure of
// how loud a clip sounds.
double LoudestDbfs(const Wav& wav, double window);

// The RMS level (dBFS) of the sound that `extent` finds in the clip, from its
// first to its last sample of sound: how loud speech sounds, pauses included.
double SoundRmsDbfs(const Wav& wav, const Extent& extent);

}  // namespace tuvo::voice_test
