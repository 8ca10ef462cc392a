#pragma once

#include <array>
#include <string_view>

namespace tuvo {

inline constexpr int kWordListSize = 145;
inline constexpr int kLevelSize = 36;
inline constexpr int kLastWordIndex = kWordListSize - 1;

// The toy's whole vocabulary, index 0 first. Four level stretches of 36
// ("A" 0-35, "B" 36-71, "C" 72-107, "D" 108-143); index 144 is in none.
const std::array<std::string_view, kWordListSize>& Words();

// First index of the level's stretch: 36 for "B", 72 for "C", 108 for "D",
// 0 for "A" and for anything else.
int LevelOffset(std::string_view level);

}  // namespace tuvo
