/*
 * Holds the toy's built-in words and the Vocabulary that the games draw from. Words() keeps the
 * built-in table as a function-local constant array of views, so the reference it returns stays
 * valid for the whole run. The default Vocabulary copies that table into owned strings and splits
 * it into four level stretches. Level maps a level name to its stretch. LetterCount counts
 * capitals only, and it serves both HasMysteryWord here and the word list parser.
 */
#include "toy/word_list.h"

#include <utility>

namespace tuvo {

const std::array<std::string_view, kWordListSize>& Words() {
  // Static and constexpr, so the table exists once and later calls never rebuild it.
  static constexpr std::array<std::string_view, kWordListSize> kWords = {
      // Level A
      "ABOUT", "AFTER", "APPLE", "BABY", "BALL", "BRING",
      "BROWN", "DINNER", "DOOR", "FIVE", "GREEN", "HAPPY",
      "HOUSE", "HOW", "LAST", "LEFT", "MOTHER", "MUCH",
      "NINE", "NOW", "OPEN", "PARK", "RACE", "SEVEN",
      "SHOP", "STAR", "STORY", "SUNDAY", "SWEET", "THAT",
      "THEY", "TIE", "TODAY", "TOWN", "WINTER", "YELLOW",
      // Level B
      "BIRTHDAY", "CHAIR", "CLOSED", "COWBOY", "DANCE", "DEAD",
      "EVERY", "FIREMAN", "FULL", "HIGH", "LIKE", "LITTLE",
      "MATCH", "MUMMY", "NEEDLE", "OCTOBER", "PITCH", "PLAYER",
      "POUND", "QUEEN", "RAILWAY", "RULER", "SAID", "SECOND",
      "SPRING", "STORE", "TEACHER", "TEAM", "THINK", "WASH",
      "WHAT", "WHEN", "WHO", "WINDOW", "WORD", "WORK",
      // Level C
      "AGAIN", "BLOOD", "BROKEN", "CASTLE", "CHICKEN", "DECEMBER",
      "DOCTOR", "ELECTRIC", "FIELDER", "FRIEND", "HEAVY", "ISLAND",
      "KITCHEN", "KNEE", "KNIFE", "KNIVES", "LIGHT", "LORRY",
      "MANAGER", "MOTOR", "NEAR", "OFFICE", "PRINCE", "RACING",
      "ROCKET", "SATURDAY", "SHOULD", "STATION", "STRIKER", "SWIMMING",
      "THIRD", "THURSDAY", "TOILET", "TRAINER", "TUESDAY", "WATCH",
      // Level D
      "ALTHOUGH", "AUTUMN", "AWFUL", "BECAUSE", "BOUGHT", "BUILDER",
      "BUTCHER", "CHAMPION", "YOUNG", "COMPLETE", "COUNTRY", "CREATURE",
      "DAUGHTER", "EAGLE", "ELEPHANT", "ENOUGH", "EQUAL", "FAMOUS",
      "FEBRUARY", "MOUNTAIN", "HEALTH", "VOLCANO", "LEARN", "LIBRARY",
      "MACHINE", "MINUTE", "NATURE", "PALACE", "PLEASANT", "REFEREE",
      "ROUGH", "SCISSORS", "SQUAD", "WEALTHY", "REFEREE", "ROUGH",
      // In no level
      "YOUNG",
  };
  return kWords;
}

Vocabulary::Vocabulary()
    : words_(Words().begin(), Words().end()),
      levels_{{{0, kLevelSize}, {kLevelSize, kLevelSize}, {2 * kLevelSize, kLevelSize}, {3 * kLevelSize, kLevelSize}}} {}

Vocabulary::Vocabulary(std::vector<std::string> words, std::array<Stretch, kLevelCount> levels)
    : words_(std::move(words)), levels_(levels) {}

Vocabulary::Vocabulary(std::vector<std::string> words) : words_(std::move(words)) {
  // This runs in the body because Size() reads words_, which holds the words only after the
  // initialiser list has moved `words` in. Each stretch becomes {0, Size()}: ten words give {0,
  // 10} for every level.
  levels_.fill({0, Size()});
}

// Matches are exact and case-sensitive, so "b" or an empty string gets level A's stretch.
Vocabulary::Stretch Vocabulary::Level(std::string_view level) const {
  if (level == "B") return levels_[1];
  if (level == "C") return levels_[2];
  if (level == "D") return levels_[3];
  return levels_[0];
}

bool Vocabulary::HasMysteryWord() const {
  for (const std::string& word : words_) {
    if (LetterCount(word) >= kMysteryLetters) return true;
  }
  return false;
}

int LetterCount(std::string_view word) {
  int n = 0;
  // Lower-case letters, apostrophes and any other byte add nothing: "DON'T" gives 4, and "don't"
  // gives 0.
  for (char c : word) n += c >= 'A' && c <= 'Z';
  return n;
}

}  // namespace tuvo
