// The window keys: F4 steps a window through its whole-number scales and
// then maximises it; F11 switches between a framed window at scale 1 and a
// maximised frameless one, and back from full screen. A window that comes
// back from maximised or full screen returns to the place it had. The
// screen-mode switch of the system variables shares
// their steps.
#pragma once

#include <cstdint>

// The screen mode system variable 138 asks for: 0 a window at its scale,
// 1 a maximised window, 2 full screen. Leaving full screen reloads every
// graphic.
void SwitchScreenMode(int32_t mode);

void ChangeWindowSize();
void SwitchFullScreen();
// After the Windows key took a full-screen game away: once the window is
// active again, scale 1 and every graphic reloaded.
void ReturnAfterWindowsKey(bool windowsKeyPressed);
// Puts the Windows-key state and the window's kept place back (tests).
void ResetWindowSwitch();
