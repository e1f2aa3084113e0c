// The scan behind a jump to a label, shared by the command itself and by
// the speed-up pass that resolves it ahead of time, and the comparison of
// number branches and page conditions.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "data/game_data/event_command.h"

// One loop-stack operation a jump performs on its way to the label: a pop,
// or a push of a loop (its indent, endless or counted).
struct LabelLoopOp {
  bool pop = false;
  int32_t indent = 0;
  bool endless = false;
};

// The line of the label named `name` that a jump at `line` reaches (the
// first such label of the list when one comes before the jump, else the
// first one after it), -1 when there is none; `ops` receives the loop-stack operations in the order they apply.
// Loops are counted by the source codes and their prepared forms alike; a
// loop end with no open loop is passed over.
// Label names are compared as `expand` gives them (as stored when empty).
int32_t ScanLabelJump(const std::vector<EventCommand>& list, int32_t line, const std::string& name,
                      std::vector<LabelLoopOp>& ops,
                      const std::function<std::string(const std::string&)>& expand = nullptr);

// The comparison kinds of number branches: 0 >, 1 >=, 2 ==, 3 <=, 4 <, 5 !=,
// 6 all bits of b set in a; 7..15 never hold.
inline bool NumberConditionHolds(int32_t a, int32_t b, int32_t kind) {
  switch (kind) {
    case 0: return a > b;
    case 1: return a >= b;
    case 2: return a == b;
    case 3: return a <= b;
    case 4: return a < b;
    case 5: return a != b;
    case 6: return (a & b) == b;
    default: return false;
  }
}
