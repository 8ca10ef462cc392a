/*
 * Reads RIFF/WAVE files into mono float samples and writes mono 16-bit PCM files. Decode walks the
 * chunks in order and needs the format chunk before the data chunk, then averages all channels
 * into one sample per frame. ToClip turns a decoded sound into the program's clip form by
 * resampling it to kSampleRate and converting it to 16-bit integers. Encode builds the 44-byte
 * canonical header, and WriteFile writes to a temporary file before renaming it over the target.
 */
#include "wav/wav.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <system_error>

namespace tuvo::wav {
namespace {

// Little-endian: bytes 01 02 03 04 give 0x04030201.
std::uint32_t U32(const char* p) {
  const auto* b = reinterpret_cast<const unsigned char*>(p);
  return static_cast<std::uint32_t>(b[0]) | static_cast<std::uint32_t>(b[1]) << 8 |
         static_cast<std::uint32_t>(b[2]) << 16 | static_cast<std::uint32_t>(b[3]) << 24;
}
std::uint16_t U16(const char* p) {
  const auto* b = reinterpret_cast<const unsigned char*>(p);
  return static_cast<std::uint16_t>(b[0] | b[1] << 8);
}

// Appends the low byte first, so PutLe(out, 16, 2) appends 0x10 0x00.
void PutLe(std::string& out, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

// One sample of one channel as a number in [-1, 1].
float SampleAt(const char* p, int bits, bool isFloat) {
  // A float sample is read from its raw bits. NaN and infinity become silence, and larger values
  // are clamped to full scale.
  if (isFloat) {
    float f;
    const std::uint32_t raw = U32(p);
    std::memcpy(&f, &raw, 4);
    return std::isfinite(f) ? std::clamp(f, -1.0f, 1.0f) : 0.0f;
  }
  switch (bits) {
    case 8:
      // 8-bit samples are unsigned and centred on 128, so 0 maps to -1 and 255 to 127/128.
      return static_cast<float>((static_cast<unsigned char>(*p) - 128) / 128.0);
    case 16:
      return static_cast<float>(static_cast<std::int16_t>(U16(p)) / 32768.0);
    case 24: {
      const auto* b = reinterpret_cast<const unsigned char*>(p);
      std::int32_t v = b[0] | (b[1] << 8) | (b[2] << 16);
      // Sign-extends 24 bits: 0xFFFFFF becomes -1, which scales to -1/8388608.
      if (v & 0x800000) v -= 0x1000000;
      return static_cast<float>(v / 8388608.0);
    }
    // Decode admits only 32-bit samples here.
    default:
      return static_cast<float>(static_cast<std::int32_t>(U32(p)) / 2147483648.0);
  }
}

bool Fail(std::string& error, std::string why) {
  error = std::move(why);
  return false;
}

// Replaces non-printable bytes with '?' so the error message stays readable.
std::string ChunkName(const char* id) {
  std::string name(id, 4);
  for (char& c : name) {
    if (c < 0x20 || c > 0x7E) c = '?';
  }
  return "'" + name + "'";
}

// True if a chunk's name, four printable characters, starts at `at`.
bool LooksLikeId(const char* p, std::size_t size, std::size_t at) {
  // Keeps the check within the buffer when `at` is near its end.
  if (at + 4 > size) return false;
  return std::all_of(p + at, p + at + 4, [](char c) { return c >= 0x20 && c <= 0x7E; });
}

}  // namespace

bool Decode(std::string_view bytes, Sound& sound, std::string& error) {
  const char* p = bytes.data();
  const std::size_t size = bytes.size();
  // The RIFF size field is not checked; chunks are walked to the real end of the bytes.
  if (size < 12 || std::memcmp(p, "RIFF", 4) != 0 || std::memcmp(p + 8, "WAVE", 4) != 0) {
    return Fail(error, "not a WAV file (no RIFF/WAVE header)");
  }
  Sound out;
  bool haveFormat = false;
  // Trailing bytes too few for an 8-byte chunk header are ignored.
  for (std::size_t at = 12; at + 8 <= size;) {
    const char* id = p + at;
    const std::size_t length = U32(id + 4);
    const char* body = id + 8;
    const std::size_t available = size - at - 8;
    if (std::memcmp(id, "data", 4) == 0) {
      if (!haveFormat) return Fail(error, "no format chunk before the data");
      const bool isFloat = out.format == 3;
      // For example, stereo 16-bit gives 4 bytes a frame.
      const std::size_t frameBytes = static_cast<std::size_t>(out.channels) * static_cast<std::size_t>(out.bits / 8);
      // A length of all ones means the data runs to the end of the file.
      const bool toTheEnd = length == 0xFFFFFFFF;
      // For example, length 1000 with 602 bytes available and 4-byte frames gives 150 frames, and
      // `cut` is set.
      const std::size_t frames = (toTheEnd ? available : std::min(length, available)) / frameBytes;
      if (frames == 0) return Fail(error, "no samples");
      out.cut = !toTheEnd && length > available;  // a file cut short keeps the whole frames it has
      out.samples.resize(frames);
      for (std::size_t f = 0; f < frames; ++f) {
        double sum = 0;
        // Channels are averaged, so a stereo frame of 0.5 and -0.5 gives 0.
        for (int c = 0; c < out.channels; ++c) {
          sum += SampleAt(body + f * frameBytes + static_cast<std::size_t>(c) * (out.bits / 8), out.bits, isFloat);
        }
        out.samples[f] = static_cast<float>(sum / out.channels);
      }
      sound = std::move(out);
      return true;
    }
    // This check comes after the data branch, so an overlong data chunk is only truncated, but any
    // other overlong chunk fails.
    if (length > available) {
      return Fail(error, "chunk " + ChunkName(id) + " at byte " + std::to_string(at) + " claims " +
                             std::to_string(length) + " bytes, the file has " + std::to_string(available) +
                             " after it");
    }
    if (std::memcmp(id, "fmt ", 4) == 0) {
      // The fields read reach offset 15, so 16 bytes is the minimum.
      if (length < 16) return Fail(error, "format chunk of " + std::to_string(length) + " bytes, too short");
      out.format = U16(body);
      out.channels = U16(body + 2);
      out.sampleRate = static_cast<int>(U32(body + 4));
      out.bits = U16(body + 14);
      if (out.format == 0xFFFE && length >= 26) out.format = U16(body + 24);  // the extensible form's sub-format
      const bool isFloat = out.format == 3 && out.bits == 32;
      const bool isInt = out.format == 1 && (out.bits == 8 || out.bits == 16 || out.bits == 24 || out.bits == 32);
      if (!isFloat && !isInt) {
        return Fail(error, "unsupported sample format " + std::to_string(out.format) + " of " +
                               std::to_string(out.bits) + " bits");
      }
      if (out.channels < 1 || out.sampleRate < 1000 || out.sampleRate > 384000) {
        return Fail(error, std::to_string(out.channels) + " channels at " + std::to_string(out.sampleRate) + " Hz");
      }
      haveFormat = true;
    }
    // An odd-sized chunk is followed by a pad byte, which some writers leave
    // out: then the next chunk's name starts at once.
    at += 8 + length;
    // If a 3-byte chunk is followed by a zero pad, `at` points at the zero, which is not a name,
    // so it is skipped. If "data" follows at once, the byte after 'd' begins "ata" plus a length
    // byte that is often unprintable, so nothing is skipped.
    if ((length & 1) && !(LooksLikeId(p, size, at) && !LooksLikeId(p, size, at + 1))) ++at;
  }
  return Fail(error, haveFormat ? "no data chunk" : "no format chunk");
}

bool ReadFile(const std::filesystem::path& file, Sound& sound, std::string& error) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return Fail(error, "cannot open " + file.string());
  // Reads the whole file into memory before decoding.
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return Fail(error, "cannot read " + file.string());
  return Decode(bytes, sound, error);
}

std::vector<float> Resample(const std::vector<float>& samples, int fromRate, int toRate) {
  // Returns an unchanged copy when the rates match or there are no samples.
  if (fromRate == toRate || samples.empty()) return samples;
  const auto frames = static_cast<std::int64_t>(samples.size());
  // 64-bit arithmetic keeps frames times rate from overflowing; 44100 frames from 44100 to 22050
  // gives 22050.
  const std::int64_t count = std::max<std::int64_t>(1, frames * toRate / fromRate);
  std::vector<float> out(static_cast<std::size_t>(count));
  for (std::int64_t i = 0; i < count; ++i) {
    // Linear interpolation: from 8000 to 16000, output 3 sits at 1.5 and averages input samples 1
    // and 2.
    const double at = static_cast<double>(i) * fromRate / toRate;
    const auto j = static_cast<std::size_t>(at);
    const double frac = at - static_cast<double>(j);
    // Positions past the last pair repeat the final sample.
    out[static_cast<std::size_t>(i)] = j + 1 < samples.size()
                                           ? static_cast<float>(samples[j] * (1 - frac) + samples[j + 1] * frac)
                                           : samples.back();
  }
  return out;
}

Pcm ToPcm(const std::vector<float>& samples) {
  Pcm pcm(samples.size());
  for (std::size_t i = 0; i < samples.size(); ++i) {
    // 1.0 scales to 32768 and is clamped to 32767; -1.0 gives -32768.
    pcm[i] = static_cast<std::int16_t>(std::lround(std::clamp(samples[i] * 32768.0, -32768.0, 32767.0)));
  }
  return pcm;
}

Pcm ToClip(const Sound& sound) { return ToPcm(Resample(sound.samples, sound.sampleRate, kSampleRate)); }

std::string Encode(const Pcm& pcm, int sampleRate) {
  const auto data = static_cast<std::uint32_t>(pcm.size() * 2);
  std::string out = "RIFF";
  out.reserve(44 + data);
  // The RIFF size is the file length less 8, the 36 header bytes after it plus the data.
  PutLe(out, 36 + data, 4);
  out += "WAVEfmt ";
  PutLe(out, 16, 4);
  PutLe(out, 1, 2);  // integer PCM
  PutLe(out, 1, 2);  // mono
  PutLe(out, static_cast<std::uint32_t>(sampleRate), 4);
  // Byte rate is twice the sample rate, and block align is 2 bytes a frame.
  PutLe(out, static_cast<std::uint32_t>(sampleRate) * 2, 4);
  PutLe(out, 2, 2);
  PutLe(out, 16, 2);
  out += "data";
  PutLe(out, data, 4);
  // The cast through uint16 keeps the two's-complement bit pattern.
  for (std::int16_t s : pcm) PutLe(out, static_cast<std::uint16_t>(s), 2);
  return out;
}

bool WriteFile(const std::filesystem::path& file, const Pcm& pcm, std::string& error) {
  std::error_code code;
  // has_parent_path skips folder creation for a bare file name.
  if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), code);
  if (code) return Fail(error, "cannot make the folder " + file.parent_path().string() + ": " + code.message());
  std::filesystem::path part = file;
  // The process id in the temporary name keeps two running programs from writing the same part
  // file. The rename then puts the finished file in place in one step.
  part += ".part" + std::to_string(::getpid());
  {
    std::ofstream out(part, std::ios::binary | std::ios::trunc);
    const std::string bytes = Encode(pcm);
    if (out) out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (out) out.close();
    // A failed open, write or close removes the part file.
    if (!out) {
      std::filesystem::remove(part, code);
      return Fail(error, "cannot write " + part.string());
    }
  }
  std::filesystem::rename(part, file, code);
  if (code) {
    // The part file is removed when the rename fails.
    std::filesystem::remove(part, code);
    return Fail(error, "cannot replace " + file.string());
  }
  return true;
}

}  // namespace tuvo::wav
