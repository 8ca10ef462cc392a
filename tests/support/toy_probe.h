#pragma once

#include "toy/toy.h"

namespace tuvo {

// The tests' one door into a toy's fields: each accessor is the field of the
// same name, to read or to set. Nothing in the program uses it.
class ToyProbe {
 public:
  explicit ToyProbe(Toy& toy) : toy_(toy) {}

  auto& SwitchedOn() const { return toy_.SwitchedOn; }
  auto& Mode() const { return toy_.Mode; }
  auto& Level() const { return toy_.Level; }
  auto& CurrentWord() const { return toy_.CurrentWord; }
  auto& WordList() const { return toy_.WordList; }
  auto& ClipPath() const { return toy_.ClipPath; }
  auto& ChimeIndex() const { return toy_.ChimeIndex; }
  auto& SecondTry() const { return toy_.SecondTry; }
  auto& NewWordStarted() const { return toy_.NewWordStarted; }
  auto& AwaitingAnswer() const { return toy_.AwaitingAnswer; }
  auto& SpokenLetter() const { return toy_.SpokenLetter; }
  auto& WordIndex() const { return toy_.WordIndex; }
  auto& RightCount() const { return toy_.RightCount; }
  auto& WordCount() const { return toy_.WordCount; }
  auto& SayItRunning() const { return toy_.SayItRunning; }
  auto& ChancesLeft() const { return toy_.ChancesLeft; }
  auto& ClueLetter() const { return toy_.ClueLetter; }
  auto& CluesUsed() const { return toy_.CluesUsed; }
  auto& ClueFound() const { return toy_.ClueFound; }
  auto& LoopIndex() const { return toy_.LoopIndex; }
  auto& WorkText() const { return toy_.WorkText; }
  auto& EncodedLetter() const { return toy_.EncodedLetter; }
  // True while a Say It sequence is on the stack.
  bool SayItActive() const { return toy_.sayItActive_; }

 private:
  Toy& toy_;
};

}  // namespace tuvo
