#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace tuvo::voice_test {

// A PCM WAV file as read from disk: the format fields and the samples of the
// first channel, scaled to 16 bits.
struct Wav {
  int format = 0;  // 1 = PCM (also when the file says WAVE_FORMAT_EXTENSIBLE with a PCM subformat)
  int channels = 0;
  int sample_rate = 0;
  int bits = 0;
  std::vector<std::int16_t> samples;
};

// Reads a RIFF/WAVE file. Returns false and says why in `error` when the file
// is not a well-formed PCM WAV: a missing or inconsistent header, a format
// other than integer PCM of 8 or 16 bits, or a data chunk that runs past the
// end of the file.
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
