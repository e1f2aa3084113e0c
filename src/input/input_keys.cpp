// The key slots of Game_System (confirm, cancel, sub) with their swap, the
// display names of keys, and the key scanning of the key-input commands.
#include <array>
#include <string>

#include "catalogue/message_catalogue.h"
#include "data/error_report.h"
#include "input/input_state.h"
#include "state/game_system.h"
#include "state/shell_values.h"

namespace {

// Three slots in the order confirm, cancel, sub; KeyboardSlots and PadSlots return their fields in
// that same order, so a slot index names the same action in both.
constexpr int32_t kSlotCount = 3;
// Keyboard codes are scan codes plus 100, so code 128 stands for scan 28.
constexpr int32_t kFirstKeyboardCode = 100;
constexpr int32_t kLastKeyboardCode = 355;
// Pad code 301 is the bit 0x10, and each later code is the next higher bit, so 303 is 0x40.
constexpr int32_t kFirstPadCode = 301;
// Only codes up to 315 read back from a slot or get scanned. Of 316..320, a slot gives 0 back,
// except 318 and 319, whose bits read back as 307 and 310.
constexpr int32_t kLastReadablePadCode = 315;
constexpr int32_t kLastPadCode = 320;
constexpr int32_t kFirstPadBit = 0x10;

constexpr const char* kKeyboardRangeError = "ERROR:キー設定(キーボード)で範囲外(100～355外)の値を与えました";
constexpr const char* kPadRangeError = "ERROR:キー設定(パッド)で範囲外(301～314外)の値を与えました";

std::array<int32_t*, kSlotCount> KeyboardSlots(Game_System& s) {
  return {&s.confirmKeyCode, &s.cancelKeyCode, &s.subKeyCode};
}
std::array<int32_t*, kSlotCount> PadSlots(Game_System& s) {
  return {&s.confirmPadBits, &s.cancelPadBits, &s.subPadBits};
}

// The pad-word bit a pad code sets; 0 for a code outside 301..320. Codes
// 318 and 319 name the bits of 307 and 310.
int32_t PadBitOfCode(int32_t code) {
  // Codes 301..317 map straight to shifts, so 317 gives 0x10 << 16.
  if (code >= kFirstPadCode && code <= 317) return kFirstPadBit << (code - kFirstPadCode);
  if (code == 318) return 0x400;
  if (code == 319) return 0x2000;
  if (code == kLastPadCode) return kFirstPadBit << 18;
  return 0;
}

// The pad code 301..315 of exactly one readable bit, else 0.
int32_t PadCodeOfBit(int32_t bits) {
  // Tries k 0..14 for an exact match, so a word with two bits, such as 0x30, matches none and
  // gives 0.
  for (int32_t k = 0; k <= kLastReadablePadCode - kFirstPadCode; ++k) {
    if (bits == kFirstPadBit << k) return kFirstPadCode + k;
  }
  return 0;
}

// Scan codes the keyboard scan passes over: Esc, Backspace, Enter, the
// Shift keys, Space, Caps Lock and 112.
bool SkippedByScan(int32_t scan) {
  switch (scan) {
    case 1:
    case 14:
    case 28:
    case 42:
    case 54:
    case 57:
    case 58:
    case 112: return true;
    default: return false;
  }
}

}  // namespace

void SetKeyAssignment(int32_t code, int32_t slot, bool keyboard, Game_System* target) {
  // A null target writes the global system state.
  Game_System& s = target != nullptr ? *target : gGameSystem;
  int32_t value = 0;
  if (keyboard) {
    // Keyboard codes are stored as given; a code outside 100..355 leaves value 0.
    if (code >= kFirstKeyboardCode && code <= kLastKeyboardCode) value = code;
  } else {
    value = PadBitOfCode(code);
  }
  // An out-of-range code changes nothing; the error is reported only under test play.
  if (value == 0) {
    if (gTestPlay) ReportError(1, GetMessageText(keyboard ? kKeyboardRangeError : kPadRangeError), "", "");
    return;
  }
  // A bad slot returns silently, but only after the range check, so a bad code with a bad slot
  // still reports.
  if (slot < 0 || slot >= kSlotCount) return;
  auto slots = keyboard ? KeyboardSlots(s) : PadSlots(s);
  const int32_t old = *slots[static_cast<size_t>(slot)];
  // Keeps the three slots distinct by swapping: with confirm 128 and cancel 101, giving confirm
  // 101 moves 128 into cancel.
  for (int32_t other = 0; other < kSlotCount; ++other) {
    if (other != slot && *slots[static_cast<size_t>(other)] == value) *slots[static_cast<size_t>(other)] = old;
  }
  *slots[static_cast<size_t>(slot)] = value;
}

