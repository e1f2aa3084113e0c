/*
 * Keeps one generator state per thread: CrtSrand sets it, CrtRand advances it, CrtRandState reads
 * it.
 */
#include "data/game_data/crt_random.h"

namespace {

thread_local uint32_t tCrtState = 1;

}  // namespace

void CrtSrand(uint32_t seed) { tCrtState = seed; }

int32_t CrtRand() {
  tCrtState = tCrtState * 214013u + 2531011u;
  return static_cast<int32_t>((tCrtState >> 16) & 0x7FFF);
}

uint32_t CrtRandState() { return tCrtState; }
