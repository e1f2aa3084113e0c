// The key-input commands: reading an input source into a variable, at once
// or by waiting for a press (123), simulating input for the next update
// (125), and the key-input permissions (126).
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <utility>

#include "data/game_data/command_code.h"
#include "data/game_data/game_pi.h"
#include "input/input_state.h"
#include "interpreter/commands/command_families.h"
#include "interpreter/interpreter_run.h"
#include "platform/window/window.h"
#include "state/game_interpreter.h"
#include "state/game_system.h"
#include "state/shell_values.h"

namespace {

// Option word of the key-input command.
constexpr int32_t kWaitBit = 0x80;
// When this bit is set and the command has a fourth argument, that argument is read as a value
// into keyInputOption, which is passed to the keyboard and pad scans.
constexpr int32_t kSingleCodeBit = 0x1000;
// The mode is bits 8 to 11 of the option word, read as (option >> 8) & 0xF; the low four bits
// choose the kind within the mode.
enum KeyInputMode { kBasicKeys = 0, kKeyboard = 1, kPadButtons = 2, kMouse = 3, kAnalog = 4, kHat = 5, kTouch = 6 };

// Codes stored for the basic keys and the mouse buttons.
constexpr int32_t kConfirmCode = 10;
constexpr int32_t kCancelCode = 11;
constexpr int32_t kSubCode = 12;
constexpr int32_t kMouseLeftCode = 20;
constexpr int32_t kMouseRightCode = 21;
constexpr int32_t kMouseMiddleCode = 22;

// Codes 100 to 355 cover 256 scan codes, which become indexes 0 to 255 into virtualKeys and
// keyAllowed through ScanCodeOf.
constexpr int32_t kFirstKeyboardCode = 100;
constexpr int32_t kLastKeyboardCode = 355;

// Returns the top four bits of the word, shifted unsigned so that a negative word gives 8 to 15
// and not a sign-extended value; for example 0x10000005 gives 1. Groups above 2 match no case in
// SimulateInput or KeyInputPermission.
int32_t Group(int32_t word) { return static_cast<int32_t>(static_cast<uint32_t>(word) >> 28); }

// A keyboard code from event data as a scan code, clamped into 100..355.
size_t ScanCodeOf(int32_t code) {
  // For example, 50 clamps to 100 and gives index 0, and 400 clamps to 355 and gives 255.
  return static_cast<size_t>(std::clamp(code, kFirstKeyboardCode, kLastKeyboardCode) - kFirstKeyboardCode);
}

// Angle in tenths of a degree (right 0, down 900, left 1800, up 2700; 0
// when the stick rests) and distance of a stick.
int32_t StickAngle(int32_t x, int32_t y) {
  // A resting stick returns 0, the same value as a push to the right.
  if (x == 0 && y == 0) return 0;
  // atan2(x, -y) is zero straight up and grows clockwise, and the offset of 2700 moves zero to the
  // right. Right (1,0) gives 900+2700, which is 0 after the modulo; down (0,1) gives 1800+2700,
  // which is 900; left (-1,0) gives -900+2700=1800. The result of a is truncated toward zero, so
  // the sum stays at 900 or more and the modulo never goes negative.
  const double a = std::atan2(static_cast<double>(x), static_cast<double>(-y)) * 1800.0 / kGamePi;
  return (2700 + static_cast<int32_t>(a)) % 3600;
}
int32_t StickDistance(int32_t x, int32_t y) {
  // The squares are taken in double so that large axis values cannot overflow int32; the root is
  // truncated, so (3,4) gives 5.
  return static_cast<int32_t>(std::sqrt(static_cast<double>(x) * x + static_cast<double>(y) * y));
}

// Kinds 1 to 14 each read one value; any other kind gives 0. Each stick reports Y before X.
int32_t AnalogCode(int32_t kind) {
  const InputState& in = gInput;
  switch (kind) {
    case 1: return in.leftStickY;
    case 2: return in.leftStickX;
    case 3: return StickAngle(in.leftStickX, in.leftStickY);
    case 4: return StickDistance(in.leftStickX, in.leftStickY);
    case 5: return in.rightStickY;
    case 6: return in.rightStickX;
    case 7: return StickAngle(in.rightStickX, in.rightStickY);
    case 8: return StickDistance(in.rightStickX, in.rightStickY);
    case 9: return in.leftTrigger;
    case 10: return in.rightTrigger;
    case 11: return in.axisZ;
    case 12: return in.rawAxisRx;
    case 13: return in.rawAxisRy;
    case 14: return in.rawAxisRz;
    default: return 0;
  }
}

int32_t HatCode(int32_t kind) {
  const int32_t h = gInput.hatRaw;
  // A raw value of -1 gives 0 for every kind.
  if (h == -1) return 0;
  // The ranges overlap at the diagonals, so 4500 counts as both up and right, and kinds 3 to 6
  // each report their axis for a diagonal. The codes follow a numeric keypad: 8 up, 2 down, 4
  // left, 6 right.
  const bool up = h <= 4500 || h >= 31500;
  const bool down = h >= 13500 && h <= 22500;
  const bool left = h >= 22500 && h <= 31500;
  const bool right = h >= 4500 && h <= 13500;
  switch (kind) {
    case 1:
      // Kind 1 reads the resolved value and knows only the four straight positions; any other
      // value gives 0.
      switch (gInput.hatResolved) {
        case 0: return 8;
        case 9000: return 6;
        case 18000: return 2;
        case 27000: return 4;
        default: return 0;
      }
    case 2:
      // Kind 2 accepts only the eight exact raw values, so an angle between them gives 0.
      switch (h) {
        case 0: return 8;
        case 4500: return 9;
        case 9000: return 6;
        case 13500: return 3;
        case 18000: return 2;
        case 22500: return 1;
        case 27000: return 4;
        case 31500: return 7;
        default: return 0;
      }
    case 3: return up ? 8 : 0;
    case 4: return down ? 2 : 0;
    case 5: return left ? 4 : 0;
    case 6: return right ? 6 : 0;
    // Kind 7 prefers down over up and kind 8 prefers left over right, for the raw values where
    // both hold, such as 22500.
    case 7: return down ? 2 : up ? 8 : 0;
    case 8: return left ? 4 : right ? 6 : 0;
    default: return 0;
  }
}

int32_t TouchCode(Game_Interpreter& in, const EventCommand& command, int32_t kind) {
  // Argument 3 of the key-input command, read as a value, picks the touch point.
  const int32_t n = in.ReadValue(ArgOf(command, 3));
  int32_t x = 0, y = 0, id = 0;
  // Returns -1 when fewer than n+1 points are down or the platform call fails.
  if (PlatformGetTouchCount() <= n || PlatformGetTouchPoint(n, &x, &y, &id) != 0) return -1;
  // The scale falls back to 1 so the division never divides by zero. With x=1300, scale 2 and
  // width 1280, x becomes 650 and is clamped to 640.
  const int32_t scale = gPixelScale > 0 ? gPixelScale : 1;
  switch (kind) {
    case 1: return std::clamp(x / scale, 0, gScreenWidth / scale);
    case 2: return std::clamp(y / scale, 0, gScreenHeight / scale);
    // std::abs(INT32_MIN) would overflow, so that id is mapped to INT32_MAX.
    case 3: return id == INT32_MIN ? INT32_MAX : std::abs(id);
    default: return 0;
  }
}

int32_t MouseButtonCode(int32_t option, bool waiting) {
  const InputState& in = gInput;
  // While waiting, a new press is needed; otherwise a held button counts. Left is checked first,
  // so it wins when several buttons qualify.
  if ((option & 0x10) && (waiting ? in.mouseLeftPressed : in.mouseLeftHeld)) return kMouseLeftCode;
  if ((option & 0x20) && (waiting ? in.mouseRightPressed : in.mouseRightHeld)) return kMouseRightCode;
  if ((option & 0x40) && (waiting ? in.mouseMiddlePressed : in.mouseMiddleHeld)) return kMouseMiddleCode;
  return 0;
}

// One direction key: held, or when waiting newly pressed or repeating with
// the four-way pressed value.
int32_t DirectionKeyCode(uint8_t held, uint8_t pressed, bool waiting, int32_t code) {
  // While waiting, the key counts when newly pressed, or when held while the four-way repeat value
  // is nonzero.
  if (waiting) return (held && gInput.dir4Repeat != 0) || pressed ? code : 0;
  return held ? code : 0;
}

int32_t BasicKeyCode(int32_t option, bool waiting) {
  const InputState& in = gInput;
  // Confirm, cancel and sub are checked before the direction kind, each only when its bit is set;
  // the first match wins, and the low four bits are used only when none of them matches.
  if ((option & 0x10) && (waiting ? in.confirmPressed : in.confirmHeld)) return kConfirmCode;
  if ((option & 0x20) && (waiting ? in.cancelPressed : in.cancelHeld)) return kCancelCode;
  if ((option & 0x40) && (waiting ? in.subPressed : in.subHeld)) return kSubCode;
  switch (option & 0xF) {
    case 1: return waiting ? in.dir4Repeat : in.dir4;
    case 2: return waiting ? in.dir8Repeat : in.dir8;
    case 3: return DirectionKeyCode(in.upHeld, in.upPressed, waiting, 8);
    case 4: return DirectionKeyCode(in.downHeld, in.downPressed, waiting, 2);
    case 5: return DirectionKeyCode(in.leftHeld, in.leftPressed, waiting, 4);
    case 6: return DirectionKeyCode(in.rightHeld, in.rightPressed, waiting, 6);
    case 7: return waiting ? in.vertRepeat : in.vertCode;
    case 8: return waiting ? in.horzRepeat : in.horzCode;
    default: return 0;
  }
}

}  // namespace

