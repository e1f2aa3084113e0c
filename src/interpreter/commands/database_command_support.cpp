// The shared helpers of the database commands: option word, reports, text
// expansion, name lookups and sign checks.
#include "catalogue/message_catalogue.h"
#include "catalogue/message_format.h"
#include "data/database/database_indexes.h"
#include "data/error_report.h"
#include "data/game_data/event_command.h"
#include "data/text/text_utils.h"
#include "interpreter/commands/database_command_internal.h"
#include "presentation/text_escapes.h"
#include "state/game_interpreter.h"

namespace database_command_internal {

namespace {

// The entry of `index` for `name`, or null.
const int32_t* Find(const DbNameIndex& index, const std::string& name) {
  // The pointer refers into the index entry itself, so it stays valid only while that index is
  // unchanged.
  auto it = index.find(name);
  return it == index.end() ? nullptr : &it->second;
}

// The per-type index of a slot's list, or null when the list does not cover
// the type.
const DbNameIndex* TypeIndex(const std::vector<DbNameIndex>& list, int32_t type) {
  // A negative type or one past the list gives null, which ResolveDbNames reports as a missing
  // name instead of indexing out of range.
  if (type < 0 || static_cast<size_t>(type) >= list.size()) return nullptr;
  return &list[static_cast<size_t>(type)];
}

}  // namespace

void ReportDb(std::string_view text1, std::string_view text2, std::string_view text3) {
  // Every database report goes through ReportError with a first argument of 1.
  ReportError(1, text1, text2, text3);
}

std::string Message(std::string_view japaneseKey) { return GetMessageText(japaneseKey); }

// Append reads the target's current text first; operators other than 0 and 1 leave the string
// unchanged.
void StoreDbText(Game_Interpreter& in, int32_t target, int32_t op, const std::string& text) {
  if (op == 0) {
    in.SetString(target, text);
  } else if (op == 1) {
    in.SetString(target, in.ReadString(target) + text);
  }
}

// Strings 1 to 3 hold the names, so a command with fewer than four strings has its by-name flags
// ignored.
bool HasNames(const EventCommand& command) { return command.strings.size() >= 4; }

bool ResolveDbNames(const EventCommand& command, int32_t slot, DbNameFlags flags, int32_t& type, int32_t& data,
                    int32_t& item) {
  // Without names, or with a slot outside 0..2, the numbers stay as given and the lookup counts as
  // a success.
  if (!HasNames(command) || slot < 0 || slot > 2) return true;
  size_t s = static_cast<size_t>(slot);
  if (flags.type) {
    const std::string& name = command.strings[1];
    const int32_t* found = Find(gDbTypeNameIndex[s], name);
    if (found == nullptr) {
      ReportDb(Message("【DB操作】 以下のタイプ名は存在しません"), name, ErrorLocationText());
      return false;
    }
    // type is set before the data and item lookups, so those search the resolved type's indexes.
    type = *found;
  }
  // A data or item name is looked up in its type's index.
  auto findInType = [&](const auto& indexes, const std::string& name) -> const int32_t* {
    // This reads type by reference, so it sees any name already resolved above.
    const DbNameIndex* index = TypeIndex(indexes, type);
    return index != nullptr ? Find(*index, name) : nullptr;
  };
  if (flags.data) {
    const int32_t* found = findInType(gDbDataNameIndex[s], command.strings[2]);
    if (found == nullptr) {
      ReportDb(FormatText(Message("【DB操作】 タイプ%d  には以下のデータ名は存在しません"), {type}), command.strings[2],
               ErrorLocationText());
      return false;
    }
    data = *found;
  }
  if (flags.item) {
    const int32_t* found = findInType(gDbItemNameIndex[s], command.strings[3]);
    if (found == nullptr) {
      ReportDb(FormatText(Message("【DB操作】 タイプ%d データ%d には以下の項目名は存在しません"), {type, data}),
               command.strings[3], ErrorLocationText());
      return false;
    }
    item = *found;
  }
  return true;
}

// All three numbers are checked even after a failure, so each negative one gets its own report.
bool CheckSigns(int32_t type, int32_t data, int32_t item, SignReport form) {
  const auto report = [form](std::string_view japaneseKey, int32_t number) {
    if (form == SignReport::WithNumber) {
      ReportDb(Message(japaneseKey), IntToText(number), ErrorLocationText());
    } else {
      ReportDb(Message(japaneseKey), ErrorLocationText(), "");
    }
  };
  bool ok = true;
  if (type < 0) {
    report("DB操作：タイプ番号がマイナスです！", type);
    ok = false;
  }
  if (data < 0) {
    // A negative data number always carries its value inside the message text, whichever report
    // form was asked for.
    ReportDb(FormatText(Message("DB操作：データ番号がマイナスです！ => データ %d"), {data}), ErrorLocationText(), "");
    ok = false;
  }
  if (item < 0) {
    report("DB操作：内容番号がマイナスです！", item);
    ok = false;
  }
  return ok;
}

bool ResolveRowCommandNames(const EventCommand& command, const DbOptions& options, int32_t& type, int32_t& data) {
  int32_t unusedItem = 0;
  // The item flag is forced off and its result discarded, since row commands have no item.
  return ResolveDbNames(command, options.selector, {options.typeByName, options.dataByName, false}, type, data,
                        unusedItem);
}

}  // namespace database_command_internal
