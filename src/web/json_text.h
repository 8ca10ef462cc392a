#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace tuvo::web {

// Appends `text` to `out` as a JSON string: quoted, with quotes, backslashes
// and control characters escaped, so that any bytes of a file (a tab in a
// record's line) give JSON the page parses.
inline void AppendJsonString(std::string& out, std::string_view text) {
  out += '"';
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (byte < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
      out += escaped;
    } else {
      out += c;
    }
  }
  out += '"';
}

}  // namespace tuvo::web
