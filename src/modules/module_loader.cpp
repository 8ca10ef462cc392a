/*
 * Finds a module's file and loads it with dlopen, keeping the handle and the loader's error text.
 * Symbol and Unload do nothing harmful on an unloaded module.
 */
#include "modules/module_loader.h"

#include <dlfcn.h>

namespace tuvo::modules {

std::filesystem::path ModulePath(const std::filesystem::path& programDir, const ModulePlace& place) {
  const std::filesystem::path beside = programDir / place.file;
  std::error_code error;
  // An error from exists() counts as absent, so the installed path is used.
  if (std::filesystem::exists(beside, error)) return beside;
  return (programDir / place.fromProgram / place.file).lexically_normal();
}

Module::Module(const std::filesystem::path& path) : handle_(::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL)) {
  if (handle_ != nullptr) return;
  const char* why = ::dlerror();
  error_ = why ? why : path.string();
}

void* Module::Symbol(const char* name) const { return handle_ ? ::dlsym(handle_, name) : nullptr; }

void Module::Unload() {
  if (handle_ != nullptr) ::dlclose(handle_);
  handle_ = nullptr;
}

}  // namespace tuvo::modules
