#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "toy/display_line.h"
#include "toy/word_list.h"

namespace tuvo {

// A family's own word list, as a file: UTF-8 text, one word a line, letters A
// to Z and the apostrophe, 1 to 8 characters, any letter case; blank lines and
// lines starting with "#" are skipped. Optional level headers "[A]" to "[D]"
// put the words after them into that level, and then every level needs a
// word; without headers every level holds all the words, and the list needs
// at least kMinPlainListWords of them. A word that comes again is kept once.
inline constexpr std::size_t kMaxWordListBytes = 64 * 1024;
inline constexpr int kMaxWordListWords = 2000;
// Fewer words than this would make a round of ten little more than one word
// asked again and again.
inline constexpr int kMinPlainListWords = 4;
inline constexpr int kMaxWordLength = static_cast<int>(kDisplayWidth);  // what the display shows

// What a word list file gave: the list, or the reasons there is none.
struct WordListReading {
  // Set when the file can be used; then `problems` is empty.
  std::optional<Vocabulary> words;
  // "NAME:LINE: what is wrong", in line order.
  std::vector<std::string> problems;
  // "NAME:LINE: warning: ..." for what is taken but worth knowing (a word
  // kept once), and "NAME: warning: ..." for the list as a whole.
  std::vector<std::string> warnings;
};

// Reads a word list from the file's bytes; `name` is how messages name the
// file. Touches nothing else. Bytes past kMaxWordListBytes are not looked at,
// so a caller may stop reading the file one byte after that.
WordListReading ReadWordList(std::string_view bytes, std::string_view name);

}  // namespace tuvo
