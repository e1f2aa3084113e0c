// The keys the game logic reads, made from the devices in each update: the
// four directions (left stick, arrow and numeric-pad keys, the pad's hat),
// confirm, cancel and sub (their key slots, fixed keys and the pad), the
// button-11 flag; their edges, hold counters and key repeat; the resolved
// direction codes; and the replay log, recorded from these flags and, during
// playback, played into them.
#include <algorithm>
#include <array>
#include <cmath>

#include "data/game_data/game_pi.h"
#include "input/input_steps.h"
#include "input/replay_log.h"
#include "state/game_system.h"
#include "state/shell_values.h"

namespace {

constexpr int32_t kStickDeadMagnitude = 50;
constexpr int32_t kButton11Bit = 0x4000;

enum Direction { kUp, kDown, kLeft, kRight, kDirectionCount };

// Bounds (both included) of a direction's sectors; a diagonal lies in two.
struct Sector {
  uint32_t from, to;
};
// Stick angles in tenths of a degree.
constexpr Sector kStickSectors[kDirectionCount][2] = {
    {{2025, 3375}, {1, 0}},
    {{225, 1575}, {1, 0}},
    {{1125, 2475}, {1, 0}},
    {{0, 675}, {2925, 3599}},
};
// Hat angles in hundredths of a degree, compared unsigned so that a
// centred hat (-1) is in none.
constexpr Sector kHatSectors[kDirectionCount][2] = {
    {{0, 4500}, {31500, 36000}},
    {{13500, 22500}, {1, 0}},
    {{22500, 31500}, {1, 0}},
    {{4500, 13500}, {1, 0}},
};

bool InSector(const Sector (&sectors)[2], uint32_t value) {
  for (const Sector& s : sectors) {
    if (value >= s.from && value <= s.to) return true;
  }
  return false;
}

// Arrow key and numeric-pad key of each direction.
constexpr int kDirectionKeys[kDirectionCount][2] = {{200, 72}, {208, 80}, {203, 75}, {205, 77}};
constexpr int32_t kDirectionCodes[kDirectionCount] = {8, 2, 4, 6};
constexpr InputAction kDirectionActions[kDirectionCount] = {kInputUp, kInputDown, kInputLeft, kInputRight};

// Fixed keys.
constexpr int kKeyEsc = 1;
constexpr int kKeyBackspace = 14;
constexpr int kKeyEnter = 28;
constexpr int kKeyLeftShift = 42;
constexpr int kKeyRightShift = 54;
constexpr int kKeySpace = 57;
constexpr int kKeyPad0 = 82;
constexpr int kKeyKanji = 148;
constexpr int kKeyPadEnter = 156;
constexpr int kKeyInsert = 210;

// A slot's keyboard code held (codes outside 100..355 read as no key).
bool SlotKeyHeld(const InputState& in, int32_t code) {
  const int32_t scan = code - 100;
  return scan >= 0 && scan < 256 && in.keys[static_cast<size_t>(scan)] != 0;
}

bool SlotPadHeld(const InputState& in, int32_t bits) { return (in.padButtons & bits) != 0; }

bool Key(const InputState& in, int code) { return in.keys[static_cast<size_t>(code)] != 0; }

std::array<uint8_t*, kDirectionCount> HeldFlags(InputState& in) {
  return {&in.upHeld, &in.downHeld, &in.leftHeld, &in.rightHeld};
}

void TakeRawEdges(InputState& in) {
  InputMemory& m = in.memory;
  in.rawConfirmPressed = Edge(in.rawConfirmHeld, m.rawConfirm);
  in.rawCancelPressed = Edge(in.rawCancelHeld, m.rawCancel);
  in.rawSubPressed = Edge(in.rawSubHeld, m.rawSub);
  in.rawButton11Pressed = Edge(in.rawButton11Held, m.rawButton11);
}

// A hold count that gives a repeat pulse: at `first`, then every `next`.
bool Repeats(int32_t count, int32_t first, int32_t next) {
  return count == first || (count > first && (count - first) % next == 0);
}

}  // namespace

StickReading ReadStick(int32_t x, int32_t y) {
  StickReading r;
  const double t = std::atan2(static_cast<double>(x), static_cast<double>(-y)) / -kGamePi * 1800.0;
  r.angle = ((2700 - static_cast<int32_t>(t)) % 3600 + 3600) % 3600;
  r.magnitude = static_cast<int32_t>(std::sqrt(static_cast<double>(x) * x + static_cast<double>(y) * y));
  return r;
}

