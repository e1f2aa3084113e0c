// Command operands: literals, variable IDs and the ranges that mean the
// running event, resolved for this interpreter.
#include <string>

#include "catalogue/message_catalogue.h"
#include "catalogue/message_format.h"
#include "data/error_report.h"
#include "data/game_data/game_basic_data.h"
#include "state/game_interpreter.h"
#include "state/game_variables.h"
#include "state/shell_values.h"
#include "state/value_watch.h"

namespace {

// Range membership on the unsigned difference, so negatives never match.
bool InRange(int32_t v, const VariableIdRange& range) {
  // Both sides are cast to unsigned before subtracting. A value below range.first wraps to a huge
  // number that exceeds the span, so one comparison tests both bounds.
  return static_cast<uint32_t>(v) - static_cast<uint32_t>(range.first) <=
         static_cast<uint32_t>(range.last - range.first);
}

int32_t MapThisCommonEvent(int32_t v, int32_t commonEvent) {
  // The last two digits of v pick the slot inside the common event's block of 100. For example,
  // commonEvent 3 and v ending in 42 give 15000000 + 300 + 42 = 15000342.
  return static_cast<int32_t>(15000000u + static_cast<uint32_t>(commonEvent) * 100u + static_cast<uint32_t>(v % 100));
}

int32_t MapThisMapEventField(int32_t v, int32_t mapEvent) {
  // The last digit of v picks one of the map event's ten field slots. For example, mapEvent 7 and
  // v ending in 5 give 9100000 + 70 + 5 = 9100075.
  return static_cast<int32_t>(9100000u + static_cast<uint32_t>(mapEvent) * 10u + static_cast<uint32_t>(v % 10));
}

int32_t MapThisMapEventSelf(int32_t v, int32_t mapEvent) {
  // The last digit of v picks one of the map event's ten self slots. For example, mapEvent 7 and v
  // ending in 3 give 1000073.
  return static_cast<int32_t>(1000000u + static_cast<uint32_t>(mapEvent) * 10u + static_cast<uint32_t>(v % 10));
}

// The string forms skip the map-event self range (numbers only).
int32_t ResolveStringId(int32_t id, int32_t mapEvent, int32_t commonEvent) {
  // The common-event range is tested before the map-event field range. An ID in neither passes
  // through unchanged.
  if (InRange(id, ThisCommonEventSelfIds)) return MapThisCommonEvent(id, commonEvent);
  if (InRange(id, ThisMapEventFieldIds)) return MapThisMapEventField(id, mapEvent);
  return id;
}

int32_t ResolveNumberId(int32_t id, int32_t mapEvent, int32_t commonEvent) {
  // The self range is tested first; every other ID takes the string path's rules.
  if (InRange(id, ThisMapEventSelfIds)) return MapThisMapEventSelf(id, mapEvent);
  return ResolveStringId(id, mapEvent, commonEvent);
}

}  // namespace

namespace {
// A map event's accesses (and every access before data version 317) use
// the map the event belongs to; newer common events use the current map.
void ApplyMapOverride(const Game_Interpreter& in) {
  // In any other case mapOverride is left as it was. Every reader and writer below calls this
  // after resolving the ID and before the variable access, so the access sees the override.
  if (in.commonEvent == -1 || gDataVersion < 317) gGameVariables.mapOverride = in.mapId;
}
}  // namespace

int32_t Game_Interpreter::ReadValueOfAnyRange(int32_t v) {
  // Operands below kLiteralOperandLimit are literal numbers: they are returned as they are, with
  // no resolution and no map override.
  if (v < kLiteralOperandLimit) return v;
  int32_t id = ResolveNumberId(v, mapEvent, commonEvent);
  ApplyMapOverride(*this);
  return GetVariable(id);
}

std::string Game_Interpreter::ReadString(int32_t id) {
  int32_t resolved = ResolveStringId(id, mapEvent, commonEvent);
  ApplyMapOverride(*this);
  return GetStringVariable(resolved);
}

void Game_Interpreter::ReadStringInto(int32_t id, std::string& out) {
  int32_t resolved = ResolveStringId(id, mapEvent, commonEvent);
  ApplyMapOverride(*this);
  // When the store gives back a cell pointer, its text is copied straight into out; a null pointer
  // falls back to GetStringVariable.
  if (const std::string* cell = gGameVariables.StringCell(resolved)) {
    out = *cell;
  } else {
    out = GetStringVariable(resolved);
  }
}

void Game_Interpreter::SetNumberOfAnyRange(int32_t id, int32_t value) {
  // A map-event self variable needs a calling map event. Without one, ReportError is called, and
  // the resolution and write below still run.
  if (InRange(id, ThisMapEventSelfIds) && mapEvent == -1) {
    ReportError(1,
                FormatText(GetMessageText(
                               "マップEvのセルフ変数に格納しようとしましたが、呼出元マップEvがありませんでした => %d"),
                           {FormatArg(id)}),
                ErrorLocationText(), "");
  }
  int32_t resolved = ResolveNumberId(id, mapEvent, commonEvent);
  // The watch log gets the resolved ID, and only while the debug window is open. The false flag
  // marks a number write.
  if (gDebugWindowOpen >= 1) LogWatchedWrite(resolved, std::to_string(value), false);
  ApplyMapOverride(*this);
  SetVariable(resolved, value);
}

void Game_Interpreter::SetString(int32_t id, const std::string& text) {
  int32_t resolved = ResolveStringId(id, mapEvent, commonEvent);
  // The true flag marks a string write to the watch log.
  if (gDebugWindowOpen >= 1) LogWatchedWrite(resolved, text, true);
  ApplyMapOverride(*this);
  SetStringVariable(resolved, nullptr, text);
}
