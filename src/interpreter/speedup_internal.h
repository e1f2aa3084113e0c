// The pieces of the speed-up pass shared by its files and by the prepared
// handlers.
#pragma once

#include <cstdint>
#include <vector>

#include "data/game_data/command_code.h"
#include "data/game_data/event_command.h"

// Literal operands are below this; IDs from here on name variables.
inline constexpr int32_t kLiteralLimit = 1000000;

// A fast calculation the pass writes (assignment 0..3 with calculation 0..2,
// assignment 4 with calculation 0 or 1), or one of the codes it turns back
// into CmdVariableOperation (assignment 0..4 with calculation 0..3).
inline bool IsWrittenFastCalc(int32_t code) {
  int32_t offset = code - CmdFastCalc;
  if (offset < 0 || offset > kFastCalcLast - CmdFastCalc) return false;
  int32_t calculation = offset % 10;
  return offset / 10 <= 3 ? calculation <= 2 : calculation <= 1;
}
inline bool IsTurnedBackCalc(int32_t code) {
  int32_t offset = code - CmdFastCalc;
  return offset >= 0 && offset <= 43 && offset % 10 <= 3;
}

// A cell holding `value` that lives as long as the program and is shared by
// every operand of that value; never written through.
int32_t* ConstantCell(int32_t value);

// The line of the next command after `line` at the indent of the command at
// `line`; the list's last line when none follows.
int32_t NextLineAtSameIndent(const std::vector<EventCommand>& list, size_t line);

// Pass 4 handlers. Each leaves the command in its source form (targets
// cleared) when it cannot be prepared.
void PrepareVariableOperation(EventCommand& command, int32_t commonEvent);
void PrepareDbOperation(EventCommand& command, int32_t commonEvent);
void PrepareNumberBranch(std::vector<EventCommand>& list, size_t line, int32_t commonEvent);
void PrepareLabelJump(std::vector<EventCommand>& list, size_t line);

// Resolves the pointers of an already prepared command anew from its
// arguments (after a change of layout). False when one no longer resolves.
bool ResolveCalcOperands(EventCommand& command, int32_t commonEvent);
bool ResolveCompareOperands(EventCommand& command, int32_t commonEvent);
bool ResolveDbOperands(EventCommand& command, int32_t commonEvent);

// Puts a number branch back into its source form: its case starts get the
// plain "next command at this level" targets.
void UnprepareNumberBranch(std::vector<EventCommand>& list, size_t line);
