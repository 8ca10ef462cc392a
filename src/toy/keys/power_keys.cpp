#include "toy/toy.h"
#include "toy/voice/clips.h"

namespace tuvo {

void Toy::OnClick() {
  SayItRunning = 0;
  SetDisplay("SPELL  " + Level);
  Mode = kSpellMode;
  SwitchedOn = 1;
  AwaitingAnswer = 0;
  PlayOnChime();
  CurrentWord.clear();
}

// Closes the toy for good: the host shows the farewell window and closes the
// toy window, and from here on the toy touches neither.
void Toy::OffClick() {
  SwitchedOn = 0;
  closed_ = true;
  host_.SwitchOff();
}

// Raises ChimeIndex (4 wraps to 1) and plays that chime.
void Toy::PlayOnChime() {
  ChimeIndex = static_cast<std::int16_t>(ChimeIndex + 1);
  if (ChimeIndex == 4) ChimeIndex = 1;
  PlayClip(ChimeClip(ChimeIndex));
}

}  // namespace tuvo
