#include "toy/toy.h"

namespace tuvo {

// Stores the path first, then plays the stored value; returns at once.
void Toy::PlayClip(const std::string& path) {
  ClipPath = path;
  host_.StartClip(ClipPath);
}

// Holds the handler for `seconds` without handling input. The host measures
// the time on a monotonic clock, so a pause ends after its length at any
// time of day.
void Toy::Pause(double seconds) {
  host_.Wait(seconds);
}

}  // namespace tuvo
