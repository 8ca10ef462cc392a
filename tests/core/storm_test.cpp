#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "click_storm.h"

namespace tuvo {
namespace {

// Random clicks over every zone keep the toy within its bounds, every record
// it hands over is whole, every wait ends and nothing touches the toy window
// after OFF. TUVO_STORM_SEED replays
// one seed; TUVO_STORM_CLICKS sets the clicks per seed.
TEST(ClickStorm, RandomClicksKeepTheToyInBounds) {
  std::int64_t clicks = 30000;
  if (const char* env = std::getenv("TUVO_STORM_CLICKS")) clicks = std::atoll(env);
  std::uint32_t first = 1, last = 10;
  if (const char* env = std::getenv("TUVO_STORM_SEED")) first = last = static_cast<std::uint32_t>(std::atol(env));
  std::int64_t total = 0, records = 0;
  for (std::uint32_t seed = first; seed <= last; ++seed) {
    const StormResult r = RunClickStorm(seed, clicks);
    ASSERT_TRUE(r.failure.empty()) << r.failure << "\nreplay: TUVO_STORM_SEED=" << seed;
    total += r.clicks;
    records += r.records;
  }
  RecordProperty("clicks", std::to_string(total));
  EXPECT_GT(total, 0);
  if (first != last) {
    EXPECT_GT(records, 0);  // the record checks saw some records
  }
}

}  // namespace
}  // namespace tuvo
