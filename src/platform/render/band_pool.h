// A small pool of threads kept for the whole run, for work cut into bands
// that touch disjoint data: the calling thread and the pool's threads take
// bands until none is left, and the call returns when all are done.
#pragma once

#include <cstdint>
#include <functional>

// Runs work(band) once for each band 0 .. bands - 1, in any order and on any
// thread, and returns when every band is finished.
void RunInBands(int32_t bands, const std::function<void(int32_t)>& work);
// The bands worth cutting a batch of `draws` draws into: one on a machine of
// one or two processors or for a small batch.
int32_t AutomaticBandCount(int32_t draws);
