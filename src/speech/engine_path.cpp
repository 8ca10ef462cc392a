/*
 * Locates the speech engine module through the shared module lookup, using the file name and
 * install folder defined by the build.
 */
#include "speech/engine_path.h"

#include "modules/module_loader.h"

#if !defined(TUVO_ENGINE_FILE) || !defined(TUVO_ENGINE_FROM_BINDIR)
#error "tuvo_module() in src/modules tells where the speech engine's module lies"
#endif

namespace tuvo::speech {

std::filesystem::path EnginePath(const std::filesystem::path& programDir) {
  return modules::ModulePath(programDir, {TUVO_ENGINE_FILE, TUVO_ENGINE_FROM_BINDIR});
}

}  // namespace tuvo::speech
