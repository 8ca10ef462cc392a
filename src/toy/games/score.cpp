#include "toy/toy.h"
#include "toy/voice/clips.h"

namespace tuvo {

// Speaks the score, shows it four seconds later, and closes the round: no
// game is chosen afterwards until ON.
void Toy::ShowScore() {
  ShowDisplay("");
  if (RightCount == 10) {
    PlayClip(PhraseClip(kPerfectScore));
    Pause(4);
    SetDisplay("+10   -0");
  } else {
    PlayClip(PhraseClip(kHereIsYourScore));
    Pause(4);
    if (RightCount > 0) {
      SetDisplay("+" + std::to_string(RightCount) + "    -" + std::to_string(10 - RightCount));
    } else {
      SetDisplay("+0   -10");
    }
  }
  Mode.clear();
  RightCount = 0;
  WordCount = 0;
  RepaintDisplayNow();
  CurrentWord.clear();
}

}  // namespace tuvo
