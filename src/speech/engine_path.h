#pragma once

#include <filesystem>

namespace tuvo::speech {

// The speech engine module for a program in `programDir`: beside it (in the
// build tree), else in the installed library folder relative to it. The
// first of these that exists; the installed place when neither does.
std::filesystem::path EnginePath(const std::filesystem::path& programDir);

}  // namespace tuvo::speech
