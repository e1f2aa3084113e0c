#include "state/engine_seams.h"

namespace {

void Ignore(int32_t) {}
void IgnoreKind(int32_t, int32_t) {}

constexpr EngineSeams kPlaceholders{
    IgnoreKind,        // setPlayingVolume
    IgnoreKind,        // setTempo
    Ignore,            // reapplyVolume
};

}  // namespace

EngineSeams gEngineSeams = kPlaceholders;

void ResetEngineSeams() { gEngineSeams = kPlaceholders; }
