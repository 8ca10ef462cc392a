#include "toy/toy.h"
#include "toy/voice/clips.h"

namespace tuvo {
namespace {

// Marks a Say It sequence as on the stack for as long as it runs.
class ActiveFlag {
 public:
  explicit ActiveFlag(bool& flag) : flag_(flag), was_(flag) { flag_ = true; }
  ~ActiveFlag() { flag_ = was_; }
  ActiveFlag(const ActiveFlag&) = delete;
  ActiveFlag& operator=(const ActiveFlag&) = delete;

 private:
  bool& flag_;
  bool was_;
};

}  // namespace

// SAY IT: chooses Say It at the level shown; GO starts it.
void Toy::SayitClick() {
  if (SwitchedOn != 1) return;
  SetDisplay("SAY IT " + Level);
  CurrentWord.clear();
  Mode = kSayItMode;
  SayItRunning = 0;
  sayItRestart_ = false;  // a GO waits for a SAY IT that comes after it
  PlayOnChime();
}

// Shows and speaks ten words of the level, letting waiting clicks run twice
// per word; ON, SAY IT, WORD (SayItRunning 0) and OFF (SwitchedOn 0) stop it.
// At its end it starts a spell round at the same level.
void Toy::NextSayItWord() {
  const ActiveFlag active(sayItActive_);
  const auto running = [this] { return SwitchedOn == 1 && SayItRunning == -1; };
  const auto pump = [this] {
    if (!closed_) host_.PumpEvents();
  };

  for (LoopIndex = 1;; LoopIndex = static_cast<std::int16_t>(LoopIndex + 1)) {
    if (SwitchedOn != 1) return;
    if (LoopIndex >= 11) break;
    if (running()) {
      ShowDisplay("");
      CurrentWord = DrawLevelWord();
      ShowDisplay(CurrentWord);
      PlayClip(PhraseClip(kSayIt));
      Pause(2);
    }
    pump();
    if (running()) {
      PlayClip(WordClip(CurrentWord));
      Pause(2);
    }
    pump();
    if (running()) {
      ShowDisplay("");
      Pause(0.5);
    }
  }
  if (running()) {
    Mode = kSpellMode;
    GoClick();
  }
}

}  // namespace tuvo
