#pragma once

#include <filesystem>
#include <string>

class QWidget;

namespace tuvo::progress {

// The progress window's module for a program in `programDir`: beside it (in
// the build tree), else in the installed library folder relative to it. The
// first of these that exists; the installed place when neither does.
std::filesystem::path ModulePath(const std::filesystem::path& programDir);

// A new progress window (see progress_module.h), not shown yet, from the
// module at `module`: loaded on the first call and kept for the program's
// life. Null, with `error` saying why, if the module cannot be used.
QWidget* OpenProgressWindow(const std::filesystem::path& module, const std::string& recordPath, const std::string& player,
                            long today, std::string& error);

}  // namespace tuvo::progress
