// A small typed formatter for message texts. Message texts carry printf
// conversions (%d, %5d, %.2i, %s, %I64d, ...); game-controlled text is never
// handed to printf: each conversion takes the next typed argument.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

struct FormatArg {
  enum class Kind { Int, Double, Text };
  FormatArg(int32_t v) : kind(Kind::Int), i(v) {}
  FormatArg(int64_t v) : kind(Kind::Int), i(v) {}
  FormatArg(uint32_t v) : kind(Kind::Int), i(v) {}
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
std::string FormatText(std::string_view format, std::initializer_list<FormatArg> args = {});
