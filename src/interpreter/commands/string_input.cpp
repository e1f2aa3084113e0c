/*
 * Opens the player's typed string input and works out what the request carries.
 * StringInputMaxLength and StringInputInitialText build the request's length and starting text
 * first. OpenStringInput then sets the platform's default font from Game_System, makes and
 * activates a key-input field, and writes target, start text and limits onto the interpreter.
 * gGameRunState.stringInputOpen is shared by all interpreters, so only one field is open at a
 * time.
 */
#include "interpreter/commands/string_input.h"

#include <algorithm>

#include "data/game_data/game_basic_data.h"
#include "data/text/text_utils.h"
#include "platform/text/fonts.h"
#include "platform/window/key_input.h"
#include "presentation/font_cache.h"
#include "state/game_interpreter.h"
#include "state/game_system.h"
#include "state/run_state.h"
#include "state/shell_values.h"

bool OpenStringInput(Game_Interpreter& in, const StringInputRequest& request) {
  // Another interpreter's input is open: wait for it to end.
  if (gGameRunState.stringInputOpen != 0) return false;
  // The field's font: the text size, the face of font slot 4 when the game
  // set one, else the fallback face.
  const Game_System& sys = gGameSystem;
  PlatformSetDefaultFontSize(gPixelScale * sys.baseFontSize);
  // Slot 4's face is used only when the face text is non-empty and slot value 4 exists and is
  // non-zero.
  const bool slot4 = !sys.fontFaceText.empty() && sys.fontSlotValues.size() > 4 && sys.fontSlotValues[4] != 0;
  PlatformSetDefaultFont(slot4 ? sys.fontFaceText : gFontCache.defaultFace, -1);
  PlatformSetDefaultFontThickness(sys.fontThickness);
  PlatformSetDefaultFontType(gGameBasicData.FontMode() == 0 ? 2 : 0);
  PlatformSetUseInputMethod(1);

  const int32_t handle = PlatformMakeKeyInput(request.maxLength, request.cancelAllowed ? 1 : 0, 0, 0, 0, 0);
  // These are stored before the handle check, so a failed field still leaves the target and texts
  // on the interpreter.
  in.stringInputTarget = request.target;
  in.stringInputText = request.startText;
  in.stringInputMaxLength = request.maxLength;
  in.stringInputNoCancel = request.cancelAllowed ? 0 : 1;
  if (handle == -1) {
    // No field could be made: the input ends at once as a cancel would.
    gGameSystem.keyboardInputResult = -1;
    return true;
  }
  gGameRunState.stringInputOpen = 1;
  gGameSystem.keyboardInputResult = 1;
  PlatformActivateKeyInput(handle);
  if (!request.initialText.empty()) PlatformSetKeyInputText(request.initialText, handle);
  in.stringInputHandle = handle;
  return true;
}

int32_t StringInputMaxLength(int32_t requested) {
  int64_t n = requested;
  // For example, a request of 10 becomes 15, a request of 2 becomes 3 and is then raised to 4, and
  // 4000 becomes 6000 and is then cut to 5000.
  if (gDataVersion < 230 || gGameBasicData.utf8 == 0) n = static_cast<int64_t>(static_cast<double>(n) * 1.5);
  return static_cast<int32_t>(std::clamp<int64_t>(n, 4, 5000));
}

std::string StringInputInitialText(const std::string& text, int32_t maxBytes) {
  std::string plain = ReplaceAll(text, std::string_view("\x01\x02\x01", 3), "\\");
  // A negative maxBytes gives a limit of 0, and so an empty result.
  const size_t limit = static_cast<size_t>(std::max(maxBytes, 0));
  size_t end = 0;
  while (end < plain.size()) {
    size_t step = 1;
    if (plain[end] == '\x01' && end + 1 < plain.size()) {
      // An internal code spans its length byte (read unsigned) plus one. With a limit of 5, "ab"
      // followed by a code whose length byte is 3 stops at 2 + 4 = 6 > 5, giving "ab".
      step = static_cast<size_t>(static_cast<uint8_t>(plain[end + 1])) + 1;
    } else {
      step = static_cast<size_t>(std::max(PlatformGetCharBytes(65001, plain.c_str() + end), 1));
    }
    // A code or character running past the end counts only the bytes left.
    step = std::min(step, plain.size() - end);
    if (end + step > limit) break;
    end += step;
  }
  plain.resize(end);
  return plain;
}
