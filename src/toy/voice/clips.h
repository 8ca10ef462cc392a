#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tuvo {

// Clip paths exactly as the toy names them: relative, backslash-separated.
// Mapping them to files (separator, letter case, folder) is the player's job.

// "sounds\a.wav": the clip a letter key plays, named with the small letter.
std::string LetterKeyClip(char letter);
// "sounds\A.wav": the same clip as a game names it, with the letter as given.
std::string SpokenLetterClip(std::string_view letter);
// "sounds\'.wav"
std::string ApostropheClip();
// "sounds\on2.wav" for chime 2.
std::string ChimeClip(int number);
// "sounds\words\APPLE.wav"
std::string WordClip(std::string_view word);
// "sounds\say it.wav" for the phrase "say it".
std::string PhraseClip(std::string_view phrase);

// The phrases with a clip of their own in the sounds folder.
inline constexpr std::string_view kSpell = "spell";
inline constexpr std::string_view kNowSpell = "now spell";
inline constexpr std::string_view kNextSpell = "next spell";
inline constexpr std::string_view kThatIsCorrect = "that is correct";
inline constexpr std::string_view kYouAreCorrect = "you are correct";
inline constexpr std::string_view kYouAreRight = "you are right";
inline constexpr std::string_view kThatIsRight = "that is right";
inline constexpr std::string_view kWrongTryAgain = "wrong try again";
inline constexpr std::string_view kThatIsIncorrect = "that is incorrect";
inline constexpr std::string_view kTheCorrectSpellingOf = "the correct spelling of";
inline constexpr std::string_view kIs = "is";
inline constexpr std::string_view kHereIsYourScore = "here is your score";
inline constexpr std::string_view kPerfectScore = "perfect score";
inline constexpr std::string_view kSayIt = "say it";
inline constexpr std::string_view kYouWin = "you win";
inline constexpr std::string_view kIWin = "i win";

// One clip file the toy can play: its path and what it says. A chime says
// "[chime N]", which the voice recipe renders as a tone instead of speech.
struct CatalogueEntry {
  std::string path;
  std::string speech;
};

// Every clip file the toy can play, each once: the 46 clips of the sounds
// folder (letters, apostrophe, chimes, phrases), then one clip per distinct
// word of the word list, in list order.
std::vector<CatalogueEntry> ClipCatalogue();

}  // namespace tuvo