uint8_t KeyInput(Game_Interpreter& in) {
  const int32_t option = in.Arg(2);
  // Cleared on every run so that a value from an earlier command is never used.
  in.keyInputOption = 0;
  if ((option & kSingleCodeBit) && in.currentCommand != nullptr && in.currentCommand->args.size() >= 4) {
    in.keyInputOption = in.ReadValue(in.Arg(3));
  }
  // Without the wait bit, the value is read and stored at once by the same command.
  if (!(option & kWaitBit)) {
    WaitForKeyInput(in);
    return 1;
  }
  // keyWait stays set until WaitForKeyInput finds a nonzero code and clears it.
  in.keyWait = 1;
  const int32_t mode = (option >> 8) & 0xF;
  // What is held as the wait starts does not count as a new press.
  if (mode == kKeyboard) ScanKeyboardKey(true, false, &in.lastKeyCode, -1);
  // The pad button held now is recorded in the same way as the keyboard key above it.
  if (mode == kPadButtons) in.lastPadCode = FirstPadButtonCode(gInput.padButtons);
  return 1;
}

void WaitForKeyInput(Game_Interpreter& in) {
  // On a load abort, or when the keyboard input result is 1, keyWaitMode is cleared and nothing is
  // stored.
  if (gLoadAbort != 0 || gGameSystem.keyboardInputResult == 1) {
    in.keyWaitMode = 0;
    return;
  }
  const bool waiting = in.keyWait != 0;
  // While waiting, the key-input command has finished and the line moved on.
  const int32_t at = waiting ? in.line - 1 : in.line;
  // A line outside the list returns without touching keyWait, so a pending wait stays pending.
  if (in.commandList == nullptr || at < 0 || static_cast<size_t>(at) >= in.commandList->size()) return;
  const EventCommand& command = (*in.commandList)[static_cast<size_t>(at)];
  const int32_t option = ArgOf(command, 2);
  const int32_t kind = option & 0xF;
  int32_t code = 0;
  switch ((option >> 8) & 0xF) {
    case kBasicKeys: code = BasicKeyCode(option, waiting); break;
    case kKeyboard: code = ScanKeyboardKey(false, waiting, &in.lastKeyCode, in.keyInputOption); break;
    case kPadButtons: code = ScanPadButton(false, waiting, &in.lastPadCode, in.keyInputOption); break;
    case kMouse:
      switch (kind) {
        case 0: code = MouseButtonCode(option, waiting); break;
        case 1: code = gInput.mouseX; break;
        case 2: code = gInput.mouseY; break;
        case 3: code = gInput.wheel; break;
        default: break;
      }
      break;
    case kAnalog: code = AnalogCode(kind); break;
    case kHat: code = HatCode(kind); break;
    case kTouch: code = TouchCode(in, command, kind); break;
    default: break;
  }
  // An immediate read stores the value even when it is 0. A wait ends only on a nonzero code, so a
  // mouse at 0 or a resting stick keeps it going, while a failed touch read (-1) ends it.
  if (!waiting) {
    in.SetNumber(ArgOf(command, 1), code);
  } else if (code != 0) {
    in.SetNumber(ArgOf(command, 1), code);
    in.keyWait = 0;
  }
}

