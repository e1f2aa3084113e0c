// The error log, "Game_ErrorLog.txt" in the game folder.
#pragma once

#include <string>
#include <string_view>

inline constexpr const char* kErrorLogFileName = "Game_ErrorLog.txt";

// The log's path: gGameFolder + "Game_ErrorLog.txt" (the letter case of an
// existing log kept).
std::string ErrorLogPath();

// Appends one entry: the text and "\r\n", written as a text-mode file of the
// games' system writes it (every LF stored as CR LF, so the entry ends in CR
// CR LF). True when written; false when the log cannot be opened, in which
// case the existing log is left as it is.
bool AppendErrorLog(std::string_view text);
