// The commonest variable operation on a short path small enough for the
// dispatcher to inline: x op= (y calc z) in whole numbers with := += -= *=
// and + - *, into a normal variable that exists, Y and Z literals or normal
// variables that exist, no other option bit, no prepared form, no open debug
// window. It does what the general form does for such a command: the result
// exact in 64 bits and clamped, the map override reset, an event refresh
// requested. Anything else is left to VariableOperation.
#pragma once

#include <cstdint>
#include <vector>

#include "data/game_data/event_command.h"
#include "interpreter/commands/plain_operands.h"
#include "interpreter/commands/variable_operation.h"
#include "state/shell_values.h"
#include "world/game_map.h"

// Runs the command when it is such a one; false (nothing done) otherwise.
inline bool RunPlainVariableOperation(const EventCommand& command) {
  // Assignments 0..3 and calculations 0..3 (3, division, is refused below).
  constexpr int32_t kShortOptions = 0x3300 | kVarOpLiteralY | kVarOpLiteralZ;
  const std::vector<int32_t>& a = command.args;
  if (a.size() < 5 || !command.jumpTargets.empty()) return false;
  const int32_t options = a[4];
  const int32_t calculation = VarOpCalculationOf(options);
  if ((options & ~kShortOptions) != 0 || calculation == kCalcDivide || gDebugWindowOpen >= 1) return false;
  PlainOperands variables;
  if (!variables.Open()) return false;
  int32_t* const x = variables.Cell(a[1]);
  int32_t y = 0;
  int32_t z = 0;
  if (x == nullptr || !variables.Read(a[2], (options & kVarOpLiteralY) != 0, y) ||
      !variables.Read(a[3], (options & kVarOpLiteralZ) != 0, z)) {
    return false;
  }
  auto apply = [](int32_t op, int64_t l, int64_t r) {
    return ClampEventNumber(op == 0 ? l + r : op == 1 ? l - r : l * r);
  };
  const int32_t assignment = VarOpAssignmentOf(options);
  const int32_t r = apply(calculation, y, z);
  *x = assignment == kVarAssign ? r : apply(assignment - 1, *x, r);
  gGameVariables.mapOverride = -1;
  gMap.refreshEventsRequest = 1;
  return true;
}
