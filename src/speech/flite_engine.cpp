// The speech engine module: the toy's voice (clip_maker.h) behind the table of
// engine.h, for the program to load when a word list of its own needs
// speaking. A word is finished as a built-in word clip is, in a word's slot.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "speech/engine.h"
#include "speech/clip_maker.h"

namespace tuvo::speech {
namespace {

int Fail(char* error, std::size_t size, const std::string& what) {
  if (size > 0) std::snprintf(error, size, "%s", what.c_str());
  return 0;
}

int SpeakWord(const char* text, std::int16_t** samples, std::size_t* count, char* error, std::size_t errorSize) {
  SlotTable slots;
  std::string why;
  if (!ParseSlots(kSlotsText, "slots.tsv", slots, why)) return Fail(error, errorSize, why);
  const std::optional<double> slot = slots.SlotOf("sounds/words/WORD.wav");
  if (!slot) return Fail(error, errorSize, "slots.tsv has no slot for words");
  Clip clip;
  if (!Speak(text, *slot, slots.fill, clip, why)) return Fail(error, errorSize, why);
  *samples = static_cast<std::int16_t*>(std::malloc(clip.pcm.size() * sizeof(std::int16_t)));
  if (*samples == nullptr) return Fail(error, errorSize, "out of memory");
  std::copy(clip.pcm.begin(), clip.pcm.end(), *samples);
  *count = clip.pcm.size();
  return 1;
}

void Release(std::int16_t* samples) { std::free(samples); }

const TuvoSpeechEngine kEngine = {TUVO_VOICE_ENGINE_ABI, TUVO_VOICE_KEY, SpeakWord, Release};

}  // namespace
}  // namespace tuvo::speech

extern "C" __attribute__((visibility("default"))) const TuvoSpeechEngine* tuvo_voice_engine(void) {
  return &tuvo::speech::kEngine;
}
