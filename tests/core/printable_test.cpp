#include <gtest/gtest.h>

#include <string>

#include "toy/printable.h"

namespace tuvo {
namespace {

using namespace std::string_literals;

TEST(Printable, EscapesControlCharactersAndBytesThatAreNotText) {
  const struct {
    std::string text;
    std::string shown;
  } cases[] = {
      {"list.txt", "list.txt"},
      {"caf\xC3\xA9 \xE6\x9D\x8E \xF0\x9F\x98\x80", "caf\xC3\xA9 \xE6\x9D\x8E \xF0\x9F\x98\x80"},  // any UTF-8 text
      {"a\\b", "a\\b"},
      {"\x1B[31mred", "\\x1b[31mred"},
      {"a\nb\rc\td", "a\\x0ab\\x0dc\\x09d"},
      {"nul\0!"s, "nul\\x00!"},
      {"del\x7F", "del\\x7f"},
      {"c1\xC2\x9B" "2J", "c1\\xc2\\x9b2J"},       // U+009B, the one-byte CSI
      {"nbsp\xC2\xA0", "nbsp\xC2\xA0"},             // U+00A0 is text
      {"caf\xE9.txt", "caf\\xe9.txt"},              // Latin-1
      {"\xE6\x9D", "\\xe6\\x9d"},                   // a character cut short
      {"\xC0\xAF", "\\xc0\\xaf"},                   // an overlong '/'
      {"\xED\xA0\x80", "\\xed\\xa0\\x80"},           // a UTF-16 surrogate
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(Printable(c.text), c.shown);
  }
}

}  // namespace
}  // namespace tuvo
