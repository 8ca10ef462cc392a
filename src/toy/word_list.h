#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace tuvo {

inline constexpr int kWordListSize = 145;
inline constexpr int kLevelSize = 36;
inline constexpr int kLevelCount = 4;

// The toy's built-in vocabulary, index 0 first. Four level stretches of 36
// ("A" 0-35, "B" 36-71, "C" 72-107, "D" 108-143); index 144 is in none.
const std::array<std::string_view, kWordListSize>& Words();

// The words the games draw from: capitals and apostrophes, index 0 first,
// with the stretch of indices that each level "A" to "D" draws from.
class Vocabulary {
 public:
  // The indices [first, first + size) of one level.
  struct Stretch {
    int first = 0;
    int size = 0;
    bool operator==(const Stretch&) const = default;
  };

  // The built-in list: 145 words, levels of 36 from index 0, 36, 72, 108.
  Vocabulary();
  // `words` with the levels given; every stretch lies inside `words` and has
  // at least one word (the word list file's parser makes sure of that).
  Vocabulary(std::vector<std::string> words, std::array<Stretch, kLevelCount> levels);
  // `words` (at least one) with every level holding all of them: a list that
  // names no levels, so that no level asks the same few words again and again.
  explicit Vocabulary(std::vector<std::string> words);

  const std::vector<std::string>& All() const { return words_; }
  int Size() const { return static_cast<int>(words_.size()); }
  const std::string& At(int index) const { return words_[static_cast<std::size_t>(index)]; }

  // The stretch of "B", "C" or "D"; that of "A" for "A" and any other value.
  Stretch Level(std::string_view level) const;

  // True if some word has at least `kMysteryLetters` letters, so that the
  // Mystery Word draw can end.
  bool HasMysteryWord() const;

  bool operator==(const Vocabulary&) const = default;

 private:
  std::vector<std::string> words_;
  std::array<Stretch, kLevelCount> levels_;
};

// How many letters (A to Z; an apostrophe is no letter) a word has.
int LetterCount(std::string_view word);

// A Mystery Word has at least this many letters.
inline constexpr int kMysteryLetters = 5;

}  // namespace tuvo
