#include <algorithm>

#include "toy/toy.h"
#include "toy/voice/clips.h"

namespace tuvo {
namespace {

constexpr std::string_view kPraise[] = {kThatIsCorrect, kYouAreCorrect, kYouAreRight, kThatIsRight};

}  // namespace

int Toy::DrawBelow(int n) {
  // A host's r is below 1; the clamp keeps a faulty one from indexing past the end.
  return std::clamp(static_cast<int>(host_.Random() * n), 0, n - 1);
}

const std::string& Toy::DrawLevelWord() {
  const Vocabulary::Stretch level = WordList.Level(Level);
  WordIndex = static_cast<std::int16_t>(level.first + DrawBelow(level.size));
  return WordList.At(WordIndex);
}

void Toy::RepeaetClick() {
  if (SwitchedOn != 1) return;
  if (Mode == kSpellMode && !CurrentWord.empty()) PlayClip(WordClip(CurrentWord));
}

// Compares the display with the word: praise, a second try, or the spell-out.
void Toy::JudgeAnswer() {
  WordCount = static_cast<std::int16_t>(WordCount + 1);
  if (CurrentWord != display_) {
    if (SecondTry == 1) {
      RecordSpellWord(PlayRecord::Outcome::SpelledOut);
      SpellOut();
    }
    if (NewWordStarted == 0 && SecondTry == 0) {
      firstTry_ = display_;
      AskAgain();
    }
  }
  if (NewWordStarted == 0 && CurrentWord == display_) {
    RecordSpellWord(SecondTry == 1 ? PlayRecord::Outcome::RightSecondTry : PlayRecord::Outcome::RightFirstTry);
    PraiseAnswer();
  }
}

// SecondTry tells whether the word had a wrong first answer (kept by JudgeAnswer).
void Toy::RecordSpellWord(PlayRecord::Outcome outcome) {
  PlayRecord record{.game = PlayRecord::Game::Spell, .word = CurrentWord, .level = Level, .tries = {}, .outcome = outcome};
  if (SecondTry == 1) record.tries.push_back(firstTry_);
  record.tries.push_back(display_);
  host_.RecordPlay(record);
}

// After a first wrong answer: the wrong answer stays on view while the toy
// asks again, and the word counts once only.
void Toy::AskAgain() {
  ClipPath = PhraseClip(kWrongTryAgain);
  SetDisplay("");
  WordCount = static_cast<std::int16_t>(WordCount - 1);
  PlayClip(ClipPath);
  SecondTry = 1;
  Pause(3);
  PlayClip(WordClip(CurrentWord));
}

// After a second wrong answer: says the word, then shows and speaks it one
// letter at a time, then goes on to the next word.
void Toy::SpellOut() {
  ClipPath = PhraseClip(kThatIsIncorrect);
  ShowDisplay("");
  PlayClip(ClipPath);
  Pause(1.3);
  PlayClip(PhraseClip(kTheCorrectSpellingOf));
  Pause(1.5);
  PlayClip(WordClip(CurrentWord));
  Pause(1);
  PlayClip(PhraseClip(kIs));
  Pause(0.5);
  const int n = static_cast<int>(CurrentWord.size());
  for (LoopIndex = 0; LoopIndex <= n - 1; LoopIndex = static_cast<std::int16_t>(LoopIndex + 1)) {
    SpokenLetter = CurrentWord.substr(LoopIndex, 1);
    ClipPath = SpokenLetterClip(SpokenLetter);
    ShowDisplay(display_ + SpokenLetter);
    PlayClip(ClipPath);
    Pause(0.5);
  }
  Pause(0.9);
  PlayClip(WordClip(CurrentWord));
  Pause(2);
  CurrentWord.clear();
  NextSpellWord();
}

void Toy::PraiseAnswer() {
  ClipPath = PhraseClip(kPraise[DrawBelow(4)]);
  PlayClip(ClipPath);
  Pause(2);
  SetDisplay("");
  RightCount = static_cast<std::int16_t>(RightCount + 1);
  NextSpellWord();
}

// Presents the next word of the round, or nothing once ten are complete.
void Toy::NextSpellWord() {
  if (WordCount >= 10) return;
  ShowDisplay("");
  CurrentWord = DrawLevelWord();
  const int k = DrawBelow(3);
  ClipPath = PhraseClip(kSpell);
  if (AwaitingAnswer > 0) {
    if (k == 1) ClipPath = PhraseClip(kNowSpell);
    if (k == 2) ClipPath = PhraseClip(kNextSpell);
  }
  PlayClip(ClipPath);
  Pause(1);
  PlayClip(WordClip(CurrentWord));
  SecondTry = 0;
  NewWordStarted = 1;
  AwaitingAnswer = 1;
}

}  // namespace tuvo
