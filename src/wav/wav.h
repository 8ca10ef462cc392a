#pragma once

// WAV files as this program meets them: the clips it plays and renders
// (16-bit mono PCM at kSampleRate), and whatever a user drops into a sounds
// folder (integer PCM of 8 to 32 bits, 32-bit float, the extensible header,
// any rate, any number of channels). No Qt: the build tools and the voice
// engine read and write clips too.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace tuvo::wav {

// Every clip the toy plays: 16-bit mono PCM at this rate.
inline constexpr int kSampleRate = 22050;

using Pcm = std::vector<std::int16_t>;

// A decoded WAV file: its format fields, and its samples with the channels
// mixed to one, as numbers in [-1, 1] at the file's own rate.
struct Sound {
  int format = 0;  // 1 integer PCM, 3 float (an extensible header's sub-format)
  int channels = 0;
  int sampleRate = 0;
  int bits = 0;
  std::vector<float> samples;
  // True when the data chunk holds fewer bytes than its header says: the
  // file was cut short, and `samples` are only the whole frames it kept.
  // Whether such a sound is used is the caller's choice.
  bool cut = false;
};

// Decodes the bytes of a WAV file. False, with what is wrong in `error`, when
// they are not one: no RIFF/WAVE header, no format or data chunk, a format
// other than the PCM forms above, a chunk that runs past the end before the
// data. Chunks it does not know (LIST, fact, ...) are skipped, odd-sized ones
// with their pad byte (or without, where a writer left it out). A data chunk
// cut short keeps the whole frames it has and sets `cut`; a data size of
// 0xFFFFFFFF (a writer that could not go back to fill it in) means "to the
// end of the file" and is not a cut.
bool Decode(std::string_view bytes, Sound& sound, std::string& error);

// Decode() of a file's contents; a file that cannot be opened or read says so.
bool ReadFile(const std::filesystem::path& file, Sound& sound, std::string& error);

// `samples` (at `fromRate`) at `toRate`, by straight-line interpolation
// between neighbouring samples; the last sample held at the end.
std::vector<float> Resample(const std::vector<float>& samples, int fromRate, int toRate);

// Samples in [-1, 1] as 16-bit PCM (clipped, rounded).
Pcm ToPcm(const std::vector<float>& samples);

// A clip as it is read: the file's sound mixed to one channel at kSampleRate, as 16-bit PCM.
Pcm ToClip(const Sound& sound);

// The bytes of a 16-bit mono PCM WAV file holding `pcm` at `sampleRate`.
std::string Encode(const Pcm& pcm, int sampleRate = kSampleRate);

// Writes Encode(pcm) to `file`, making its folder: under a name of this
// process's own first, then renamed, so that a reader never sees half a file
// and two writers never share one. False, with why in `error`, on failure;
// nothing is then left behind.
bool WriteFile(const std::filesystem::path& file, const Pcm& pcm, std::string& error);

}  // namespace tuvo::wav
