/*
 * Saves the debug text to DebugLog.txt in the game folder, opens it and reports the save.
 */
#include "app/debug_log.h"

#include <string>

#include "app/program_globals.h"
#include "catalogue/message_catalogue.h"
#include "data/error_report.h"
#include "data/files/game_paths.h"
#include "data/files/path_utils.h"
#include "data/text/text_code_escapes.h"
#include "platform/open_file.h"

bool SaveDebugLog() {
  std::string text = gDebugText;
  // at is not advanced after an erase, because the LF now sits there; "a\r\n\r\nb" becomes
  // "a\n\nb".
  for (size_t at = 0; (at = text.find("\r\n", at)) != std::string::npos;) text.erase(at, 1);
  text = DecodeBackslashCodes(text);
  const std::string path = gGameFolder + "DebugLog.txt";
  if (!WriteTextFile(text, path)) return false;
  PlatformOpenWithAssociatedProgram(path);
  ReportError(1, GetMessageText("デバッグウィンドウの内容をDebugLog.txtにセーブしました"), "", "");
  return true;
}
