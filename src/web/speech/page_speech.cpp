// The page's speech module: the desktop's speech engine (flite_engine.cpp,
// the table of speech/engine.h) behind a few functions for web/speech.js. A
// word comes out as the desktop's run-time words do: the same pronunciations,
// the same finishing, 16-bit mono at the clip rate.

#include <emscripten/emscripten.h>

#include <array>
#include <cstdint>
#include <string>

#include "speech/engine.h"
#include "wav/wav.h"

namespace {

std::int16_t* g_samples = nullptr;
std::array<char, 256> g_error{};

}  // namespace

extern "C" {

// The rate of every clip, in samples a second.
EMSCRIPTEN_KEEPALIVE int tuvo_speech_rate() { return tuvo::wav::kSampleRate; }

// Says `word` (UTF-8). Returns the clip's length in samples, its samples at
// tuvo_speech_samples() until the next call; -1 with tuvo_speech_error() when
// it could not.
EMSCRIPTEN_KEEPALIVE int tuvo_speech_say(const char* word) {
  const TuvoSpeechEngine* engine = tuvo_voice_engine();
  if (g_samples != nullptr) engine->release(g_samples);
  g_samples = nullptr;
  // Lower case, as the desktop's speaker hands a word to the engine: said as
  // a word, not spelled.
  std::string text = word;
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  std::size_t count = 0;
  g_error.fill(0);
  if (!engine->speak(text.c_str(), &g_samples, &count, g_error.data(), g_error.size())) return -1;
  return static_cast<int>(count);
}

EMSCRIPTEN_KEEPALIVE const std::int16_t* tuvo_speech_samples() { return g_samples; }

EMSCRIPTEN_KEEPALIVE const char* tuvo_speech_error() { return g_error.data(); }

}  // extern "C"
