// The speed-up pass's operand work: shared constant cells, the prepared
// variable operations and database reads and writes, and the re-resolution
// of prepared pointers after a change of layout.
#include <array>
#include <string>
#include <unordered_map>

#include "data/database/database_indexes.h"
#include "data/game_data/command_code.h"
#include "interpreter/commands/database_command.h"
#include "interpreter/commands/variable_operation.h"
#include "interpreter/prepared_steps.h"
#include "interpreter/speedup.h"
#include "interpreter/speedup_internal.h"
#include "state/game_interpreter.h"

namespace {

constexpr int32_t kDatabaseIdFirst = 1000000000;
constexpr int32_t kNameTypeBit = 0x10000;
constexpr int32_t kNameDataBit = 0x20000;
constexpr int32_t kNameItemBit = 0x40000;
constexpr int32_t kNameBits = 0xF0000;
constexpr int32_t kNumberFieldLimit = 999999;
constexpr int32_t kCompareLeftLimit = 1100000000;

int32_t* ResolveCell(int32_t id, int32_t commonEvent) { return gGameVariables.ResolveVariablePointer(id, commonEvent); }

// A literal operand reads its own value; any other must name a cell.
int32_t* ResolveOperand(int32_t id, int32_t commonEvent) {
  return id < kLiteralLimit ? ConstantCell(id) : ResolveCell(id, commonEvent);
}

void Unprepare(EventCommand& command, int32_t sourceCode) {
  command.args[0] = sourceCode;
  command.jumpTargets.clear();
  command.resolvedOperands.clear();
  LinkPreparedStep(command);
}

// The name step of a database operation: the names of the selected
// Database's indexes become numbers in the arguments. False when a name is
// not found (the command is then not prepared).
bool ResolveDbNames(EventCommand& command, int32_t selector) {
  std::vector<int32_t>& a = command.args;
  int32_t options = a[4];
  // The command's own form uses names only with four strings; with fewer
  // it uses its numbers, and so does the prepared form.
  if ((options & kNameBits) == 0 || command.strings.size() < 4) return true;
  size_t slot = static_cast<size_t>(selector);
  if (options & kNameTypeBit) {
    const DbNameIndex& types = gDbTypeNameIndex[slot];
    auto found = types.find(command.strings[1]);
    if (found == types.end()) return false;
    a[1] = found->second;
    if (a[2] != -3 && a[3] != -3) options &= ~kNameTypeBit;
  }
  if (a[1] >= 0 && a[1] <= kNumberFieldLimit) {
    size_t type = static_cast<size_t>(a[1]);
    if ((options & kNameDataBit) && selector != kDbSelectorVariable) {
      const auto& indexes = gDbDataNameIndex[slot];
      if (type >= indexes.size()) return false;
      auto found = indexes[type].find(command.strings[2]);
      if (found == indexes[type].end()) return false;
      a[2] = found->second;
      if (a[3] != -3) options &= ~kNameDataBit;
    }
    if (options & kNameItemBit) {
      const auto& indexes = gDbItemNameIndex[slot];
      if (type >= indexes.size()) return false;
      auto found = indexes[type].find(command.strings[3]);
      if (found == indexes[type].end()) return false;
      a[3] = found->second;
      if (a[2] != -3) options &= ~kNameItemBit;
    }
  }
  a[4] = options;
  return true;
}

}  // namespace

int32_t* ConstantCell(int32_t value) {
  // Small values (most literals) from a fixed table; others from a map whose
  // nodes never move. Neither is ever cleared.
  constexpr int32_t kSmallFirst = -1024;
  constexpr int32_t kSmallCount = 4096;
  static std::array<int32_t, kSmallCount> small = [] {
    std::array<int32_t, kSmallCount> cells{};
    for (int32_t i = 0; i < kSmallCount; ++i) cells[static_cast<size_t>(i)] = kSmallFirst + i;
    return cells;
  }();
  static std::unordered_map<int32_t, int32_t> others;
  if (value >= kSmallFirst && value < kSmallFirst + kSmallCount)
    return &small[static_cast<size_t>(value - kSmallFirst)];
  return &others.try_emplace(value, value).first->second;
}

