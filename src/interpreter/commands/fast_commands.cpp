// The fast codes the common-event speed-up pass writes: comment-run skips,
// single-condition compares, loop breaks, continues, skips and ends, case
// checks, calculations on resolved cells and database cell reads and writes.
// A fast code without the targets and operands of its form (a data file may
// hold any code) does nothing.
#include <string>

#include "catalogue/message_catalogue.h"
#include "catalogue/message_format.h"
#include "data/database/database.h"
#include "data/error_report.h"
#include "data/game_data/command_code.h"
#include "interpreter/commands/command_families.h"
#include "interpreter/interpreter_run.h"
#include "interpreter/prepared_steps.h"
#include "interpreter/speedup.h"
#include "interpreter/speedup_internal.h"
#include "state/game_interpreter.h"
#include "state/run_state.h"

namespace {

constexpr int32_t kCaseTaken = -100;

void PublishLocation(const Game_Interpreter& in) {
  PublishEventLocation(EventLocation{in.mapEvent, in.commonEvent, in.line});
}

// The operand epoch, read once for a run of fast commands and again after
// anything in it that may move cells (a row added, a source form run).
uint32_t gRunEpoch = 0;

bool EpochIsCurrent(const std::vector<int32_t>& targets, size_t slot) {
  return static_cast<uint32_t>(targets[slot]) == gRunEpoch;
}

template <int32_t Kind>
bool Holds(int32_t a, int32_t b) {
  if constexpr (Kind == 0) return a > b;
  if constexpr (Kind == 1) return a >= b;
  if constexpr (Kind == 2) return a == b;
  if constexpr (Kind == 3) return a <= b;
  if constexpr (Kind == 4) return a < b;
  if constexpr (Kind == 5) return a != b;
  if constexpr (Kind == 6) return (a & b) == b;
  return false;
}

template <int32_t Kind>
CommandResult FastCompare(Game_Interpreter& in, CommandResult kind) {
  const EventCommand& command = *in.currentCommand;
  if (command.jumpTargets.size() < kCompareTargetCount || command.resolvedOperands.size() < 2) return kind;
  if (!EpochIsCurrent(command.jumpTargets, kCompareEpochSlot) && !EnsurePreparedOperands(in)) {
    PublishLocation(in);
    CommandResult result = RunBranchCommand(in, CmdBranchByVariable);
    gRunEpoch = PreparedOperandEpoch();
    return result;
  }
  in.SetBranchState(command.indent, kCaseTaken);
  int32_t* const* cells = command.resolvedOperands.data();
  in.line = Holds<Kind>(*cells[0], *cells[1]) ? command.jumpTargets[6] : command.jumpTargets[10];
  return kind;
}

// 32-bit two's-complement arithmetic: the fast forms wrap, never clamp.
int32_t Wrap(uint32_t value) { return static_cast<int32_t>(value); }

// A quotient truncated toward zero; -2,147,483,648 / -1 wraps. A divisor of
// 0 (not written by the pass) leaves the value.
int32_t WrappingDivide(int32_t a, int32_t r) {
  if (r == 0) return a;
  if (r == -1) return Wrap(0u - static_cast<uint32_t>(a));
  return a / r;
}

template <int32_t Assignment, int32_t Calculation>
CommandResult FastCalc(Game_Interpreter& in, CommandResult kind) {
  const EventCommand& command = *in.currentCommand;
  if (command.jumpTargets.size() < kCalcTargetCount || command.resolvedOperands.size() < 3) return kind;
  if (!EpochIsCurrent(command.jumpTargets, kCalcEpochSlot) && !EnsurePreparedOperands(in)) {
    PublishLocation(in);
    CommandResult result = RunVariableCommand(in, CmdVariableOperation, kind);
    gRunEpoch = PreparedOperandEpoch();
    return result;
  }
  int32_t* const* cells = command.resolvedOperands.data();
  uint32_t b = static_cast<uint32_t>(*cells[1]);
  uint32_t c = static_cast<uint32_t>(*cells[2]);
  uint32_t r = Calculation == 0 ? b + c : Calculation == 1 ? b - c : b * c;
  int32_t& a = *cells[0];
  uint32_t x = static_cast<uint32_t>(a);
  if constexpr (Assignment == 0) a = Wrap(r);
  if constexpr (Assignment == 1) a = Wrap(x + r);
  if constexpr (Assignment == 2) a = Wrap(x - r);
  if constexpr (Assignment == 3) a = Wrap(x * r);
  if constexpr (Assignment == 4) a = WrappingDivide(a, Wrap(r));
  return kind;
}

// The database forms' operators on 32-bit wrapping numbers: 0 v, 1 +, 2 -,
// 3 x, 4 / (nothing by 0), 5 remainder (by 0 stores 1, where the command
// itself gives 0), 6 the larger, 7 the smaller; other operators do nothing.
// The quotient -2,147,483,648 / -1 wraps and its remainder is 0.
inline void ApplyFastDbOperator(int32_t op, int32_t& a, int32_t v) {
  uint32_t x = static_cast<uint32_t>(a);
  uint32_t y = static_cast<uint32_t>(v);
  switch (op) {
    case 0: a = v; break;
    case 1: a = Wrap(x + y); break;
    case 2: a = Wrap(x - y); break;
    case 3: a = Wrap(x * y); break;
    case 4: a = WrappingDivide(a, v); break;
    case 5: a = v == 0 ? 1 : (v == -1 ? 0 : a % v); break;
    case 6: a = a > v ? a : v; break;
    case 7: a = a < v ? a : v; break;
    default: break;
  }
}

CommandResult FastDb(Game_Interpreter& in, bool read, CommandResult kind) {
  const EventCommand& command = *in.currentCommand;
  if (command.jumpTargets.size() < kDbTargetCount || command.resolvedOperands.size() < 4 || command.args.size() < 2) {
    return kind;
  }
  if (!EpochIsCurrent(command.jumpTargets, kDbEpochSlot) && !EnsurePreparedOperands(in)) {
    PublishLocation(in);
    CommandResult result = RunDatabaseCommand(in, CmdDbOperation, kind);
    gRunEpoch = PreparedOperandEpoch();
    return result;
  }
  const std::vector<int32_t>& t = command.jumpTargets;
  int32_t* const* cells = command.resolvedOperands.data();
  Database& db = *reinterpret_cast<Database*>(cells[0]);
  int32_t data = *cells[1];
  if (data < 0) {
    PublishLocation(in);
    ReportError(1, FormatText(GetMessageText("DB操作：データ番号がマイナスです！ => データ %d"), {FormatArg(data)}),
                ErrorLocationText(), "");
    return kind;
  }
  size_t type = static_cast<size_t>(command.args[1]);
  size_t row = static_cast<size_t>(data);
  size_t index = static_cast<size_t>(t[1]);
  auto cellOf = [&]() -> int32_t* {
    if (type >= db.typeData.size()) return nullptr;
    DbTypeData& rows = db.typeData[type];
    if (row >= static_cast<size_t>(rows.RowCount()) || index >= static_cast<size_t>(rows.NumberCount())) return nullptr;
    return rows.Numbers(row) + index;
  };
  int32_t* cell = cellOf();
  if (read) {
    int32_t source = cell != nullptr ? *cell : *cells[3];
    ApplyFastDbOperator(t[2], *cells[2], source);
    return kind;
  }
  if (cell == nullptr && t[4] == 0) {
    // A row past the end is made first, up to the rows a cell ID can name;
    // a larger data number would size a huge table and writes nothing.
    if (data >= kVariableDbRowLimit) return kind;
    PublishLocation(in);  // a missing type is reported
    db.SetDataCount(static_cast<int32_t>(type), data + 1);
    gRunEpoch = PreparedOperandEpoch();
    cell = cellOf();
  }
  if (cell == nullptr) return kind;
  ApplyFastDbOperator(t[2], *cell, *cells[2]);
  return kind;
}

// Code 250000 + k (written by no pass here, run for compatibility).
CommandResult FastAssign(Game_Interpreter& in, int32_t k, CommandResult kind) {
  const EventCommand& command = *in.currentCommand;
  if (command.resolvedOperands.size() < 2 || command.resolvedOperands[0] == nullptr ||
      command.resolvedOperands[1] == nullptr) {
    return kind;
  }
  int32_t& a = *command.resolvedOperands[0];
  uint32_t b = static_cast<uint32_t>(*command.resolvedOperands[1]);
  uint32_t x = static_cast<uint32_t>(a);
  switch (k) {
    case 0: a = Wrap(b); break;
    case 1: a = Wrap(x + b); break;
    case 2: a = Wrap(x - b); break;
    case 3: a = Wrap(x * b); break;
    default: break;
  }
  return kind;
}

// Runs the one fast command at `line`; any other code from 103000 on does
// nothing, as in the dispatcher.
[[gnu::always_inline]] inline CommandResult RunOneFastCommand(Game_Interpreter& in, int32_t code, CommandResult kind) {
  if (code < 0) return kind;
  const std::vector<int32_t>& t = in.currentCommand->jumpTargets;
  // Two small dense switches (the code's thousands, then the rest) in
  // place of one search over scattered codes.
  int32_t family = code / 1000;
  int32_t variant = code - family * 1000;
  switch (family) {
    case FastFamilyOf(CmdFastSkip):
      if (variant == 0 && !t.empty()) in.line = t[0];
      return kind;
    case FastFamilyOf(CmdFastCompare):
      switch (variant) {
        case 0: return FastCompare<0>(in, kind);
        case 1: return FastCompare<1>(in, kind);
        case 2: return FastCompare<2>(in, kind);
        case 3: return FastCompare<3>(in, kind);
        case 4: return FastCompare<4>(in, kind);
        case 5: return FastCompare<5>(in, kind);
        case 6: return FastCompare<6>(in, kind);
        default: return kind;
      }
    case FastFamilyOf(CmdFastLoopBreak):
      if (variant == 0 && !t.empty()) {
        in.line = t[0];
        in.PopLoop();
      }
      return kind;
    case FastFamilyOf(CmdFastLoopContinue):
      if (variant == 0 && t.size() >= 2) {
        int32_t* count = in.LoopCount();
        if (count != nullptr && *count > 0) {
          *count -= 1;
          in.line = t[0];
        } else {
          in.line = t[1];
          in.PopLoop();
        }
      }
      return kind;
    case FastFamilyOf(CmdFastJump):
      if (variant == 0 && !t.empty()) in.line = t[0];
      return kind;
    case FastFamilyOf(CmdFastCalc):
      switch (variant) {
        case 0: return FastCalc<0, 0>(in, kind);
        case 1: return FastCalc<0, 1>(in, kind);
        case 2: return FastCalc<0, 2>(in, kind);
        case 10: return FastCalc<1, 0>(in, kind);
        case 11: return FastCalc<1, 1>(in, kind);
        case 12: return FastCalc<1, 2>(in, kind);
        case 20: return FastCalc<2, 0>(in, kind);
        case 21: return FastCalc<2, 1>(in, kind);
        case 22: return FastCalc<2, 2>(in, kind);
        case 30: return FastCalc<3, 0>(in, kind);
        case 31: return FastCalc<3, 1>(in, kind);
        case 32: return FastCalc<3, 2>(in, kind);
        case 40: return FastCalc<4, 0>(in, kind);
        case 41: return FastCalc<4, 1>(in, kind);
        default: return kind;
      }
    case FastFamilyOf(CmdFastAssign):
      if (variant <= 3) return FastAssign(in, variant, kind);
      if (variant == FastVariantOf(CmdFastDbWrite)) return FastDb(in, false, kind);
      if (variant == FastVariantOf(CmdFastDbRead)) return FastDb(in, true, kind);
      return kind;
    case FastFamilyOf(CmdFastCaseCheck):
      if (variant == 0 && t.size() >= 2) {
        int32_t indent = in.currentCommand->indent;
        if (in.GetBranchState(indent) == in.Arg(1)) {
          in.SetBranchState(indent, kCaseTaken);
        } else {
          in.line = t[1] - 1;
        }
      }
      return kind;
    case FastFamilyOf(CmdFastJumpBack):
      if (variant == FastVariantOf(CmdFastJumpBack) && !t.empty()) {
        in.line = t[0];
      } else if (variant == FastVariantOf(CmdFastLoopEnd) && !t.empty()) {
        int32_t* count = in.LoopCount();
        if (count == nullptr || *count <= 0) {
          in.PopLoop();
        } else {
          *count -= 1;
          in.line = t[0];
        }
      }
      return kind;
    default: return kind;
  }
}

// The threaded form's arithmetic: as FastCalc, on the step's cells.
template <int32_t Assignment, int32_t Calculation>
[[gnu::always_inline]] inline void CalcStep(const PreparedStep& s) {
  const uint32_t b = static_cast<uint32_t>(*s.cells[1]);
  const uint32_t c = static_cast<uint32_t>(*s.cells[2]);
  const uint32_t r = Calculation == 0 ? b + c : Calculation == 1 ? b - c : b * c;
  int32_t& a = *s.cells[0];
  const uint32_t x = static_cast<uint32_t>(a);
  if constexpr (Assignment == 0) a = Wrap(r);
  if constexpr (Assignment == 1) a = Wrap(x + r);
  if constexpr (Assignment == 2) a = Wrap(x - r);
  if constexpr (Assignment == 3) a = Wrap(x * r);
  if constexpr (Assignment == 4) a = WrappingDivide(a, Wrap(r));
}

// Branch states as GetBranchState and SetBranchState keep them.
[[gnu::always_inline]] inline int32_t StateAt(const Game_Interpreter& in, int32_t indent) {
  return static_cast<uint32_t>(indent) < static_cast<uint32_t>(Game_Interpreter::kBranchStateCount)
             ? in.branchStates[static_cast<size_t>(indent)]
             : 0;
}
[[gnu::always_inline]] inline void SetStateAt(Game_Interpreter& in, int32_t indent, int32_t value) {
  in.SetBranchState(indent, value);
}

// The number cell `index` of row `data` of `type`, or null where the
// Database has none (a negative type or row included).
[[gnu::always_inline]] inline int32_t* NumberCellOf(Database& db, int32_t type, int32_t data, int32_t index) {
  const size_t t = static_cast<size_t>(type);
  if (t >= db.typeData.size()) return nullptr;
  DbTypeData& rows = db.typeData[t];
  const size_t row = static_cast<size_t>(data);
  const size_t item = static_cast<size_t>(index);
  if (row >= static_cast<size_t>(rows.RowCount()) || item >= static_cast<size_t>(rows.NumberCount())) return nullptr;
  return rows.Numbers(row) + item;
}

// One command of a run in the threaded form, the slow way: what the chain
// below did for it before the threaded form (its fast or branch handler).
CommandResult RunStepByCode(Game_Interpreter& in, const EventCommand& command) {
  const int32_t code = command.Code();
  if (code < CmdFastSkip) return RunBranchCommand(in, code);
  return RunOneFastCommand(in, code, CommandResult::Continue);
}

// The threaded run: the command in hand has a threaded form; it and the
// commands after it that have one run here, each by its operation, with the
// per-frame count kept locally and the reload, list and cap checks made
// once for the run. Pure operations (jumps, loops, branch states, the
// arithmetic on resolved cells) cannot change the run state, the list or
// the epoch; anything else (a stale epoch, a missing cell, a report, a
// general step) runs by its code with the count written back first, and the
// run takes the state afresh after it.
[[gnu::hot]] CommandResult RunThreaded(Game_Interpreter& in) {
  constexpr CommandResult kContinue = CommandResult::Continue;
  // Each operation's code, by op: a step jumps straight to the next one's.
  static const void* const kOperations[] = {
      &&none, &&nothing, &&jump, &&loopBreak, &&loopContinue, &&loopEnd, &&caseCheck, &&caseLeave, &&branchEnd,
      // kStepCompareFirst + kind
      &&compare0, &&compare1, &&compare2, &&compare3, &&compare4, &&compare5, &&compare6,
      // kStepCalcFirst + 10 x assignment + calculation (other offsets are not written)
      &&calc00, &&calc01, &&calc02, &&slow, &&slow, &&slow, &&slow, &&slow, &&slow, &&slow, &&calc10, &&calc11,
      &&calc12, &&slow, &&slow, &&slow, &&slow, &&slow, &&slow, &&slow, &&calc20, &&calc21, &&calc22, &&slow, &&slow,
      &&slow, &&slow, &&slow, &&slow, &&slow, &&calc30, &&calc31, &&calc32, &&slow, &&slow, &&slow, &&slow, &&slow,
      &&slow, &&slow, &&calc40, &&calc41, &&dbWrite, &&dbRead, &&slow};
  static_assert(sizeof(kOperations) / sizeof(kOperations[0]) == kStepGeneral + 1);

  gRunEpoch = PreparedOperandEpoch();
  uint32_t epoch = gRunEpoch;
  const EventCommand* base = in.commandList->data();
  uint64_t size = in.commandList->size();
  // The line is kept here and handed to the interpreter around slow steps;
  // `budget` counts the commands that may still follow in this frame.
  int64_t line = in.line;
  int32_t budget = kFrameCommandLimit - 1 - gGameRunState.frameCommandCount;
  int32_t budgetAtStart = budget;
  bool chained = false;
  const EventCommand* command = in.currentCommand;
  const EventCommand* ran = command;  // the command run before `command`
  CommandResult result = kContinue;

#define VARN_STEP() const PreparedStep& s = command->prepared
#define VARN_RUN_CURRENT() goto* kOperations[static_cast<size_t>(command->prepared.op)]
  VARN_RUN_CURRENT();

none:
  // Not part of the run: the step to it is taken back (the line stays where
  // the last command left it, and that command stays the current one).
  line -= 1;
  budget += 1;
  command = ran;
  goto done;
nothing:
  goto next;
jump : {
  VARN_STEP();
  line = s.a;
  goto next;
}
branchEnd:
  SetStateAt(in, command->indent, kCaseTaken);
  goto next;
caseLeave : {
  VARN_STEP();
  line = s.b - 1;
  goto next;
}
caseCheck : {
  VARN_STEP();
  if (StateAt(in, command->indent) == s.c) {
    SetStateAt(in, command->indent, kCaseTaken);
  } else {
    line = s.b - 1;
  }
  goto next;
}
loopEnd : {
  VARN_STEP();
  int32_t* passes = in.LoopCount();
  if (passes == nullptr || *passes <= 0) {
    in.PopLoop();
  } else {
    *passes -= 1;
    line = s.a;
  }
  goto next;
}
loopContinue : {
  VARN_STEP();
  int32_t* passes = in.LoopCount();
  if (passes != nullptr && *passes > 0) {
    *passes -= 1;
    line = s.a;
  } else {
    line = s.b;
    in.PopLoop();
  }
  goto next;
}
loopBreak : {
  VARN_STEP();
  line = s.a;
  in.PopLoop();
  goto next;
}

#define VARN_COMPARE(kind)                                    \
  compare##kind : {                                           \
    VARN_STEP();                                              \
    if (s.epoch != epoch) goto slow;                          \
    SetStateAt(in, command->indent, kCaseTaken);              \
    line = Holds<kind>(*s.cells[0], *s.cells[1]) ? s.a : s.b; \
    goto next;                                                \
  }
  VARN_COMPARE(0)
  VARN_COMPARE(1)
  VARN_COMPARE(2)
  VARN_COMPARE(3)
  VARN_COMPARE(4)
  VARN_COMPARE(5)
  VARN_COMPARE(6)
#undef VARN_COMPARE

#define VARN_CALC(a, c)              \
  calc##a##c : {                     \
    VARN_STEP();                     \
    if (s.epoch != epoch) goto slow; \
    CalcStep<a, c>(s);               \
    goto next;                       \
  }
  VARN_CALC(0, 0)
  VARN_CALC(0, 1)
  VARN_CALC(0, 2)
  VARN_CALC(1, 0)
  VARN_CALC(1, 1)
  VARN_CALC(1, 2)
  VARN_CALC(2, 0)
  VARN_CALC(2, 1)
  VARN_CALC(2, 2)
  VARN_CALC(3, 0)
  VARN_CALC(3, 1)
  VARN_CALC(3, 2)
  VARN_CALC(4, 0)
  VARN_CALC(4, 1)
