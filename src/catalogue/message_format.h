// A small typed formatter for message texts. Message texts carry printf
// conversions (%d, %5d, %.2i, %s, %I64d, ...); game-controlled text is never
// handed to printf: each conversion takes the next typed argument.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

struct FormatArg {
  enum class Kind { Int, Double, Text };
  FormatArg(int32_t v) : kind(Kind::Int), i(v) {}
  FormatArg(int64_t v) : kind(Kind::Int), i(v) {}
  FormatArg(uint32_t v) : kind(Kind::Int), i(v) {}
  // Any other integer type (size_t, int16_t, unsigned 64-bit ...): its value,
  // unsigned 64-bit values kept as their bits.
  template <class T>
  requires(std::is_integral_v<T> && !std::is_same_v<T, bool> && !std::is_same_v<T, char> &&
           !std::is_same_v<T, int32_t> && !std::is_same_v<T, int64_t> && !std::is_same_v<T, uint32_t>) FormatArg(T v)
      : kind(Kind::Int), i(static_cast<int64_t>(v)) {}
  FormatArg(double v) : kind(Kind::Double), d(v) {}
  FormatArg(std::string_view v) : kind(Kind::Text), s(v) {}
  FormatArg(const std::string& v) : kind(Kind::Text), s(v) {}
  FormatArg(const char* v) : kind(Kind::Text), s(v ? std::string_view(v) : std::string_view()) {}
  Kind kind;
  int64_t i = 0;
  double d = 0;
  std::string_view s;
};

// Formats `format` with the arguments in order. "%%" is a percent sign; a
// conversion with no argument left, or one it cannot read, is copied as it
// stands; an argument of another kind than its conversion is converted.
//
// A conversion is '%', flags ("-", "+", " ", "0", "#"), a width, a precision
// ("." and digits), a length ("hh", "h", "l", "ll", "I32", "I64", "I") and
// one of d i u x X o c s f F e E g G. As on the system the messages come
// from, the length gives the integer's size: none, "l", "I32" and "I" 32
// bits, "h" 16, "hh" 8, "ll" and "I64" 64 (so "%I64d" is a signed 64-bit
// value); a wider argument is cut to that size. Widths and precisions above
// 1024 count as 1024. "*" widths, "%n", "%p" and any other letter are not
// read: the text from "%" to that character is copied and no argument is
// taken. Leftover arguments are ignored.
//
// Kinds: a text for a number conversion is read as the number it begins with
// (leading blanks skipped; none gives 0); a double for an integer conversion
// is truncated toward zero (NaN gives 0, out-of-range values the nearest
// limit); a number for "%s" is written in decimal ("%g" style for doubles).
// "%c" writes the character with that code as UTF-8 (0 or an invalid code
// gives U+FFFD; a text gives its first character). A "%s" precision counts bytes
// but never cuts a UTF-8 character in two.
std::string FormatText(std::string_view format, std::initializer_list<FormatArg> args = {});
// The same with the arguments in an array (for argument lists built at run time).
std::string FormatText(std::string_view format, std::span<const FormatArg> args);
