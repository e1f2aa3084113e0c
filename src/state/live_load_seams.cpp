#include "state/live_load_seams.h"

namespace {

void Nothing() {}
void NothingWith(const Game_System&) {}

constexpr LiveLoadSeams kPlaceholders{Nothing, Nothing, Nothing, Nothing, NothingWith};

}  // namespace

LiveLoadSeams gLiveLoadSeams = kPlaceholders;

void ResetLiveLoadSeams() { gLiveLoadSeams = kPlaceholders; }
