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
  // Application shell values.
  int32_t (*testPlay)();                     // gTestPlay: 1 in test play
  int32_t (*resetReason)();                  // gResetReason
  void (*setResetReason)(int32_t reason);
  int32_t (*windowActive)();                 // 1 while the window has the focus
  int32_t (*softwareDrawing)();              // 1 with software drawing, 0 hardware
  // The play clock: the platform time in milliseconds at which its last
  // whole second began.
  int32_t (*playClockSecondStartMs)();

  // Window.
  double (*windowScale)();                                  // the platform window scale
  void (*desktopSize)(int32_t* width, int32_t* height);     // the full-screen size in pixels
  void (*setWindowScalePercent)(int32_t percent);            // restores the window, sets the scale
  int32_t (*windowMode)();                                  // 0 window, 1 maximised, 2 full screen
  void (*setWindowMode)(int32_t mode);                      // the switch with its graphics reload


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

  // Settings of Game.ini read and written by system strings 20 and 21.
  std::string (*proxyText)(int32_t which);               // 0 address, 1 port
  void (*setProxyText)(int32_t which, const std::string& text);
  // The chain of running interpreters from the outermost (system string 55).
  std::string (*interpreterChainText)();

  // The first gamepad: its instance name and its platform pad type (-1 when
  // there is no pad).
  std::string (*padInstanceName)();
  int32_t (*padType)();
};

extern EngineSeams gEngineSeams;

// Puts every placeholder back.
void ResetEngineSeams();
