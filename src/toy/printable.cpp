/*
 * Makes arbitrary bytes fit to show. Utf8Length measures one well-formed UTF-8 character at the
 * front of a view. Printable walks the text with it, copying each whole printable character and
 * writing control characters and stray bytes as \xHH escapes.
 */
#include "toy/printable.h"

namespace tuvo {

std::size_t Utf8Length(std::string_view s) {
  if (s.empty()) return 0;
  const auto b = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
  const unsigned char c = b(0);
  std::size_t n = 0;
  if (c < 0x80) return 1;
  if (c >= 0xC2 && c <= 0xDF) n = 2;
  else if (c >= 0xE0 && c <= 0xEF) n = 3;
  else if (c >= 0xF0 && c <= 0xF4) n = 4;
  else return 0;
  // A cut-off sequence, such as 0xE2 with one byte after it, counts as no character.
  if (s.size() < n) return 0;
  for (std::size_t i = 1; i < n; ++i) {
    if ((b(i) & 0xC0) != 0x80) return 0;
  }
  // Overlong forms, UTF-16 surrogates and code points past U+10FFFF.
  if (c == 0xE0 && b(1) < 0xA0) return 0;
  if (c == 0xED && b(1) > 0x9F) return 0;
  if (c == 0xF0 && b(1) < 0x90) return 0;
  if (c == 0xF4 && b(1) > 0x8F) return 0;
  return n;
}

std::string Printable(std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(text.size());
  const auto escape = [&](std::string_view bytes) {
    for (const char byte : bytes) {
      const auto b = static_cast<unsigned char>(byte);
      out += "\\x";
      out += kHex[b >> 4];
      out += kHex[b & 0xF];
    }
  };
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t n = Utf8Length(text.substr(i));
    // When n is 0 only one byte is taken and escaped, so a bad lead byte costs one escape and the
    // scan starts again at the next byte. The C1 test reads one[1] only when n is not 0, since n
    // == 0 decides first.
    const std::string_view one = text.substr(i, n == 0 ? 1 : n);
    const auto first = static_cast<unsigned char>(one[0]);
    const bool control = n == 0 || first < 0x20 || first == 0x7F ||
                         (first == 0xC2 && static_cast<unsigned char>(one[1]) < 0xA0);  // C1: U+0080 to U+009F
    if (control) escape(one);
    else out += one;
    i += one.size();
  }
  return out;
}

}  // namespace tuvo
