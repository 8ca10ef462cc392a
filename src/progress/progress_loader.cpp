#include "progress/progress_loader.h"

#include <dlfcn.h>

#include "progress/progress_module.h"

#ifndef TUVO_PROGRESS_FROM_BINDIR
#error "TUVO_PROGRESS_FROM_BINDIR is the module's folder relative to the program's"
#endif

namespace tuvo::progress {
namespace {

constexpr const char* kModuleFile = "tuvo-progress.so";

// The module once loaded; never unloaded, as Qt keeps pointers into it.
const TuvoProgressModule* Load(const std::filesystem::path& path, std::string& error) {
  static const TuvoProgressModule* loaded = nullptr;
  static std::filesystem::path loadedFrom;
  if (loaded != nullptr && path == loadedFrom) return loaded;
  void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    const char* why = ::dlerror();
    error = "the progress window cannot be loaded: " + std::string(why ? why : path.string());
    return nullptr;
  }
  const auto entry = reinterpret_cast<TuvoProgressModuleEntry>(::dlsym(handle, "tuvo_progress_module"));
  const TuvoProgressModule* module = entry ? entry() : nullptr;
  if (module == nullptr || module->abi != TUVO_PROGRESS_ABI) {
    error = "the progress window's module " + path.string() + " belongs to another version of TUVO";
    ::dlclose(handle);
    return nullptr;
  }
  loaded = module;
  loadedFrom = path;
  return loaded;
}

}  // namespace

std::filesystem::path ModulePath(const std::filesystem::path& programDir) {
  const std::filesystem::path beside = programDir / kModuleFile;
  std::error_code error;
  if (std::filesystem::exists(beside, error)) return beside;
  return (programDir / TUVO_PROGRESS_FROM_BINDIR / kModuleFile).lexically_normal();
}

QWidget* OpenProgressWindow(const std::filesystem::path& module, const std::string& recordPath, const std::string& player,
                            long today, std::string& error) {
  const TuvoProgressModule* loaded = Load(module, error);
  return loaded ? loaded->open(recordPath.c_str(), player.c_str(), today) : nullptr;
}

}  // namespace tuvo::progress
