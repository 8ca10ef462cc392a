/*
 * Handles the toy's letter, apostrophe and erase keys. Each does nothing unless switched on. Typed
 * characters join the display only in Spell and Code modes, and only while it holds fewer than
 * eight.
 */
#include "app/toy.h"
#include "voice/clips.h"

namespace tuvo {
namespace {

constexpr std::size_t kDisplayWidth = 8;

}  // namespace

void Toy::LetterKey(char letter) {
  if (SwitchedOn != 1) return;
  PlayClip(LetterKeyClip(letter));
  const std::string typed(1, letter);
  if (Mode == kSpellMode || Mode == kCodeMode) {
    if (display_.size() < kDisplayWidth) SetDisplay(display_ + typed);
  }
  if (Mode == kWordMode) GuessMysteryLetter(typed);
  // In Spell or Say It with no current word, A to D set the level and replace anything past the
  // seventh character: "ABCDEFGH" with B gives "ABCDEFGB".
  const bool levelKey = letter >= 'A' && letter <= 'D';
  if (levelKey && (Mode == kSpellMode || Mode == kSayItMode) && CurrentWord.empty()) {
    Level = typed;
    ShowDisplay(display_.substr(0, 7) + typed);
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