#undef VARN_CALC

dbRead : {
  VARN_STEP();
  if (s.epoch != epoch) goto slow;
  const int32_t data = *s.cells[0];
  if (data < 0) goto slow;  // reported
  const int32_t* cell = NumberCellOf(*s.database, s.a, data, s.b);
  ApplyFastDbOperator(s.c, *s.cells[1], cell != nullptr ? *cell : *s.cells[2]);
  goto next;
}
dbWrite : {
  VARN_STEP();
  if (s.epoch != epoch) goto slow;
  int32_t* cell = NumberCellOf(*s.database, s.a, *s.cells[0], s.b);
  if (cell == nullptr) goto slow;  // a row to add, or a report
  ApplyFastDbOperator(s.c, *cell, *s.cells[1]);
  goto next;
}

slow:
  in.line = static_cast<int32_t>(line);
  in.currentCommand = command;
  gGameRunState.frameCommandCount = kFrameCommandLimit - 1 - budget;
  chained = chained || budget != budgetAtStart;
  result = RunStepByCode(in, *command);
  // The step may have reported (a report may end the game and set the
  // count to the cap), moved cells or changed the list.
  line = in.line;
  budget = budgetAtStart = kFrameCommandLimit - 1 - gGameRunState.frameCommandCount;
  epoch = gRunEpoch;
  if (result != kContinue || in.commandList == nullptr || gGameRunState.reloadPending) goto done;
  base = in.commandList->data();
  size = in.commandList->size();

