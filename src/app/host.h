#pragma once

#include <string>

namespace tuvo {

// The toy's only way out to the world. The program implements it with Qt
// (QtHost); the tests with a virtual clock (SimHost). Every call is made on
// the one thread that runs the toy.
class Host {
 public:
  virtual ~Host() = default;

  // Starts the clip named by `path` (as the toy names it, with backslashes)
  // and returns at once. A clip already playing is cut off.
  virtual void StartClip(const std::string& path) = 0;

  // Returns once `seconds` have passed on a monotonic clock. Input that
  // arrives meanwhile stays queued, in order; nothing else of the toy runs.
  virtual void Wait(double seconds) = 0;

  // Runs every input event that is waiting, each handler to its end, nested
  // inside the caller.
  virtual void PumpEvents() = 0;

  // Paints `text` on the display now, before the caller goes on.
  virtual void RepaintDisplay(const std::string& text) = 0;

  // Seeds the random source from the time of day.
  virtual void SeedRandom() = 0;

  // A uniform random number in [0, 1).
  virtual double Random() = 0;

  // Shows the farewell window and closes the toy window. The toy must not
  // call the host again afterwards.
  virtual void SwitchOff() = 0;
};

}  // namespace tuvo
