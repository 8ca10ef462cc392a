// Speaks words with the desktop's speech engine module, as the program's
// speaker hands them to it (in lower case), into WAV files:
//
//   tuvo-speak-words ENGINE OUT_DIR WORD...
//
// writes OUT_DIR/N.wav for the Nth word (from 0). Exits 1 if the engine
// cannot be loaded or a word cannot be spoken.
#include <dlfcn.h>

#include <array>
#include <cstdio>
#include <string>

#include "speech/engine.h"
#include "wav/wav.h"

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: tuvo-speak-words ENGINE OUT_DIR WORD...\n");
    return 2;
  }
  void* module = ::dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
  if (module == nullptr) {
    std::fprintf(stderr, "tuvo-speak-words: %s\n", ::dlerror());
    return 1;
  }
  const auto entry = reinterpret_cast<TuvoSpeechEngineEntry>(::dlsym(module, "tuvo_voice_engine"));
  const TuvoSpeechEngine* engine = entry ? entry() : nullptr;
  if (engine == nullptr || engine->abi != TUVO_VOICE_ENGINE_ABI) {
    std::fprintf(stderr, "tuvo-speak-words: %s is no speech engine of this program\n", argv[1]);
    return 1;
  }
  for (int i = 3; i < argc; ++i) {
    std::string text = argv[i];
    for (char& c : text) {
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    std::int16_t* samples = nullptr;
    std::size_t count = 0;
    std::array<char, 256> error{};
    if (!engine->speak(text.c_str(), &samples, &count, error.data(), error.size())) {
      std::fprintf(stderr, "tuvo-speak-words: cannot speak \"%s\": %s\n", argv[i], error.data());
      return 1;
    }
    const tuvo::wav::Pcm pcm(samples, samples + count);
    engine->release(samples);
    std::string why;
    const std::string file = std::string(argv[2]) + "/" + std::to_string(i - 3) + ".wav";
    if (!tuvo::wav::WriteFile(file, pcm, why)) {
      std::fprintf(stderr, "tuvo-speak-words: %s\n", why.c_str());
      return 1;
    }
  }
  return 0;
}
