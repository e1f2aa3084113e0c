// The input state's update: the order of the steps, the pad with its
// triggers and hat, the keyboard table with permissions and simulated keys,
// the modifier and function keys, and the reset of the outer loop.
#include "input/input_state.h"

#include <algorithm>

#include "input/input_steps.h"
#include "input/replay_log.h"
#include "platform/platform.h"
#include "state/game_system.h"

InputState gInput;

namespace {

// Pad word bits the XInput triggers add (buttons 11 and 12).
constexpr int32_t kLeftTriggerBit = 0x4000;
constexpr int32_t kRightTriggerBit = 0x8000;
constexpr int32_t kTriggerPressedByte = 10;
constexpr double kPadDeadZone = 0.15;
// The pad number of pad 1, and of pad 1 with the keyboard.
constexpr int32_t kPad1 = 1;
constexpr int32_t kPad1WithKeyboard = 4097;
// DirectInput button bytes of the triggers.
constexpr int kLeftTriggerButton = 6;
constexpr int kRightTriggerButton = 7;

// Scan codes.
constexpr int kKeyEsc = 1;
constexpr int kKeyEnter = 28;
constexpr int kKeyLeftCtrl = 29;
constexpr int kKeyLeftShift = 42;
constexpr int kKeyRightShift = 54;
constexpr int kKeyLeftAlt = 56;
constexpr int kKeyScrollLock = 70;
constexpr int kKeyRightCtrl = 157;
constexpr int kKeyPrintScreen = 183;
constexpr int kKeyRightAlt = 184;
constexpr int kKeyPause = 197;
constexpr int kKeyLeftWindows = 219;
constexpr int kKeyRightWindows = 220;
// F2, F3, F4, F5, F6, F7, F9, F8, F10, F11, F12, in the record's order.
constexpr int kFunctionKeyCodes[11] = {60, 61, 62, 63, 64, 65, 67, 66, 68, 87, 88};

// Reads the pad buttons and the DirectInput record; true when the pad was
// read through XInput.
bool ReadPadButtons(InputState& in, bool padRead) {
  in.padButtons = 0;
  if (!padRead) {
    in.padState = PlatformJoypadDirectInputState{};
    in.padState.pov[0] = -1;
    return false;
  }
  in.padButtons = PlatformGetJoypadButtons(kPad1);
  PlatformGetJoypadDirectInputState(kPad1, &in.padState);
  const bool xinput = PlatformGetJoypadXInputState(kPad1, &in.xinputState) == 0;
  if (xinput) {
    if (in.xinputState.leftTrigger >= kTriggerPressedByte) in.padButtons |= kLeftTriggerBit;
    if (in.xinputState.rightTrigger >= kTriggerPressedByte) in.padButtons |= kRightTriggerBit;
  }
  PlatformGetJoypadDirectInputState(kPad1, &in.padState);
  if (in.padState.pov[0] == -1) in.padHatUsable = 1;
  return xinput;
}

// Sticks, Z axis and triggers. The right stick and the triggers of a pad
// that is not read through XInput depend on its kind.
void ReadAnalogValues(InputState& in, bool padRead, bool xinput) {
  if (!padRead) {
    in.leftStickX = in.leftStickY = in.rightStickX = in.rightStickY = 0;
    in.axisZ = 0;
    in.leftTrigger = in.rightTrigger = -1;
    return;
  }
  PlatformJoypadDirectInputState s;
  PlatformGetJoypadDirectInputState(kPad1, &s);
  in.leftStickX = s.x;
  in.leftStickY = s.y;
  in.rightStickX = s.rx;
  in.rightStickY = s.ry;
  in.axisZ = s.z;
  in.rawAxisX = s.x;
  in.rawAxisY = s.y;
  in.rawAxisRx = s.rx;
  in.rawAxisRy = s.ry;
  in.rawAxisRz = s.rz;
  if (xinput) {
    in.leftTrigger = in.xinputState.leftTrigger * 1000 / 255;
    in.rightTrigger = in.xinputState.rightTrigger * 1000 / 255;
    return;
  }
  in.leftTrigger = in.rightTrigger = -1;
  if (gGameSystem.padStandardMapping < 1) return;
  const bool leftButton = in.padState.buttons[kLeftTriggerButton] != 0;
  const bool rightButton = in.padState.buttons[kRightTriggerButton] != 0;
  const int32_t type = PlatformGetJoypadType(kPad1WithKeyboard);
  if (type >= kPlatformPadJoyConL && type <= kPlatformPadSwitchOther) {
    in.leftTrigger = leftButton ? 1000 : 0;
    in.rightTrigger = rightButton ? 1000 : 0;
    return;
  }
  in.rightStickX = s.z;
  in.rightStickY = s.rz;
  if (type >= kPlatformPadDualShock3 && type <= kPlatformPadDualSense) {
    in.leftTrigger = (s.rx + 1000) / 2;
    in.rightTrigger = (s.ry + 1000) / 2;
  } else {
    in.leftTrigger = s.rx;
    in.rightTrigger = s.ry;
    // A trigger that reads as a button only.
    if (leftButton && in.leftTrigger == 0) in.leftTrigger = 1000;
    if (rightButton && in.rightTrigger == 0) in.rightTrigger = 1000;
  }
  if (!leftButton) in.leftTrigger = 0;
  if (!rightButton) in.rightTrigger = 0;
}

// A diagonal reading resolves to the neighbouring straight direction that
// differs from the last straight one (the vertical neighbour by default).
int32_t ResolveHatDiagonal(int32_t hat, int32_t lastStraight) {
  switch (hat) {
    case 4500: return lastStraight == 0 ? 9000 : 0;
    case 13500:
      if (lastStraight == 9000) return 18000;
      if (lastStraight == 18000) return 9000;
      return 18000;
    case 22500: return lastStraight == 18000 ? 27000 : 18000;
    case 31500:
      if (lastStraight == 27000) return 0;
      if (lastStraight == 0) return 27000;
      return 0;
    default: return -2;
  }
}

void ReadHat(InputState& in, bool padRead) {
  if (!padRead) {
    in.padState.pov[0] = -1;
    in.hatRaw = in.hatLastStraight = in.hatResolved = -1;
    return;
  }
  const int32_t h = in.padState.pov[0];
  in.hatRaw = h;
  if (h == 0 || h == 9000 || h == 18000 || h == 27000) {
    in.hatLastStraight = h;
    in.hatResolved = h;
    return;
  }
  const int32_t resolved = ResolveHatDiagonal(h, in.hatLastStraight);
  if (resolved != -2) in.hatResolved = resolved;
}

void CombineKeyboard(InputState& in) {
  for (size_t c = 0; c < in.keys.size(); ++c) {
    in.keys[c] = ((in.keys[c] && in.keyAllowed[c]) || in.virtualKeys[c]) ? 1 : 0;
  }
  in.virtualEnter = in.virtualKeys[kKeyEnter];
}

void ReadModifiers(InputState& in, bool active) {
  InputMemory& m = in.memory;
  const auto& k = in.keys;
  in.ctrlHeld = active && (k[kKeyRightCtrl] || k[kKeyLeftCtrl]) ? 1 : 0;
  in.shiftHeld = active && (k[kKeyLeftShift] || k[kKeyRightShift]) ? 1 : 0;
  in.printHeld = active && (k[kKeyPrintScreen] || k[kKeyScrollLock] || k[kKeyPause]) ? 1 : 0;
  in.ctrlPressed = Edge(in.ctrlHeld, m.ctrl);
  in.shiftPressed = Edge(in.shiftHeld, m.shift);
  in.printPressed = Edge(in.printHeld, m.print);
  in.altHeld = active && (k[kKeyLeftAlt] || k[kKeyRightAlt]) ? 1 : 0;
  in.enterHeld = k[kKeyEnter] ? 1 : 0;
  in.enterPressed = Edge(in.enterHeld, m.enter);
  in.winKeyHeld = in.rawKeys[kKeyLeftWindows] || in.rawKeys[kKeyRightWindows] ? 1 : 0;
  in.winKeyPressed = Edge(in.winKeyHeld, m.winKey);
}

void ReadFunctionKeys(InputState& in, bool active) {
  uint8_t* held[11] = {&in.f2Held, &in.f3Held, &in.f4Held,  &in.f5Held,  &in.f6Held, &in.f7Held,
                       &in.f9Held, &in.f8Held, &in.f10Held, &in.f11Held, &in.f12Held};
  uint8_t* pressed[11] = {&in.f2Pressed, &in.f3Pressed, &in.f4Pressed,  &in.f5Pressed,  &in.f6Pressed, &in.f7Pressed,
                          &in.f9Pressed, &in.f8Pressed, &in.f10Pressed, &in.f11Pressed, &in.f12Pressed};
  constexpr int kF10 = 8;
  const uint8_t f10Before = in.memory.functionKeys[kF10];
  for (int i = 0; i < 11; ++i) {
    *held[i] = active && in.keys[static_cast<size_t>(kFunctionKeyCodes[i])] == 1 ? 1 : 0;
    *pressed[i] = Edge(*held[i], in.memory.functionKeys[static_cast<size_t>(i)]);
  }
  in.f10Released = f10Before && !in.f10Held ? 1 : 0;
}

void ClearVirtualInput(InputState& in) {
  in.virtualConfirm = in.virtualCancel = in.virtualSub = 0;
  in.virtualUp = in.virtualDown = in.virtualLeft = in.virtualRight = 0;
  in.virtualKeys.fill(0);
  in.virtualMouseLeft = in.virtualMouseMiddle = in.virtualMouseRight = 0;
  in.virtualWheelSet = 0;
  in.virtualMouseX = in.virtualMouseY = in.virtualWheel = kNoVirtualValue;
}

// Set while an update runs. Playback can report an error (the end of the
// data, a seed that differs), and the error box waits with updates of its
// own: those read the devices instead of playing further frames, so the box
// can be answered and the report does not repeat itself without end.
bool gUpdateRunning = false;

}  // namespace

