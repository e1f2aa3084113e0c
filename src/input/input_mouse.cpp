// The mouse step of the input update (position in game-screen pixels,
// buttons, wheel, the cursor over the game screen) and the pointer as the
// system variables move and show it.
#include <algorithm>
#include <climits>

#include "input/input_steps.h"
#include "platform/platform.h"
#include "state/game_system.h"
#include "state/shell_values.h"

namespace {

int32_t PixelScale() { return gPixelScale > 0 ? gPixelScale : 1; }

struct MouseButton {
  int32_t bit;
  uint8_t InputState::*virtualFlag;
  uint8_t InputState::*lastFlag;
  uint8_t InputState::*held;
  uint8_t InputState::*pressed;
};

constexpr MouseButton kButtons[3] = {
    {kPlatformMouseLeft, &InputState::virtualMouseLeft, &InputState::mouseLastLeft, &InputState::mouseLeftHeld,
     &InputState::mouseLeftPressed},
    {kPlatformMouseRight, &InputState::virtualMouseRight, &InputState::mouseLastRight, &InputState::mouseRightHeld,
     &InputState::mouseRightPressed},
    {kPlatformMouseMiddle, &InputState::virtualMouseMiddle, &InputState::mouseLastMiddle, &InputState::mouseMiddleHeld,
     &InputState::mouseMiddlePressed},
};

// A coordinate read this update: clamped to the drawing area, then in
// game-screen pixels.
int32_t ToGamePixels(int32_t value, int32_t limit) {
  value = std::clamp(value, 0, std::max(limit, 0));
  const int32_t scale = gPixelScale;
  return scale >= 2 ? value / scale : value;
}

}  // namespace

void ReadMouse(InputState& in, bool active) {
  for (const MouseButton& b : kButtons) {
    in.*b.held = 0;
    in.*b.pressed = 0;
  }
  const bool read = active && in.mouseAllowed;
  bool readX = false;
  bool readY = false;
  if (read) {
    PlatformGetMousePosition(&in.mouseX, &in.mouseY);
    readX = readY = true;
  }
  if (in.virtualMouseX != kNoVirtualValue) {
    in.mouseX = in.virtualMouseX;
    readX = true;
  }
  if (in.virtualMouseY != kNoVirtualValue) {
    in.mouseY = in.virtualMouseY;
    readY = true;
  }
  const bool inside = in.mouseX >= 0 && in.mouseX <= gScreenWidth && in.mouseY >= 0 && in.mouseY <= gScreenHeight;
  for (const MouseButton& b : kButtons) {
    // A press is seen only when it starts over the screen; a button pressed
    // there stays held while the pointer leaves.
    const bool device = read && (inside || in.*b.lastFlag) && (PlatformGetMouseButtons() & b.bit) != 0;
    in.*b.held = in.*b.virtualFlag || device ? 1 : 0;
    in.*b.pressed = in.*b.held && !(in.*b.lastFlag) ? 1 : 0;
  }
  for (const MouseButton& b : kButtons) in.*b.lastFlag = in.*b.held;

  if (in.virtualWheelSet) {
    in.wheel = in.virtualWheel;
  } else if (read) {
    in.wheel = PlatformGetMouseWheel(1);
    // A turn made while switching to the window is dropped.
    if (!in.memory.activeLast || !in.memory.activeBeforeLast) in.wheel = 0;
  }
  in.mouseRawX = in.mouseX;
  in.mouseRawY = in.mouseY;

  if (gGameSystem.mouseVisible == 0) {
    if (!active) {
      PlatformSetMouseVisible(1);
    } else if (PlatformGetMouseVisible() == 0) {
      // Above the drawing area the pointer is over the title bar.
      if (in.mouseY < -1) PlatformSetMouseVisible(1);
    } else if (in.mouseY >= 0) {
      PlatformSetMouseVisible(0);
    }
  }

  if (readX) in.mouseX = ToGamePixels(in.mouseX, gScreenWidth);
  if (readY) in.mouseY = ToGamePixels(in.mouseY, gScreenHeight);
  in.mouseDx = in.mouseX - in.prevMouseX;
  in.mouseDy = in.mouseY - in.prevMouseY;
  in.prevMouseX = in.mouseX;
  in.prevMouseY = in.mouseY;
}

int32_t MousePosition(int32_t axis) { return axis == 0 ? gInput.mouseX : gInput.mouseY; }

void MoveMousePointer(int32_t axis, int32_t value) {
  int32_t x = 0;
  int32_t y = 0;
  PlatformGetMousePosition(&x, &y);
  const int32_t scaled =
      static_cast<int32_t>(std::clamp<int64_t>(static_cast<int64_t>(value) * PixelScale(), INT32_MIN, INT32_MAX));
  if (axis == 0) {
    x = scaled;
    gInput.mouseX = value;
  } else {
    y = scaled;
    gInput.mouseY = value;
  }
  PlatformSetMousePosition(x, y);
}

void ApplyMousePointerVisibility() {
  PlatformSetMouseVisible(PlatformIsWindowActive() == 0 || gGameSystem.mouseVisible != 0 ? 1 : 0);
}
