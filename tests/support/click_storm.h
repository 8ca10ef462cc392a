#pragma once

#include <cstdint>
#include <string>

namespace tuvo {

struct StormResult {
  std::int64_t clicks = 0;    // clicks delivered, nested ones included
  std::int64_t sessions = 0;  // toys started (OFF starts a fresh one)
  std::int64_t records = 0;   // words and games the toy handed a record of
  std::string failure;        // empty when every check held
};

// Clicks random zones at random virtual times on fresh toys, checking the
// toy's bounds and every record it hands over after every click, nested ones
// included. Deterministic for a
// seed; stops at the first broken check and says which.
StormResult RunClickStorm(std::uint32_t seed, std::int64_t clicks);

}  // namespace tuvo
