// What the system variables need from subsystems built later: the window
// switch and the desktop size. Each entry is a hook
// with a neutral placeholder (nothing done, a neutral value read) that the
// owning subsystem replaces at start-up with its real operation; tests
// install their own. ResetEngineSeams puts the placeholders back.
#pragma once

#include <cstdint>

struct EngineSeams {
  // Window.
  void (*desktopSize)(int32_t* width, int32_t* height);     // the full-screen size in pixels
  void (*setWindowMode)(int32_t mode);                      // the switch with its graphics reload

};

extern EngineSeams gEngineSeams;

// Puts every placeholder back.
void ResetEngineSeams();
