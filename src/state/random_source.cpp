/*
 * Keeps the game's Park-Miller generator. NextRandom seeds the state from a replaceable tick
 * source on its first call, then steps it, sets it or just returns it. Any 0 about to be returned
 * is swapped for the tick count.
 */
#include "state/random_source.h"

#include "platform/platform.h"

uint32_t gRandomState = 0;

namespace {

constexpr uint64_t kModulus = 2147483647;  // 2^31 - 1
constexpr uint64_t kMultiplier = 16807;
constexpr uint32_t kCap = 2000000000;

RandomTickSource gTickSource = PlatformGetTickCount;
bool gSeeded = false;

uint32_t Ticks() { return gTickSource(); }

// A value about to be returned: 0 is replaced by the tick count, which also
// becomes the state.
int32_t ApplyZeroRule(uint32_t value) {
  if (value == 0) {
    gRandomState = Ticks();
    value = gRandomState;
  }
  return static_cast<int32_t>(value);
}

}  // namespace

int32_t NextRandom(int32_t mode, int32_t value) {
  if (!gSeeded) {
    gSeeded = true;
    gRandomState = Ticks();
  }
  if (mode == 0) {
    uint64_t x = gRandomState;
    do {
      // Steps repeat until the result is at or below kCap. For example, from state 1 a single step
      // gives 16807.
      x = (x * kMultiplier) % kModulus;
    } while (x > kCap);
    gRandomState = static_cast<uint32_t>(x);
  } else if (mode == 2) {
    gRandomState = static_cast<uint32_t>(value);
  }
  return ApplyZeroRule(gRandomState);
}

// A null source puts the platform tick count back.
void SetRandomTickSource(RandomTickSource source) { gTickSource = source ? source : PlatformGetTickCount; }

void ResetRandomSource() {
  gSeeded = false;
  gRandomState = 0;
}
