#include "toy/toy.h"

namespace tuvo {

// GO: a new spell round in spell mode; the Say It sequence in Say It mode.
void Toy::GoClick() {
  if (SwitchedOn != 1) return;
  if (Mode == kSpellMode) {
    SetDisplay("");
    RightCount = 0;
    WordCount = 0;
    AwaitingAnswer = 0;
    NextSpellWord();
    SecondTry = 0;
  }
  if (Mode == kSayItMode) {
    // A second sequence never starts inside a running one. A GO while the
    // sequence goes on is ignored; a GO after SAY IT has stopped it starts a
    // fresh sequence as soon as the stopped one has unwound.
    if (sayItActive_) {
      if (SayItRunning == 0) sayItRestart_ = true;
      return;
    }
    do {
      sayItRestart_ = false;
      SetDisplay("");
      SayItRunning = -1;
      NextSayItWord();
    } while (sayItRestart_ && SwitchedOn == 1 && Mode == kSayItMode);
    sayItRestart_ = false;
  }
}

// ENTER: judges the answer in spell mode, codes the line in Secret Code, and
// gives the score after the tenth word.
void Toy::EnterClick() {
  NewWordStarted = 0;
  if (SwitchedOn != 1) return;
  if (Mode == kSpellMode && AwaitingAnswer == 1) JudgeAnswer();
  if (Mode == kCodeMode) EncodeDisplay();
  if (WordCount == 10) ShowScore();
}

}  // namespace tuvo
