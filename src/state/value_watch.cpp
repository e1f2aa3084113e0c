/*
 * Builds and logs test-play watch lines for variable writes. LogWatchedWrite filters by the open
 * debug window and the watched ID set, ValueWatchLine formats the write from the catalogue's head
 * text, and DebugLocationMark appends where the running event stands. Lines are built in UTF-8 and
 * converted to the game's code page only when logged.
 */
#include "state/value_watch.h"

#include "catalogue/message_catalogue.h"
#include "catalogue/message_format.h"
#include "data/error_report.h"
#include "data/text/char_codes.h"
#include "state/shell_values.h"

std::set<int32_t> gValWatchIds;

namespace {

constexpr const char* kNumberHead = "# ValWatch=>  %d = %s";

// The head of a string's line: the looked-up head without its "%d = %s"
// part (the two formats differ between the languages).
std::string StringHead() {
  std::string head = GetMessageText(kNumberHead);
  // The spaced form is tried first, and the head is cut from the first match to its end; if
  // neither form is found, the whole text stays.
  for (const char* part : {"%d = %s", "%d=%s"}) {
    const size_t at = head.find(part);
    if (at != std::string::npos) {
      head.erase(at);
      break;
    }
  }
  return head;
}

}  // namespace

std::string ValueWatchLine(int32_t id, const std::string& text, bool isString) {
  // A string is joined rather than formatted, so its text is never read as a format.
  std::string line =
      isString ? StringHead() + std::to_string(id) + " = " + text : FormatText(GetMessageText(kNumberHead), {id, text});
  line += "\r\n    ";
  const EventLocation where = GetEventLocation();
  return line + DebugLocationMark(where.mapEvent, where.commonEvent, where.line);
}

std::string DebugLocationMark(int32_t mapEvent, int32_t commonEvent, int32_t line) {
  std::string mark = " -->[";
  // -1 leaves that event's part out; the line part is always present.
  if (mapEvent != -1) mark += FormatText("MapEv%d/", {mapEvent});
  if (commonEvent != -1) mark += FormatText(GetMessageText("ｺﾓﾝ%d/"), {commonEvent});
  mark += FormatText(GetMessageText("%d行]"), {line});
  return mark;
}

void LogWatchedWrite(int32_t id, const std::string& text, bool isString) {
  // A debug window value below 1 counts as closed.
  if (gDebugWindowOpen < 1 || gValWatchIds.count(id) == 0) return;
  AppendDebugText(Utf8ToCodePage(ValueWatchLine(id, text, isString), GameLocaleName()) + "\r\n");
}
