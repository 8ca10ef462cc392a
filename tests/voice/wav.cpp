/*
 * Reads a RIFF/WAVE file into a Wav that keeps one 16-bit value per sample frame, and measures
 * clips read that way. ReadWav walks the chunks after the 12-byte header, requires the format
 * chunk to come before the data, and stops at the first data chunk. MeasureExtent finds where the
 * sound lies, and SoundRmsDbfs uses that Extent to average only over the sound, while PeakDbfs and
 * LoudestDbfs work on the samples alone. Every level is in dB relative to 32768, so full scale is
 * 0 dB.
 */
#include "wav.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>

namespace tuvo::voice_test {
namespace {

// Little-endian: the bytes 0x10 0x27 0x00 0x00 give 10000.
std::uint32_t U32(const unsigned char* p) {
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}
std::uint16_t U16(const unsigned char* p) {
  return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}

// Zero maps to minus infinity. A magnitude of 32768 gives 0 dB, and 16384 gives about -6.02 dB.
double Dbfs(double magnitude) {
  if (magnitude <= 0) return -std::numeric_limits<double>::infinity();
  return 20.0 * std::log10(magnitude / 32768.0);
}

}  // namespace

bool ReadWav(const std::filesystem::path& file, Wav& wav, std::string& error) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    error = "cannot open the file";
    return false;
  }
  const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), {});
  const std::size_t size = bytes.size();
  const unsigned char* b = bytes.data();
  if (size < 12 || std::memcmp(b, "RIFF", 4) != 0 || std::memcmp(b + 8, "WAVE", 4) != 0) {
    error = "not a RIFF/WAVE file";
    return false;
  }
  // The RIFF size counts every byte after its own 8-byte field. The file may hold more than the
  // header claims, but never less.
  if (U32(b + 4) + 8ull > size) {
    error = "the RIFF header claims " + std::to_string(U32(b + 4) + 8ull) + " bytes, the file has " +
            std::to_string(size);
    return false;
  }

  bool have_format = false;
  int block_align = 0;
  std::size_t at = 12;
  // Each chunk starts with a 4-byte id and a 4-byte length. The loop ends when fewer than 8 bytes
  // are left for another chunk header.
  while (at + 8 <= size) {
    const unsigned char* chunk = b + at;
    const std::uint64_t length = U32(chunk + 4);
    const std::size_t body = at + 8;
    if (body + length > size) {
      error = "chunk '" + std::string(reinterpret_cast<const char*>(chunk), 4) + "' runs past the end";
      return false;
    }
    if (std::memcmp(chunk, "fmt ", 4) == 0) {
      if (length < 16) {
        error = "format chunk too short";
        return false;
      }
      const unsigned char* f = b + body;
      wav.format = U16(f);
      wav.channels = U16(f + 2);
      wav.sample_rate = static_cast<int>(U32(f + 4));
      const std::uint32_t byte_rate = U32(f + 8);
      block_align = U16(f + 12);
      wav.bits = U16(f + 14);
      // A WAVE_FORMAT_EXTENSIBLE header counts as plain PCM when its subformat, at offset 24 of
      // the chunk body, starts with 1.
      if (wav.format == 0xFFFE && length >= 40 && U16(f + 24) == 1) wav.format = 1;
      if (wav.format != 1) {
        error = "format " + std::to_string(wav.format) + " is not integer PCM";
        return false;
      }
      // For example, 16-bit stereo at 22050 Hz must have a block_align of 4 and a byte_rate of
      // 88200.
      if (wav.channels < 1 || (wav.bits != 8 && wav.bits != 16) || wav.sample_rate <= 0 ||
          block_align != wav.channels * wav.bits / 8 ||
          byte_rate != static_cast<std::uint32_t>(wav.sample_rate) * block_align) {
        error = "inconsistent format fields";
        return false;
      }
      have_format = true;
    } else if (std::memcmp(chunk, "data", 4) == 0) {
      if (!have_format) {
        error = "data before the format chunk";
        return false;
      }
      // The format check above makes block_align at least 1 here, so it can serve as a divisor.
      if (length % block_align != 0) {
        error = "data is not a whole number of sample frames";
        return false;
      }
      const std::size_t frames = length / block_align;
      wav.samples.resize(frames);
      for (std::size_t i = 0; i < frames; ++i) {
        // Only the first bytes of each frame are read, so stereo and wider files keep their first
        // channel.
        const unsigned char* s = b + body + i * block_align;
        // 8-bit samples are unsigned around 128: 128 gives 0, 255 gives 32512 and 0 gives -32768.
        wav.samples[i] = wav.bits == 16 ? static_cast<std::int16_t>(U16(s))
                                        : static_cast<std::int16_t>((s[0] - 128) * 256);
      }
      // Any chunk after the first data chunk is never looked at.
      return true;
    }
    // Chunk bodies are padded to an even length. A 3-byte body is followed by a pad byte, so the
    // next chunk starts 4 bytes after the body.
    at = body + length + (length & 1);
  }
  error = have_format ? "no data chunk" : "no format chunk";
  return false;
}

Extent MeasureExtent(const Wav& wav, int threshold) {
  Extent e;
  const auto loud = [threshold](std::int16_t s) { return std::abs(static_cast<int>(s)) >= threshold; };
  const auto first = std::find_if(wav.samples.begin(), wav.samples.end(), loud);
  const double rate = wav.sample_rate;
  // With no loud sample, both lead and trail cover the whole clip, sound stays 0 and silent stays
  // true.
  if (first == wav.samples.end()) {
    e.lead = e.trail = static_cast<double>(wav.samples.size()) / rate;
    return e;
  }
  const auto last = std::find_if(wav.samples.rbegin(), wav.samples.rend(), loud);
  const auto lead = first - wav.samples.begin();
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

// Keeps a running sum of squares over the last n samples, adding the newest sample and dropping
// the oldest. A window of 0.1 s at 22050 Hz gives n = 2205. A clip shorter than one window gives
// minus infinity.
double LoudestDbfs(const Wav& wav, double window) {
  const std::size_t n = std::max<std::size_t>(1, static_cast<std::size_t>(window * wav.sample_rate));
  if (wav.samples.size() < n) return -std::numeric_limits<double>::infinity();
  double sum = 0;
  for (std::size_t i = 0; i < n; ++i) sum += double(wav.samples[i]) * wav.samples[i];
  double loudest = sum;
  for (std::size_t i = n; i < wav.samples.size(); ++i) {
    sum += double(wav.samples[i]) * wav.samples[i] - double(wav.samples[i - n]) * wav.samples[i - n];
    loudest = std::max(loudest, sum);
  }
  return Dbfs(std::sqrt(std::max(0.0, loudest) / static_cast<double>(n)));
}

double SoundRmsDbfs(const Wav& wav, const Extent& extent) {
  // Turns the extent's seconds back into sample indices. A silent or empty extent, or one that
  // reaches past the samples (for example one measured on another clip), gives minus infinity.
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
