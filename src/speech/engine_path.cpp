#include "speech/engine_path.h"

#ifndef TUVO_ENGINE_FROM_BINDIR
#error "TUVO_ENGINE_FROM_BINDIR is the engine's folder relative to the program's"
#endif

namespace tuvo::speech {
namespace {

constexpr const char* kEngineFile = "tuvo-voice.so";

}  // namespace

std::filesystem::path EnginePath(const std::filesystem::path& programDir) {
  const std::filesystem::path beside = programDir / kEngineFile;
  std::error_code error;
  if (std::filesystem::exists(beside, error)) return beside;
  return (programDir / TUVO_ENGINE_FROM_BINDIR / kEngineFile).lexically_normal();
}

}  // namespace tuvo::speech
