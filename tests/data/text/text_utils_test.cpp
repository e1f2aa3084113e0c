/*
 * Tests text helpers. Several of them understand the \x01 code, a mark followed by a length byte
 * that counts itself and the bytes after it. The others are a ring of ten buffers for IntToText, a
 * non-rescanning ReplaceAll, a structural UTF-8 check, and display width and truncation, where
 * wide characters count 2.
 */
#include "data/text/text_utils.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace std::string_literals;

// The code spans indexes 1 to 4 (mark plus 3 bytes), so a search for "x" skips index 4 and finds
// index 5. One- or two-byte needles that start with the mark find the code itself. The four-byte
// needle is matched plainly and is found at index 2, inside the code. A negative start is clamped
// to 0.
TEST(FindSkippingEscapesTest, NeverFindsShortNeedlesInsideCodes) {
  // "a", a code whose bytes hold an "x", then "x".
  const std::string text =
      "a\x01\x03"
      "9x"
      "x";
  struct Case {
    const char* name;
    std::string needle;
    int32_t start;
    int32_t expected;
  };
  const Case cases[] = {
      {"x after the code", "x", 0, 5},
      {"code found by its mark", "\x01", 0, 1},
      {"code and length", "\x01\x03", 0, 1},
      {"empty needle", "", 0, -1},
      {"absent", "q", 0, -1},
      {"start past the match", "x", 6, -1},
      {"start beyond the text", "a", 99, -1},
      {"negative start", "a", -4, 0},
      {"long needles search plainly",
       "\x03"
       "9xx",
       0, 2},
  };
  for (const Case& c : cases) EXPECT_EQ(FindSkippingEscapes(text, c.needle, c.start), c.expected) << c.name;
}

// A length byte read as negative (0xF0) or as 0 advances the scan by only one byte, so in both
// strings "b" is found at index 3.
TEST(FindSkippingEscapesTest, CodesCutOrOddLengthsNeverRunPastTheEnd) {
  EXPECT_EQ(FindSkippingEscapes("ab\x01", "b", 0), 1);
  EXPECT_EQ(FindSkippingEscapes("ab\x01\x0F", "c", 0), -1);
  EXPECT_EQ(FindSkippingEscapes("\x01\xF0"
                                "abc",
                                "b", 0),
            3)
      << "a negative length moves on by one";
  EXPECT_EQ(FindSkippingEscapes("\x01\x00"
                                "ab"s,
                                "b", 0),
            3);
}

// Kind 1 becomes a backslash. The ruby kind keeps the text before the comma and drops the rest up
// to ']'; the image kinds drop everything up to and including ']', or to the end if no ']'
// follows. Any other code drops the mark plus its length: with length 3, "a\x01\x03\x05xyzb" loses
// the bytes 01 03 05 x and becomes "ayzb".
TEST(StripEscapesTest, RemovesCodesByKind) {
  struct Case {
    const char* name;
    std::string text;
    std::string expected;
  };
  const Case cases[] = {
      {"literal backslash",
       "a\x01\x02\x01"
       "b",
       "a\\b"},
      {"ruby keeps its base text",
       "<\x01\x02\x09"
       "Base,ruby]>",
       "<Base>"},
      {"ruby without comma keeps the rest",
       "\x01\x02\x09"
       "Base",
       "Base"},
      {"ruby without bracket ends the text",
       "\x01\x02\x09"
       "A,b>",
       "A"},
      {"image code vanishes with its brackets",
       "a\x01\x02\x17"
       "pic.png]b",
       "ab"},
      {"small image code",
       "a\x01\x02\x22"
       "pic]b",
       "ab"},
      {"image code without bracket",
       "a\x01\x02\x17"
       "pic",
       "a"},
      {"other code",
       "a\x01\x03\x05xyz"
       "b",
       "ayzb"},
      {"other code, exact length",
       "a\x01\x04\x05xy"
       "zb",
       "azb"},
      {"code cut at the end", "ab\x01\x05", "ab"},
      {"mark at the end", "ab\x01", "ab"},
      {"no codes", "plain text", "plain text"},
  };
  for (const Case& c : cases) EXPECT_EQ(StripEscapes(c.text), c.expected) << c.name;
}

// INT32_MIN is written as -2147483647 - 1 because the literal 2147483648 does not fit in an int.
// The ten buffers are reused in turn: nine more calls leave the first result intact, and the
// eleventh call returns the first pointer again, now holding "5".
TEST(IntToTextTest, TenResultsStayAlive) {
  const char* first = IntToText(-2147483647 - 1);
  EXPECT_STREQ(first, "-2147483648");
  const char* kept[9];
  for (int i = 0; i < 9; ++i) kept[i] = IntToText(i * 11);
  EXPECT_STREQ(first, "-2147483648");
  for (int i = 0; i < 9; ++i) EXPECT_STREQ(kept[i], std::to_string(i * 11).c_str());
  const char* eleventh = IntToText(5);
  EXPECT_EQ(eleventh, first);
  EXPECT_STREQ(first, "5");
}

