#pragma once

// How bytes and text cross between the page and the core: the page hands in
// a buffer it keeps (a pointer and a size), and every text answer is a copy
// allocated with malloc that the page frees.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

namespace tuvo::web {

// The `size` bytes at `bytes`; empty for a null pointer or a size below 1.
inline std::string_view Bytes(const std::uint8_t* bytes, int size) {
  return size > 0 && bytes != nullptr ? std::string_view(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(size))
                                      : std::string_view();
}

// `text` in memory the page frees; null only when memory ran out.
inline char* Handed(const std::string& text) {
  char* copy = static_cast<char*>(std::malloc(text.size() + 1));
  if (copy != nullptr) std::memcpy(copy, text.c_str(), text.size() + 1);
  return copy;
}

}  // namespace tuvo::web
