#pragma once

#include <filesystem>
#include <string>

namespace tuvo::modules {

// Where a module of the program lies, as the build says (tuvo_module() in
// this folder's CMakeLists.txt): its file name, and its installed folder
// relative to the program's folder.
struct ModulePlace {
  const char* file;
  const char* fromProgram;
};

// The module `place` for a program in `programDir`: beside the program (the
// build tree), else in its installed folder relative to it. The first of
// these that exists; the installed place when neither does.
std::filesystem::path ModulePath(const std::filesystem::path& programDir, const ModulePlace& place);

// A module loaded by the system's loader, every symbol bound at once and none
// shared with the program or other modules. It stays loaded for the
// program's life unless Unload() is called: the code that used it may keep
// pointers into it.
class Module {
 public:
  explicit Module(const std::filesystem::path& path);

  bool Loaded() const { return handle_ != nullptr; }
  // Why the module could not be loaded: the system loader's words, or the
  // path when it gives none. Empty when loaded.
  const std::string& Error() const { return error_; }

  // The module's function `name` as a `Function`; null when it has none or
  // the module is not loaded.
  template <class Function>
  Function Entry(const char* name) const {
    return reinterpret_cast<Function>(Symbol(name));
  }

  // Unloads the module: nothing may use it afterwards.
  void Unload();

 private:
  void* Symbol(const char* name) const;

  void* handle_ = nullptr;
  std::string error_;
};

}  // namespace tuvo::modules
