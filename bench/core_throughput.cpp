// Random clicks through the core on the virtual-time host, as fast as they go.
//
//   tuvo_core_throughput [CLICKS] [SEED]
//
// Prints "clicks N seconds S clicks_per_second R"; exits 1 if a click broke
// one of the toy's bounds (the storm says which, with the seed to replay it).
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "click_storm.h"

int main(int argc, char** argv) {
  const std::int64_t clicks = argc > 1 ? std::atoll(argv[1]) : 1'000'000;
  const auto seed = static_cast<std::uint32_t>(argc > 2 ? std::strtoul(argv[2], nullptr, 0) : 20240601u);
  const auto start = std::chrono::steady_clock::now();
  const tuvo::StormResult result = tuvo::RunClickStorm(seed, clicks);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (!result.failure.empty()) {
    std::fprintf(stderr, "tuvo_core_throughput: %s\n", result.failure.c_str());
    return 1;
  }
  std::printf("clicks %lld seconds %.6f clicks_per_second %.0f sessions %lld\n",
              static_cast<long long>(result.clicks), seconds, static_cast<double>(result.clicks) / seconds,
              static_cast<long long>(result.sessions));
  return 0;
}
