// Branches, loops and labels in the form the authoring tool stores them:
// bodies sit one indent level deeper than their structure commands.
#include <string>
#include <vector>

#include "data/game_data/command_code.h"
#include "data/text/text_utils.h"
#include "interpreter/commands/command_families.h"
#include "interpreter/event_text.h"
#include "interpreter/interpreter_run.h"
#include "interpreter/label_scan.h"
#include "interpreter/speedup.h"
#include "state/game_interpreter.h"

namespace {

// Stored as the branch state once a case has run or its branch has ended; it differs from the
// 0..15 the branch commands store, so later case starts at that indent do not match.
constexpr int32_t kCaseTaken = -100;

// Both the source loop end and the fast jump-back family the speed-up pass writes close a loop.
bool IsLoopEndCode(int32_t code) { return code == CmdLoopEnd || FastFamilyOf(code) == FastFamilyOf(CmdFastJumpBack); }

// kind is the top four bits of the condition word: 0 equal, 1 differ, 2 a match anywhere, 3 a
// match at position 0; any other kind is false.
bool CompareStrings(const std::string& left, const std::string& right, uint32_t kind) {
  switch (kind) {
    case 0: return left == right;
    case 1: return left != right;
    // Searches skip the bytes of internal text codes; an empty text is never found.
    case 2: return FindSkippingEscapes(left, right, 0) != -1;
    case 3: return FindSkippingEscapes(left, right, 0) == 0;
    default: return false;
  }
}

int32_t ListSize(const Game_Interpreter& in) {
  return in.commandList == nullptr ? 0 : static_cast<int32_t>(in.commandList->size());
}

// No bounds check: callers keep index within 0..ListSize-1.
const EventCommand& CommandAt(const Game_Interpreter& in, int32_t index) {
  return (*in.commandList)[static_cast<size_t>(index)];
}

int32_t CurrentIndent(const Game_Interpreter& in) {
  return in.currentCommand == nullptr ? 0 : in.currentCommand->indent;
}

// Moves line back to the nearest earlier command at `indent` (the loop's
// start), so the body's first command runs next. False when there is none.
bool JumpBackToIndent(Game_Interpreter& in, int32_t indent) {
  // Starting one before line skips the loop end itself, which shares the loop's indent. With the
  // start at 4, the body at 5–6 and the end at 7, the scan stops at 4.
  const int32_t start = in.line - 1;
  if (start < 0 || start >= ListSize(in)) return false;
  const EventCommand* commands = in.commandList->data();
  for (int32_t j = start; j >= 0; --j) {
    if (commands[j].indent == indent) {
      in.line = j;
      return true;
    }
  }
  return false;
}

// The body runs only when the branch state at this indent equals the case's number in Arg(1).
// Otherwise the body is skipped to the next command at the same indent.
void CaseStart(Game_Interpreter& in) {
  int32_t indent = CurrentIndent(in);
  if (in.GetBranchState(indent) == in.Arg(1)) {
    in.SetBranchState(indent, kCaseTaken);
  } else {
    SkipToSameIndent(in);
  }
}

// The first pass is already under way, so count-1 repeats are pushed. With a count of 3, 2 is
// pushed; the loop end spends 2 and then 1, and pops at 0, giving three passes. A count under 1
// breaks out at once.
void LoopCount(Game_Interpreter& in) {
  in.PushLoop(CurrentIndent(in), in.ReadValue(in.Arg(1)) - 1);
  if (in.ReadValue(in.Arg(1)) < 1) LoopBreak(in);
}

void LoopEnd(Game_Interpreter& in) {
  int32_t* count = in.LoopCount();
  // A null count means no loop is pushed; a count under 1 means this was the last pass.
  if (count == nullptr || *count < 1) {
    in.PopLoop();
    return;
  }
  *count -= 1;
  // A loop end with no start before it leaves its loop instead.
  if (!JumpBackToIndent(in, CurrentIndent(in))) in.PopLoop();
}

// On the last pass, continue acts as a break. Otherwise it spends the repeat itself and jumps back
// to the loop's start, so the loop end's decrement is not reached.
void LoopContinue(Game_Interpreter& in) {
  int32_t* count = in.LoopCount();
  if (count != nullptr && *count < 1) {
    LoopBreak(in);
    return;
  }
  if (!in.InLoop()) return;
  if (count != nullptr) *count -= 1;
  JumpBackToIndent(in, in.LoopIndent());
}

// Label names compare as stored.
const std::string& FirstString(const EventCommand& command) {
  static const std::string kEmpty;
  return command.strings.empty() ? kEmpty : command.strings[0];
}

}  // namespace

