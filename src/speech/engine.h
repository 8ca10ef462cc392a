#pragma once

// The boundary between the program and its speech engine, a module loaded only
// when a word list of the user's own needs speaking: so a start without one
// neither maps the voice nor pays for its relocations.

#include <cstddef>
#include <cstdint>

extern "C" {

// Raised whenever the table below changes shape.
#define TUVO_VOICE_ENGINE_ABI 1

struct TuvoSpeechEngine {
  int abi;
  // The voice and the way its clips are finished ("rms-1a2b3c4d"): changes
  // whenever a clip would come out differently, and names the cache folder.
  const char* key;
  // Speaks `text` as one clip: s16 mono at 22050 Hz, finished as the
  // built-in clips are. On success returns 1 and a buffer of *count samples
  // that `release` frees; on failure returns 0 with a message in `error`.
  // Call from one thread at a time.
  int (*speak)(const char* text, std::int16_t** samples, std::size_t* count, char* error, std::size_t errorSize);
  void (*release)(std::int16_t* samples);
};

// The module's one exported symbol.
const TuvoSpeechEngine* tuvo_voice_engine(void);
typedef const TuvoSpeechEngine* (*TuvoSpeechEngineEntry)(void);
}