// Variable operations ---------------------------------------------------

bool ResolveCalcOperands(EventCommand& command, int32_t commonEvent) {
  if (command.jumpTargets.size() < kCalcTargetCount) return false;
  int32_t* x = ResolveCell(ArgOf(command, 1), commonEvent);
  int32_t* y = ResolveOperand(ArgOf(command, 2), commonEvent);
  int32_t* z = ResolveOperand(ArgOf(command, 3), commonEvent);
  if (x == nullptr || y == nullptr || z == nullptr) return false;
  command.resolvedOperands = {x, y, z};
  command.jumpTargets[kCalcEpochSlot] = static_cast<int32_t>(PreparedOperandEpoch());
  return true;
}

void PrepareVariableOperation(EventCommand& command, int32_t commonEvent) {
  command.jumpTargets.clear();
  command.resolvedOperands.clear();
  int32_t x = ArgOf(command, 1);
  int32_t y = ArgOf(command, 2);
  int32_t z = ArgOf(command, 3);
  int32_t options = ArgOf(command, 4);
  if (x == kVarOpDatabaseTarget || (options & 0x100FF) != 0) return;
  if (y >= kDatabaseIdFirst || z >= kDatabaseIdFirst || !IsNumberVariableId(y) || !IsNumberVariableId(z)) return;
  command.jumpTargets.assign(kCalcTargetCount, 0);
  if (!ResolveCalcOperands(command, commonEvent)) {
    Unprepare(command, CmdVariableOperation);
    return;
  }
  int32_t assignment = VarOpAssignmentOf(options);
  int32_t calculation = VarOpCalculationOf(options);
  command.jumpTargets[1] = assignment;
  command.jumpTargets[2] = calculation;
  command.jumpTargets[0] = (calculation <= 1 && z == 0) ? 2 : 1;
  if (assignment <= 3 && calculation <= 2) {
    command.args[0] = CmdFastCalc + 10 * assignment + calculation;
    return;
  }
  if (assignment == 4 && y < kLiteralLimit && z < kLiteralLimit) {
    // The divisor is worked out as the fast form will (32-bit wrap), so it
    // is never 0 at run time.
    uint32_t sum = static_cast<uint32_t>(y) + static_cast<uint32_t>(z);
    if ((calculation == 0 && sum != 0) || (calculation == 1 && y != z)) {
      command.args[0] = CmdFastCalc + 40 + calculation;
    }
  }
}

// Database operations ---------------------------------------------------

bool ResolveDbOperands(EventCommand& command, int32_t commonEvent) {
  if (command.args.size() < 6 || command.jumpTargets.size() < kDbTargetCount) return false;
  const std::vector<int32_t>& a = command.args;
  int32_t options = a[4];
  int32_t selector = (options >> 8) & 15;
  int32_t direction = (options >> 12) & 15;
  int32_t type = a[1];
  int32_t data = a[2];
  int32_t item = a[3];
  int32_t operand = a[5];
  if ((options & 15) != 0 || (options & kNameDataBit) || direction > 1) return false;
  if (operand >= kDatabaseIdFirst || !IsNumberVariableId(operand)) return false;
  // A read into a literal stores nothing in the command's own form; the
  // prepared form has no cell to store into.
  if (direction == 1 && operand < kLiteralLimit) return false;
  if (type < 0 || type > kNumberFieldLimit || item < 0 || item > kNumberFieldLimit || data < 0) return false;
  // Writes always address the variable Database, whatever the selector.
  Database* db = direction == 0 ? &gVariableDatabase : DbBySelector(selector);
  if (db == nullptr || static_cast<size_t>(type) >= db->typeData.size()) return false;
  const DbTypeData& typeData = db->typeData[static_cast<size_t>(type)];
  if (static_cast<size_t>(item) >= typeData.itemKinds.size()) return false;
  int32_t kind = typeData.itemKinds[static_cast<size_t>(item)];
  if (!IsDbNumberKind(kind)) return false;
  int32_t* dataCell = ResolveOperand(data, commonEvent);
  int32_t* operandCell = ResolveOperand(operand, commonEvent);
  if (dataCell == nullptr || operandCell == nullptr) return false;
  int32_t itemDefault = 0;
  if (static_cast<size_t>(type) < db->types.size()) {
    const std::vector<int32_t>& defaults = db->types[static_cast<size_t>(type)].itemDefaults;
    if (static_cast<size_t>(item) < defaults.size()) itemDefault = defaults[static_cast<size_t>(item)];
  }
  std::vector<int32_t>& t = command.jumpTargets;
  t[1] = kind % 1000;
  t[2] = (options >> 4) & 15;
  t[3] = direction;
  t[4] = (db != &gVariableDatabase && data < kLiteralLimit && data < db->GetDataCount(type)) ? 1 : 0;
  t[0] = 1;
  // Operand 0 holds the Database itself.
  command.resolvedOperands = {reinterpret_cast<int32_t*>(db), dataCell, operandCell, ConstantCell(itemDefault)};
  t[kDbEpochSlot] = static_cast<int32_t>(PreparedOperandEpoch());
  return true;
}

