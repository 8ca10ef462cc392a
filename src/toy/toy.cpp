/*
 * Builds the toy on its host, sets its starting state and routes each click to its zone's handler.
 * After OFF has closed the toy, clicks and word lists are dropped. A click or an accepted word
 * list ends by painting the display if the screen lags behind it.
 */
#include "toy/toy.h"

#include <utility>

namespace tuvo {

Toy::Toy(Host& host) : host_(host) {}

void Toy::Load() {
  AwaitingAnswer = 0;
  Level = "A";
  SwitchedOn = 0;
  ChimeIndex = 1;
  host_.SeedRandom();
  WordList = Vocabulary();
}

void Toy::UseWords(Vocabulary words) {
  if (closed_) return;
  WordList = std::move(words);
  // A toy that is on goes through ON again, so the game in play ends on the new list.
  if (SwitchedOn == 1) OnClick();
  CatchUp();
}

void Toy::RefuseWords() {
  if (!closed_) host_.Alert();
}

void Toy::Click(Key key) {
  if (closed_) return;
  // Letter zones give a nonzero letter and skip the switch.
  if (const char letter = KeyLetter(key)) {
    LetterKey(letter);
  } else {
    switch (key) {
      case Key::Off: OffClick(); break;
      case Key::Go: GoClick(); break;
      case Key::Repeaet: RepeaetClick(); break;
      case Key::Clue: ClueClick(); break;
      case Key::Word: WordClick(); break;
      case Key::Code: CodeClick(); break;
      case Key::Letter: LetterClick(); break;
      case Key::Sayit: SayitClick(); break;
      case Key::On: OnClick(); break;
      case Key::Comma: CommaClick(); break;
      case Key::Erase: EraseClick(); break;
      case Key::Enter: EnterClick(); break;
      case Key::Replay:
      case Key::Hash:
      default: break;  // no handler
    }
  }
  CatchUp();
}

}  // namespace tuvo
