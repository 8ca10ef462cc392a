#include "toy/voice/clips.h"

#include <set>

#include "toy/word_list.h"

namespace tuvo {
namespace {

constexpr std::string_view kPhrases[] = {
    kSpell,          kNowSpell,         kNextSpell,           kThatIsCorrect,
    kYouAreCorrect,  kYouAreRight,      kThatIsRight,         kWrongTryAgain,
    kThatIsIncorrect, kTheCorrectSpellingOf, kIs,             kHereIsYourScore,
    kPerfectScore,   kSayIt,            kYouWin,              kIWin,
};

std::string InSounds(std::string_view name) {
  std::string path = "sounds\\";
  path += name;
  path += ".wav";
  return path;
}

}  // namespace

std::string LetterKeyClip(char letter) {
  // Only capitals are lowered, so 'A' gives sounds\a.wav; any other character is used as it is.
  const char small = (letter >= 'A' && letter <= 'Z') ? static_cast<char>(letter - 'A' + 'a') : letter;
  return InSounds(std::string_view(&small, 1));
}

std::string SpokenLetterClip(std::string_view letter) { return InSounds(letter); }

std::string ApostropheClip() { return InSounds("'"); }

std::string ChimeClip(int number) { return InSounds("on" + std::to_string(number)); }

std::string WordClip(std::string_view word) {
  std::string name = "words\\";
  name += word;
  return InSounds(name);
}

std::string PhraseClip(std::string_view phrase) { return InSounds(phrase); }

std::vector<CatalogueEntry> ClipCatalogue() {
  std::vector<CatalogueEntry> entries;
  for (char c = 'a'; c <= 'z'; ++c) {
    entries.push_back({LetterKeyClip(c), std::string(1, static_cast<char>(c - 'a' + 'A'))});
  }
  entries.push_back({ApostropheClip(), "apostrophe"});
  // Chimes 1 to 3, the range PlayOnChime cycles through.
  for (int n = 1; n <= 3; ++n) entries.push_back({ChimeClip(n), "[chime " + std::to_string(n) + "]"});
  for (std::string_view phrase : kPhrases) {
    // A comma gives the voice a breath where the phrase has one.
    const std::string speech = phrase == kWrongTryAgain ? "wrong, try again" : std::string(phrase);
    entries.push_back({PhraseClip(phrase), speech});
  }

  std::set<std::string_view> seen;
  for (std::string_view word : Words()) {
    // insert's second is false for a word seen before, so a repeated word gets one entry.
    if (!seen.insert(word).second) continue;
    std::string speech(word);
    // Maps A to Z onto a to z, so APPLE is spoken as "apple".
    for (char& c : speech) c = static_cast<char>(c - 'A' + 'a');  // spoken as a word, not spelled
    entries.push_back({WordClip(word), speech});
  }
  return entries;
}

}  // namespace tuvo