void SimulateInput(Game_Interpreter& in) {
  InputState& input = gInput;
  // The group sits in the top four bits of argument 1 and the flags in the low bits.
  const int32_t word = in.Arg(1);
  switch (Group(word)) {
    case 0:
      // These flags are only ever set to 1 here and never cleared.
      if (word & 0x01) input.virtualConfirm = 1;
      if (word & 0x02) input.virtualCancel = 1;
      if (word & 0x04) input.virtualSub = 1;
      if (word & 0x10) input.virtualDown = 1;
      if (word & 0x20) input.virtualLeft = 1;
      if (word & 0x40) input.virtualRight = 1;
      if (word & 0x80) input.virtualUp = 1;
      break;
    case 1: input.virtualKeys[ScanCodeOf(in.ReadValue(in.Arg(2)))] = 1; break;
    case 2:
      if (word & 0x01) input.virtualMouseLeft = 1;
      if (word & 0x02) input.virtualMouseRight = 1;
      if (word & 0x04) input.virtualMouseMiddle = 1;
      // Bit 0x08 reads arguments 2 and 3 as X and Y. Bit 0x10 also reads argument 2, so with both
      // bits set the wheel gets the same value as X.
      if (word & 0x08) {
        input.virtualMouseX = in.ReadValue(in.Arg(2));
        input.virtualMouseY = in.ReadValue(in.Arg(3));
      }
      if (word & 0x10) {
        input.virtualWheelSet = 1;
        input.virtualWheel = in.ReadValue(in.Arg(2));
      }
      break;
    default: break;
  }
}

