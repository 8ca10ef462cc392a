#pragma once

// What every fuzz target shares: a check of the reader's promise that ends
// the run where it fails (libFuzzer saves the input that did it; the replay
// test fails), and a reader of the fuzzer's bytes as numbers and strings.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

// Stops the run when `condition` is false, saying which promise failed.
#define FUZZ_REQUIRE(condition, what)                                                                   \
  do {                                                                                                  \
    if (!(condition)) {                                                                                 \
      std::fprintf(stderr, "%s:%d: promise broken: %s (%s)\n", __FILE__, __LINE__, #condition,         \
                   std::string(what).c_str());                                                          \
      std::abort();                                                                                     \
    }                                                                                                   \
  } while (0)

namespace tuvo::fuzz {

inline std::string_view Bytes(const std::uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

// Where a target keeps the files it writes: memory where the system has a
// folder of it (writing the settings syncs to the disk), else the temporary folder.
inline std::filesystem::path ScratchFolder() {
  std::error_code error;
  if (std::filesystem::is_directory("/dev/shm", error)) return "/dev/shm";
  return std::filesystem::temp_directory_path();
}

// Takes numbers and strings from the front of the input; once it is used up,
// every number is 0 and every string empty.
class Taker {
 public:
  explicit Taker(std::string_view bytes) : m_rest(bytes) {}

  std::uint8_t Byte() {
    if (m_rest.empty()) return 0;
    const auto b = static_cast<std::uint8_t>(m_rest.front());
    m_rest.remove_prefix(1);
    return b;
  }
  // A number in [0, count).
  std::uint32_t Below(std::uint32_t count) {
    std::uint64_t n = 0;
    for (std::uint64_t span = 1; span < count; span <<= 8) n = (n << 8) | Byte();
    return count == 0 ? 0 : static_cast<std::uint32_t>(n % count);
  }
  // Up to `most` bytes, ended early by a zero byte (which is not kept).
  std::string String(std::size_t most) {
    std::string out;
    while (!m_rest.empty() && out.size() < most) {
      const char c = m_rest.front();
      m_rest.remove_prefix(1);
      if (c == '\0') break;
      out += c;
    }
    return out;
  }
  std::string_view Rest() const { return m_rest; }
  bool Empty() const { return m_rest.empty(); }

 private:
  std::string_view m_rest;
};

}  // namespace tuvo::fuzz
