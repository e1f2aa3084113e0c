// The C runtime's pseudo-random generator as the games' files were made with
// it: state = state * 214013 + 2531011 (mod 2^32), result (state >> 16) &
// 0x7FFF. Our own code, never the C library's, so that scrambled data files
// and save files come out byte for byte the same on every system. One state
// per thread, so that a worker thread never moves the main thread's sequence.
#pragma once

#include <cstdint>

// Sets the state to `seed`.
void CrtSrand(uint32_t seed);
// The next value, 0..32767.
int32_t CrtRand();
// The state itself (for tests and for code that must save and restore it).
uint32_t CrtRandState();
