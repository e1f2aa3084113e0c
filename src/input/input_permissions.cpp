// The key-input permissions as a save carries them: the save command copies
// them out of the input state, a live load copies them back.
#include "input/input_state.h"
#include "state/game_system.h"

namespace {

// The saved order of the actions: confirm, cancel, sub, down, left, right,
// up; each as an allowed byte, then a player-use byte.
constexpr InputAction kSavedActionOrder[kInputActionCount] = {kInputConfirm, kInputCancel, kInputSub, kInputDown,
                                                              kInputLeft,    kInputRight,  kInputUp};
constexpr size_t kFirstKeyByte = 2 * kInputActionCount;
constexpr size_t kMouseByte = kFirstKeyByte + 256;
constexpr size_t kPadByte = kMouseByte + 1;
static_assert(kPadByte + 1 == Game_System::kKeyInputPermissionCount);

}  // namespace

void CaptureInputPermissions(Game_System& system) {
  auto& copy = system.keyInputPermissions;
  for (size_t k = 0; k < kInputActionCount; ++k) {
    copy[2 * k] = gInput.actionAllowed[kSavedActionOrder[k]];
    copy[2 * k + 1] = gInput.playerAllowed[kSavedActionOrder[k]];
  }
  for (size_t c = 0; c < 256; ++c) copy[kFirstKeyByte + c] = gInput.keyAllowed[c];
  copy[kMouseByte] = gInput.mouseAllowed;
  copy[kPadByte] = gInput.padAllowed;
}

void RestoreInputPermissions(const Game_System& system) {
  // A load brings back the action and keyboard permissions; the mouse and
  // pad permissions stay as they are.
  const auto& copy = system.keyInputPermissions;
  for (size_t k = 0; k < kInputActionCount; ++k) {
    gInput.actionAllowed[kSavedActionOrder[k]] = copy[2 * k] != 0 ? 1 : 0;
    gInput.playerAllowed[kSavedActionOrder[k]] = copy[2 * k + 1] != 0 ? 1 : 0;
  }
  for (size_t c = 0; c < 256; ++c) gInput.keyAllowed[c] = copy[kFirstKeyByte + c] != 0 ? 1 : 0;
}