void PrepareDbOperation(EventCommand& command, int32_t commonEvent) {
  command.jumpTargets.clear();
  command.resolvedOperands.clear();
  if (command.args.size() < 6) return;
  int32_t selector = (command.args[4] >> 8) & 15;
  if (DbBySelector(selector) == nullptr || !ResolveDbNames(command, selector)) return;
  command.jumpTargets.assign(kDbTargetCount, 0);
  if (!ResolveDbOperands(command, commonEvent)) {
    Unprepare(command, CmdDbOperation);
    return;
  }
  command.args[0] = CmdFastDbWrite + command.jumpTargets[3];
}

// Stale pointers --------------------------------------------------------

namespace {

// The threaded form follows the pointers resolved anew.
bool Relinked(EventCommand& command) {
  LinkPreparedStep(command);
  return true;
}

}  // namespace

bool EnsurePreparedOperands(Game_Interpreter& in) {
  if (in.currentCommand == nullptr) return false;
  // The interpreter runs its list as const; the prepared data of a command
  // is the pass's own, refreshed in place in whichever copy is running.
  EventCommand& command = const_cast<EventCommand&>(*in.currentCommand);
  int32_t code = command.Code();
  uint32_t epoch = PreparedOperandEpoch();
  std::vector<int32_t>& t = command.jumpTargets;
  if (code == CmdVariableOperation || IsWrittenFastCalc(code)) {
    if (t.size() < kCalcTargetCount) return false;
    if (static_cast<uint32_t>(t[kCalcEpochSlot]) == epoch) return true;
    if (ResolveCalcOperands(command, in.commonEvent)) return Relinked(command);
    Unprepare(command, CmdVariableOperation);
    return false;
  }
  if (code == CmdBranchByVariable || (code >= CmdFastCompare && code <= kFastCompareLast)) {
    if (t.size() < kCompareTargetCount) return false;
    if (static_cast<uint32_t>(t[kCompareEpochSlot]) == epoch) return true;
    if (ResolveCompareOperands(command, in.commonEvent)) return Relinked(command);
    // Its case starts live in the running list: put them back too.
    size_t line = static_cast<size_t>(in.line);
    if (in.commandList != nullptr && line < in.commandList->size() && &(*in.commandList)[line] == &command) {
      UnprepareNumberBranch(const_cast<std::vector<EventCommand>&>(*in.commandList), line);
    } else {
      Unprepare(command, CmdBranchByVariable);
    }
    return false;
  }
  if (code == CmdFastDbWrite || code == CmdFastDbRead) {
    if (t.size() < kDbTargetCount) return false;
    if (static_cast<uint32_t>(t[kDbEpochSlot]) == epoch) return true;
    if (ResolveDbOperands(command, in.commonEvent)) return Relinked(command);
    Unprepare(command, CmdDbOperation);
    return false;
  }
  return false;
}
