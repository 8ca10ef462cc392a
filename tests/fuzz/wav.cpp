// The WAV reader: bytes are either refused with a reason, or give a sound in
// one of the forms it reads, its samples in [-1, 1]; a sound read, written as
// a clip and read again, gives the same samples.
#include <cmath>

#include "fuzz_check.h"
#include "wav/wav.h"

using namespace tuvo;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes = tuvo::fuzz::Bytes(data, size);
  wav::Sound sound;
  std::string error;
  if (!wav::Decode(bytes, sound, error)) {
    FUZZ_REQUIRE(!error.empty(), "a file refused says why");
    return 0;
  }
  FUZZ_REQUIRE(error.empty(), error);
  FUZZ_REQUIRE((sound.format == 1 && (sound.bits == 8 || sound.bits == 16 || sound.bits == 24 || sound.bits == 32)) ||
                   (sound.format == 3 && sound.bits == 32),
               std::to_string(sound.format) + " of " + std::to_string(sound.bits) + " bits");
  FUZZ_REQUIRE(sound.channels >= 1 && sound.sampleRate >= 1000 && sound.sampleRate <= 384000,
               std::to_string(sound.sampleRate));
  FUZZ_REQUIRE(!sound.samples.empty(), "a sound has samples");
  const std::size_t frameBytes = static_cast<std::size_t>(sound.channels) * static_cast<std::size_t>(sound.bits / 8);
  FUZZ_REQUIRE(sound.samples.size() * frameBytes <= bytes.size(), "no more frames than the file holds");
  for (const float s : sound.samples) FUZZ_REQUIRE(std::isfinite(s) && s >= -1.0f && s <= 1.0f, std::to_string(s));

  // Written as 16-bit PCM at its own rate and read back: the same samples.
  const wav::Pcm pcm = wav::ToPcm(sound.samples);
  wav::Sound back;
  FUZZ_REQUIRE(wav::Decode(wav::Encode(pcm, sound.sampleRate), back, error), error);
  FUZZ_REQUIRE(back.format == 1 && back.channels == 1 && back.bits == 16 && back.sampleRate == sound.sampleRate && !back.cut,
               "the clip written is whole");
  FUZZ_REQUIRE(wav::ToPcm(back.samples) == pcm, "the clip reads back as written");

  // As the player holds it: at the clips' rate, as long as the sound, give or take a sample.
  const wav::Pcm clip = wav::ToClip(sound);
  const double seconds = static_cast<double>(sound.samples.size()) / sound.sampleRate;
  FUZZ_REQUIRE(std::abs(static_cast<double>(clip.size()) - seconds * wav::kSampleRate) <= 1.0 + 1e-6 * clip.size(),
               std::to_string(clip.size()));
  return 0;
}
