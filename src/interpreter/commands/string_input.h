// The player's typed string input that source kind 3 of the string operation
// command opens: a platform text-input field with the game's text font,
// drawn each frame by DrawStringInput and ended by the interpreter's update,
// which stores the typed text into the target.
#pragma once

#include <cstdint>
#include <string>

struct Game_Interpreter;

struct StringInputRequest {
  // The variable the typed text goes into.
  int32_t target = 0;
  // The field's maximum length in bytes, 4..5000 (already scaled by 1.5 for
  // old or code-page games).
  int32_t maxLength = 4;
  // Bit 12 of the option word: the player may cancel.
  bool cancelAllowed = false;
  // Bit 13: the field starts with the target's text, each literal-backslash
  // code turned back into a backslash, cut to maxLength at a character
  // boundary. Empty without bit 13.
  std::string initialText;
  // The text the typed text is appended to (the target's text for the
  // operations that read it first, else empty): stringInputText.
  std::string startText;
};

// Opens the input for `in`. False when another interpreter's input is open:
// the command then runs again next frame.
bool OpenStringInput(Game_Interpreter& in, const StringInputRequest& request);

// The field's maximum length for the requested one: x 1.5 (truncated) for
// data versions below 230 or code-page games, then clamped into 4..5000.
int32_t StringInputMaxLength(int32_t requested);

// `text` with every literal-backslash code (0x01 0x02 0x01) turned back into
// a backslash, then cut to at most maxBytes bytes without splitting a UTF-8
// character or an internal text code.
std::string StringInputInitialText(const std::string& text, int32_t maxBytes);

// Draws the field of the string input open in the innermost interpreter of
// `top`'s call chain (following the first child down), if any, at
// Game_System's stringInputX, stringInputY with the System Database's text
// colours 10 to 12.
void DrawStringInput(const Game_Interpreter& top);
// DrawStringInput for the main interpreter, then the interpreter of every
// map event that has one, then every running common event's.
void DrawStringInputs();
