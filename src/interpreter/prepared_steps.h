// The operations of the threaded form of prepared commands (PreparedStep,
// see data/game_data/event_command.h): one per behaviour a command shows inside a run
// of fast commands, chosen once from its code and prepared data.
#pragma once

#include <cstdint>

#include "data/game_data/event_command.h"

enum PreparedOp : int32_t {
  // Not part of a run of fast commands: the dispatcher runs it by its code.
  kStepNone = 0,
  // A code from 103000 on that does nothing (no or short prepared data).
  kStepNothing,
  // line := a (comment runs, counted loops of 0 passes, jumps back).
  kStepJump,
  // line := a and the innermost loop ends (break).
  kStepLoopBreak,
  // Another pass from line a while passes remain, else to line b (continue).
  kStepLoopContinue,
  // Another pass from line a while passes remain, else the loop ends.
  kStepLoopEnd,
  // A case start: taken when the indent's branch state is c, else to line b - 1.
  kStepCaseCheck,
  // The end of a taken case body: to line b - 1 (the branch's end).
  kStepCaseLeave,
  // A branch end: the indent's branch state becomes "case taken".
  kStepBranchEnd,
  // One number condition of kind 0..6 on cells 0 and 1: to line a when it
  // holds, else to line b.
  kStepCompareFirst,
  kStepCompareLast = kStepCompareFirst + 6,
  // Cell 0 (assignment) cell 1 (calculation) cell 2, 32-bit wrapping;
  // 10 x assignment + calculation in the order of the fast codes.
  kStepCalcFirst,
  kStepCalcLast = kStepCalcFirst + 41,
  // Database cells: `database` type a, number index b, operator c; cell 0
  // the data number, cell 1 the value written or the variable read into,
  // cell 2 the item's default.
  kStepDbWrite,
  kStepDbRead,
  // Anything else in a run: the command's own fast or branch handler.
  kStepGeneral,
};

// Derives the command's threaded form from its code, jumpTargets,
// resolvedOperands and arguments; every change of those calls it again.
void LinkPreparedStep(EventCommand& command);
