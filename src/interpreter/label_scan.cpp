/*
 * Finds a jump's label target in one pass over the command list and records the loop pushes and
 * pops the jump implies. A stack of open loops tracks nesting. A deque collects the operations: it
 * prepends them when walking back from an earlier label and appends them when moving forward.
 */
#include "interpreter/label_scan.h"

#include <deque>

#include "data/game_data/command_code.h"

namespace {

// Loop starts and ends, in their source codes and their prepared forms.
bool IsLoopStart(int32_t code) { return code == CmdLoopStart || code == CmdLoopCount || code == CmdFastJump; }
bool IsLoopEnd(int32_t code) { return code == CmdLoopEnd || code == CmdFastJumpBack || code == CmdFastLoopEnd; }

const std::string& FirstString(const EventCommand& command) {
  static const std::string kEmpty;
  return command.strings.empty() ? kEmpty : command.strings[0];
}

}  // namespace

int32_t ScanLabelJump(const std::vector<EventCommand>& list, int32_t line, const std::string& name,
                      std::vector<LabelLoopOp>& result, const std::function<std::string(const std::string&)>& expand) {
  const LabelLoopOp kPop{true, 0, false};
  std::vector<LabelLoopOp> open;
  std::deque<LabelLoopOp> ops;
  int32_t target = -1;
  const int32_t size = static_cast<int32_t>(list.size());
  // kBefore scans up to the first matching label. kBackward then walks from that label up to the
  // jump line. kForward starts just after the jump line when no earlier label was found.
  enum { kBefore, kBackward, kForward } phase = kBefore;
  for (int32_t j = 0; j < size; ++j) {
    if (j == line) {
      if (phase == kBackward) break;
      phase = kForward;
      continue;
    }
    const EventCommand& command = list[static_cast<size_t>(j)];
    const int32_t code = command.Code();
    // Only the plain loop start is recorded as endless; counted and fast-jump forms record false.
    const LabelLoopOp start{false, command.indent, code == CmdLoopStart};
    const bool loopStart = IsLoopStart(code);
    // A loop end with no open loop (broken structure) is passed over.
    const bool loopEnd = IsLoopEnd(code) && !open.empty();
    const bool label = code == CmdLabel && (expand ? expand(FirstString(command)) : FirstString(command)) == name;
    if (phase == kBefore) {
      if (loopStart) {
        open.push_back(start);
      } else if (loopEnd) {
        open.pop_back();
      } else if (label) {
        target = j;
        phase = kBackward;
      }
    } else if (phase == kBackward) {
      // Between the label and the jump, the jump travels backward. A loop opened here is popped
      // and a loop closed here is pushed again from its recorded start. For label, A start, A end,
      // jump, the ops are [push A, pop].
      if (loopStart) {
        open.push_back(start);
        ops.push_front(kPop);
      } else if (loopEnd) {
        ops.push_front(open.back());
        open.pop_back();
      }
    } else {
      // After the jump line, each loop entered is pushed and each loop left is popped, in source
      // order.
      if (loopStart) {
        open.push_back(start);
        ops.push_back(start);
      } else if (loopEnd) {
        open.pop_back();
        ops.push_back(kPop);
      } else if (label) {
        target = j;
        break;
      }
    }
  }
  // With no label found the target stays -1, but the operations gathered in kForward are still
  // handed back.
  result.assign(ops.begin(), ops.end());
  return target;
}