void ReadDirections(InputState& in, const InputSettings& settings, const StickReading& stick) {
  const uint8_t virtualFlags[kDirectionCount] = {in.virtualUp, in.virtualDown, in.virtualLeft, in.virtualRight};
  const bool stickUsable = settings.stickDirections && stick.magnitude >= kStickDeadMagnitude;
  const bool hatUsable = in.padHatUsable && settings.hatDirections;
  const uint32_t hat = static_cast<uint32_t>(in.padState.pov[0]);
  auto held = HeldFlags(in);
  for (int d = 0; d < kDirectionCount; ++d) {
    const bool stickTest = stickUsable && InSector(kStickSectors[d], static_cast<uint32_t>(stick.angle));
    const bool keyTest = Key(in, kDirectionKeys[d][0]) || Key(in, kDirectionKeys[d][1]);
    const bool device = settings.active && in.actionAllowed[kDirectionActions[d]] && (stickTest || keyTest);
    const bool hatTest = hatUsable && InSector(kHatSectors[d], hat);
    *held[static_cast<size_t>(d)] = virtualFlags[d] || device || hatTest ? 1 : 0;
  }
}

void ReadActionKeys(InputState& in) {
  const Game_System& s = gGameSystem;
  in.rawConfirmHeld = in.virtualConfirm || (in.actionAllowed[kInputConfirm] &&
                                            (SlotPadHeld(in, s.confirmPadBits) || SlotKeyHeld(in, s.confirmKeyCode) ||
                                             Key(in, kKeyEnter) || Key(in, kKeySpace) || Key(in, kKeyPadEnter)))
                          ? 1
                          : 0;
  in.rawCancelHeld =
      in.virtualCancel || (in.actionAllowed[kInputCancel] &&
                           (SlotPadHeld(in, s.cancelPadBits) || SlotKeyHeld(in, s.cancelKeyCode) || Key(in, kKeyPad0) ||
                            Key(in, kKeyInsert) || Key(in, kKeyEsc) || Key(in, kKeyBackspace)))
          ? 1
          : 0;
  in.rawSubHeld =
      in.virtualSub || (in.actionAllowed[kInputSub] && (SlotPadHeld(in, s.subPadBits) || Key(in, kKeyLeftShift) ||
                                                        Key(in, kKeyRightShift) || SlotKeyHeld(in, s.subKeyCode)))
          ? 1
          : 0;
  // The pad is only read while the window is active.
  in.rawButton11Held = (in.padButtons & kButton11Bit) != 0 ? 1 : 0;
  TakeRawEdges(in);
  in.confirmHeld = in.rawConfirmHeld;
  in.cancelHeld = in.rawCancelHeld;
  in.subHeld = in.rawSubHeld;
  in.button11Held = in.rawButton11Held;
}

void RecordReplayFrame(const InputState& in) {
  const uint8_t pattern =
      static_cast<uint8_t>(in.upHeld | in.downHeld << 1 | in.leftHeld << 2 | in.rightHeld << 3 | in.confirmHeld << 4 |
                           in.cancelHeld << 5 | in.subHeld << 6 | in.button11Held << 7);
  gReplayLog.RecordFrame(pattern);
}

void PlayReplayFrameInto(InputState& in) {
  const Game_System& s = gGameSystem;
  // The devices still give the raw keys: the frame loop's fast-forward and
  // stop controls read them.
  in.rawConfirmHeld =
      SlotPadHeld(in, s.confirmPadBits) || SlotKeyHeld(in, s.confirmKeyCode) || Key(in, kKeyEnter) || Key(in, kKeySpace)
          ? 1
          : 0;
  in.rawCancelHeld = SlotPadHeld(in, s.cancelPadBits) || SlotKeyHeld(in, s.cancelKeyCode) || Key(in, kKeyPad0) ||
                             Key(in, kKeyInsert) || Key(in, kKeyKanji) || Key(in, kKeyEsc) || Key(in, kKeyBackspace)
                         ? 1
                         : 0;
  in.rawSubHeld = SlotPadHeld(in, s.subPadBits) || Key(in, kKeyLeftShift) || Key(in, kKeyRightShift) ||
                          SlotKeyHeld(in, s.subKeyCode)
                      ? 1
                      : 0;
  in.rawButton11Held = 0;
  TakeRawEdges(in);
  PlayReplayFrame({&in.upHeld, &in.downHeld, &in.leftHeld, &in.rightHeld, &in.confirmHeld, &in.cancelHeld, &in.subHeld,
                   &in.button11Held});
}

