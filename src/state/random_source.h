// The game's own random source: a Park-Miller minimal standard generator
// whose steps are capped at 2,000,000,000. Separate from the C runtime's
// rand that the file scrambler uses. Its state is saved with every save file
// and recorded by the replay log, so a replayed run draws the same numbers.
#pragma once

#include <cstdint>

// The generator's whole state. Seeded from the tick count on first use; never
// left at 0 by NextRandom.
extern uint32_t gRandomState;

// mode 0: one step, returns the new state (1..2,000,000,000);
// mode 2: sets the state to `value` and returns it;
// any other mode: returns the state unchanged.
// Whenever the value to return is 0, the state becomes the tick count and
// that is returned instead.
int32_t NextRandom(int32_t mode, int32_t value = 0);

// The millisecond tick count that seeds the generator and replaces a 0
// state. The default is the platform's tick count (PlatformGetTickCount:
// the time since the system started, or the headless back end's virtual
// clock); tests install a fixed source. nullptr restores the default.
using RandomTickSource = uint32_t (*)();
void SetRandomTickSource(RandomTickSource source);

// Forgets the first-use seeding, so the next NextRandom seeds again (for
// tests; a real run seeds once).
void ResetRandomSource();
