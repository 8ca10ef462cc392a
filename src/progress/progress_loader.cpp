/*
 * Loads the progress window's module and opens windows through its function table. Load keeps the
 * table in function statics and returns it again for the same path. A different path loads again.
 * A module whose entry symbol is missing, returns null or carries another ABI number is unloaded
 * and reported through `error`.
 */
#include "progress/progress_loader.h"

#include "modules/module_loader.h"
#include "progress/progress_module.h"

#if !defined(TUVO_PROGRESS_FILE) || !defined(TUVO_PROGRESS_FROM_BINDIR)
#error "tuvo_module() in src/modules tells where the progress window's module lies"
#endif

namespace tuvo::progress {
namespace {

// The module once loaded; never unloaded, as Qt keeps pointers into it.
const TuvoProgressModule* Load(const std::filesystem::path& path, std::string& error) {
  static const TuvoProgressModule* loaded = nullptr;
  static std::filesystem::path loadedFrom;
  if (loaded != nullptr && path == loadedFrom) return loaded;
  modules::Module library(path);
  if (!library.Loaded()) {
    error = "the progress window cannot be loaded: " + library.Error();
    return nullptr;
  }
  const auto entry = library.Entry<TuvoProgressModuleEntry>("tuvo_progress_module");
  const TuvoProgressModule* module = entry ? entry() : nullptr;
  // The ABI number guards against a table of another shape being read as this one.
  if (module == nullptr || module->abi != TUVO_PROGRESS_ABI) {
    error = "the progress window's module " + path.string() + " belongs to another version of TUVO";
    library.Unload();
    return nullptr;
  }
  // `library` goes out of scope without closing the handle, so the module stays loaded and the
  // table stays valid.
  loaded = module;
  loadedFrom = path;
  return loaded;
}

}  // namespace

std::filesystem::path ModulePath(const std::filesystem::path& programDir) {
  return modules::ModulePath(programDir, {TUVO_PROGRESS_FILE, TUVO_PROGRESS_FROM_BINDIR});
}

QWidget* OpenProgressWindow(const std::filesystem::path& module, const std::string& recordPath, const std::string& player,
                            long today, std::string& error) {
  const TuvoProgressModule* loaded = Load(module, error);
  // On failure the module is never called, and `error` already says why.
  return loaded ? loaded->open(recordPath.c_str(), player.c_str(), today) : nullptr;
}

}  // namespace tuvo::progress
