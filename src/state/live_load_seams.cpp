/*
 * Holds the installed live-load hooks, starting from and reset to do-nothing placeholders.
 */
#include "state/live_load_seams.h"

namespace {

void Nothing() {}

constexpr LiveLoadSeams kPlaceholders{Nothing};

}  // namespace

LiveLoadSeams gLiveLoadSeams = kPlaceholders;

void ResetLiveLoadSeams() { gLiveLoadSeams = kPlaceholders; }
