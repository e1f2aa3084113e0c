// What the system variables and system strings need from subsystems built
// later: the application shell (settings, window, sound, clock). Each entry
// is a hook with a neutral placeholder (nothing done, a neutral value read)
// that the owning subsystem replaces at start-up with its real operation;
// tests install their own. ResetEngineSeams puts the placeholders back.
#pragma once

#include <cstdint>
#include <string>

struct EngineSeams {
  // Application shell values.
  int32_t (*testPlay)();                     // gTestPlay: 1 in test play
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


  // Settings of Game.ini read and written by system strings 20 and 21.
  std::string (*proxyText)(int32_t which);               // 0 address, 1 port
  void (*setProxyText)(int32_t which, const std::string& text);
  // The chain of running interpreters from the outermost (system string 55).
  std::string (*interpreterChainText)();
};

extern EngineSeams gEngineSeams;

// Puts every placeholder back.
void ResetEngineSeams();
