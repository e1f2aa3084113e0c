// The prepared forms that keep their source codes: a number branch of up to
// four conditions (111 with targets), case starts with targets (401, 420)
// and a jump to a label with its loop-stack operations (213 with targets).
#include "data/game_data/command_code.h"
#include "interpreter/label_scan.h"
#include "interpreter/speedup.h"
#include "state/game_interpreter.h"

namespace {

constexpr int32_t kCaseTaken = -100;
constexpr int32_t kPopOperation = -1;

// Targets [1, n, kinds x4, case lines x4, else line, epoch]; two cells per
// condition.
bool PreparedNumberBranch(Game_Interpreter& in) {
  const EventCommand& command = *in.currentCommand;
  const std::vector<int32_t>& t = command.jumpTargets;
  if (t.size() < kCompareTargetCount || t[0] != 1 || t[1] < 0 || t[1] > 4) return false;
  size_t count = static_cast<size_t>(t[1]);
  if (command.resolvedOperands.size() < 2 * count) return false;
  if (!EnsurePreparedOperands(in)) return false;
  in.SetBranchState(command.indent, kCaseTaken);
  const std::vector<int32_t*>& cells = command.resolvedOperands;
  for (size_t i = 0; i < count; ++i) {
    if (NumberConditionHolds(*cells[2 * i], *cells[2 * i + 1], t[2 + i])) {
      in.line = t[6 + i];
      return true;
    }
  }
  in.line = t[10];
  return true;
}

// Targets [2, branch end]: leaving a case body of a prepared branch goes
// to its end. Targets [1, next command at this level]: the source test.
bool PreparedCaseStart(Game_Interpreter& in) {
  const EventCommand& command = *in.currentCommand;
  const std::vector<int32_t>& t = command.jumpTargets;
  if (t.size() < 2) return false;
  if (t[0] == 2) {
    in.line = t[1] - 1;
    return true;
  }
  if (in.GetBranchState(command.indent) == in.Arg(1)) {
    in.SetBranchState(command.indent, kCaseTaken);
  } else {
    in.line = t[1] - 1;
  }
  return true;
}

// Targets [1, label line, operation count, (indent, count) or (-1, -1) ...].
bool PreparedLabelJump(Game_Interpreter& in) {
  const std::vector<int32_t>& t = in.currentCommand->jumpTargets;
  if (t.size() < 3 || t[0] != 1 || t[2] < 0) return false;
  size_t operations = static_cast<size_t>(t[2]);
  if (t.size() < 3 + 2 * operations) return false;
  for (size_t j = 0; j < operations; ++j) {
    int32_t first = t[3 + 2 * j];
    if (first == kPopOperation) {
      in.PopLoop();
    } else {
      in.PushLoop(first, t[4 + 2 * j]);
    }
  }
  in.line = t[1];
  return true;
}

}  // namespace

bool RunPreparedBranchCommand(Game_Interpreter& in, int32_t code) {
  if (in.currentCommand == nullptr || in.currentCommand->jumpTargets.empty()) return false;
  switch (code) {
    case CmdBranchByVariable: return PreparedNumberBranch(in);
    case CmdCaseStart:
    case CmdElseCase: return PreparedCaseStart(in);
    case CmdJumpToLabel: return PreparedLabelJump(in);
    default: return false;
  }
}
