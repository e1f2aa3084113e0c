// The commonest database operation on a short path small enough for the
// dispatcher to inline: a read of a number cell that exists, its type, data
// and item literals or normal variables that exist, into a normal variable
// that exists (named by the command, or read from one with operand form 1),
// by operators 0..7, with no names and no open debug window. It does what
// the general form does for such a command: the operator's result stored
// and the map override reset. Anything else is left to DbOperation.
#pragma once

#include <cstdint>
#include <vector>

#include "data/database/database.h"
#include "data/game_data/event_command.h"
#include "interpreter/commands/database_command.h"
#include "interpreter/commands/plain_operands.h"
#include "state/shell_values.h"

// Runs the command when it is such a one; false (nothing done) otherwise.
inline bool RunPlainDbNumberRead(const EventCommand& command) {
  // Direction 1 (bits 12-15), no name flags (bits 16-18), operator 0..7
  // (bits 4-7); the form (bits 0-3) and the selector are looked at below.
  constexpr uint32_t kCheckedBits = 0x7F080;
  constexpr uint32_t kRead = 0x1000;
  const std::vector<int32_t>& a = command.args;
  if (a.size() < 6 || gDebugWindowOpen >= 1) return false;
  const uint32_t options = static_cast<uint32_t>(a[4]);
  const uint32_t selector = (options >> 8) & 0xF;
  if ((options & kCheckedBits) != kRead || selector > static_cast<uint32_t>(kDbSelectorUser)) return false;
  PlainOperands variables;
  if (!variables.Open()) return false;
  int32_t type = 0;
  int32_t data = 0;
  int32_t item = 0;
  int32_t target = a[5];
  if (!variables.Read(a[1], false, type) || !variables.Read(a[2], false, data) || !variables.Read(a[3], false, item) ||
      ((options & 0xF) == 1 && !variables.Read(a[5], false, target))) {
    return false;
  }
  // The fields a cell ID can hold; a negative number (a name, a count or a
  // refusal) takes the general form.
  if (static_cast<uint32_t>(type) > 99 || static_cast<uint32_t>(data) > 9999 || static_cast<uint32_t>(item) > 99) {
    return false;
  }
  int32_t* const out = variables.Cell(target);
  if (out == nullptr) return false;
  Database& db = selector == kDbSelectorVariable ? gVariableDatabase
                 : selector == kDbSelectorSystem ? gSystemDatabase
                                                 : gUserDatabase;
  const int32_t* const cell = db.GetNumberPointer(type, data, item);
  if (cell == nullptr) return false;
  const int32_t op = static_cast<int32_t>((options >> 4) & 0xF);
  *out = op == 0 ? *cell : *ApplyDbNumberOperator(op, *out, *cell);
  gGameVariables.mapOverride = -1;
  return true;
}
