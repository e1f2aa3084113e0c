// The input state: the one record through which the game sees the keyboard,
// the first pad and the mouse (gInput), refreshed once a frame by the frame
// loop and once a poll by every loop that waits for the player outside it.
// Event commands feed it from the other side: simulated input (the virtual
// fields, read and cleared by the next update) and the key-input
// permissions. The key slots of Game_System and the key scanning of the
// key-input commands are here as well.
//
// A service below the windows, the world and the interpreter, which all
// read it.
//
// Key codes: keyboard keys are DirectInput scan codes 0..255 (1 Esc, 28
// Enter, 57 Space, 200 up, 203 left, 205 right, 208 down ...), named by
// event data as 100 + scan code; pad buttons are bits of the pad word
// (0x10 << k for button k + 1), named 301..315 by event data.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "platform/window/window.h"

struct Game_System;

// Indexes of actionAllowed and playerAllowed.
enum InputAction : int32_t {
  kInputConfirm = 0,
  kInputCancel = 1,
  kInputSub = 2,
  kInputUp = 3,
  kInputDown = 4,
  kInputLeft = 5,
  kInputRight = 6,
  kInputActionCount = 7,
};

// A simulated mouse position or wheel value that is not given.
inline constexpr int32_t kNoVirtualValue = -1000;

// Values the update keeps from the last update to find edges. They are
// never reset by ResetInputState, so a key held across a reset shows no
// new edge.
struct InputMemory {
  uint8_t ctrl = 0, shift = 0, print = 0, enter = 0, winKey = 0, esc = 0;
  uint8_t rawConfirm = 0, rawCancel = 0, rawSub = 0, rawButton11 = 0;
  uint8_t confirm = 0, cancel = 0, sub = 0, button11 = 0;
  uint8_t up = 0, down = 0, left = 0, right = 0;
  // F2, F3, F4, F5, F6, F7, F9, F8, F10, F11, F12.
  std::array<uint8_t, 11> functionKeys{};
  int32_t dir8 = 0;
  // Updates since the resolved eight-way direction last changed.
  int32_t repeatCounter = 0;
  // Whether the window was active in the last and the one before.
  uint8_t activeLast = 0, activeBeforeLast = 0;
};

struct InputState {
  uint8_t mouseLastLeft = 0, mouseLastRight = 0, mouseLastMiddle = 0;
  uint8_t upHeld = 0, downHeld = 0, leftHeld = 0, rightHeld = 0;
  uint8_t ctrlHeld = 0, shiftHeld = 0;
  uint8_t ctrlPressed = 0, shiftPressed = 0;
  uint8_t altHeld = 0;
  uint8_t upPressed = 0, downPressed = 0, leftPressed = 0, rightPressed = 0;
  // The resolved vertical and horizontal direction.
  uint8_t vertUp = 0, vertDown = 0, horzLeft = 0, horzRight = 0;
  // The resolved single direction; at most one is set.
  uint8_t dir4Up = 0, dir4Down = 0, dir4Left = 0, dir4Right = 0;
  uint8_t mouseLeftHeld = 0, mouseRightHeld = 0, mouseMiddleHeld = 0;
  uint8_t mouseLeftPressed = 0, mouseRightPressed = 0, mouseMiddlePressed = 0;
  // Game-screen pixels, clamped to the screen.
  int32_t mouseX = 0, mouseY = 0;
  // Direction codes as on a numeric pad (8 up, 2 down, 4 left, 6 right, 7 9
  // 1 3 the diagonals, 0 none): held eight-way and four-way, newly pressed,
  // and with key repeat.
  int32_t dir8 = 0, dir4 = 0, dirPressed = 0, dir4Repeat = 0, dir8Changed = 0, dir8Repeat = 0;
  int32_t wheel = 0;  // notches of this update
  int32_t mouseDx = 0, mouseDy = 0;
  int32_t vertCode = 0, vertPressed = 0, vertRepeat = 0, horzCode = 0, horzPressed = 0, horzRepeat = 0;
  // The action keys as the devices give them (also during replay playback).
  uint8_t rawConfirmHeld = 0, rawCancelHeld = 0, rawSubHeld = 0, rawButton11Held = 0;
  uint8_t rawConfirmPressed = 0, rawCancelPressed = 0, rawSubPressed = 0, rawButton11Pressed = 0;
  // The action keys as the game sees them (replayed during playback).
  uint8_t confirmHeld = 0, cancelHeld = 0, subHeld = 0, button11Held = 0;
  uint8_t confirmPressed = 0, cancelPressed = 0, subPressed = 0, button11Pressed = 0;
  uint8_t f2Held = 0, f2Pressed = 0, f3Held = 0, f3Pressed = 0, f4Held = 0, f4Pressed = 0;
  uint8_t f5Held = 0, f5Pressed = 0, f6Held = 0, f6Pressed = 0, f7Held = 0, f7Pressed = 0;
  uint8_t f9Held = 0, f9Pressed = 0, f8Held = 0, f8Pressed = 0, f10Held = 0, f10Pressed = 0;
  uint8_t f10Released = 0;
  uint8_t f11Held = 0, f11Pressed = 0, f12Held = 0, f12Pressed = 0;
  // PrintScreen, Scroll Lock or Pause.
  uint8_t printHeld = 0, printPressed = 0;
  int32_t prevMouseX = 0, prevMouseY = 0;
  // Drawing-area pixels before clamping and scaling.
  int32_t mouseRawX = 0, mouseRawY = 0;
  // By scan code: after permissions and simulated keys; as the platform
  // reports them (also while the window is inactive); keys of the last
  // update.
  std::array<uint8_t, 256> keys{};
  std::array<uint8_t, 256> rawKeys{};
  std::array<uint8_t, 256> prevKeys{};
  int32_t confirmRepeat = 0, cancelRepeat = 0;
  int32_t confirmHoldFrames = 0, cancelHoldFrames = 0;
  uint8_t enterHeld = 0, enterPressed = 0;
  int32_t padButtons = 0;  // the pad word (0 when the pad is not read)
  // Simulated input for the next update only.
  uint8_t virtualConfirm = 0, virtualCancel = 0, virtualSub = 0;
  uint8_t virtualUp = 0, virtualDown = 0, virtualLeft = 0, virtualRight = 0;
  std::array<uint8_t, 256> virtualKeys{};
  uint8_t virtualMouseLeft = 0, virtualMouseMiddle = 0, virtualMouseRight = 0;
  uint8_t virtualWheelSet = 0;
  int32_t virtualMouseX = kNoVirtualValue, virtualMouseY = kNoVirtualValue, virtualWheel = kNoVirtualValue;
  // Key-input permissions: per scan code; per action (InputAction) for
  // every reader and for the player's own steps; the mouse and the pad.
  std::array<uint8_t, 256> keyAllowed = AllAllowed<256>();
  std::array<uint8_t, kInputActionCount> actionAllowed = AllAllowed<kInputActionCount>();
  std::array<uint8_t, kInputActionCount> playerAllowed = AllAllowed<kInputActionCount>();
  uint8_t mouseAllowed = 1, padAllowed = 1;
  uint8_t escHeld = 0, escPressed = 0;
  // The pad's first hat may give directions (the frame loop clears it when
  // the hat is not centred as it starts).
  uint8_t padHatUsable = 1;
  uint8_t winKeyHeld = 0, winKeyPressed = 0;
  PlatformJoypadDirectInputState padState;
  PlatformJoypadXInputState xinputState;
  uint8_t virtualEnter = 0;  // the simulated Enter key of this update
  // Hat 0 in hundredths of a degree (-1 centred): as read, the last straight
  // reading, and with diagonals resolved to one straight direction.
  int32_t hatRaw = -1, hatLastStraight = -1, hatResolved = -1;
  int32_t leftStickX = 0, leftStickY = 0;  // -1000..1000
  int32_t rightStickX = 0, rightStickY = 0;
  int32_t leftTrigger = 0, rightTrigger = 0;  // 0..1000, -1 when the pad has none
  int32_t axisZ = 0;
  int32_t rawAxisX = 0, rawAxisY = 0, rawAxisRx = 0, rawAxisRy = 0, rawAxisRz = 0;
  uint8_t deadZonePending = 1;

