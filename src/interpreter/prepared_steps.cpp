// The threaded form of prepared commands, derived from the code and the
// prepared data exactly as the fast handlers read them (fast_commands.cpp):
// a form whose data is too short does nothing, a branch part runs its
// prepared branch handler.
#include "interpreter/prepared_steps.h"

#include "data/game_data/command_code.h"
#include "interpreter/speedup.h"
#include "interpreter/speedup_internal.h"

namespace {

// The variant is 10 × assignment + calculation. Assignments 0..3 allow calculations 0..2, and
// assignment 4 allows only 0 or 1. For example, 41 passes, while 42 and 23 fail.
bool IsFastCalcVariant(int32_t variant) {
  int32_t calculation = variant % 10;
  int32_t assignment = variant / 10;
  return variant >= 0 && (assignment <= 3 ? calculation <= 2 : assignment == 4 && calculation <= 1);
}

PreparedStep StepFor(const EventCommand& command) {
  PreparedStep s;
  const int32_t code = command.Code();
  const std::vector<int32_t>& t = command.jumpTargets;
  const std::vector<int32_t*>& cells = command.resolvedOperands;
  // Source-form codes sit below the fast range and keep the default step. The exceptions are
  // branch ends and case starts that PrepareNumberBranch or pass 4 gave targets.
  if (code < CmdFastSkip) {
    // Source codes that join a run: branch ends, and case starts that
    // carry targets.
    if (code == CmdBranchEnd) {
      s.op = kStepBranchEnd;
    } else if ((code == CmdCaseStart || code == CmdElseCase) && !t.empty()) {
      if (t.size() < 2) {
        s.op = kStepGeneral;
      } else if (t[0] == 2) {
        s.op = kStepCaseLeave;
        s.b = t[1];
      } else {
        s.op = kStepCaseCheck;
        s.b = t[1];
        // The case number the branch state must equal; 0 when the command has no second argument.
        s.c = command.args.size() > 1 ? command.args[1] : 0;
      }
    }
    return s;
  }
  // Any fast code whose prepared data fails a size check below stays a no-op.
  s.op = kStepNothing;
  // Splits a code into thousands and remainder, e.g. 105012 gives family 105, variant 12.
  const int32_t family = code / 1000;
  const int32_t variant = code - family * 1000;
  switch (family) {
    case FastFamilyOf(CmdFastSkip):
    case FastFamilyOf(CmdFastJump):
      if (variant == 0 && !t.empty()) {
        s.op = kStepJump;
        s.a = t[0];
      }
      break;
    case FastFamilyOf(CmdFastCompare):
      // Target layout is [1, n, kinds x4, case lines x4, else line, epoch], so t[6] is the first
      // case's line and t[10] the else line.
      if (variant <= 6 && t.size() >= kCompareTargetCount && cells.size() >= 2) {
        s.op = kStepCompareFirst + variant;
        s.a = t[6];
        s.b = t[10];
        s.epoch = static_cast<uint32_t>(t[kCompareEpochSlot]);
        s.cells[0] = cells[0];
        s.cells[1] = cells[1];
      }
      break;
    case FastFamilyOf(CmdFastLoopBreak):
      if (variant == 0 && !t.empty()) {
        s.op = kStepLoopBreak;
        s.a = t[0];
      }
      break;
    case FastFamilyOf(CmdFastLoopContinue):
      if (variant == 0 && t.size() >= 2) {
        s.op = kStepLoopContinue;
        s.a = t[0];
        s.b = t[1];
      }
      break;
    case FastFamilyOf(CmdFastCalc):
      if (IsFastCalcVariant(variant) && t.size() >= kCalcTargetCount && cells.size() >= 3) {
        s.op = kStepCalcFirst + variant;
        s.epoch = static_cast<uint32_t>(t[kCalcEpochSlot]);
        s.cells[0] = cells[0];
        s.cells[1] = cells[1];
        s.cells[2] = cells[2];
      }
      break;
    case FastFamilyOf(CmdFastAssign):
      // Variants 0..3 of this family are run by their own handler, not a threaded step.
      if (variant <= 3) {
        s.op = kStepGeneral;
      } else if ((code == CmdFastDbWrite || code == CmdFastDbRead) && t.size() >= kDbTargetCount && cells.size() >= 4 &&
                 command.args.size() >= 2) {
        s.op = code == CmdFastDbWrite ? kStepDbWrite : kStepDbRead;
        s.epoch = static_cast<uint32_t>(t[kDbEpochSlot]);
        // ResolveDbOperands stores the Database pointer as operand 0; the three cells follow it.
        s.database = reinterpret_cast<Database*>(cells[0]);
        s.cells[0] = cells[1];
        s.cells[1] = cells[2];
        s.cells[2] = cells[3];
        s.a = command.args[1];
        s.b = t[1];
        s.c = t[2];
      }
      break;
    case FastFamilyOf(CmdFastCaseCheck):
      if (variant == 0 && t.size() >= 2) {
        s.op = kStepCaseCheck;
        s.b = t[1];
        s.c = command.args.size() > 1 ? command.args[1] : 0;
      }
      break;
    case FastFamilyOf(CmdFastJumpBack):
      // The jump back and the loop end share one family and differ only by variant.
      if (variant == FastVariantOf(CmdFastJumpBack) && !t.empty()) {
        s.op = kStepJump;
        s.a = t[0];
      } else if (variant == FastVariantOf(CmdFastLoopEnd) && !t.empty()) {
        s.op = kStepLoopEnd;
        s.a = t[0];
      }
      break;
    default: break;
  }
  return s;
}

}  // namespace

// Rebuilt from nothing, so stale steps never survive a change of code or data.
void LinkPreparedStep(EventCommand& command) { command.prepared = StepFor(command); }
