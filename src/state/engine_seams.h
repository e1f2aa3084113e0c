// What the system variables need from subsystems built later: the window
// switch and the desktop size, and the sound manager. Each entry is a hook
// with a neutral placeholder (nothing done, a neutral value read) that the
// owning subsystem replaces at start-up with its real operation; tests
// install their own. ResetEngineSeams puts the placeholders back.
#pragma once

#include <cstdint>

struct EngineSeams {
  // Window.
  void (*desktopSize)(int32_t* width, int32_t* height);     // the full-screen size in pixels
  void (*setWindowMode)(int32_t mode);                      // the switch with its graphics reload

  // Sound manager. kind 0 BGM, 1 BGS.
  void (*setPlayingVolume)(int32_t kind, int32_t volume);
  void (*setTempo)(int32_t kind, int32_t tempo);
  void (*reapplyVolume)(int32_t kind);
};

extern EngineSeams gEngineSeams;

// Puts every placeholder back.
void ResetEngineSeams();
