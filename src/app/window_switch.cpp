#include "app/window_switch.h"

#include "app/graphics_reload.h"
#include "input/input_state.h"
#include "platform/platform.h"
#include "state/shell_values.h"

namespace {

constexpr int32_t kFramedStyle = 7;
constexpr int32_t kFramelessStyle = 2;

int32_t gRestoreAfterWindowsKey = 0;

// Where the framed window stood before it was maximised or went to full
// screen: it comes back there, wherever the window system would put it.
struct KeptPlace {
  bool kept = false;
  int32_t x = 0;
  int32_t y = 0;
};
KeptPlace gKeptPlace;

// The frame's top-left corner, which is what PlatformSetWindowPosition
// places (KeepTopOnScreen relies on the same).
void KeepPlace() {
  if (gWindowModeFlag != 1 || gWindowMaximized == 1) return;  // only a framed window's place
  int32_t rect[4] = {0, 0, 0, 0};
  gKeptPlace.kept = PlatformGetWindowRect(rect) == 0;
  gKeptPlace.x = rect[0];
  gKeptPlace.y = rect[1];
}

void BackToKeptPlace() {
  if (!gKeptPlace.kept) return;
  PlatformSetWindowPosition(gKeptPlace.x, gKeptPlace.y);
  gKeptPlace.kept = false;
}

// A window whose top went above the screen comes back to y = 0.
void KeepTopOnScreen() {
  int32_t rect[4] = {0, 0, 0, 0};
  if (PlatformGetWindowRect(rect) == 0 && rect[1] < 0) PlatformSetWindowPosition(rect[0], 0);
}

// The framed window at a whole-number scale (set twice, the first time a
// little above, so that the window really is resized).
void FramedAtScale(double scale) {
  PlatformSetWindowStyle(kFramedStyle);
  PlatformSetWindowScale(scale + 0.001, -1.0);
  PlatformSetWindowStyle(kFramedStyle);
  PlatformSetWindowScale(scale, -1.0);
}

void Maximised() {
  PlatformSetWindowStyle(kFramelessStyle);
  PlatformSendSystemCommand(kPlatformSystemMaximize);
}

// Full screen is left for a window: drawing goes to the back buffer again
// and every image is made anew.
void LeaveFullScreen() {
  PlatformSetWindowed(1);
  PlatformSetDrawTarget(kPlatformBackBuffer);
  ReloadGraphics();
  ApplyMousePointerVisibility();
  gWindowModeFlag = 1;
}

}  // namespace

void ChangeWindowSize() {
  if (gWindowModeFlag != 1) {
    PlatformSetWindowScale(1.0, -1.0);
    KeepTopOnScreen();
    return;
  }
  int32_t usableWidth = 0;
  int32_t usableHeight = 0;
  PlatformGetDesktopUsableSize(&usableWidth, &usableHeight);
  const int32_t k = static_cast<int32_t>(PlatformGetWindowScale() + 0.01);
  const double next = k + 1.01;
  if (gWindowMaximized == 1) {
    PlatformSendSystemCommand(kPlatformSystemRestore);
    FramedAtScale(1.0);
    BackToKeptPlace();
    KeepTopOnScreen();
  } else if (usableWidth >= gScreenWidth * next && usableHeight >= gScreenHeight * next) {
    PlatformSendSystemCommand(kPlatformSystemRestore);
    FramedAtScale(k + 1.0);
    KeepTopOnScreen();
  } else {
    KeepPlace();
    Maximised();
  }
  ApplyMousePointerVisibility();
}

void SwitchFullScreen() {
  if (gWindowModeFlag <= 0) {
    LeaveFullScreen();
    FramedAtScale(1.0);
    BackToKeptPlace();
  } else if (gWindowMaximized == 1) {
    PlatformSendSystemCommand(kPlatformSystemRestore);
    FramedAtScale(1.0);
    BackToKeptPlace();
    gWindowModeFlag = 1;
  } else {
    KeepPlace();
    Maximised();
    gWindowModeFlag = 1;
  }
}

void SwitchScreenMode(int32_t mode) {
  const bool wasFullScreen = gWindowModeFlag <= 0;
  const bool wasMaximised = gWindowMaximized == 1;
  if (mode == 2) {
    if (!wasFullScreen) {
      KeepPlace();
      PlatformSetWindowed(0);
      gWindowModeFlag = 0;
    }
    return;
  }
  if (mode != 0 && mode != 1) return;
  if (mode == 1) KeepPlace();
  if (wasFullScreen) LeaveFullScreen();
  if (mode == 1) {
    PlatformSetWindowStyle(kFramedStyle);
    PlatformSendSystemCommand(kPlatformSystemMaximize);
    return;
  }
  if (wasMaximised) PlatformSendSystemCommand(kPlatformSystemRestore);
  const double scale = PlatformGetWindowScale();
  FramedAtScale(scale <= 0.01 || wasFullScreen || wasMaximised ? 1.0 : scale);
  if (wasFullScreen || wasMaximised) BackToKeptPlace();
}

void ReturnAfterWindowsKey(bool windowsKeyPressed) {
  if (gRestoreAfterWindowsKey == 1 && PlatformIsWindowActive() == 1 && gWindowModeFlag == 0) {
    PlatformSetWindowScale(1.0, -1.0);
    ReloadGraphics();
    ApplyMousePointerVisibility();
    gRestoreAfterWindowsKey = 0;
  }
  if (windowsKeyPressed) gRestoreAfterWindowsKey = 1;
}

void ResetWindowSwitch() {
  gRestoreAfterWindowsKey = 0;
  gKeptPlace = KeptPlace();
}
