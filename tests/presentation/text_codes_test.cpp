// Internal text codes: their byte layouts and the three conversions.
#include "presentation/text_codes.h"

#include <gtest/gtest.h>

#include <string>

#include "data/text/text_code_escapes.h"
#include "data/text/text_code_upgrade.h"

namespace {

// Builds a string from byte values one `char` at a time. Unlike a C string literal, this keeps
// zero bytes and values above 127 exactly.
std::string Bytes(std::initializer_list<int> bytes) {
  std::string s;
  for (int b : bytes) s += static_cast<char>(b);
  return s;
}

// Each case runs one of the three converters on its input, and the output must match byte for
// byte.
TEST(TextCodesTest, ConversionsAreByteExact) {
  const std::string colour = Bytes({1, 6, 2, 14, 14, 16, 1});  // colour 2
  const std::string icon = Bytes({1, 5, 22, 14, 14, 19});      // icon 5
  const struct {
    const char* what;
    std::string (*convert)(std::string);
    std::string in;
    std::string out;
  } cases[] = {
      {"upgrade: no codes", [](std::string t) { return UpgradeOldTextCodes(t); }, "plain \\ text", "plain \\ text"},
      {"escapes: no codes", [](std::string t) { return TextCodesToEscapes(t); }, "plain \\ text", "plain \\ text"},
      {"decode: no codes", [](std::string t) { return DecodeBackslashCodes(t); }, "plain text", "plain text"},
      {"upgrade: old colour code", [](std::string t) { return UpgradeOldTextCodes(t); },
       "A" + Bytes({1, 2, 20, 21, 22, 1}) + "B", "A" + Bytes({1, 6, 2, 20, 21, 22, 1}) + "B"},
      {"upgrade: no old kind 8", [](std::string t) { return UpgradeOldTextCodes(t); }, Bytes({1, 8, 65}),
       Bytes({1, 8, 65})},
      {"escapes: colour kept, icon dropped", [](std::string t) { return TextCodesToEscapes(t); },
       "a" + colour + "b" + icon + "c", "a" + colour + "bc"},
      {"escapes: right alignment", [](std::string t) { return TextCodesToEscapes(t); }, Bytes({1, 2, 21}), "<R>"},
      {"decode: code and plain backslash", [](std::string t) { return DecodeBackslashCodes(t); },
       "C:" + Bytes({1, 2, 1}) + "x\\y", "C:\\x\\y"},
  };
  // A failing case is tagged with its description.
  for (const auto& c : cases) EXPECT_EQ(c.convert(c.in), c.out) << c.what;
}

TEST(TextCodesTest, NumbersAreWrittenInTheirKindsLayout) {
  const struct {
    TextCodeKind kind;
    int32_t value;
    std::string bytes;
  } cases[] = {
      {TextCodeColor, 9999, Bytes({1, 6, 2, 2 + 14, 28 + 14, 15 + 14, 1})},  // 2*4096 + 28*64 + 15
      {TextCodeFontSize, 130, Bytes({1, 5, 3, 2 + 14, 2 + 14, 1})},
      {TextCodeNarrow, -100, Bytes({1, 3, 7, 20})},
      {TextCodeNarrow, -107, Bytes({1, 3, 7, 12})},  // never a carriage return
      {TextCodeSpeed, 65535, Bytes({1, 6, 12, 15 + 14, 63 + 14, 63 + 14, 1})},
      {TextCodeFont, 3, Bytes({1, 4, 17, 17, 1})},
      {TextCodeLineSpacing, -1000, Bytes({1, 4, 18, 14, 14})},
      {TextCodeIcon, 5, Bytes({1, 5, 22, 14, 14, 19})},
      {TextCodeMoveX, 5000, Bytes({1, 5, 24, 156 + 14, 16 + 14, 1})},  // 10000 = 156*64 + 16
      {TextCodeMoveX, -5000, Bytes({1, 5, 24, 14, 14, 1})},
      {TextCodeEdgeColor, -1, Bytes({1, 5, 33, 14, 14, 14})},
      {TextCodeEdgeWidth, 5, Bytes({1, 5, 35, 14, 19, 1})},
      {TextCodeAlignRight, 0, Bytes({1, 2, 21})},
  };
  for (const auto& c : cases) {
    // Each expected byte string is the exact layout for its kind and value, including clamped
    // values and the `TextCodeNarrow` case that must not yield a carriage return.
    const std::string code = TextCodeWithValue(c.kind, c.value);
    EXPECT_EQ(code, c.bytes) << int(c.kind) << " " << c.value;
    // A span from offset 0 equal to the whole code means each written code is stepped over in one
    // step.
    EXPECT_EQ(TextCodeSpan(code, 0), code.size());
  }
  // The digits are read from offset 3 in the given count. With two digits, the `TextCodeSetY` code
  // for 4321 reads back as 9321, so the result depends on the count passed, not only on the value
  // written.
  EXPECT_EQ(ReadTextCodeDigits(TextCodeWithValue(TextCodeColor, 1234), 3, 3), 1234);
  EXPECT_EQ(ReadTextCodeDigits(TextCodeWithValue(TextCodeSetY, 4321), 3, 2), 9321);
}

TEST(TextCodesTest, SteppingNeverPassesTheEnd) {
  // The code starts at byte 1 and claims 200 bytes, but only 2 remain, so the span is clipped to
  // them.
  EXPECT_EQ(TextCodeSpan(Bytes({65, 1, 200}), 1), 2u);  // a code cut by the end
  EXPECT_EQ(TextCodeSpan(Bytes({1}), 0), 1u);
  EXPECT_EQ(TextCharBytes("\xE3\x81", 0), 2u);  // a cut character
  // A zero byte where a continuation byte should be stops the character at its lead byte.
  EXPECT_EQ(TextCharBytes(std::string("\xE3\0\x81", 3), 0), 1u);
  EXPECT_EQ(TextCharBytes("\xE3\x81\x82", 0), 3u);
  // A lone continuation byte still advances one byte, so a walk over the text always makes
  // progress.
  EXPECT_EQ(TextCharBytes("\x80", 0), 1u);
}

}  // namespace
