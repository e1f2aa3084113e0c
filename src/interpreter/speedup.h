// The common-event speed-up pass: rewrites the command lists of the common
// events in place so that the dispatcher runs the frequent commands without
// decoding operands or scanning for indents (comment runs become one jump,
// loops, breaks, branches and labels get their jump lines, simple variable
// and database operations become fast codes on pre-resolved cells).
//
// Cell pointers. Every pointer a prepared command holds points at a cell of
// the live variable store or databases, at a Database, or at a shared
// constant cell that lives as long as the program (literal operands and item
// defaults), never into a command list, so copies of a prepared list stay
// safe. Each prepared command carries the operand epoch it was resolved
// under (see PreparedOperandEpoch); a prepared handler first calls
// EnsurePreparedOperands, which re-resolves the pointers after any change of
// layout (rows added or cut, a load, a reset) and puts the command back into
// its source form when a cell no longer exists.
#pragma once

#include <cstdint>
#include <vector>

#include "data/database/database.h"
#include "data/game_data/event_command.h"
#include "state/game_variables.h"

struct Game_Interpreter;

// Runs the pass over every entry of gCommonEvents in number order. Start-up,
// a read of a game state from a save, the test-play reload, the frame
// update's reload branch and the import of a ".common" file call it after
// the common events (and the databases) are in place.
void OptimizeCommonEvents();

// The four passes over one command list of common event `commonEvent`.
// False when a debug text starts with "ValWatch:" in test play: the list is
// then left as it was found.
bool OptimizeCommandList(std::vector<EventCommand>& list, int32_t commonEvent, bool testPlay);

// A number that changes whenever the cells of the live variable store or of
// one of the live databases may have moved. Each generation only grows, so
// their sum changes with any of them.
inline uint32_t PreparedOperandEpoch() {
  return static_cast<uint32_t>(gGameVariables.layoutGeneration.value() + gUserDatabase.layoutGeneration.value() +
                               gVariableDatabase.layoutGeneration.value() + gSystemDatabase.layoutGeneration.value());
}

// Where a prepared command keeps the epoch of its pointers, by kind.
inline constexpr size_t kCalcTargetCount = 8;  // [kind, assignment, calculation, .., epoch]
inline constexpr size_t kCalcEpochSlot = 7;
inline constexpr size_t kCompareTargetCount = 12;  // [1, n, kinds x4, case lines x4, else line, epoch]
inline constexpr size_t kCompareEpochSlot = 11;
inline constexpr size_t kDbTargetCount = 6;  // [1, number index, operator, direction, rows known, epoch]
inline constexpr size_t kDbEpochSlot = 5;

// The operand epoch check of the interpreter's current command, for every
// prepared form that reads through pointers (fast calculations, prepared
// variable operations, number branches, database forms). Re-resolves stale
// pointers; false when the command could not keep its prepared form and now
// stands in its source form (the caller then runs that).
bool EnsurePreparedOperands(Game_Interpreter& in);

// The prepared forms that keep their source code (a number branch with
// targets, case starts with targets, a jump to a label with targets).
// False when the command carries no usable prepared form; the caller then
// runs the source form.
bool RunPreparedBranchCommand(Game_Interpreter& in, int32_t code);
