// The speed-up pass's structure work: number branches with their case
// starts, and jumps to labels with their loop-stack operations.
#include <string>

#include "data/game_data/command_code.h"
#include "interpreter/label_scan.h"
#include "interpreter/prepared_steps.h"
#include "interpreter/speedup.h"
#include "interpreter/speedup_internal.h"
#include "state/game_interpreter.h"

namespace {

constexpr int32_t kMaxConditions = 4;
constexpr size_t kMaxCaseStarts = 6;
constexpr int32_t kCompareRightLimit = 1000000;
constexpr int32_t kCompareLeftLimit = 1100000000;
constexpr int32_t kLiteralFlag = 16;

bool IsElseCase(int32_t code) { return code == CmdElseCase || code == CmdFastCaseCheck; }

// The case starts of the branch at `line`: the commands at its indent up to
// its end (499).
struct BranchLayout {
  std::vector<size_t> caseStarts;  // 401, in order
  std::vector<size_t> recorded;    // 401 and else cases
  int32_t end = -1;                // the 499, -1 when none was found
  int32_t elseOrEnd = -1;          // the first else case, or the end
};

BranchLayout WalkBranch(const std::vector<EventCommand>& list, size_t line) {
  BranchLayout layout;
  int32_t indent = list[line].indent;
  for (size_t j = line + 1; j < list.size(); ++j) {
    const EventCommand& command = list[j];
    // A command above the branch's level means the branch has no end.
    if (command.indent < indent) break;
    if (command.indent != indent) continue;
    int32_t code = command.Code();
    if (code == CmdBranchEnd) {
      layout.end = static_cast<int32_t>(j);
      if (layout.elseOrEnd < 0) layout.elseOrEnd = layout.end;
      break;
    }
    if (code == CmdCaseStart) {
      layout.caseStarts.push_back(j);
      layout.recorded.push_back(j);
      if (layout.caseStarts.size() >= kMaxCaseStarts) break;
    } else if (IsElseCase(code)) {
      layout.recorded.push_back(j);
      if (layout.elseOrEnd < 0) layout.elseOrEnd = static_cast<int32_t>(j);
    }
  }
  return layout;
}

bool ResolveConditions(EventCommand& command, int32_t commonEvent, int32_t count) {
  std::vector<int32_t*> operands;
  operands.reserve(static_cast<size_t>(2 * count));
  for (int32_t i = 0; i < count; ++i) {
    size_t at = static_cast<size_t>(3 * i);
    int32_t left = ArgOf(command, 2 + at);
    int32_t right = ArgOf(command, 3 + at);
    int32_t flags = ArgOf(command, 4 + at);
    int32_t* leftCell = left < kCompareLeftLimit ? gGameVariables.ResolveVariablePointer(left, commonEvent) : nullptr;
    int32_t* rightCell = ((flags & kLiteralFlag) != 0 || right < kCompareRightLimit)
                             ? ConstantCell(right)
                             : gGameVariables.ResolveVariablePointer(right, commonEvent);
    if (leftCell == nullptr || rightCell == nullptr) return false;
    operands.push_back(leftCell);
    operands.push_back(rightCell);
  }
  command.resolvedOperands = std::move(operands);
  command.jumpTargets[kCompareEpochSlot] = static_cast<int32_t>(PreparedOperandEpoch());
  return true;
}

const std::string& FirstString(const EventCommand& command) {
  static const std::string kEmpty;
  return command.strings.empty() ? kEmpty : command.strings[0];
}

}  // namespace

bool ResolveCompareOperands(EventCommand& command, int32_t commonEvent) {
  if (command.jumpTargets.size() < kCompareTargetCount) return false;
  int32_t count = command.jumpTargets[1];
  if (count < 0 || count > kMaxConditions) return false;
  return ResolveConditions(command, commonEvent, count);
}

void UnprepareNumberBranch(std::vector<EventCommand>& list, size_t line) {
  EventCommand& branch = list[line];
  branch.args[0] = CmdBranchByVariable;
  branch.jumpTargets.clear();
  branch.resolvedOperands.clear();
  LinkPreparedStep(branch);
  for (size_t at : WalkBranch(list, line).recorded) {
    EventCommand& start = list[at];
    if (IsElseCase(start.Code())) start.args[0] = CmdFastCaseCheck;
    start.jumpTargets = {1, NextLineAtSameIndent(list, at)};
    LinkPreparedStep(start);
  }
}

void PrepareNumberBranch(std::vector<EventCommand>& list, size_t line, int32_t commonEvent) {
  EventCommand& branch = list[line];
  int32_t count = ArgOf(branch, 1) & 15;
  BranchLayout layout = WalkBranch(list, line);
  // Each condition enters the case start of its own number, in order.
  bool casesInOrder = static_cast<int32_t>(layout.caseStarts.size()) >= count;
  for (int32_t i = 0; casesInOrder && i < count; ++i) {
    casesInOrder = ArgOf(list[layout.caseStarts[static_cast<size_t>(i)]], 1) == i + 1;
  }
  bool preparable =
      count <= kMaxConditions && layout.end >= 0 && layout.caseStarts.size() < kMaxCaseStarts && casesInOrder;
  if (preparable) {
    branch.jumpTargets.assign(kCompareTargetCount, 0);
    preparable = ResolveConditions(branch, commonEvent, count);
  }
  if (!preparable) {
    UnprepareNumberBranch(list, line);
    return;
  }
  std::vector<int32_t>& t = branch.jumpTargets;
  t[1] = count;
  for (int32_t i = 0; i < count; ++i) {
    size_t at = static_cast<size_t>(3 * i);
    t[static_cast<size_t>(2 + i)] = ArgOf(branch, 4 + at) & 15;
    t[static_cast<size_t>(6 + i)] = static_cast<int32_t>(layout.caseStarts[static_cast<size_t>(i)]);
  }
  for (size_t at : layout.recorded) {
    EventCommand& start = list[at];
    if (IsElseCase(start.Code())) start.args[0] = CmdElseCase;
    start.jumpTargets = {2, layout.end};
  }
  t[10] = layout.elseOrEnd;
  t[0] = 1;
  // Kinds 7..15 never hold and have no fast code: the general prepared
  // form runs them (and so reaches the else case).
  if (count == 1 && t[2] <= 6) branch.args[0] = CmdFastCompare + t[2];
}

void PrepareLabelJump(std::vector<EventCommand>& list, size_t line) {
  EventCommand& jump = list[line];
  const std::string name = FirstString(jump);
  jump.jumpTargets.clear();
  // A name with a text escape is expanded at run time: the source form.
  if (name.find('\\') != std::string::npos) return;
  std::vector<LabelLoopOp> ops;
  const int32_t target = ScanLabelJump(list, static_cast<int32_t>(line), name, ops);
  if (target < 0) return;
  std::vector<int32_t>& t = jump.jumpTargets;
  t = {1, target, static_cast<int32_t>(ops.size())};
  for (const LabelLoopOp& op : ops) {
    if (op.pop) {
      t.insert(t.end(), {-1, -1});
    } else {
      t.insert(t.end(), {op.indent, op.endless ? Game_Interpreter::kEndlessLoopCount : 0});
    }
  }
}