// Scanning resumes after each inserted replacement, so "aaa" with "a" → "aa" ends at six a's
// instead of looping forever. An empty pattern leaves the text unchanged.
TEST(ReplaceAllTest, ReplacedTextIsNotSearchedAgain) {
  EXPECT_EQ(ReplaceAll("aaa", "a", "aa"), "aaaaaa");
  EXPECT_EQ(ReplaceAll("a/b/c", "/", "\\"), "a\\b\\c");
  EXPECT_EQ(ReplaceAll("abab", "ab", ""), "");
  EXPECT_EQ(ReplaceAll("abc", "", "x"), "abc");
  EXPECT_EQ(ReplaceAll("a//b", "//", "/"), "a/b");
}

// Only the lead and continuation byte pattern is checked, so the overlong C0 AF passes. A cut
// sequence fails because the terminating NUL is read where a continuation byte should be, and a
// null pointer gives false.
TEST(IsValidUtf8Test, ChecksTheByteStructure) {
  struct Case {
    const char* text;
    bool valid;
  };
  const Case cases[] = {
      {"", true},
      {"abc", true},
      {"\xE3\x81\x82", true},
      {"\xF0\x9F\x98\x80", true},
      {"\xC0\xAF", true},   // overlong forms pass
      {"\xE3\x81", false},  // cut: NUL in place of a continuation byte
      {"\x80", false},
      {"\xF8\x80\x80\x80\x80", false},
      {"a\xC3(", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsValidUtf8(c.text), c.valid) << c.text;
  EXPECT_FALSE(IsValidUtf8(nullptr));
}

// Half-width katakana counts 1 per character, while other multi-byte characters count 2. TAB and
// stray bytes count 0. A cut three-byte lead still counts 2, so "a\xE3\x81" totals 3.
TEST(DisplayWidthTest, TextDisplayWidth) {
  struct Case {
    const char* name;
    std::string text;
    int32_t width;
  };
  const Case cases[] = {
      {"half-width katakana", "\xEF\xBD\xB1\xEF\xBD\xB2", 2},
      {"full-width katakana", "\xE3\x82\xA2\xE3\x82\xA4", 4},
      {"a TAB b", "a\tb", 2},
      {"two-byte", "\xC3\xA9", 2},
      {"four-byte", "\xF0\x9F\x98\x80", 2},
      {"U+FF65 is wide, U+FF66 narrow", "\xEF\xBD\xA5\xEF\xBD\xA6", 3},
      {"U+FFDF narrow, U+FFE0 wide", "\xEF\xBF\x9F\xEF\xBF\xA0", 3},
      {"stray bytes count 0", "\x80\xC1\xF5", 0},
      {"ends at NUL", "ab\0cd"s, 2},
      {"cut character", "a\xE3\x81", 3},
  };
  for (const Case& c : cases) EXPECT_EQ(TextDisplayWidth(c.text), c.width) << c.name;
}

// The ".." is added after the width limit and does not count toward it, so "abcdef" at width 3
// becomes "abc..". When a wide character does not fit, the dots appear only if more text follows
// it. CR and LF count 0 here, while TAB counts 1.
TEST(DisplayWidthTest, TruncateToDisplayWidth) {
  struct Case {
    const char* name;
    std::string text;
    uint32_t width;
    bool dots;
    std::string expected;
  };
  const Case cases[] = {
      {"cut with dots", "abcdef", 3, true, "abc.."},
      {"cut without dots", "abcdef", 3, false, "abc"},
      {"fits exactly", "abc", 3, true, "abc"},
      {"wide character does not fit, nothing follows", "a\xE3\x81\x82", 2, true, "a"},
      {"wide character does not fit, more follows", "a\xE3\x81\x82z", 2, true, "a.."},
      {"half-width katakana U+FF61", "\xEF\xBD\xA1\xEF\xBD\xA1x", 2, false, "\xEF\xBD\xA1\xEF\xBD\xA1"},
      {"CR and LF are free", "a\r\nb", 2, false, "a\r\nb"},
      {"control bytes count 1", "\t\tb", 2, true, "\t\t.."},
      {"zero width", "abc", 0, true, ".."},
      {"cut character keeps what there is", "a\xE3\x81", 5, false, "a\xE3\x81"},
  };
  for (const Case& c : cases) EXPECT_EQ(TruncateToDisplayWidth(c.text, c.width, c.dots), c.expected) << c.name;
}

}  // namespace
