/* rand() and srand() as the desktop's C library gives them (glibc's
   additive feedback generator, TYPE_3: x[i] = x[i-3] + x[i-31]), for flite:
   its voice draws the noise of unvoiced sounds from rand(), and the clip
   maker seeds it alike for every take, so that with the same sequence a
   word on the page has the same noise as on the desktop. Emscripten's C
   library has a generator of its own; these definitions take its place. */
#include <stdint.h>
#include <stdlib.h>

enum { kDegree = 31, kSeparation = 3, kWarmUp = 310 };

static int32_t s_state[kDegree];
static int s_front = kSeparation;  /* index of x[i-3] */
static int s_rear = 0;             /* index of x[i-31] */
static int s_seeded = 0;

static int32_t next_value(void) {
  s_state[s_front] = (int32_t)((uint32_t)s_state[s_front] + (uint32_t)s_state[s_rear]);
  const int32_t result = (int32_t)((uint32_t)s_state[s_front] >> 1);
  if (++s_front >= kDegree) s_front = 0;
  if (++s_rear >= kDegree) s_rear = 0;
  return result;
}

void srand(unsigned int seed) {
  if (seed == 0) seed = 1;
  s_state[0] = (int32_t)seed;
  /* x[i] = 16807 * x[i-1] mod (2^31 - 1), by Schrage's method. */
  for (int i = 1; i < kDegree; ++i) {
    const int32_t hi = s_state[i - 1] / 127773;
    const int32_t lo = s_state[i - 1] % 127773;
    int32_t word = 16807 * lo - 2836 * hi;
    if (word < 0) word += 2147483647;
    s_state[i] = word;
  }
  s_front = kSeparation;
  s_rear = 0;
  for (int i = 0; i < kWarmUp; ++i) next_value();
  s_seeded = 1;
}

int rand(void) {
  if (!s_seeded) srand(1);
  return next_value();
}
