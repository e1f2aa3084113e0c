// The normal variables as one array, for the short paths the dispatcher
// inlines: operands that are literals or normal variables that exist read
// without a call, and any other operand sends the command to its general
// form before anything is read or written.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "state/game_interpreter.h"
#include "state/game_variables.h"

class PlainOperands {
 public:
  // False when there are no normal variables at all.
  bool Open() {
    std::vector<std::vector<int32_t>>& sets = gGameVariables.variableSets;
    if (sets.empty()) return false;
    std::vector<int32_t>& normal = sets.front();
    cells_ = normal.data();
    count_ = static_cast<uint32_t>(std::min<size_t>(normal.size(), kVariableSetStride));
    return true;
  }
  // The cell of a normal variable that exists; null for any other ID.
  int32_t* Cell(int32_t id) const {
    const uint32_t index = static_cast<uint32_t>(id) - static_cast<uint32_t>(VariableSetIds.first);
    return index < count_ ? cells_ + index : nullptr;
  }
  // An operand's value: the operand itself when it is a literal (flagged so,
  // or below the first ID), else a normal variable's. False for any other ID.
  bool Read(int32_t operand, bool literal, int32_t& value) const {
    if (literal || operand < Game_Interpreter::kLiteralOperandLimit) {
      value = operand;
      return true;
    }
    const int32_t* cell = Cell(operand);
    if (cell == nullptr) return false;
    value = *cell;
    return true;
  }

 private:
  int32_t* cells_ = nullptr;
  uint32_t count_ = 0;
};
