// What the system variables and system strings need from subsystems built
// later: the application shell (settings, window, input, sound, download,
// clock), and the gamepad. Each entry is a hook with a neutral
// placeholder (nothing done, a neutral value read) that the owning
// subsystem replaces at start-up with its real operation; tests install
// their own. ResetEngineSeams puts the placeholders back.
#pragma once

#include <cstdint>
#include <string>

struct Game_System;

struct EngineSeams {
  // Window.
  void (*desktopSize)(int32_t* width, int32_t* height);     // the full-screen size in pixels
  void (*setWindowMode)(int32_t mode);                      // the switch with its graphics reload

  // Sound manager. kind 0 BGM, 1 BGS.
  void (*setPlayingVolume)(int32_t kind, int32_t volume);
  void (*setTempo)(int32_t kind, int32_t tempo);
  void (*reapplyVolume)(int32_t kind);

  // Download (gDownload). value: 0 bytes received, 1 bytes expected (-1 when
  // unknown), 2 speed, 3 seconds elapsed, 4 seconds left, 5 state (-1
  // failed, 0 running, 1 done).
  int32_t (*downloadValue)(int32_t value);
  void (*abortDownload)();

  // Input (gInput) and the mouse pointer.
  int32_t (*mousePosition)(int32_t axis);                  // drawing-area pixels; axis 0 x, 1 y
  // Moves the pointer on one axis to `value` drawing-area pixels and stores
  // the position in the input state.
  void (*moveMousePointer)(int32_t axis, int32_t value);
  int32_t (*hasMouse)();
  void (*showMousePointer)(int32_t shown);
  // GetKeyAssignment / SetKeyAssignment / KeyAssignmentName. system null =
  // the live gGameSystem.
  int32_t (*getKeyAssignment)(int32_t slot, uint8_t keyboard, Game_System* system);
  void (*setKeyAssignment)(int32_t code, int32_t slot, uint8_t keyboard, Game_System* system);
  std::string (*keyAssignmentName)(int32_t slot, uint8_t keyboard);

  // The first gamepad: its instance name and its platform pad type (-1 when
  // there is no pad).
  std::string (*padInstanceName)();
  int32_t (*padType)();
};

extern EngineSeams gEngineSeams;

// Puts every placeholder back.
void ResetEngineSeams();
