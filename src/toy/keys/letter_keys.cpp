/*
 * Handlers for the letter keys, the apostrophe and ERASE, each a no-op while SwitchedOn is not 1;
 * what a key does follows Mode, and typing appends only while the line is shorter than
 * kDisplayWidth.
 */
#include "toy/toy.h"
#include "toy/voice/clips.h"

namespace tuvo {
void Toy::LetterKey(char letter) {
  if (SwitchedOn != 1) return;
  PlayClip(LetterKeyClip(letter));
  const std::string typed(1, letter);
  if (Mode == kSpellMode || Mode == kCodeMode) {
    if (display_.size() < kDisplayWidth) SetDisplay(display_ + typed);
  }
  if (Mode == kWordMode) GuessMysteryLetter(typed);
  const bool levelKey = letter >= 'A' && letter <= 'D';
  // A to D also pick the level, but only while no word is in play.
  if (levelKey && (Mode == kSpellMode || Mode == kSayItMode) && CurrentWord.empty()) {
    Level = typed;
    // The level shows in the line's last place.
    ShowDisplay(display_.substr(0, kDisplayWidth - 1) + typed);
  }
}

void Toy::CommaClick() {
  if (SwitchedOn != 1) return;
  PlayClip(ApostropheClip());
  if (Mode == kSpellMode || Mode == kCodeMode) {
    if (display_.size() < kDisplayWidth) SetDisplay(display_ + "'");
  }
}

void Toy::EraseClick() {
  if (SwitchedOn != 1) return;
  if ((Mode == kSpellMode && AwaitingAnswer == 1) || Mode == kCodeMode) ShowDisplay("");
}

}  // namespace tuvo