void InputState::Update() {
  InputState& in = *this;
  // Replay data that has ended: the frame loop ends playback next.
  if (gReplayPlaying && gReplayEnded) return;

  in.upHeld = in.downHeld = in.leftHeld = in.rightHeld = 0;
  in.ctrlHeld = in.shiftHeld = in.escHeld = 0;
  InputSettings settings;
  settings.active = PlatformIsWindowActive() != 0;
  if (in.deadZonePending) {
    PlatformSetJoypadDeadZone(kPad1, kPadDeadZone);
    in.deadZonePending = 0;
  }
  settings.hatDirections = gGameSystem.povDirectionInput != 0;
  settings.stickDirections = gGameSystem.leftStickDirectionInput != 0;

  const bool padRead = settings.active && in.padAllowed;
  const bool xinput = ReadPadButtons(in, padRead);

  in.prevKeys = in.keys;
  in.keys.fill(0);
  PlatformGetKeyboardState(in.rawKeys.data());
  if (settings.active) PlatformGetKeyboardState(in.keys.data());

  ReadAnalogValues(in, padRead, xinput);
  ReadHat(in, padRead);
  CombineKeyboard(in);

  const StickReading stick = ReadStick(in.leftStickX, in.leftStickY);
  in.dir8 = in.dir4 = 0;

  if (gReplayPlaying && !gUpdateRunning) {
    gUpdateRunning = true;
    PlayReplayFrameInto(in);
    gUpdateRunning = false;
  } else {
    ReadDirections(in, settings, stick);
    ReadMouse(in, settings.active);
    ReadModifiers(in, settings.active);
    ReadActionKeys(in);
    in.escHeld = in.keys[kKeyEsc];
    in.escPressed = Edge(in.escHeld, in.memory.esc);
    if (!gReplayPlaying) RecordReplayFrame(in);
  }
  ResolveDirectionsAndRepeat(in);
  ReadFunctionKeys(in, settings.active);
  ClearVirtualInput(in);

  in.memory.activeBeforeLast = in.memory.activeLast;
  in.memory.activeLast = settings.active ? 1 : 0;
}

void ResetInputState() {
  InputState& in = gInput;
  in.wheel = in.mouseDx = in.mouseDy = in.prevMouseX = in.prevMouseY = 0;
  in.confirmRepeat = in.cancelRepeat = in.confirmHoldFrames = in.cancelHoldFrames = 0;
  in.vertUp = in.vertDown = in.horzLeft = in.horzRight = 0;
  in.keys.fill(0);
  in.prevKeys.fill(0);
  in.printHeld = in.printPressed = 0;
  in.padButtons = 0;
  ClearVirtualInput(in);
  in.escHeld = in.escPressed = 0;
  in.leftStickX = in.leftStickY = in.rightStickX = in.rightStickY = 0;
  in.leftTrigger = 0;
  in.axisZ = 0;
  in.rawAxisX = in.rawAxisY = in.rawAxisRx = in.rawAxisRy = in.rawAxisRz = 0;
  in.keyAllowed.fill(1);
  in.actionAllowed.fill(1);
  in.playerAllowed.fill(1);
  in.mouseAllowed = in.padAllowed = 1;
  in.padHatUsable = 1;
  in.hatRaw = in.hatLastStraight = in.hatResolved = -1;
}
