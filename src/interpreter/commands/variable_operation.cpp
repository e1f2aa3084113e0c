// The variable operation command (code 121): the handler, its prepared form
// and the general form's passes over the targets.
#include "interpreter/commands/variable_operation.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <string>

#include "catalogue/message_catalogue.h"
#include "catalogue/message_format.h"
#include "data/error_report.h"
#include "data/game_data/command_code.h"
#include "data/game_data/event_command.h"
#include "interpreter/commands/command_families.h"
#include "interpreter/commands/variable_operation_internal.h"
#include "interpreter/commands/world_commands.h"
#include "interpreter/speedup.h"
#include "state/game_interpreter.h"
#include "state/game_variables.h"
#include "world/game_map.h"

namespace {

constexpr int32_t kLiteralLimit = 1000000;
// The longest meaningful range is a variable-Database type's million cells;
// ten times that still ends in about a second, where a damaged count of two
// billion would stall the game for minutes.
constexpr int64_t kMaxRangePasses = 10000000;

void ReportOperandError(const char* key, int32_t value) {
  ReportError(1, FormatText(GetMessageText(key), {FormatArg(value)}), ErrorLocationText(), "");
}

// A number operand's value: a number ID's value, or the leading integer of
// a string ID's text.
int32_t ReadNumberOrText(Game_Interpreter& in, int32_t id) {
  if (IsNumberVariableId(id)) return in.ReadValue(id);
  return LeadingDecimalInteger(in.ReadString(id));
}

int32_t ReadRightOperand(Game_Interpreter& in, int32_t operand, bool literal) {
  return literal ? operand : ReadNumberOrText(in, operand);
}

// The pass's target ID before indirection.
int32_t PassTarget(Game_Interpreter& in, const VariableOperationArgs& args, int32_t pass) {
  if (args.target != kVarOpDatabaseTarget) {
    return static_cast<int32_t>(static_cast<uint32_t>(args.target) + static_cast<uint32_t>(pass));
  }
  const int32_t type = in.ReadValue(args.count);
  const int32_t data = in.ReadValue(args.data);
  const int32_t item = in.ReadValue(args.item);
  return ComposeDatabaseCellId(kVarOpDatabaseTarget, type, data, item);
}

// One number target. False when an error ended the command.
bool RunNumberPass(Game_Interpreter& in, const VariableOperationArgs& args, int32_t t0, int32_t t) {
  const int32_t options = args.options;
  int32_t x = in.ReadValue(t0);
  int32_t y = ReadRightOperand(in, args.y, (options & kVarOpLiteralY) != 0);
  int32_t z = ReadRightOperand(in, args.z, (options & kVarOpLiteralZ) != 0);
  if (options & kVarOpIndirectY) {
    if (y < kLiteralLimit) {
      ReportOperandError("変数操作エラー：右辺１に999999以下の場所を読み込もうとしました > %d", y);
      return false;
    }
    y = ReadNumberOrText(in, y);
  }
  if (options & kVarOpIndirectZ) {
    if (z < kLiteralLimit) {
      ReportOperandError("変数操作エラー：右辺２に999999以下の場所を読み込もうとしました > %d", z);
      return false;
    }
    z = ReadNumberOrText(in, z);
  }
  int32_t store = t;
  if (options & kVarOpIndirectTarget) {
    store = x;
    if (store < kLiteralLimit) {
      ReportOperandError("変数操作エラーD：999999以下の場所に格納しようとしました > %d", store);
      return false;
    }
    x = in.ReadValue(store);
  }
  gMap.refreshEventsRequest = 1;

  const int32_t assignment = VarOpAssignmentOf(options);
  const int32_t calculation = VarOpCalculationOf(options);
  std::optional<int32_t> value = (options & kVarOpDecimal)
                                     ? OperateDecimal(assignment, calculation, x, y, z)
                                     : OperateInteger(assignment, calculation, x, y, z, VarArithmetic::Clamped);
  if (!value) return true;
  if (options & kVarOpNarrowClamp) *value = ClampNarrowNumber(*value);
  in.SetNumber(store, *value);
  return true;
}

// The prepared form left by the speed-up pass: jumpTargets [kind,
// assignment, calculation, .., epoch] and the cells of X, Y and Z. Pointers
// resolved under an older layout are resolved again first. False when the
// command carries no usable prepared form, so the general form runs.
bool RunPreparedForm(Game_Interpreter& in) {
  const EventCommand& command = *in.currentCommand;
  const std::vector<int32_t>& targets = command.jumpTargets;
  if (targets.size() < kCalcTargetCount || (targets[0] != 1 && targets[0] != 2)) return false;
  if (static_cast<uint32_t>(targets[kCalcEpochSlot]) != PreparedOperandEpoch() && !EnsurePreparedOperands(in)) {
    return false;
  }
  const std::vector<int32_t*>& cells = command.resolvedOperands;
  if (cells.size() < 3 || cells[0] == nullptr || cells[1] == nullptr || cells[2] == nullptr) return false;
  return RunPreparedVariableOperation(targets[0], targets[1], targets[2], *cells[0], *cells[1], *cells[2]);
}

}  // namespace

