// The read forms of the database operation command that are not cells: the
// name of a type, a data row or an item (or the number a name stands for),
// and the number of rows or items of a type.
#include <limits>
#include <string>

#include "catalogue/message_format.h"
#include "data/database/database.h"
#include "data/error_report.h"
#include "interpreter/commands/database_command.h"
#include "interpreter/commands/database_command_internal.h"
#include "state/game_interpreter.h"
#include "state/game_variables.h"

namespace database_command_internal {

namespace {

// The system Database's types 1 to 3 carry 10 rows more than the game made.
constexpr int32_t kSystemExtraRows = 10;

void CombineNumber(Game_Interpreter& in, int32_t target, int32_t op, int32_t value) {
  std::optional<int32_t> result = ApplyDbNumberOperator(op, in.ReadValue(target), value);
  if (result) in.SetNumber(target, *result);
}

void ReportNumberNameRead(std::string_view key, int32_t target) {
  ReportDb(FormatText(Message(key), {target}), ErrorLocationText(), "");
}

void ReportStringTargetForNumber() {
  ReportDb(Message("DB書込 ERROR3.5：変数を格納すべき場所に文字列を代入しようとしました"), ErrorLocationText(), "");
}

// One name form: with its by-name flag the number is stored into a number
// target; without it the name is stored into a string target.
template <class NameOf>
void ReadName(Game_Interpreter& in, bool byName, int32_t number, int32_t target, int32_t op, std::string_view numberKey,
              NameOf nameOf) {
  bool numberTarget = IsNumberVariableId(target);
  if (byName) {
    if (numberTarget) {
      CombineNumber(in, target, op, number);
    } else {
      ReportStringTargetForNumber();
    }
    return;
  }
  if (numberTarget) {
    ReportNumberNameRead(numberKey, target);
    return;
  }
  StoreDbText(in, target, op, ExpandForEvent(in, nameOf()));
}

// The decimal number at the start of `text`: an optional sign and digits,
// stopping at the first other byte; out-of-range values give the nearest
// 32-bit limit.
int32_t LeadingNumber(std::string_view text) {
  size_t p = 0;
  bool negative = false;
  if (p < text.size() && (text[p] == '+' || text[p] == '-')) negative = text[p++] == '-';
  int64_t value = 0;
  for (; p < text.size() && text[p] >= '0' && text[p] <= '9'; ++p) {
    value = value * 10 + (text[p] - '0');
    if (value > int64_t{std::numeric_limits<int32_t>::max()} + 1) break;
  }
  if (negative) value = -value;
  if (value > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  if (value < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(value);
}

// Every "\d[n]" of an item name becomes the decimal text of n plus the item
// operand's value. A tag with no "]" after it loses its "\d[" so that the
// loop always ends.
std::string FillItemCounters(Game_Interpreter& in, std::string name) {
  static constexpr std::string_view kTag = "\\d[";
  for (size_t at = name.find(kTag); at != std::string::npos; at = name.find(kTag)) {
    size_t close = name.find(']', at + kTag.size());
    if (close == std::string::npos) {
      name.erase(at, kTag.size());
      continue;
    }
    int32_t n = LeadingNumber(std::string_view(name).substr(at + kTag.size(), close - at - kTag.size()));
    int32_t counter = static_cast<int32_t>(static_cast<uint32_t>(n) + static_cast<uint32_t>(in.ReadValue(in.Arg(3))));
    name.replace(at, close + 1 - at, std::to_string(counter));
  }
  return name;
}

std::string_view CountDatabaseKey(int32_t selector) {
  switch (selector) {
    case kDbSelectorVariable: return "可変DB タイプ%d";
    case kDbSelectorSystem: return "ｼｽﾃﾑDB タイプ%d";
    default: return "ユーザDB タイプ%d";
  }
}

}  // namespace

bool ReadDbNameOrCount(Game_Interpreter& in, const DbOptions& o, int32_t type, int32_t data, int32_t item,
                       int32_t target) {
  Database& db = *DbBySelector(o.selector);
  int32_t rawData = in.Arg(2);
  int32_t rawItem = in.Arg(3);
  if (rawData == -3 && rawItem == -3) {
    ReadName(in, o.typeByName, type, target, o.op,
             "DB読込 ERROR7：変数を格納すべき場所に文字列を代入しようとしました (タイプ名を%dに)",
             [&] { return db.GetTypeName(in.ReadValue(in.Arg(1))); });
    return true;
  }
  if (rawItem == -3) {
    ReadName(in, o.dataByName, data, target, o.op,
             "DB読込 ERROR7：変数を格納すべき場所に文字列を代入しようとしました (データ名を%dに)",
             [&] { return db.GetDataName(type, data, 0); });
    return true;
  }
  if (rawData == -3) {
    ReadName(in, o.itemByName, item, target, o.op,
             "DB読込 ERROR7：変数を格納すべき場所に文字列を代入しようとしました (項目名を%dに)",
             [&] { return FillItemCounters(in, db.GetItemName(type, item)); });
    return true;
  }
  if (rawData != -1 && rawItem != -1) return false;

  int32_t count = -1;
  if (rawData == -1) {
    count = db.GetDataCount(type);
    // Only a type that exists has the extra rows to take off; a missing type
    // keeps -1 and is reported below.
    if (o.selector == kDbSelectorSystem && type >= 1 && type <= 3 && count >= 0) count -= kSystemExtraRows;
  }
  if (rawItem == -1) count = db.GetItemCount(type);
  if (count == -1) {
    ReportDb(Message("DB読込 ERROR：読み込もうとしたタイプ番号が存在しません "),
             FormatText(Message(CountDatabaseKey(o.selector)), {type}), ErrorLocationText());
    return true;
  }
  CombineNumber(in, target, o.op, count);
  return true;
}

}  // namespace database_command_internal