void KeyInputPermission(Game_Interpreter& in) {
  InputState& input = gInput;
  const int32_t word = in.Arg(1);
  switch (Group(word)) {
    case 0: {
      // 0 events and the player, 1 events only, 2 or 3 nobody.
      const int32_t state = (word >> 8) & 3;
      const uint8_t allowed = state < 2 ? 1 : 0;
      const uint8_t player = state == 0 ? 1 : 0;
      // Uses the same bit layout as group 0 of SimulateInput, so one word names the same keys in
      // both commands.
      constexpr std::pair<int32_t, InputAction> kKeys[] = {
          {0x01, kInputConfirm}, {0x02, kInputCancel}, {0x04, kInputSub}, {0x10, kInputDown},
          {0x20, kInputLeft},    {0x40, kInputRight},  {0x80, kInputUp}};
      for (const auto& [bit, action] : kKeys) {
        if (!(word & bit)) continue;
        input.actionAllowed[action] = allowed;
        input.playerAllowed[action] = player;
      }
      break;
    }
    case 1: {
      // In group 1, a set bit 0x100 forbids input and a clear bit allows it.
      const uint8_t allowed = (word & 0x100) ? 0 : 1;
      const int32_t kind = word & 0xF;
      if (kind == 0) {
        // A literal -1, tested before it is read as a value, sets every key; any other operand is
        // read and clamped to one scan code.
        if (in.Arg(2) == -1) {
          input.keyAllowed.fill(allowed);
        } else {
          input.keyAllowed[ScanCodeOf(in.ReadValue(in.Arg(2)))] = allowed;
        }
      } else if (kind == 1) {
        input.mouseAllowed = allowed;
      } else if (kind == 2) {
        input.padAllowed = allowed;
      } else if (kind == 3) {
        // Kind 3 sets keys, mouse and pad together; kinds above 3 change nothing.
        input.keyAllowed.fill(allowed);
        input.mouseAllowed = allowed;
        input.padAllowed = allowed;
      }
      break;
    }
    default: break;
  }
}

CommandResult RunInputCommand(Game_Interpreter& in, int32_t code, CommandResult kind) {
  switch (code) {
    // KeyInput returns 1 on every path, so this always gives Done.
    case CmdKeyInput: return KeyInput(in) ? CommandResult::Done : CommandResult::NotDone;
    case CmdSimulateInput: SimulateInput(in); break;
    case CmdKeyInputPermission: KeyInputPermission(in); break;
    default: break;
  }
  // Codes 125 and 126, and any code not listed, return the kind passed in, unchanged.
  return kind;
}
