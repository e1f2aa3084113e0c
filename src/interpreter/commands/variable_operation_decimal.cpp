// The decimal form of the variable operation (option bit 1): the
// calculation in double precision, the assignment truncated toward zero and
// clamped into -2,000,000,000 .. 2,000,000,000.
#include <cmath>

#include "interpreter/commands/variable_operation.h"

namespace {

constexpr int64_t kEventNumberLimit = 2000000000;

// Truncation toward zero through a 64-bit intermediate. The operands keep
// every value far inside the 64-bit range; the guards only make a NaN or
// an infinity defined.
int64_t TruncateToInt64(double value) {
  if (!(value == value)) return 0;
  if (value >= 9.0e18) return int64_t{9000000000000000000};
  if (value <= -9.0e18) return -int64_t{9000000000000000000};
  return static_cast<int64_t>(value);
}

int32_t Stored(double value) { return ClampEventNumber(TruncateToInt64(value)); }

// X multiplied by trunc(d): the exact integer product decides whether the
// bound is reached; below it the fractional product is truncated.
int32_t MultiplyDecimal(int32_t x, double d) {
  int64_t whole = TruncateToInt64(d);
  int64_t product = 0;
  bool overflow = __builtin_mul_overflow(int64_t{x}, whole, &product);
  if (overflow)
    return (x < 0) != (whole < 0) ? static_cast<int32_t>(-kEventNumberLimit) : static_cast<int32_t>(kEventNumberLimit);
  if (product >= kEventNumberLimit || product <= -kEventNumberLimit) return ClampEventNumber(product);
  return Stored(static_cast<double>(x) * d);
}

}  // namespace

double CalculateDecimal(int32_t calculation, int32_t y, int32_t z) {
  switch (calculation) {
    case kCalcAdd: return static_cast<double>(y) + static_cast<double>(z);
    case kCalcSubtract: return static_cast<double>(y) - static_cast<double>(z);
    case kCalcMultiply: {
      int64_t product = int64_t{y} * z;
      if (product >= kEventNumberLimit) return static_cast<double>(kEventNumberLimit);
      if (product <= -kEventNumberLimit) return static_cast<double>(-kEventNumberLimit);
      return static_cast<double>(product);
    }
    case kCalcDivide: return static_cast<double>(y) / static_cast<double>(z == 0 ? 1 : z);
    case kCalcRemainder: return static_cast<double>(int64_t{y} % (z == 0 ? 1 : z));
    case kCalcAnd: return static_cast<double>(y & z);
    default: return 0.0;  // the random calculation has no decimal form
  }
}

std::optional<int32_t> AssignDecimal(int32_t assignment, int32_t x, double d, int32_t y, int32_t z) {
  double dx = static_cast<double>(x);
  switch (assignment) {
    case kVarAssign: return Stored(d);
    case kVarAdd: return Stored(dx + d);
    case kVarSubtract: return Stored(dx - d);
    case kVarMultiply: return MultiplyDecimal(x, d);
    case kVarDivide: return Stored(dx / (d == 0.0 ? 1.0 : d));
    case kVarRemainder: {
      int64_t divisor = TruncateToInt64(d);
      return ClampEventNumber(int64_t{x} % (divisor == 0 ? 1 : divisor));
    }
    case kVarLarger: return d > dx ? Stored(d) : x;
    case kVarSmaller: return d < dx ? Stored(d) : x;
    case kVarAbsolute: return Stored(std::fabs(static_cast<double>(TruncateToInt64(d))));
    case kVarAngle: return VectorAngleTenths(y, z);
    case kVarSine: return SineThousandths(d);
    case kVarCosine: return CosineThousandths(d);
    default: return std::nullopt;
  }
}

std::optional<int32_t> OperateDecimal(int32_t assignment, int32_t calculation, int32_t x, int32_t y, int32_t z) {
  double d = CalculateDecimal(calculation, y, z);
  if ((calculation == kCalcDivide || calculation == kCalcRemainder) && z == 0) z = 1;
  return AssignDecimal(assignment, x, d, y, z);
}
