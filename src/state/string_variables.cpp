// The string side of the ID space: string variables, the string self
// variables of common events, system strings, graphic file names of
// characters and the string items of the databases.
#include "catalogue/message_catalogue.h"
#include "catalogue/message_format.h"
#include "data/error_report.h"
#include "state/game_variables.h"
#include "state/system_variables.h"
#include "state/variables_internal.h"

using namespace variables_internal;

namespace {

// String variables and common-event self strings are addressed by game
// numbers; their indexes stay below these by the ID ranges themselves.
constexpr int32_t kCommonEventsPerRange = 10000;

// True for the two-digit slots of a common-event self ID that hold strings; every other slot holds
// a number.
bool IsStringSlot(int32_t slot) {
  return slot >= kCommonSelfStringFirst && slot < kCommonSelfStringFirst + kCommonSelfStringCount;
}

// Picks one of three message keys by cell.which: 0, 1, or any other value.
const char* StringIntoNumberItemKey(int32_t which) {
  switch (which) {
    case 0: return "ユーザDBの「変数」を格納すべき場所に「文字列」を代入しようとしました";
    case 1: return "可変DBの「変数」を格納すべき場所に「文字列」を代入しようとしました";
    default: return "システムDBの「変数」を格納すべき場所に「文字列」を代入しようとしました";
  }
}

// The storage ID, formatted as the extra detail line of an error report.
std::string StorageLocationText(int32_t id) { return FormatText(GetMessageText("格納先 %d"), {id}); }

// Reports a string written to an ID that no range or database accepts, quoting both the ID and the
// value.
void ReportNumberOnlyTarget(int32_t id, const std::string& value) {
  ReportError(
      1,
      FormatText(GetMessageText(
                     "格納先 %d 代入値「%s」  文字列操作：「文字列」を格納すべき場所に「変数」を代入しようとしました"),
                 {id, value}),
      ErrorLocationText(), "");
}

}  // namespace

// Tries the ID ranges in a fixed order and returns the first match. A string that was never
// written reads as empty, but an ID that no range or database covers reads as kNoStringText. The
// unnamed second parameter is ignored.
std::string Game_Variables::GetStringVariable(int32_t id, int32_t, Database* variableDb) {
  if (OldCommonSelfVariableIds.Contains(id)) {
    ReportError(1, GetMessageText("読込先IDが1500000～1600000[旧ｺﾓﾝｲﾍﾞﾝﾄｾﾙﾌ変数]です、読み込めません"),
                ErrorLocationText(), "");
    return kNoStringText;
  }
  if (StringVariableIds.Contains(id)) {
    size_t index = static_cast<size_t>(id - StringVariableIds.first);
    // An index past the stored strings reads as empty rather than growing the list.
    return index < stringVariables.size() ? stringVariables[index] : std::string();
  }
  if (CommonSelfVariableIds.Contains(id)) {
    // The slot is the ID's last two decimal digits; the common event counts whole hundreds from
    // the range's first ID, so an ID 305 above that first ID is common event 3.
    int32_t slot = id % 100;
    // A number slot has no string, so it reads as kNoStringText rather than empty.
    if (!IsStringSlot(slot)) return kNoStringText;
    size_t commonEvent = static_cast<size_t>((id - CommonSelfVariableIds.first) / 100);
    // A common event whose strings were never written reads as empty.
    if (commonEvent >= commonSelfStrings.size()) return {};
    const auto& strings = commonSelfStrings[commonEvent];
    size_t entry = static_cast<size_t>(slot - kCommonSelfStringFirst);
    return entry < strings.size() ? strings[entry] : std::string();
  }
  // System strings are numbered from the range's first ID, so that ID itself asks GetSystemString
  // for number 0.
  if (SystemStringIds.Contains(id)) return GetSystemString(id - SystemStringIds.first);
  if (MapEventFieldIds.Contains(id) || PartyFieldIds.Contains(id)) {
    std::string name;
    // kNoStringText when the character graphic cannot be read.
    return ReadCharacterGraphic(id, &name) ? name : std::string(kNoStringText);
  }
  // Anything else is tried as a database cell; a null db means the ID is not a cell either.
  DbCell cell = DecodeDbCell(id, variableDb);
  if (cell.db != nullptr) {
    GrowVariableDbForRead(cell, variableDb);
    return cell.db->GetString(cell.type, cell.data, cell.item);
  }
  return kNoStringText;
}

void Game_Variables::SetStringVariable(int32_t id, Database* variableDb, std::string value) {
  // Cleared before any check, so even a write that ends in an error resets mapOverride to -1.
  mapOverride = -1;
  if (OldCommonSelfVariableIds.Contains(id)) {
    ReportError(1, GetMessageText("格納先IDが1500000～1600000[旧ｺﾓﾝｲﾍﾞﾝﾄｾﾙﾌ変数指定]です､格納できません"),
                ErrorLocationText(), "");
    return;
  }
  if (StringVariableIds.Contains(id)) {
    size_t index = static_cast<size_t>(id - StringVariableIds.first);
    // Grows the list to reach the index; any entries skipped in between start empty.
    if (stringVariables.size() <= index) stringVariables.resize(index + 1);
    stringVariables[index] = std::move(value);
    return;
  }
  if (CommonSelfVariableIds.Contains(id)) {
    int32_t slot = id % 100;
    // A number slot cannot take a string: the error names the storage ID and nothing is stored.
    if (!IsStringSlot(slot)) {
      ReportError(1, GetMessageText("文字列をコモンセルフの整数域に代入しようとしました"), ErrorLocationText(),
                  StorageLocationText(id));
      return;
    }
    size_t commonEvent = static_cast<size_t>((id - CommonSelfVariableIds.first) / 100);
    // Checked at compile time: every common-event index reachable from the range stays below
    // kCommonEventsPerRange, which bounds the resize below.
    static_assert((CommonSelfVariableIds.last - CommonSelfVariableIds.first) / 100 < kCommonEventsPerRange);
    // Both levels grow on demand: first the list of common events, then that event's string slots
    // up to the entry written.
    if (commonSelfStrings.size() <= commonEvent) commonSelfStrings.resize(commonEvent + 1);
    auto& strings = commonSelfStrings[commonEvent];
    size_t entry = static_cast<size_t>(slot - kCommonSelfStringFirst);
    if (strings.size() <= entry) strings.resize(entry + 1);
    strings[entry] = std::move(value);
    return;
  }
  if (SystemStringIds.Contains(id)) {
    SetSystemString(id - SystemStringIds.first, std::move(value));
    return;
  }
  if (MapEventFieldIds.Contains(id) || PartyFieldIds.Contains(id)) {
    WriteCharacterGraphic(id, value);
    return;
  }
  // The same cell decoding as the reader, but the database is grown for a write before storing.
  DbCell cell = DecodeDbCell(id, variableDb);
  if (cell.db != nullptr) {
    GrowDbForWrite(cell);
    if (cell.db->SetString(cell.type, cell.data, cell.item, value)) return;
    // A type that does not exist was reported by the growth step already.
    if (cell.db->GetDataCount(cell.type) < 0) return;
    // SetString refused a type that exists, so the item cannot take a string; the message is
    // chosen by cell.which.
    ReportError(1, GetMessageText(StringIntoNumberItemKey(cell.which)), ErrorLocationText(), StorageLocationText(id));
    return;
  }
  // No range and no database cell matched the ID.
  ReportNumberOnlyTarget(id, value);
}
