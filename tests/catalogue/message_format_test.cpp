#include "catalogue/message_format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

struct FormatCase {
  const char* name;
  std::string_view format;
  std::vector<FormatArg> args;
  std::string expected;
};

void RunCases(const std::vector<FormatCase>& cases) {
  for (const FormatCase& c : cases) {
    EXPECT_EQ(FormatText(c.format, std::span<const FormatArg>(c.args)), c.expected) << c.name;
  }
}

TEST(FormatTextTest, IntegerConversions) {
  RunCases({
      {"plain", "a%db", {int32_t{42}}, "a42b"},
      {"negative", "%d", {int32_t{-7}}, "-7"},
      {"i like d", "%i", {int32_t{5}}, "5"},
      {"width", "[%5d]", {int32_t{42}}, "[   42]"},
      {"left", "[%-5d]", {int32_t{42}}, "[42   ]"},
      {"zero pad", "[%05d]", {int32_t{-42}}, "[-0042]"},
      {"plus", "%+d", {int32_t{3}}, "+3"},
      {"space", "% d|% d", {int32_t{3}, int32_t{-3}}, " 3|-3"},
      {"precision", "%.2i", {int32_t{7}}, "07"},
      {"precision wider", "%.2i", {int32_t{123}}, "123"},
      {"precision zero of zero", "[%.0d]", {int32_t{0}}, "[]"},
      {"width and precision", "[%5.3d]", {int32_t{7}}, "[  007]"},
      {"unsigned of negative is 32-bit", "%u", {int32_t{-1}}, "4294967295"},
      {"hex", "%x %X %#x", {int32_t{255}, int32_t{255}, int32_t{255}}, "ff FF 0xff"},
      {"octal", "%o %#o", {int32_t{8}, int32_t{8}}, "10 010"},
      {"I64d is signed 64-bit", "%I64d", {int64_t{-5000000000}}, "-5000000000"},
      {"lld", "%lld", {int64_t{9000000000}}, "9000000000"},
      {"I64d.I64d", "%I64d.%I64dms", {int64_t{16}, int64_t{6}}, "16.6ms"},
      {"d takes 32 bits", "%d", {int64_t{4294967296LL + 5}}, "5"},
      {"l is 32 bits", "%ld", {int64_t{4294967296LL + 5}}, "5"},
      {"h is 16 bits", "%hd", {int32_t{65535}}, "-1"},
      {"hh is 8 bits", "%hhu", {int32_t{257}}, "1"},
      {"uint32 argument", "%u", {uint32_t{4000000000u}}, "4000000000"},
      {"size_t argument", "%I64u", {size_t{12}}, "12"},
      {"min int", "%d", {std::numeric_limits<int32_t>::min()}, "-2147483648"},
  });
}

TEST(FormatTextTest, TextAndCharacterConversions) {
  RunCases({
      {"text", "[%s]", {"abc"}, "[abc]"},
      {"utf-8 text", "「%s」", {"エラー"}, "「エラー」"},
      {"blank flag ignored for text", "[% s]", {"x"}, "[x]"},
      {"width pads", "[%5s][%-5s]", {"ab", "ab"}, "[   ab][ab   ]"},
      {"precision cuts bytes", "[%.2s]", {"abcdef"}, "[ab]"},
      {"precision never splits a character", "[%.4s]", {"エラー"}, "[エ]"},
      {"empty text", "[%s]", {""}, "[]"},
      {"null pointer is empty", "[%s]", {static_cast<const char*>(nullptr)}, "[]"},
      {"text with percent is not a format", "%s", {"100%d"}, "100%d"},
      {"char", "%c%c", {int32_t{'A'}, int32_t{0x3042}}, "A\xE3\x81\x82"},
      {"char of invalid code", "%c", {int32_t{-1}}, "\xEF\xBF\xBD"},
      {"char of text", "%c", {"\xE3\x81\x82xyz"}, "\xE3\x81\x82"},
  });
}

TEST(FormatTextTest, FloatingConversions) {
  RunCases({
      {"f", "%f", {1.5}, "1.500000"},
      {"f precision", "%.2f", {3.14159}, "3.14"},
      {"f width", "[%8.3f]", {-1.25}, "[  -1.250]"},
      {"e", "%e", {12345.678}, "1.234568e+04"},
      {"E", "%.1E", {0.5}, "5.0E-01"},
      {"g", "%g %g", {0.0001, 1e20}, "0.0001 1e+20"},
      {"int to f", "%.1f", {int32_t{3}}, "3.0"},
  });
}

TEST(FormatTextTest, PercentAndUnreadableConversions) {
  RunCases({
      {"percent", "100%%", {}, "100%"},
      {"percent takes no argument", "%%%d", {int32_t{1}}, "%1"},
      {"lone percent at end", "50%", {}, "50%"},
      {"unknown letter copied, no argument taken", "[ %]%d", {int32_t{9}}, "[ %]9"},
      {"n is never written through", "%n%d", {int32_t{4}}, "%n4"},
      {"star width not read", "%*d|%d", {int32_t{4}}, "%*d|4"},
      {"flags then end of text", "%-0", {int32_t{1}}, "%-0"},
      {"full-width percent is plain text", "横%d％", {int32_t{50}}, "横50％"},
  });
}

TEST(FormatTextTest, MissingAndMismatchedArguments) {
  RunCases({
      {"no argument left: copied", "%d and %s", {int32_t{1}}, "1 and %s"},
      {"no arguments at all", "%5d|%I64d|%.2i", {}, "%5d|%I64d|%.2i"},
      {"leftover arguments ignored", "%d", {int32_t{1}, int32_t{2}}, "1"},
      {"int for s", "[%s]", {int32_t{-12}}, "[-12]"},
      {"double for s", "[%s]", {2.5}, "[2.5]"},
      {"text for d", "%d", {"  42abc"}, "42"},
      {"text with sign for d", "%d|%d", {"-3", "+4"}, "-3|4"},
      {"non-numeric text for d", "%d", {"abc"}, "0"},
      {"double for d truncates", "%d|%d", {2.9, -2.9}, "2|-2"},
      {"NaN for d", "%d", {std::nan("")}, "0"},
      {"huge double for I64d", "%I64d", {1e300}, "9223372036854775807"},
      {"text for f", "%.1f", {"2.25"}, "2.2"},
  });
}

TEST(FormatTextTest, HugeFieldsAreBounded) {
  const std::string wide = FormatText("%999999999d", {int32_t{1}});
  EXPECT_EQ(wide.size(), 1024u);
  const std::string precise = FormatText("%.999999999f", {1.0});
  EXPECT_LE(precise.size(), 1030u);
  EXPECT_EQ(FormatText("%.999999999s", {"ab"}), "ab");
}

TEST(FormatTextTest, InitializerListFormMatchesSpanForm) {
  EXPECT_EQ(FormatText("%s=%d", {"x", int32_t{3}}), "x=3");
  EXPECT_EQ(FormatText("no conversions"), "no conversions");
}

}  // namespace
