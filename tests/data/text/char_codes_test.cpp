/*
 * Tests the code-page layer, which works in three steps. A locale name's number after its first
 * dot selects the code page. Text is then converted between that code page, UTF-8 and UTF-16, with
 * undefined input turned into U+FFFD or "?". Each conversion returns a reference into its own
 * per-thread ring of ten results. CodePageToUtf8KeepEscapes is also tested; it copies the internal
 * \x01 codes through raw while converting the text around them.
 */
#include "data/text/char_codes.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

namespace {

// Rows 7 to 9 carry no number and give 0, which later tests show falls back to Japanese
// conversion. Parsing reads digits only up to the first non-digit, so "x.12ab" gives 12, while
// "a.b.932" gives 0 because the first dot is followed by "b".
TEST(LanguageTableTest, RowsNameTheirCodePages) {
  const int32_t expected[kLanguageTableRows] = {932, 932, 949, 950, 936, 1252, 1252, 0, 0, 0};
  for (int32_t row = 0; row < kLanguageTableRows; ++row) {
    EXPECT_EQ(CodePageFromLocaleName(gLocaleNames[row]), expected[row]) << row;
  }
  EXPECT_EQ(CodePageFromLocaleName("x.65001"), 65001);
  EXPECT_EQ(CodePageFromLocaleName("x.12ab"), 12);
  EXPECT_EQ(CodePageFromLocaleName("x."), 0);
  EXPECT_EQ(CodePageFromLocaleName("a.b.932"), 0) << "the number follows the first dot";
}

// Each case is checked in all directions: bytes to UTF-8, UTF-8 back to bytes, and UTF-8 through
// UTF-16 to bytes. All must agree.
TEST(CharCodesTest, ConvertsEachCodePageBothWays) {
  struct Case {
    int32_t row;
    std::string bytes;
    std::string utf8;
  };
  const Case cases[] = {
      {1, "\x82\xA0\x83\x41 A", "\xE3\x81\x82\xE3\x82\xA2 A"},  // あア A
      {1, "\xB1", "\xEF\xBD\xB1"},                              // half-width katakana
      {1, "\x87\x40", "\xE2\x91\xA0"},                          // the system's own extension: ①
      {2, "\xB0\xA1", "\xEA\xB0\x80"},                          // 가
      {3, "\xA4\xA4", "\xE4\xB8\xAD"},                          // 中
      {4, "\xD6\xD0", "\xE4\xB8\xAD"},                          // 中
      {5, "caf\xE9 \x80", "caf\xC3\xA9 \xE2\x82\xAC"},          // café €
      {6, "\xFC", "\xC3\xBC"},                                  // ü
  };
  for (const Case& c : cases) {
    const char* locale = gLocaleNames[c.row];
    // Starting at -1 proves that the call writes the length, which must equal the UTF-8 byte count
    // of the result.
    int32_t length = -1;
    EXPECT_EQ(CodePageToUtf8(c.bytes, &length, locale), c.utf8) << c.row;
    EXPECT_EQ(length, static_cast<int32_t>(c.utf8.size()));
    EXPECT_EQ(Utf8ToCodePage(c.utf8, locale), c.bytes) << c.row;
    EXPECT_EQ(WideToCodePage(Utf8ToWide(c.utf8), locale), c.bytes) << c.row;
  }
}

TEST(CharCodesTest, UndefinedBytesAreReplacedAndConversionGoesOn) {
  struct Case {
    int32_t row;
    std::string bytes;
    std::string utf8;
  };
  // The UTF-8 encoding of U+FFFD, the replacement character each undefined byte or pair turns
  // into.
  const std::string fffd = "\xEF\xBF\xBD";
  const Case cases[] = {
      {1,
       std::string("a\x80"
                   "b"),
       "a" + fffd + "b"},  // no character at 0x80 in 932
      {1,
       std::string("a\xFD"
                   "b"),
       "a" + fffd + "b"},
      {1, "a\x82", "a" + fffd},  // a lead byte cut by the end
      {1,
       std::string("\x82"
                   "A"),
       fffd + "A"},  // a lead byte without its trail
      {3, "\xFF", fffd},
      // 949 steps over an unassigned pair before it reports it, at the end too.
      {2, "?\xA2\xE8", "?" + fffd},
      {2,
       std::string("\xA2\xE8"
                   "AB"),
       fffd + "AB"},
      {2, "\xA2\xE8\xA2\xE8", fffd + fffd},
      {2,
       std::string("\xA2\xE8\x80"
                   "A"),
       fffd + fffd + "A"},
      {5, "\x81\x8D\x8F\x90\x9D", "\xC2\x81\xC2\x8D\xC2\x8F\xC2\x90\xC2\x9D"},  // 1252 unassigned: C1 controls
  };
  for (const Case& c : cases) {
    // A null length pointer is accepted.
    EXPECT_EQ(CodePageToUtf8(c.bytes, nullptr, gLocaleNames[c.row]), c.utf8) << c.row;
  }
  // The 1252 controls go back to their bytes; what a code page cannot hold becomes "?".
  EXPECT_EQ(Utf8ToCodePage("\xC2\x81\xC2\x9D", gLocaleNames[5]), "\x81\x9D");
  EXPECT_EQ(Utf8ToCodePage("a\xE4\xB8\xAD"
                           "b",
                           gLocaleNames[5]),
            "a?b");
  // The four-byte character becomes one UTF-16 surrogate pair, which must produce one "?", not
  // two.
  EXPECT_EQ(Utf8ToCodePage("\xF0\x9F\x98\x80!", gLocaleNames[1]), "?!") << "a surrogate pair is one character";
  // Invalid UTF-8 becomes U+FFFD.
  EXPECT_EQ(Utf8ToWide("a\xFF"
                       "b"),
            (std::u16string{u'a', 0xFFFD, u'b'}));
}

// Empty input still writes length 0. An embedded NUL ends the text, so "ab\0cd" converts to "ab"
// with length 2.
TEST(CharCodesTest, EmptyTextAndLengthPointer) {
  int32_t length = 77;
  EXPECT_EQ(CodePageToUtf8("", &length, gLocaleNames[1]), "");
  EXPECT_EQ(length, 0);
  EXPECT_EQ(CodePageToUtf8("", nullptr, gLocaleNames[1]), "");
  EXPECT_EQ(CodePageToUtf8(std::string_view("ab\0cd", 5), &length, gLocaleNames[1]), "ab") << "texts end at NUL";
  EXPECT_EQ(length, 2);
}

// A row without a number, and a locale name without any dot, both decode the pair as Japanese.
TEST(CharCodesTest, DefaultCodePageRowsConvertAsJapanese) {
  EXPECT_EQ(CodePageToUtf8("\x82\xA0", nullptr, gLocaleNames[8]), "\xE3\x81\x82");
  EXPECT_EQ(CodePageToUtf8("\x82\xA0", nullptr, "no dot"), "\xE3\x81\x82");
}

// In the 1252 row, a leading U+FEFF or U+FFFE is dropped when another character follows it.
TEST(CharCodesTest, ByteOrderMarkIsDroppedOnlyBeforeAnotherCharacter) {
  const char* locale = gLocaleNames[5];
  EXPECT_EQ(WideToCodePage(u"\xFFFE"
                           u"A",
                           locale),
            "A");
  EXPECT_EQ(WideToCodePage(u"\xFEFF"
                           u"AB",
                           locale),
            "AB");
  EXPECT_EQ(WideToCodePage(u"\xFEFF", locale), "?") << "a lone mark is converted like any character";
}

// Results are references into a ring of ten slots per function. Calls 2 to 10 fill nine more
// slots, so the first result survives; call 11 returns the first slot's address again and
// overwrites it. WideToUtf8 has its own ring, so calling it does not use up Utf8ToWide's slots.
TEST(CharCodesTest, RingsKeepTenResultsPerConversion) {
  const std::u16string* first = &Utf8ToWide("first");
  const std::u16string* ninth = nullptr;
  for (int i = 2; i <= 10; ++i) {
    const std::u16string& r = Utf8ToWide(std::to_string(i));
    if (i == 10) ninth = &r;
    WideToUtf8(u"other conversions do not disturb the ring");
  }
  EXPECT_EQ(*first, u"first") << "a result survives the next nine calls";
  const std::u16string& eleventh = Utf8ToWide("eleventh");
  EXPECT_EQ(&eleventh, first) << "the eleventh call reuses the first slot";
  EXPECT_EQ(*ninth, u"10");
}

// The other thread makes 25 calls, more than one full ring, yet the main thread's result is still
// intact.
TEST(CharCodesTest, RingsBelongToEachThread) {
  const std::string& mine = Utf8ToCodePage("mine", gLocaleNames[1]);
  std::thread other([] {
    for (int i = 0; i < 25; ++i) Utf8ToCodePage("theirs", gLocaleNames[1]);
  });
  other.join();
  EXPECT_EQ(mine, "mine");
}

// A code is the \x01 mark followed by a length byte that counts itself and the bytes after it.
// With length 3, the bytes 01 03 05 82 stay raw, even when 82 would otherwise start a double-byte
// pair. A length of 16 or more is treated as plain text, a code cut short by the end is copied as
// it stands, and a 0 length byte is a NUL, which ends the text.
TEST(KeepEscapesTest, InternalCodesPassUnchanged) {
  const char* locale = gLocaleNames[1];
  struct Case {
    const char* name;
    std::string text;
    std::string expected;
  };
  const Case cases[] = {
      {"a code between texts",
       std::string("A\x01\x03\x05\x07"
                   "B"),
       std::string("A\x01\x03\x05\x07"
                   "B")},
      {"code bytes that would be a lead byte", std::string("\x82\xA0\x01\x03\x05\x82\x82\xA0"),
       std::string("\xE3\x81\x82\x01\x03\x05\x82\xE3\x81\x82")},
      {"no code", "\x82\xA0", "\xE3\x81\x82"},
      {"length 16 or more: all plain",
       std::string("A\x01\x10\x05"
                   "B"),
       std::string("A\x01\x10\x05"
                   "B")},
      {"a code cut by the end", std::string("\x82\xA0\x01\x09\x05"), std::string("\xE3\x81\x82\x01\x09\x05")},
      {"a mark at the very end", std::string("A\x01"), std::string("A\x01")},
      {"length byte 0",
       std::string("A\x01\x00"
                   "B",
                   4),
       std::string("A\x01")},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CodePageToUtf8KeepEscapes(c.text, locale), c.expected) << c.name;
  }
  // A lead byte inside a code is kept raw, where the plain conversion would
  // have eaten the code's next byte.
  EXPECT_NE(CodePageToUtf8(std::string("\x01\x02\x82"
                                       "A"),
                           nullptr, locale),
            CodePageToUtf8KeepEscapes(std::string("\x01\x02\x82"
                                                  "A"),
                                      locale));
}

}  // namespace
