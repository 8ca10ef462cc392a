#include "toy/toy.h"
#include "toy/voice/clips.h"

namespace tuvo {

// LETTER: shows and speaks a random capital letter, then Secret Code.
void Toy::LetterClick() {
  if (SwitchedOn != 1) return;
  SetDisplay(std::string(1, static_cast<char>('A' + DrawBelow(26))));
  PlayClip(SpokenLetterClip(display_));
  Mode = kCodeMode;
}

}  // namespace tuvo
