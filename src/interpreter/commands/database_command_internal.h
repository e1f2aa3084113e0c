// Helpers shared by the database command files: the option word, reports,
// text expansion in the running event's context, and name lookups.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "interpreter/event_text.h"

struct EventCommand;
struct Game_Interpreter;

namespace database_command_internal {

// The fields of the option word (args[4]).
struct DbOptions {
  int32_t form = 0;         // bits 0-3
  int32_t op = 0;           // bits 4-7
  int32_t selector = 0;     // bits 8-11
  int32_t direction = 0;    // bits 12-15
  bool typeByName = false;  // bit 16
  bool dataByName = false;  // bit 17
  bool itemByName = false;  // bit 18
};
inline DbOptions DecodeDbOptions(int32_t word) {
  const uint32_t w = static_cast<uint32_t>(word);
  DbOptions o;
  o.form = static_cast<int32_t>(w & 0xF);
  o.op = static_cast<int32_t>((w >> 4) & 0xF);
  o.selector = static_cast<int32_t>((w >> 8) & 0xF);
  o.direction = static_cast<int32_t>((w >> 12) & 0xF);
  o.typeByName = (w & 0x10000) != 0;
  o.dataByName = (w & 0x20000) != 0;
  o.itemByName = (w & 0x40000) != 0;
  return o;
}

// One report through the error reporter (pending saves flushed first).
void ReportDb(std::string_view text1, std::string_view text2, std::string_view text3);
// The catalogue text of a Japanese key.
std::string Message(std::string_view japaneseKey);

// Stores a text into a string variable: operator 0 assigns, 1 appends to the
// current text, any other operator does nothing.
void StoreDbText(Game_Interpreter& in, int32_t target, int32_t op, const std::string& text);

// Whether a command's names are used (it has at least four strings).
bool HasNames(const EventCommand& command);

// The names of the command, looked up in the slot's indexes in this order:
// type (string 1), data (string 2) in that type, item (string 3) in that
// type. Each number is replaced only when its flag is set. A name that is not
// found is reported and gives false; the numbers found before it stay.
struct DbNameFlags {
  bool type = false;
  bool data = false;
  bool item = false;
};
bool ResolveDbNames(const EventCommand& command, int32_t slot, DbNameFlags flags, int32_t& type, int32_t& data,
                    int32_t& item);

// The sign checks of a database command: type, data and item each checked
// and reported on its own; false when any was negative. A negative data
// number is reported with the location and an empty text. A negative type
// or item is reported so too, except by a cell write, which names the
// number before the location. The row commands have no item: they pass 0.
enum class SignReport { WithLocation, WithNumber };
bool CheckSigns(int32_t type, int32_t data, int32_t item, SignReport form);

}  // namespace database_command_internal

namespace database_command_internal {

// The read forms of code 250 that are not a cell: names (a raw data or item
// operand of -3) and counts (-1). True when the command was one of them (it
// is then done, reports included); false for a cell read. type, data and
// item are the numbers after name lookups; target the receiving variable.
bool ReadDbNameOrCount(Game_Interpreter& in, const DbOptions& options, int32_t type, int32_t data, int32_t item,
                       int32_t target);

// The reset forms of a write (a raw data or item operand of -2). True when
// the command was one of them; type and data after name lookups.
bool ResetDbRowsByCommand(Game_Interpreter& in, int32_t type, int32_t data);

}  // namespace database_command_internal

namespace database_command_internal {

// The names of codes 251 and 252 (bits 16 and 17; the slot is the selector):
// type by name from string 1, then data by name from string 2. False when a
// name is missing (reported).
bool ResolveRowCommandNames(const EventCommand& command, const DbOptions& options, int32_t& type, int32_t& data);

}  // namespace database_command_internal
