#include "state/engine_seams.h"

#include "platform/platform.h"
#include "state/game_system.h"

namespace {

int32_t ReadZero() { return 0; }
int32_t ReadOne() { return 1; }
int32_t ReadNone() { return -1; }
void Ignore(int32_t) {}
void IgnoreKind(int32_t, int32_t) {}
void Nothing() {}

int32_t NowMs() { return PlatformGetTimeMs(); }

double UnitScale() { return 1.0; }
void NoDesktop(int32_t* width, int32_t* height) {
  *width = 0;
  *height = 0;
}
int32_t NoMouse(int32_t) { return 0; }
std::string NoText() { return {}; }
std::string NoKeyName(int32_t, uint8_t) { return {}; }
std::string NoProxy(int32_t) { return {}; }
void IgnoreProxy(int32_t, const std::string&) {}

// The key assignment as the system state holds it: three keyboard codes and
// three pad bits (bit 0x10 is pad code 301, each higher bit one more).
int32_t PadBitsToCode(int32_t bits) {
  for (int32_t bit = 4; bit < 31; ++bit) {
    if ((bits >> bit) & 1) return 301 + (bit - 4);
  }
  return 0;
}

int32_t* KeyboardSlot(Game_System& system, int32_t slot) {
  switch (slot) {
    case 0: return &system.confirmKeyCode;
    case 1: return &system.cancelKeyCode;
    case 2: return &system.subKeyCode;
    default: return nullptr;
  }
}

int32_t* PadSlot(Game_System& system, int32_t slot) {
  switch (slot) {
    case 0: return &system.confirmPadBits;
    case 1: return &system.cancelPadBits;
    case 2: return &system.subPadBits;
    default: return nullptr;
  }
}

int32_t FieldKeyAssignment(int32_t slot, uint8_t keyboard, Game_System* system) {
  Game_System& target = system != nullptr ? *system : gGameSystem;
  if (keyboard != 0) {
    int32_t* code = KeyboardSlot(target, slot);
    return code != nullptr ? *code : 0;
  }
  int32_t* bits = PadSlot(target, slot);
  return bits != nullptr ? PadBitsToCode(*bits) : 0;
}

void FieldSetKeyAssignment(int32_t code, int32_t slot, uint8_t keyboard, Game_System* system) {
  Game_System& target = system != nullptr ? *system : gGameSystem;
  if (keyboard != 0) {
    if (int32_t* field = KeyboardSlot(target, slot)) *field = code;
    return;
  }
  // Pad codes 301.. name the pad-word bits 0x10 upward.
  if (code < 301 || code > 327) return;
  if (int32_t* field = PadSlot(target, slot)) *field = int32_t{1} << (code - 301 + 4);
}

constexpr EngineSeams kPlaceholders{
    ReadZero,          // testPlay
    ReadZero,          // resetReason
    Ignore,            // setResetReason
    ReadOne,           // windowActive
    ReadZero,          // softwareDrawing
    NowMs,             // playClockSecondStartMs
    UnitScale,         // windowScale
    NoDesktop,         // desktopSize
    Ignore,            // setWindowScalePercent
    ReadZero,          // windowMode
    Ignore,            // setWindowMode
    NoMouse,           // mousePosition
    IgnoreKind,        // moveMousePointer
    ReadZero,          // hasMouse
    Ignore,            // showMousePointer
    FieldKeyAssignment,
    FieldSetKeyAssignment,
    NoKeyName,
    NoProxy,
    IgnoreProxy,
    NoText,            // interpreterChainText
    NoText,            // padInstanceName
    ReadNone,          // padType
};

}  // namespace

EngineSeams gEngineSeams = kPlaceholders;

void ResetEngineSeams() { gEngineSeams = kPlaceholders; }
