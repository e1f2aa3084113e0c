// The whole-number calculation of the variable operation: the calculation
// and assignment operators with their clamps, the random range, the angle
// and the sine and cosine, and the atoi reading of string operands.
#include <cmath>
#include <limits>

#include "data/game_data/game_pi.h"
#include "interpreter/commands/variable_operation.h"
#include "state/random_source.h"

namespace {

constexpr int32_t kNarrowLimit = 999999;
// The games' stored angles were computed with this value of pi, so it is
// kept exactly rather than replaced by a more precise one.

// A result computed exactly that must fit 32 bits; only -2^31 / -1 and
// |-2^31| do not, and they get the clamp's bound.
int32_t FitExact(int64_t value) {
  if (value > std::numeric_limits<int32_t>::max() || value < std::numeric_limits<int32_t>::min()) {
    return ClampEventNumber(value);
  }
  return static_cast<int32_t>(value);
}

int32_t Sum(int32_t a, int32_t b, VarArithmetic mode) {
  if (mode == VarArithmetic::Wrapping) return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
  return ClampEventNumber(int64_t{a} + b);
}

int32_t Difference(int32_t a, int32_t b, VarArithmetic mode) {
  if (mode == VarArithmetic::Wrapping) return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
  return ClampEventNumber(int64_t{a} - b);
}

int32_t Product(int32_t a, int32_t b, VarArithmetic mode) {
  if (mode == VarArithmetic::Wrapping) return static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b));
  return ClampEventNumber(int64_t{a} * b);
}

// Truncating division and remainder with a divisor of 0 taken as 1, in 64
// bits so that -2^31 / -1 cannot trap.
int32_t Quotient(int32_t a, int32_t b) { return FitExact(int64_t{a} / (b == 0 ? 1 : b)); }
int32_t Remainder(int32_t a, int32_t b) { return static_cast<int32_t>(int64_t{a} % (b == 0 ? 1 : b)); }

int32_t TruncateToInt32(double value) {
  // Sine, cosine and angle results lie far inside the range; the guard only
  // keeps a NaN from becoming undefined behaviour.
  if (!(value == value)) return 0;
  return static_cast<int32_t>(value);
}

}  // namespace

int32_t ClampNarrowNumber(int32_t value) {
  if (value > kNarrowLimit) return kNarrowLimit;
  if (value < -kNarrowLimit) return -kNarrowLimit;
  return value;
}

int32_t RandomBetween(int32_t y, int32_t z) {
  int32_t low = y < z ? y : z;
  int32_t high = y < z ? z : y;
  // The span's size on unsigned 32-bit numbers; the full 32-bit span wraps
  // to 0, and then every draw is already in range.
  uint32_t size = static_cast<uint32_t>(high) - static_cast<uint32_t>(low) + 1u;
  uint32_t n = static_cast<uint32_t>(NextRandom(0));
  uint32_t offset = size == 0 ? n : n % size;
  return static_cast<int32_t>(static_cast<uint32_t>(low) + offset);
}

int32_t VectorAngleTenths(int32_t y, int32_t z) {
  double theta = std::atan2(static_cast<double>(z), static_cast<double>(y));
  int32_t tenths = TruncateToInt32(theta * 1800.0 / kGamePi);
  return (3600 + tenths) % 3600;
}

int32_t SineThousandths(double tenths) { return TruncateToInt32(std::sin(tenths * kGamePi / 1800.0) * 1000.0); }

int32_t CosineThousandths(double tenths) { return TruncateToInt32(std::cos(tenths * kGamePi / 1800.0) * 1000.0); }

namespace {

// The calculation and the assignment, inlined into OperateInteger (the
// source form runs it for every variable operation).
[[gnu::always_inline]] inline int32_t Calculate(int32_t calculation, int32_t y, int32_t z, VarArithmetic mode) {
  switch (calculation) {
    case kCalcAdd: return Sum(y, z, mode);
    case kCalcSubtract: return Difference(y, z, mode);
    case kCalcMultiply: return Product(y, z, mode);
    case kCalcDivide: return Quotient(y, z);
    case kCalcRemainder: return Remainder(y, z);
    case kCalcAnd: return y & z;
    case kCalcRandom: return RandomBetween(y, z);
    default: return 0;
  }
}

[[gnu::always_inline]] inline std::optional<int32_t> Assign(int32_t assignment, int32_t x, int32_t r, int32_t y,
                                                            int32_t z, VarArithmetic mode) {
  switch (assignment) {
    case kVarAssign: return r;
    case kVarAdd: return Sum(x, r, mode);
    case kVarSubtract: return Difference(x, r, mode);
    case kVarMultiply: return Product(x, r, mode);
    case kVarDivide: return Quotient(x, r);
    case kVarRemainder: return Remainder(x, r);
    case kVarLarger: return x > r ? x : r;
    case kVarSmaller: return x < r ? x : r;
    case kVarAbsolute: return FitExact(r < 0 ? -int64_t{r} : int64_t{r});
    case kVarAngle: return VectorAngleTenths(y, z);
    case kVarSine: return SineThousandths(static_cast<double>(r));
    case kVarCosine: return CosineThousandths(static_cast<double>(r));
    default: return std::nullopt;
  }
}

}  // namespace

std::optional<int32_t> OperateInteger(int32_t assignment, int32_t calculation, int32_t x, int32_t y, int32_t z,
                                      VarArithmetic mode) {
  int32_t r = Calculate(calculation, y, z, mode);
  // The division replaces a zero divisor in place, and the angle sees it.
  if ((calculation == kCalcDivide || calculation == kCalcRemainder) && z == 0) z = 1;
  return Assign(assignment, x, r, y, z, mode);
}