  InputMemory memory;

  // One update: devices, permissions and simulated input into the record.
  void Update();

 private:
  template <size_t N>
  static constexpr std::array<uint8_t, N> AllAllowed() {
    std::array<uint8_t, N> a{};
    for (auto& v : a) v = 1;
    return a;
  }
};

extern InputState gInput;

// The reset of the outer loop: clears the per-run values and simulated
// input, allows every key again (the memory of the last update stays).
void ResetInputState();

// Key-input permissions as a save carries them (Game_System's
// keyInputPermissions, 272 bytes): confirm, cancel, sub, down, left, right,
// up (each allowed, then player use), the 256 scan codes, the mouse, the
// pad. The save command copies them out; a live load copies the actions and
// the scan codes back.
void CaptureInputPermissions(Game_System& system);
void RestoreInputPermissions(const Game_System& system);

// The mouse pointer as the system variables see it: the position in
// game-screen pixels (axis 0 x, 1 y); moving it on one axis moves the
// platform pointer (times the pixel scale) and stores the value.
int32_t MousePosition(int32_t axis);
void MoveMousePointer(int32_t axis, int32_t value);
// The pointer is shown while the window is inactive, else as the live
// Game_System's mouseVisible says.
void ApplyMousePointerVisibility();

// ---------------------------------------------------------------------------
// Key slots (0 confirm, 1 cancel, 2 sub) of a Game_System; null = the live
// gGameSystem.

// Keyboard codes 100..355, pad codes 301..320. An invalid code changes
// nothing (reported in test play); a key another slot holds is swapped
// with this slot's.
void SetKeyAssignment(int32_t code, int32_t slot, bool keyboard, Game_System* target = nullptr);
// The keyboard code, or the pad code 301..315 of the slot's bit (else 0).
int32_t GetKeyAssignment(int32_t slot, bool keyboard, Game_System* target = nullptr);
// The display name of the key assigned to a slot of the live state.
std::string KeyAssignmentName(int32_t slot, bool keyboard);
// The display name of a keyboard key by scan code ("???" when unnamed).
std::string KeyDisplayName(int32_t scanCode);

// The key scanning of the key-input commands (codes as event data names
// them, 0 for none). `lastKey` holds a scan code, `lastButton` a pad code;
// both belong to the calling interpreter.
int32_t ScanKeyboardKey(bool remember, bool newOnly, int32_t* lastKey, int32_t code);
int32_t ScanPadButton(bool remember, bool waiting, int32_t* lastButton, int32_t code);
// The pad code of the lowest button held (0x10 -> 301 ... 0x40000 -> 315),
// 0 when none.
int32_t FirstPadButtonCode(int32_t padWord);
