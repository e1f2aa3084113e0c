/*
 * Answers the pictures' test-play questions from the shell's global flags, and appends lines,
 * converted to the game's code page, to the debug text.
 */
#include "presentation/picture_shell.h"

#include "data/error_report.h"
#include "data/text/char_codes.h"
#include "state/shell_values.h"

bool PictureTestPlay() { return gTestPlay != 0; }

bool PictureDebugWindowOpen() { return gTestPlay != 0 && gDebugWindowOpen >= 1; }

void AppendPictureDebugLine(const std::string& utf8Line) {
  AppendDebugText(Utf8ToCodePage(utf8Line, GameLocaleName()) + "\r\n");
}
