// The word list file: a list is either taken, with words that obey the rules
// and no problems, or refused with problems that name their lines. A list
// taken, written out again, reads back as the same list.
#include <set>

#include "toy/printable.h"
#include "toy/word_list_file.h"
#include "fuzz_check.h"

namespace {

using namespace tuvo;

constexpr std::string_view kName = "list.txt";

// How many lines the bytes have, a line ended by "\r\n", "\n" or a lone "\r".
int LineCount(std::string_view bytes) {
  int lines = 1;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\n' || (bytes[i] == '\r' && (i + 1 >= bytes.size() || bytes[i + 1] != '\n'))) ++lines;
  }
  return lines;
}

// "list.txt:12: ..." or, for the whole list, "list.txt: ...": the line named.
int LineNamed(const std::string& message) {
  FUZZ_REQUIRE(message.starts_with(std::string(kName) + ":"), message);
  std::size_t at = kName.size() + 1;
  if (message.compare(at, 1, " ") == 0) return 0;
  int line = 0;
  while (at < message.size() && message[at] >= '0' && message[at] <= '9' && line < 10'000'000) {
    line = line * 10 + (message[at++] - '0');
  }
  FUZZ_REQUIRE(message.compare(at, 2, ": ") == 0, message);
  return line;
}

void CheckWord(const std::string& word) {
  FUZZ_REQUIRE(!word.empty() && static_cast<int>(word.size()) <= kMaxWordLength, word);
  FUZZ_REQUIRE(word.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ'") == std::string::npos, word);
  FUZZ_REQUIRE(LetterCount(word) > 0, word);
}

// The list written as a file again: one word a line, under level headers
// unless every level holds every word.
std::string Written(const Vocabulary& words) {
  std::string file;
  bool plain = true;
  for (const char* level : {"A", "B", "C", "D"}) {
    plain = plain && words.Level(level) == Vocabulary::Stretch{0, words.Size()};
  }
  if (plain) {
    for (const std::string& word : words.All()) file += word + "\n";
    return file;
  }
  for (const char* level : {"A", "B", "C", "D"}) {
    const Vocabulary::Stretch stretch = words.Level(level);
    file += "[" + std::string(level) + "]\n";
    for (int i = stretch.first; i < stretch.first + stretch.size; ++i) file += words.At(i) + "\n";
  }
  return file;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes = tuvo::fuzz::Bytes(data, size);
  const WordListReading reading = ReadWordList(bytes, kName);
  const int lines = LineCount(bytes.substr(0, kMaxWordListBytes + 1));

  for (const std::string& warning : reading.warnings) {
    FUZZ_REQUIRE(Printable(warning) == warning, warning);
    FUZZ_REQUIRE(LineNamed(warning) <= lines, warning);
  }
  if (!reading.words) {
    FUZZ_REQUIRE(!reading.problems.empty(), "a list refused says why");
    int last = 0;
    for (const std::string& problem : reading.problems) {
      FUZZ_REQUIRE(Printable(problem) == problem, problem);
      const int line = LineNamed(problem);
      FUZZ_REQUIRE(line >= 1 && line <= lines, problem);
      FUZZ_REQUIRE(line >= last, "problems in line order: " + problem);
      last = line;
    }
    return 0;
  }

  FUZZ_REQUIRE(reading.problems.empty(), reading.problems.front());
  const Vocabulary& words = *reading.words;
  FUZZ_REQUIRE(words.Size() >= 1 && words.Size() <= kMaxWordListWords, std::to_string(words.Size()));
  std::set<std::string> seen;
  for (const std::string& word : words.All()) {
    CheckWord(word);
    FUZZ_REQUIRE(seen.insert(word).second, word + " is kept once");
  }
  for (const char* level : {"A", "B", "C", "D"}) {
    const Vocabulary::Stretch s = words.Level(level);
    FUZZ_REQUIRE(s.size >= 1 && s.first >= 0 && s.first + s.size <= words.Size(), level);
  }
  if (words.Level("A") == Vocabulary::Stretch{0, words.Size()}) {
    FUZZ_REQUIRE(words.Size() >= kMinPlainListWords, std::to_string(words.Size()));
  }

  const std::string again = Written(words);
  if (again.size() <= kMaxWordListBytes) {
    const WordListReading reread = ReadWordList(again, kName);
    FUZZ_REQUIRE(reread.words && *reread.words == words, "the list written out reads back the same");
  }
  return 0;
}