VariableOperationArgs ReadVariableOperationArgs(const EventCommand& command) {
  auto arg = [&](size_t i) { return i < command.args.size() ? command.args[i] : 0; };
  VariableOperationArgs args;
  args.target = arg(1);
  args.y = arg(2);
  args.z = arg(3);
  args.options = arg(4);
  args.count = arg(5);
  args.data = arg(6);
  args.item = arg(7);
  return args;
}

bool RunPreparedVariableOperation(int32_t kind, int32_t assignment, int32_t calculation, int32_t& x, int32_t y,
                                  int32_t z) {
  std::optional<int32_t> value;
  if (kind == 1) {
    value = OperateInteger(assignment, calculation, x, y, z, VarArithmetic::Wrapping);
  } else if (kind == 2) {
    value = OperateInteger(assignment, kCalcAdd, x, y, 0, VarArithmetic::Wrapping);
  } else {
    return false;
  }
  if (value) x = *value;
  return true;
}

void RunVariableOperation(Game_Interpreter& in, const VariableOperationArgs& args) {
  int64_t count = (args.options & kVarOpRange) ? std::max<int32_t>(args.count, 0) : 0;
  // A range never wraps past the largest ID into the negative literals.
  if (args.target != kVarOpDatabaseTarget)
    count = std::min<int64_t>(count, int64_t{std::numeric_limits<int32_t>::max()} - args.target);
  count = std::min(count, kMaxRangePasses - 1);
  for (int64_t pass = 0; pass <= count; ++pass) {
    const int32_t t0 = PassTarget(in, args, static_cast<int32_t>(pass));
    int32_t t = (args.options & kVarOpIndirectTarget) ? in.ReadValue(t0) : t0;
    if (!IsNumberVariableId(t)) {
      if (count > 0) continue;
      RunVariableStringOperation(in, args, t);
      return;
    }
    if (!RunNumberPass(in, args, t0, t)) return;
  }
}

namespace {

// ReadRightOperand with literals and normal variables inline.
[[gnu::always_inline]] inline int32_t ReadPlainOperand(Game_Interpreter& in, int32_t operand, bool literal) {
  if (literal || operand < Game_Interpreter::kLiteralOperandLimit) return operand;
  if (const int32_t* cell = gGameVariables.NormalVariableCell(operand)) {
    gGameVariables.mapOverride = -1;
    return *cell;
  }
  return ReadNumberOrText(in, operand);
}

// The most common general form on its own: whole numbers into one normal
// variable that exists, Y and Z literals or IDs, no other option. It does
// what RunVariableOperation does for it, without the passes' bookkeeping.
// False (nothing done) for any other command.
bool RunPlainNumberOperation(Game_Interpreter& in, const EventCommand& command) {
  constexpr int32_t kOperators = 0xFF00;
  const std::vector<int32_t>& a = command.args;
  if (a.size() < 5) return false;
  const int32_t options = a[4];
  if ((options & ~(kOperators | kVarOpLiteralY | kVarOpLiteralZ)) != 0) return false;
  const int32_t target = a[1];
  if (gGameVariables.NormalVariableCell(target) == nullptr) return false;
  const int32_t x = in.ReadValue(target);
  const int32_t y = ReadPlainOperand(in, a[2], (options & kVarOpLiteralY) != 0);
  const int32_t z = ReadPlainOperand(in, a[3], (options & kVarOpLiteralZ) != 0);
  gMap.refreshEventsRequest = 1;
  const int32_t assignment = VarOpAssignmentOf(options);
  const int32_t calculation = VarOpCalculationOf(options);
  if (assignment <= kVarMultiply && calculation <= kCalcMultiply) {
    // Sums, differences and products as OperateInteger computes them:
    // exact in 64 bits, then clamped.
    auto apply = [](int32_t op, int64_t a, int64_t b) {
      return ClampEventNumber(op == 0 ? a + b : op == 1 ? a - b : a * b);
    };
    const int32_t r = apply(calculation, y, z);
    in.SetNumber(target, assignment == kVarAssign ? r : apply(assignment - 1, x, r));
    return true;
  }
  std::optional<int32_t> value = OperateInteger(assignment, calculation, x, y, z, VarArithmetic::Clamped);
  if (value) in.SetNumber(target, *value);
  return true;
}

}  // namespace

uint8_t VariableOperation(Game_Interpreter& in) {
  if (in.currentCommand == nullptr) return 1;
  const EventCommand& command = *in.currentCommand;
  if (command.jumpTargets.empty()) {
    if (RunPlainNumberOperation(in, command)) return 1;
  } else if (RunPreparedForm(in)) {
    return 1;
  }
  RunVariableOperation(in, ReadVariableOperationArgs(command));
  return 1;
}

CommandResult RunVariableCommand(Game_Interpreter& in, int32_t code, CommandResult kind) {
  if (code == CmdVariableOperation) VariableOperation(in);
  if (code == CmdVariableOperationPlus) VariableOperationPlus(in);
  return kind;
}
