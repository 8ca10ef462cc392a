#pragma once

#include <cstddef>

namespace tuvo {

// How many characters the toy's display line holds.
inline constexpr std::size_t kDisplayWidth = 8;

}  // namespace tuvo
