// What the system variables need from subsystems built later: the sound
// manager. Each entry is a hook
// with a neutral placeholder (nothing done, a neutral value read) that the
// owning subsystem replaces at start-up with its real operation; tests
// install their own. ResetEngineSeams puts the placeholders back.
#pragma once

#include <cstdint>

struct EngineSeams {
  // Sound manager. kind 0 BGM, 1 BGS.
  void (*setPlayingVolume)(int32_t kind, int32_t volume);
  void (*setTempo)(int32_t kind, int32_t tempo);
  void (*reapplyVolume)(int32_t kind);
};

extern EngineSeams gEngineSeams;

// Puts every placeholder back.
void ResetEngineSeams();
