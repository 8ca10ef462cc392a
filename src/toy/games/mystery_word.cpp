#include <algorithm>
#include <cmath>

#include "toy/toy.h"
#include "toy/voice/clips.h"

namespace tuvo {

// WORD: a new game from any mode, with seven chances and no clues used. With
// no word long enough in the list there is nothing to hide: the alert tone,
// and nothing changes.
void Toy::WordClick() {
  if (SwitchedOn != 1) return;
  if (!WordList.HasMysteryWord()) {
    host_.Alert();
    return;
  }
  Mode = kWordMode;
  SayItRunning = 0;
  ChancesLeft = 7;
  CluesUsed = 0;
  ShowDisplay("");
  Pause(0.1);
  PlayOnChime();
  CurrentWord.clear();
  guesses_.clear();
  const int last = WordList.Size() - 1;
  while (LetterCount(CurrentWord) < kMysteryLetters) {
    // Rounded to the nearest, halves to even: every index 0 to the last, the ends half as often.
    const double nearest = std::nearbyint(last * host_.Random());
    CurrentWord = WordList.At(std::clamp(static_cast<int>(nearest), 0, last));
  }
  // A place for each letter; an apostrophe shows from the start, as no key can guess it.
  WorkText.clear();
  const int n = static_cast<int>(CurrentWord.size());
  for (LoopIndex = 1; LoopIndex <= n; LoopIndex = static_cast<std::int16_t>(LoopIndex + 1)) {
    WorkText += CurrentWord[LoopIndex - 1] == '\'' ? "'" : "_";
  }
  SetDisplay(WorkText);
}

bool Toy::UncoverOnBoard(const std::string& letter) {
  bool uncovered = false;
  const int n = static_cast<int>(CurrentWord.size());
  for (LoopIndex = 1; LoopIndex <= n; LoopIndex = static_cast<std::int16_t>(LoopIndex + 1)) {
    const std::size_t at = static_cast<std::size_t>(LoopIndex - 1);
    if (CurrentWord.compare(at, 1, letter) == 0 && at < display_.size() && display_[at] == '_') {
      SetDisplay(display_.substr(0, at) + letter + display_.substr(at + 1));
      uncovered = true;
    }
  }
  return uncovered;
}

bool Toy::BoardHasHiddenPlace() const {
  const std::size_t n = std::min(CurrentWord.size(), display_.size());
  for (std::size_t at = 0; at < n; ++at) {
    const char c = CurrentWord[at];
    if (display_[at] == '_' && c >= 'A' && c <= 'Z') return true;
  }
  return false;
}

// A letter key's guess: uncovers every hidden place of the letter with a
// chime, or silently costs a chance. ChimeIndex is the hit flag meanwhile.
void Toy::GuessMysteryLetter(const std::string& letter) {
  guesses_.push_back(letter);
  ChimeIndex = 0;
  Pause(0.7);
  if (UncoverOnBoard(letter)) ChimeIndex = 1;
  RepaintDisplayNow();
  if (ChimeIndex == 1) {
    PlayOnChime();
    Pause(1);
  }
  if (ChimeIndex == 0) ChancesLeft = static_cast<std::int16_t>(ChancesLeft - 1);
  if (display_ == CurrentWord) {
    RecordMysteryGame(PlayRecord::Outcome::Won);
    PlayClip(PhraseClip(kYouWin));
    Pause(1);
    CurrentWord.clear();
    Mode.clear();
  }
  if (ChancesLeft == 0) {
    RecordMysteryGame(PlayRecord::Outcome::Lost);
    ShowDisplay(CurrentWord);
    PlayClip(PhraseClip(kIWin));
    Pause(1);
    CurrentWord.clear();
    Mode.clear();
  }
}

// CLUE: uncovers one hidden letter for two chances; the fourth press gives
// the word away. A clue that ends the game is the toy's win.
void Toy::ClueClick() {
  ClueFound = 0;
  if (SwitchedOn != 1 || Mode != kWordMode) return;
  // With nothing hidden on the board there is no letter to draw.
  if (!BoardHasHiddenPlace()) return;
  CluesUsed = static_cast<std::int16_t>(CluesUsed + 1);
  if (CluesUsed < 4) {
    while (ClueFound != 1) {
      ClueLetter = std::string(1, static_cast<char>('A' + DrawBelow(26)));
      if (UncoverOnBoard(ClueLetter)) ClueFound = 1;
    }
    RepaintDisplayNow();
    ClipPath = SpokenLetterClip(ClueLetter);
    PlayClip(ClipPath);
    Pause(0.7);
    PlayOnChime();
    ChancesLeft = static_cast<std::int16_t>(ChancesLeft - 2);
  }
  if (CluesUsed == 4) {
    SetDisplay(CurrentWord);
    ChancesLeft = 0;
  }
  if (ChancesLeft < 1) SetDisplay(CurrentWord);
  if (display_ == CurrentWord) {
    RecordMysteryGame(PlayRecord::Outcome::Lost);
    PlayClip(PhraseClip(kIWin));
    Mode.clear();
    ChancesLeft = 0;
  }
}

void Toy::RecordMysteryGame(PlayRecord::Outcome outcome) {
  host_.RecordPlay({.game = PlayRecord::Game::MysteryWord, .word = CurrentWord, .level = "", .tries = guesses_, .outcome = outcome});
}

}  // namespace tuvo
