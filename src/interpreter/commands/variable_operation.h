// The variable operation command (code 121): X op= (Y calc Z) on a variable,
// a run of variables or a variable-Database cell, in whole numbers or in
// double precision, and the string form that joins texts into a string
// variable.
//
// Three layers, each usable on its own:
// - VariableOperation: the handler the dispatcher calls for code 121. It
//   runs the prepared form when the speed-up pass left one on the command
//   (jumpTargets[0] 1 or 2 and three operand pointers), else the general
//   form on the command's arguments.
// - RunVariableOperation: the general form on arguments already read, for
//   callers that decode the command themselves.
// - The calculation core (OperateInteger, OperateDecimal and their parts):
//   no variable store, no interpreter; only the random calculation draws
//   from NextRandom.
//
// Numbers. Sums, differences and products are computed exactly in 64 bits
// and clamped into -2,000,000,000 .. 2,000,000,000 (VarArithmetic::Clamped),
// or wrap at 32 bits in the prepared form (VarArithmetic::Wrapping). A
// division or remainder by 0 divides by 1. The quotient that does not fit 32
// bits (-2,147,483,648 / -1) and the absolute value of -2,147,483,648 give
// 2,000,000,000 in both modes; the remainder of -2,147,483,648 by -1 is 0.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "data/text/text_utils.h"

struct EventCommand;
struct Game_Interpreter;

// Bits of the option word (args[4]).
inline constexpr int32_t kVarOpNarrowClamp = 0x1;      // result into -999,999 .. 999,999
inline constexpr int32_t kVarOpDecimal = 0x2;          // double-precision calculation
inline constexpr int32_t kVarOpLiteralY = 0x4;         // Y is a number, never an ID
inline constexpr int32_t kVarOpLiteralZ = 0x8;         // Z likewise
inline constexpr int32_t kVarOpIndirectTarget = 0x10;  // X holds the real target's ID
inline constexpr int32_t kVarOpIndirectY = 0x20;       // Y's value is an ID to read
inline constexpr int32_t kVarOpIndirectZ = 0x40;       // Z likewise
inline constexpr int32_t kVarOpRange = 0x10000;        // targets X .. X + args[5]

// The target ID that selects the variable-Database cell form
// (type args[5], data args[6], item args[7]).
inline constexpr int32_t kVarOpDatabaseTarget = 1100000000;

// Assignment operators (option bits 8..11); 12..15 store nothing.
enum VarOpAssignment : int32_t {
  kVarAssign = 0,
  kVarAdd = 1,
  kVarSubtract = 2,
  kVarMultiply = 3,
  kVarDivide = 4,
  kVarRemainder = 5,
  kVarLarger = 6,
  kVarSmaller = 7,
  kVarAbsolute = 8,
  kVarAngle = 9,
  kVarSine = 10,
  kVarCosine = 11,
};

// Calculation operators (option bits 12..15); 7..15 give 0.
enum VarOpCalculation : int32_t {
  kCalcAdd = 0,
  kCalcSubtract = 1,
  kCalcMultiply = 2,
  kCalcDivide = 3,
  kCalcRemainder = 4,
  kCalcAnd = 5,
  kCalcRandom = 6,
};

inline int32_t VarOpAssignmentOf(int32_t options) { return (options >> 8) & 0xF; }
inline int32_t VarOpCalculationOf(int32_t options) { return (options >> 12) & 0xF; }

// The command's integer arguments after the code; missing ones read 0.
struct VariableOperationArgs {
  int32_t target = 0;   // args[1]: X
  int32_t y = 0;        // args[2]
  int32_t z = 0;        // args[3]
  int32_t options = 0;  // args[4]
  int32_t count = 0;    // args[5]: range count, or the cell form's type operand
  int32_t data = 0;     // args[6]: the cell form's data operand
  int32_t item = 0;     // args[7]: the cell form's item operand
};

VariableOperationArgs ReadVariableOperationArgs(const EventCommand& command);

// Code 121 on the interpreter's current command; always 1.
uint8_t VariableOperation(Game_Interpreter& in);

// The general form: every pass over the targets, errors reported and the
// command ended as the error table says; sets the current map's
// refresh-events request for every number it computes.
void RunVariableOperation(Game_Interpreter& in, const VariableOperationArgs& args);

// The prepared form on the cells the speed-up pass resolved: kind 1
// x op= (y calc z), kind 2 x op= y. Wraps at 32 bits, no clamp, no refresh
// request, no watch log. False (nothing done) for any other kind.
bool RunPreparedVariableOperation(int32_t kind, int32_t assignment, int32_t calculation, int32_t& x, int32_t y,
                                  int32_t z);

// --- Calculation core ------------------------------------------------------

enum class VarArithmetic { Clamped, Wrapping };

// Into -2,000,000,000 .. 2,000,000,000.
inline int32_t ClampEventNumber(int64_t value) {
  constexpr int64_t kEventNumberLimit = 2000000000;
  if (value > kEventNumberLimit) return static_cast<int32_t>(kEventNumberLimit);
  if (value < -kEventNumberLimit) return static_cast<int32_t>(-kEventNumberLimit);
  return static_cast<int32_t>(value);
}
// Into -999,999 .. 999,999 (option bit 0).
int32_t ClampNarrowNumber(int32_t value);

// The integer form: r := y calc z, then x op r. nullopt for the assignment
// codes that store nothing (12..15). For the angle, y and z are the vector
// (z replaced by 1 when it is 0 and the calculation is a division or a
// remainder, as in the calculation).
std::optional<int32_t> OperateInteger(int32_t assignment, int32_t calculation, int32_t x, int32_t y, int32_t z,
                                      VarArithmetic mode);

// The decimal form (option bit 1): d := y calc z in double precision, then
// x op d truncated toward zero and clamped into +-2,000,000,000.
std::optional<int32_t> OperateDecimal(int32_t assignment, int32_t calculation, int32_t x, int32_t y, int32_t z);
double CalculateDecimal(int32_t calculation, int32_t y, int32_t z);
std::optional<int32_t> AssignDecimal(int32_t assignment, int32_t x, double d, int32_t y, int32_t z);

// A number from min(y, z) to max(y, z), both included, from one NextRandom.
int32_t RandomBetween(int32_t y, int32_t z);
// The direction of the vector (horizontal y, vertical z) in tenths of a
// degree, 0 .. 3599; (0, 0) gives 0.
int32_t VectorAngleTenths(int32_t y, int32_t z);
// trunc(sin or cos of an angle in tenths of a degree, times 1000).
int32_t SineThousandths(double tenths);
int32_t CosineThousandths(double tenths);