// The low four bits of Arg(1) give the number of conditions. Condition i reads operands 2+3i
// (left), 3+3i (right) and 4+3i (flags), and flag 16 takes right as a literal. The first condition
// that holds stores i+1 as the branch state, or 0 when none holds, for the case starts to match.
void BranchByVariable(Game_Interpreter& in) {
  int32_t n = in.Arg(1) & 15;
  int32_t taken = 0;
  for (int32_t i = 0; i < n; ++i) {
    int32_t a = in.ReadValue(in.Arg(2 + 3 * i));
    int32_t right = in.Arg(3 + 3 * i);
    int32_t flags = in.Arg(4 + 3 * i);
    int32_t b = (flags & 16) != 0 ? right : in.ReadValue(right);
    if (NumberConditionHolds(a, b, flags & 15)) {
      taken = i + 1;
      break;
    }
  }
  in.SetBranchState(CurrentIndent(in), taken);
}

void BranchByString(Game_Interpreter& in) {
  int32_t n = in.Arg(1) & 15;
  int32_t taken = 0;
  for (int32_t i = 0; i < n; ++i) {
    // The low 24 bits are the left string operand. Bits 24–27 choose right: zero takes the
    // command's text i, anything else the string operand at Arg(2+n+i).
    uint32_t w = static_cast<uint32_t>(in.Arg(2 + static_cast<size_t>(i)));
    std::string left = in.ReadString(static_cast<int32_t>(w & 0xFFFFFFu));
    std::string right;
    if (((w >> 24) & 15u) == 0) {
      if (in.currentCommand != nullptr && static_cast<size_t>(i) < in.currentCommand->strings.size()) {
        right = in.currentCommand->strings[static_cast<size_t>(i)];
      }
    } else {
      right = in.ReadString(in.Arg(2 + static_cast<size_t>(n + i)));
    }
    right = ExpandForEvent(in, right);
    if (CompareStrings(left, right, w >> 28)) {
      taken = i + 1;
      break;
    }
  }
  in.SetBranchState(CurrentIndent(in), taken);
}

// Sets line one before the next command at the current indent, so the dispatcher's step lands on
// it.
uint8_t SkipToSameIndent(Game_Interpreter& in) {
  int32_t indent = CurrentIndent(in);
  int32_t size = ListSize(in);
  for (int32_t j = in.line + 1; j >= 0 && j < size; ++j) {
    if (CommandAt(in, j).indent == indent) {
      in.line = j - 1;
      return 1;
    }
  }
  // No command at this level follows: go on with the list's last command
  // (the end of the event) rather than past the list.
  if (size > 0) in.line = size - 2;
  return 1;
}

// Scans forward for the end at the loop's indent, pops the loop and stands on that end. The scan
// stops before the list's last command; when no end is found, nothing changes.
void LoopBreak(Game_Interpreter& in) {
  if (!in.InLoop()) return;
  int32_t indent = in.LoopIndent();
  int32_t last = ListSize(in) - 1;
  for (int32_t j = in.line + 1; j >= 0 && j < last; ++j) {
    const EventCommand& command = CommandAt(in, j);
    if (IsLoopEndCode(command.Code()) && command.indent == indent) {
      in.PopLoop();
      in.line = j;
      return;
    }
  }
}

// ScanLabelJump finds the label by its expanded name and lists the loops the jump leaves or
// enters. They are replayed in order so the loop stack fits the target, then line moves there; a
// negative target changes nothing.
void JumpToLabel(Game_Interpreter& in) {
  if (in.currentCommand == nullptr || in.commandList == nullptr) return;
  std::vector<LabelLoopOp> ops;
  const auto expand = [&in](const std::string& text) { return ExpandForEvent(in, text); };
  const int32_t target =
      ScanLabelJump(*in.commandList, in.line, ExpandForEvent(in, FirstString(*in.currentCommand)), ops, expand);
  if (target < 0) return;
  for (const LabelLoopOp& op : ops) {
    if (op.pop) {
      in.PopLoop();
    } else {
      in.PushLoop(op.indent, op.endless ? Game_Interpreter::kEndlessLoopCount : 0);
    }
  }
  in.line = target;
}

// Every path returns Continue, so the dispatcher goes straight on to the next line.
CommandResult RunBranchCommand(Game_Interpreter& in, int32_t code) {
  // The prepared forms the speed-up pass left on common-event commands.
  if (in.currentCommand != nullptr && !in.currentCommand->jumpTargets.empty() && RunPreparedBranchCommand(in, code)) {
    return CommandResult::Continue;
  }
  switch (code) {
    case CmdBranchByVariable: BranchByVariable(in); break;
    case CmdBranchByString: BranchByString(in); break;
    case CmdCaseStart:
    case CmdCaseStartByScan:
    case CmdElseCase:
    case CmdCaseStartByScanToo: CaseStart(in); break;
    case CmdBranchEnd: in.SetBranchState(CurrentIndent(in), kCaseTaken); break;
    case CmdLoopStart: in.PushLoop(CurrentIndent(in), Game_Interpreter::kEndlessLoopCount); break;
    case CmdLoopCount: LoopCount(in); break;
    case CmdLoopEnd: LoopEnd(in); break;
    case CmdLoopBreak: LoopBreak(in); break;
    case CmdLoopContinue: LoopContinue(in); break;
    case CmdJumpToLabel: JumpToLabel(in); break;
    default: break;
  }
  return CommandResult::Continue;
}
