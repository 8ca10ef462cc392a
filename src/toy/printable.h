#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tuvo {

// The length of the UTF-8 sequence that starts `text` (1 to 4), or 0 when it
// starts with no whole, shortest-form UTF-8 character (or is empty).
std::size_t Utf8Length(std::string_view text);

// `text` as a terminal or a message window may show it: every control
// character (U+0000 to U+001F, U+007F, U+0080 to U+009F) and every byte that
// is not part of UTF-8 text written as \xHH, one escape a byte ("\x1b" for
// ESC, "\xc2\x9b" for U+009B). Everything else is kept as it is, so a name
// that is plain text reads the same.
std::string Printable(std::string_view text);

}  // namespace tuvo