int32_t GetKeyAssignment(int32_t slot, bool keyboard, Game_System* target) {
  if (slot < 0 || slot >= kSlotCount) return 0;
  Game_System& s = target != nullptr ? *target : gGameSystem;
  if (keyboard) return *KeyboardSlots(s)[static_cast<size_t>(slot)];
  // A pad slot reads back as a code only when it holds exactly one bit of 301..315; otherwise it
  // reads 0.
  return PadCodeOfBit(*PadSlots(s)[static_cast<size_t>(slot)]);
}

std::string KeyAssignmentName(int32_t slot, bool keyboard) {
  if (slot < 0 || slot >= kSlotCount) return {};
  // The stored code minus 100 is the scan code that KeyDisplayName takes.
  if (keyboard) return KeyDisplayName(*KeyboardSlots(gGameSystem)[static_cast<size_t>(slot)] - kFirstKeyboardCode);
  const int32_t code = PadCodeOfBit(*PadSlots(gGameSystem)[static_cast<size_t>(slot)]);
  if (code == 0) return {};
  // The message key is the button number appended, so code 303 looks up the text for button 3.
  return GetMessageText("ボタン" + std::to_string(code - kFirstPadCode + 1));
}

std::string KeyDisplayName(int32_t scan) {
  static constexpr const char* kLetters1 = "QWERTYUIOP";
  static constexpr const char* kLetters2 = "ASDFGHJKL";
  static constexpr const char* kLetters3 = "ZXCVBNM";
  // Scans 2..10 are the digit row 1..9, so scan 2 gives "1"; scan 11 gives "0" below.
  if (scan >= 2 && scan <= 10) return std::string(1, static_cast<char>('0' + scan - 1));
  if (scan >= 16 && scan <= 25) return std::string(1, kLetters1[scan - 16]);
  if (scan >= 30 && scan <= 38) return std::string(1, kLetters2[scan - 30]);
  if (scan >= 44 && scan <= 50) return std::string(1, kLetters3[scan - 44]);
  // Scans 59..68 give F1..F10; F11 and F12 sit at 87 and 88.
  if (scan >= 59 && scan <= 68) return "F" + std::to_string(scan - 58);
  switch (scan) {
    case 1: return "ESC";
    case 11: return "0";
    case 12: return "-";
    case 14: return "BS";
    case 15: return "TAB";
    case 26: return "[";
    case 27: return "]";
    case 28: return "Enter";
    case 29: return GetMessageText("左Ctrl");
    case 39: return GetMessageText(";");
    case 42: return GetMessageText("左Shift");
    case 43: return "\\";
    case 51: return GetMessageText(",");
    case 52: return ".";
    case 53: return "/";
    case 54: return GetMessageText("右Shift");
    case 55: return "Num *";
    case 56: return GetMessageText("左Alt");
    case 57: return "SPACE";
    case 58: return "Caps";
    case 69: return "NumLock";
    case 70: return "Scroll";
    case 71: return "Num 7";
    case 72: return "Num 8";
    case 73: return "Num 9";
    case 74: return "Num -";
    case 75: return "Num 4";
    case 76: return "Num 5";
    case 77: return "Num 6";
    case 78: return "Num +";
    case 79: return "Num 1";
    case 80: return "Num 2";
    case 81: return "Num 3";
    case 82: return "Num 0";
    case 83: return "Num .";
    case 87: return "F11";
    case 88: return "F12";
    case 125: return "\\";
    case 144: return "^";
    case 145: return "@";
    case 146: return GetMessageText(":");
    case 156: return "Num Enter";
    case 157: return GetMessageText("右Ctrl");
    case 181: return "Num /";
    case 184: return GetMessageText("右Alt");
    case 197: return "Pause";
    case 199: return "HOME";
    case 200: return GetMessageText("↑");
    case 201: return "PageUp";
    case 203: return GetMessageText("←");
    case 205: return GetMessageText("→");
    case 207: return "END";
    case 208: return GetMessageText("↓");
    case 209: return "PageDown";
    case 211: return "DEL";
    default: return "???";
  }
}