next:
  // The next line runs here when it lies in the list and the cap allows one
  // more command (its threaded form is checked as it runs).
  if (static_cast<uint64_t>(line + 1) >= size || budget <= 0) goto done;
  line += 1;
  budget -= 1;
  ran = command;
  command = base + line;
  VARN_RUN_CURRENT();
#undef VARN_STEP
#undef VARN_RUN_CURRENT

done:
  in.line = static_cast<int32_t>(line);
  in.currentCommand = command;
  gGameRunState.frameCommandCount = kFrameCommandLimit - 1 - budget;
  if (chained || budget != budgetAtStart) PublishLocation(in);
  return result;
}

}  // namespace

// Runs the fast command in hand and then, while the next command to run has
// a code from 103000 on (a fast code, or a code that does nothing) or is a
// branch end or a prepared case start, that one, doing for each what the
// dispatcher does between
// two commands (the reload check, the shared per-frame count and its cap);
// the last one is counted by the dispatcher when this returns. The event
// location is published where something may read it: before a report or a
// source form runs, and once when the run of fast commands ends.
CommandResult RunFastCommand(Game_Interpreter& in, int32_t code, CommandResult kind) {
  if (in.currentCommand == nullptr) return kind;
  // A list the speed-up pass has linked runs in its threaded form.
  if (in.currentCommand->prepared.op != kStepNone && in.commandList != nullptr && kind == CommandResult::Continue) {
    return RunThreaded(in);
  }
  gRunEpoch = PreparedOperandEpoch();
  CommandResult result = RunOneFastCommand(in, code, kind);
  bool chained = false;
  while (result == CommandResult::Continue && in.commandList != nullptr && !gGameRunState.reloadPending &&
         gGameRunState.frameCommandCount + 1 < kFrameCommandLimit) {
    int32_t next = in.line + 1;
    if (next < 0 || static_cast<size_t>(next) >= in.commandList->size()) break;
    const EventCommand& command = (*in.commandList)[static_cast<size_t>(next)];
    int32_t nextCode = command.Code();
    // Branch ends and prepared case starts (source codes that report
    // nothing) run here too, so that a prepared branch stays in the run.
    const bool branchPart = nextCode == CmdBranchEnd ||
                            ((nextCode == CmdCaseStart || nextCode == CmdElseCase) && !command.jumpTargets.empty());
    if (nextCode < CmdFastSkip && !branchPart) break;
    gGameRunState.frameCommandCount += 1;
    in.line = next;
    in.currentCommand = &command;
    chained = true;
    result = branchPart ? RunBranchCommand(in, nextCode) : RunOneFastCommand(in, nextCode, kind);
  }
  if (chained) PublishLocation(in);
  return result;
}