void ResolveDirectionsAndRepeat(InputState& in) {
  InputMemory& m = in.memory;
  in.confirmPressed = Edge(in.confirmHeld, m.confirm);
  in.cancelPressed = Edge(in.cancelHeld, m.cancel);
  in.subPressed = Edge(in.subHeld, m.sub);
  in.button11Pressed = Edge(in.button11Held, m.button11);
  in.confirmHoldFrames = in.confirmHeld ? in.confirmHoldFrames + 1 : 0;
  in.cancelHoldFrames = in.cancelHeld ? in.cancelHoldFrames + 1 : 0;
  m.repeatCounter += 1;

  const uint8_t held[kDirectionCount] = {in.upHeld, in.downHeld, in.leftHeld, in.rightHeld};
  const uint8_t last[kDirectionCount] = {m.up, m.down, m.left, m.right};
  bool pressed[kDirectionCount];
  for (int d = 0; d < kDirectionCount; ++d) pressed[d] = held[d] && !last[d];

  // Each axis: a newly pressed key wins (the second of a pair pressed
  // together), a released one gives way to the other if that is held.
  auto resolveAxis = [&](int first, int second, uint8_t& firstFlag, uint8_t& secondFlag) {
    if (pressed[first]) {
      firstFlag = 1;
      secondFlag = 0;
    } else if (!held[first]) {
      firstFlag = 0;
      if (held[second]) secondFlag = 1;
    }
    if (pressed[second]) {
      firstFlag = 0;
      secondFlag = 1;
    } else if (!held[second]) {
      secondFlag = 0;
      if (held[first]) firstFlag = 1;
    }
  };
  resolveAxis(kUp, kDown, in.vertUp, in.vertDown);
  resolveAxis(kLeft, kRight, in.horzLeft, in.horzRight);

  if (in.vertUp) {
    in.dir8 = in.horzLeft ? 7 : in.horzRight ? 9 : 8;
  } else if (in.vertDown) {
    in.dir8 = in.horzLeft ? 1 : in.horzRight ? 3 : 2;
  } else if (in.horzLeft) {
    in.dir8 = 4;
  } else if (in.horzRight) {
    in.dir8 = 6;
  } else {
    in.dir8 = 0;
    m.repeatCounter = 0;
  }
  if (in.dir8 != m.dir8) m.repeatCounter = 0;

  // One-hot four-way flags: the newest press wins; a release falls back to
  // another held direction when no flag is left.
  uint8_t* flags[kDirectionCount] = {&in.dir4Up, &in.dir4Down, &in.dir4Left, &in.dir4Right};
  constexpr int kFallback[kDirectionCount][3] = {
      {kDown, kLeft, kRight}, {kUp, kLeft, kRight}, {kRight, kUp, kDown}, {kLeft, kUp, kDown}};
  for (int d = 0; d < kDirectionCount; ++d) {
    if (pressed[d]) {
      for (int o = 0; o < kDirectionCount; ++o) *flags[o] = o == d ? 1 : 0;
    } else if (!held[d]) {
      *flags[d] = 0;
      bool anySet = false;
      for (int o = 0; o < kDirectionCount; ++o) anySet = anySet || *flags[o];
      if (!anySet) {
        for (int f : kFallback[d]) {
          if (held[f]) {
            *flags[f] = 1;
            break;
          }
        }
      }
    }
  }
  in.dir4 = 0;
  for (int d = 0; d < kDirectionCount; ++d) {
    if (*flags[d]) {
      in.dir4 = kDirectionCodes[d];
      break;
    }
  }
  in.vertCode = in.vertUp ? 8 : in.vertDown ? 2 : 0;
  in.horzCode = in.horzLeft ? 4 : in.horzRight ? 6 : 0;

  in.upPressed = pressed[kUp];
  in.downPressed = pressed[kDown];
  in.leftPressed = pressed[kLeft];
  in.rightPressed = pressed[kRight];
  in.dirPressed = 0;
  for (int d = 0; d < kDirectionCount; ++d) {
    if (pressed[d]) in.dirPressed = kDirectionCodes[d];
  }
  in.dir8Changed = in.dir8 != m.dir8 ? in.dir8 : 0;
  in.dir8Repeat = in.dir8Changed;
  in.dir4Repeat = in.dirPressed;
  in.vertPressed = (in.vertCode == 8 && in.upPressed) ? 8 : (in.vertCode == 2 && in.downPressed) ? 2 : 0;
  in.horzPressed = (in.horzCode == 4 && in.leftPressed) ? 4 : (in.horzCode == 6 && in.rightPressed) ? 6 : 0;
  in.vertRepeat = in.vertPressed;
  in.horzRepeat = in.horzPressed;

  // Key repeat, in frames of 1/60 s turned into game frames.
  const int32_t speed = gFrameSpeed > 0 ? gFrameSpeed : 1;
  const int32_t first = std::max(1, gGameSystem.keyRepeatFirstWait / speed);
  const int32_t next = std::max(1, gGameSystem.keyRepeatNextWait / speed);
  in.confirmRepeat = Repeats(in.confirmHoldFrames, first, next) ? 1 : 0;
  in.cancelRepeat = Repeats(in.cancelHoldFrames, first, next) ? 1 : 0;
  if (Repeats(m.repeatCounter, first, next)) {
    in.dir4Repeat = in.dir4;
    in.dir8Repeat = in.dir8;
    in.vertRepeat = in.vertCode;
    in.horzRepeat = in.horzCode;
  }
  m.dir8 = in.dir8;
  m.up = in.upHeld;
  m.down = in.downHeld;
  m.left = in.leftHeld;
  m.right = in.rightHeld;
}