int32_t ScanKeyboardKey(bool remember, bool newOnly, int32_t* lastKey, int32_t code) {
  int32_t scratch = 0;
  // With lastKey null the memory is a local, so nothing carries over to the next call.
  int32_t& last = lastKey != nullptr ? *lastKey : scratch;
  // A remember call starts with an empty memory, so within it only prevKeys filters keys out.
  if (remember) last = 0;
  const InputState& in = gInput;
  // A given code tests just that key and leaves the memory alone; the key must read exactly 1, not
  // just nonzero.
  if (code >= kFirstKeyboardCode && code <= kLastKeyboardCode) {
    return in.keys[static_cast<size_t>(code - kFirstKeyboardCode)] == 1 ? code : 0;
  }
  // Otherwise scans 2..146 in order and returns the lowest key that qualifies, as scan plus 100.
  for (int32_t scan = 2; scan <= 146; ++scan) {
    if (SkippedByScan(scan) || in.keys[static_cast<size_t>(scan)] != 1) continue;
    // Plain polling returns the first held key, even one held since before, and leaves the memory
    // untouched.
    if (!remember && !newOnly) return scan + kFirstKeyboardCode;
    // A key returned last time or held from before does not count.
    if (scan == last || in.prevKeys[static_cast<size_t>(scan)] != 0) continue;
    // Only a remember call keeps the key; a newOnly call clears the memory.
    last = remember ? scan : 0;
    return scan + kFirstKeyboardCode;
  }
  // Finding no key clears the memory too, so a key that was let go can be returned again.
  last = 0;
  return 0;
}

int32_t ScanPadButton(bool remember, bool waiting, int32_t* lastButton, int32_t code) {
  int32_t scratch = 0;
  int32_t& last = lastButton != nullptr ? *lastButton : scratch;
  // The memory survives the call only while remember or waiting is set.
  if (!remember && !waiting) last = 0;
  const int32_t word = gInput.padButtons;
  if (code >= kFirstPadCode && code <= kLastReadablePadCode) {
    if ((word & (kFirstPadBit << (code - kFirstPadCode))) != 0) {
      // A code equal to the memory gives 0 and keeps the memory, so a held button counts once.
      if (last == code) return 0;
      last = remember ? code : 0;
      return code;
    }
    last = 0;
    return 0;
  }
  // Code 300 and codes 316..320 are never read and always give 0.
  if (code == 300 || (code > kLastReadablePadCode && code <= kLastPadCode)) {
    last = 0;
    return 0;
  }
  // Any other code, 0 among them, takes the lowest pressed button of 301..315.
  const int32_t first = FirstPadButtonCode(word);
  if (first == 0) {
    last = 0;
    return 0;
  }
  // While remembered, the same first button gives 0 on later calls until no button is pressed,
  // which clears the memory.
  if (first == last) return 0;
  last = remember ? first : 0;
  return first;
}

int32_t FirstPadButtonCode(int32_t padWord) {
  // Tests bits from 0x10 upward, so a word of 0x30 gives 301.
  for (int32_t k = 0; k <= kLastReadablePadCode - kFirstPadCode; ++k) {
    if ((padWord & (kFirstPadBit << k)) != 0) return kFirstPadCode + k;
  }
  return 0;
}
