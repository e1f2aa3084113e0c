// The test-play watch on variables: writes that events make to watched
// variable IDs are logged into the debug text, with the place that wrote.
#pragma once

#include <cstdint>
#include <set>
#include <string>

// gValWatchIds: the watched variable IDs (absolute, as the store knows them).
extern std::set<int32_t> gValWatchIds;

// The log line of a write of `text` into `id` (UTF-8, without the line
// end), naming the running event's map event, common event and line. A
// number's line is formatted; a string's text is taken as it is, so that a
// percent sign in it reaches the log unchanged.
std::string ValueWatchLine(int32_t id, const std::string& text, bool isString);

// The place mark debug lines end with: " -->[" then "MapEv%d/" (when a map
// event runs), the common event's "ｺﾓﾝ%d/" (when one runs) and "%d行]" with
// the line (UTF-8).
std::string DebugLocationMark(int32_t mapEvent, int32_t commonEvent, int32_t line);

// Logs a write when the debug window is open and `id` is watched: the line
// in the game's code page and "\r\n" go to the debug text.
void LogWatchedWrite(int32_t id, const std::string& text, bool isString);
