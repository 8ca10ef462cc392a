#pragma once
// WAV files written byte by byte, for the tests of what reads them: any
// format field, chunk or declared size a file may carry, broken ones too.
#include <cstdint>
#include <initializer_list>
#include <string>

namespace tuvo::wav_bytes {

// `value` as `bytes` little-endian bytes.
inline std::string Le(std::uint32_t value, int bytes) {
  std::string out;
  for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
  return out;
}

// A chunk: its id, its body's size and the body, padded to an even length
// unless `pad` is false.
inline std::string Chunk(const std::string& id, const std::string& body, bool pad = true) {
  return id + Le(static_cast<std::uint32_t>(body.size()), 4) + body + (pad && body.size() % 2 ? std::string(1, '\0') : "");
}

// A plain format chunk with these fields.
inline std::string Fmt(int format, int channels, int rate, int bits) {
  return Chunk("fmt ", Le(format, 2) + Le(channels, 2) + Le(rate, 4) + Le(rate * channels * bits / 8, 4) +
                           Le(channels * bits / 8, 2) + Le(bits, 2));
}

// The extensible header: a 40-byte format chunk whose sub-format says PCM or float.
inline std::string FmtExtensible(int subFormat, int channels, int rate, int bits) {
  const std::string guidTail = "\x00\x00\x00\x00\x10\x00\x80\x00\x00\xAA\x00\x38\x9B\x71";
  return Chunk("fmt ", Le(0xFFFE, 2) + Le(channels, 2) + Le(rate, 4) + Le(rate * channels * bits / 8, 4) +
                           Le(channels * bits / 8, 2) + Le(bits, 2) + Le(22, 2) + Le(bits, 2) + Le(0, 4) +
                           Le(subFormat, 2) + std::string(guidTail.data(), 14));
}

// The RIFF header around `chunks`.
inline std::string Riff(const std::string& chunks) {
  return "RIFF" + Le(static_cast<std::uint32_t>(4 + chunks.size()), 4) + "WAVE" + chunks;
}

// 16-bit samples.
inline std::string S16(std::initializer_list<int> samples) {
  std::string out;
  for (int s : samples) out += Le(static_cast<std::uint16_t>(static_cast<std::int16_t>(s)), 2);
  return out;
}

inline std::string Bytes(std::initializer_list<int> bytes) {
  std::string out;
  for (int b : bytes) out += static_cast<char>(b);
  return out;
}

}  // namespace tuvo::wav_bytes
