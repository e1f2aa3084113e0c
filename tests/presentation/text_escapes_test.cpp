// Escape expansion: the scanner, format escapes and value escapes, byte for
// byte, with the reports they make.
#include "presentation/text_escapes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "catalogue/message_catalogue.h"
#include "presentation/text_codes.h"
#include "presentation/text_escape_scan.h"
#include "state/variables_fixture.h"

namespace {

// The code written for a backslash that begins no escape, as the expected outputs below use it.
const std::string kBackslash = TextCode(TextCodeBackslash);

class TextEscapesTest : public VariablesTest {
 protected:
  void SetUp() override {
    VariablesTest::SetUp();
    // The language is saved here and restored in `TearDown`, because `SetUp` changes it for every
    // test.
    savedLanguage_ = gMessageLanguage.load();
    gMessageLanguage = 0;  // reports carry the catalogue keys themselves
    // Common event 4 and the variable sets used by the tests must exist before any escape reads
    // them.
    ResizeCommonEvents(6);
    SetVariableSetSizes({100, 10, 10, 0, 0, 0, 0, 0, 0, 0});
  }
  void TearDown() override {
    gMessageLanguage = savedLanguage_;
    VariablesTest::TearDown();
  }
  // Every call shares one context: map event 7, common event 4, map 12. Only `valuesOnly` varies
  // between calls.
  std::string Expand(const std::string& text, uint8_t valuesOnly = 0) {
    TextEscapeOptions options;
    options.valuesOnly = valuesOnly;
    options.mapEvent = 7;
    options.commonEvent = 4;
    options.mapId = 12;
    return ExpandTextEscapes(options, text);
  }
  // The first lines of the reports made since the last call.
  std::vector<std::string> ReportLines() {
    // Taking the reports also clears them, so each call sees only the reports made since the
    // previous one.
    std::vector<std::string> lines;
    for (const ReportTexts& r : TakeReports()) lines.push_back(r[0]);
    return lines;
  }

  int savedLanguage_ = 0;
};

TEST_F(TextEscapesTest, FormatEscapesAndTheirEdges) {
  // These make the nested case resolve in two steps: the inner `\v[3]` reads variable 2000003,
  // giving 12, and the outer `\v[12]` then reads 2000012, giving 40.
  SetVariable(2000003, 12);
  SetVariable(2000012, 40);
  const std::vector<std::string> none;
  const struct {
    const char* what;
    std::string text;
    uint8_t valuesOnly;
    std::string expected;
    std::vector<std::string> reports;
  } cases[] = {
      {"colour", "A\\c[2]B", 0, "A" + TextCodeWithValue(TextCodeColor, 2) + "B", none},
      {"colour kept when values only", "A\\c[2]B", 1, "A\\c[2]B", none},
      {"nested value escapes", "\\v[\\v[3]]", 0, "40", none},
      {"backslash pair", "x\\\\y", 0, "x" + kBackslash + "y", none},
      {"backslash before a letter starting nothing", "C:\\Data", 0, "C:" + kBackslash + "Data", none},
      {"incomplete escape stays", "\\a", 0, "\\a", none},
      {"backslash at the end", "end\\", 0, "end" + kBackslash, none},
      {"carriage return dropped", "a\r\nb", 0, "a\nb", none},
      {"carriage return kept when values only", "a\r\nb", 1, "a\r\nb", none},
      {"colour above 9999",
       "\\c[12345]",
       0,
       TextCodeWithValue(TextCodeColor, 9999),
       {"エラー：\\cの[]内は9999以下までしか受け付けません"}},
      {"negative colour", "\\c[-5]", 0, TextCodeWithValue(TextCodeColor, 0), none},
      // An out-of-range slot is reported and clamped, never written raw.
      {"font slot 7",
       "\\font[7]",
       0,
       TextCodeWithValue(TextCodeFont, 3),
       {"エラー：\\fontの[ ]内の値が0～3の範囲を超えています"}},
      {"font slot -300",
       "\\font[-300]",
       0,
       TextCodeWithValue(TextCodeFont, 0),
       {"エラー：\\fontの[ ]内の値が0～3の範囲を超えています"}},
      {"speed 0", "\\sp[0]", 0, TextCodeWithValue(TextCodeSpeed, 65535), none},
      {"speed -3", "\\sp[-3]", 0, TextCodeWithValue(TextCodeSpeed, 65535), none},
      {"speed 70000", "\\sp[70000]", 0, TextCodeWithValue(TextCodeSpeed, 60000), none},
      {"edge width 0", "\\wE[0]", 0, TextCodeWithValue(TextCodeEdgeWidth, 1), none},
      {"missing bracket",
       "\\c[3",
       0,
       TextCodeWithValue(TextCodeColor, 3) + "[3",
       {"エラー：\\cの「]」が見つかりません"}},
      {"alignment tags", "<L>a<C>b<R>", 0,
       TextCode(TextCodeAlignLeft) + "a" + TextCode(TextCodeAlignCenter) + "b" + TextCode(TextCodeAlignRight), none},
      {"bare escapes", "\\E\\N\\>\\<\\.\\!\\^\\A+\\A-\\sh+\\sh-", 0,
       TextCode(TextCodeEdgeOn) + TextCode(TextCodeEdgeOff) + TextCode(TextCodeInstantStart) +
           TextCode(TextCodeInstantEnd) + TextCode(TextCodePause) + TextCode(TextCodeWaitKey) +
           TextCode(TextCodeAutoClose) + TextCode(TextCodeAntiAliasOn) + TextCode(TextCodeAntiAliasOff) +
           TextCode(TextCodeShadowOn) + TextCode(TextCodeShadowOff),
       none},
      {"ruby and images keep their text", "\\r[a,b]\\img[x.png]\\imgS[y]", 0,
       TextCode(TextCodeRuby) + "a,b]" + TextCode(TextCodeImage) + "x.png]" + TextCode(TextCodeImageS) + "y]", none},
      {"clamped numbers", "\\f[1]\\f[5000]\\space[-2000]\\i[10000]\\iS[-1]\\mx[9999]\\isize[1000]\\cE[-9]\\-[300]", 0,
       TextCodeWithValue(TextCodeFontSize, 2) + TextCodeWithValue(TextCodeFontSize, 999) +
           TextCodeWithValue(TextCodeLineSpacing, -1000) + TextCodeWithValue(TextCodeIcon, 9999) +
           TextCodeWithValue(TextCodeIconS, 0) + TextCodeWithValue(TextCodeMoveX, 5000) +
           TextCodeWithValue(TextCodeIconSize, 999) + TextCodeWithValue(TextCodeEdgeColor, -1) +
           TextCodeWithValue(TextCodeNarrow, 100),
       none},
      {"a code in the text is stepped over whole", TextCodeWithValue(TextCodeColor, 92) + "\\E", 0,
       TextCodeWithValue(TextCodeColor, 92) + TextCode(TextCodeEdgeOn), none},
  };
  // Reports are drained after every case, so an expected report list of `none` proves that this
  // case made no report.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Expand(c.text, c.valuesOnly), c.expected);
    EXPECT_EQ(ReportLines(), c.reports);
  }
}

TEST_F(TextEscapesTest, NarrowingOutOfRangeIsReportedOnlyInTestPlay) {
  // Outside test play the value is clamped to -100 silently. The same text in test play gives the
  // same code plus one report.
  EXPECT_EQ(Expand("\\-[-101]"), TextCodeWithValue(TextCodeNarrow, -100));
  EXPECT_TRUE(ReportLines().empty());
  gTestPlay = 1;
  EXPECT_EQ(Expand("\\-[-101]"), TextCodeWithValue(TextCodeNarrow, -100));
  EXPECT_EQ(ReportLines(), std::vector<std::string>{"エラー：\\-の数値が-100～100の範囲を超えています"});
}

TEST_F(TextEscapesTest, AtLineWrapAndPasses) {
  TextEscapeOptions at;
  at.atPrefix = 1;
  // An `@` line of digits is stored in variable 9000000 and removed together with its line feed.
  EXPECT_EQ(ExpandTextEscapes(at, "@12\nrest"), "rest");
  EXPECT_EQ(GetVariable(9000000), 12);
  // Ten digits are refused: the variable is set to 0, and one report warns that the line may hold
  // letters.
  EXPECT_EQ(ExpandTextEscapes(at, "@1234567890\nrest"), "rest");
  EXPECT_EQ(GetVariable(9000000), 0);
  EXPECT_EQ(ReportLines(), std::vector<std::string>{"＠後に数字だけでなく、文字が入っている可能性があります"});
  SetVariable(9000000, 5);
  // Without a line feed, the whole text is taken as the `@` line. The output is empty and the
  // variable keeps its 5.
  EXPECT_EQ(ExpandTextEscapes(at, "@12 no line feed"), "");
  EXPECT_EQ(GetVariable(9000000), 5);

  TextEscapeOptions wrap;
  wrap.wrap = 1;
  // Wrapping with no prefix or suffix set returns the text unchanged.
  EXPECT_EQ(ExpandTextEscapes(wrap, "same"), "same");
  const std::string prefix = "<\\v[1]>";
  const std::string suffix = "!";
  wrap.prefix = &prefix;
  wrap.suffix = &suffix;
  SetVariable(2000001, 3);
  // The prefix's own escapes are expanded: variable 2000001 holds 3, so `<\v[1]>` becomes `<3>`.
  EXPECT_EQ(ExpandTextEscapes(wrap, "x"), "<3>x!");

  // A Database string cell's escapes are expanded in a second pass, and then
  // so are those a string variable brought in; without it they stay.
  PutDbTestType(gUserDatabase, 1, {1000, 2000}, 3);
  // The Database cell holds `\v[1]`, which expands to 3, and string variable 1 holds `\c[2]`.
  gUserDatabase.SetString(1, 2, 1, "\\v[1]");
  SetStringVariable(3000001, nullptr, "\\c[2]");
  // With no Database escape in the text, the string variable's `\c[2]` is inserted but left
  // unexpanded.
  EXPECT_EQ(Expand("\\s[1]"), "\\c[2]");
  // A Database escape triggers the second pass, which expands both the cell's `\v[1]` and the
  // `\c[2]` the string variable brought in.
  EXPECT_EQ(Expand("\\udb[1:2:1] \\s[1]"), "3 " + TextCodeWithValue(TextCodeColor, 2));
  EXPECT_TRUE(ReportLines().empty());
}

TEST_F(TextEscapesTest, AtLineLimitCountsCharactersNotBytes) {
  // The limit is nine characters, so a full-width character of three bytes counts once, not three
  // times.
  const std::string kana = "\xE3\x81\x82";  // one character of three bytes
  const auto times = [](const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
  };
  const std::vector<std::string> none;
  const std::vector<std::string> letters{"＠後に数字だけでなく、文字が入っている可能性があります"};
  const struct {
    const char* what;
    std::string line;  // between the "@" and the line feed
    int32_t stored;
    std::vector<std::string> reports;
  } cases[] = {
      {"nine digits", "123456789", 123456789, none},
      {"ten digits", "1234567890", 0, letters},
      {"digits then full-width characters", "123" + times(kana, 3), 123, none},
      {"four full-width characters", times(kana, 4), 0, none},
      {"nine full-width characters", times(kana, 9), 0, none},
      {"ten full-width characters", times(kana, 10), 0, letters},
  };
  TextEscapeOptions at;
  at.atPrefix = 1;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The variable is preset to 99 so that a stored 0 shows the line was written rather than
    // skipped.
    SetVariable(9000000, 99);
    EXPECT_EQ(ExpandTextEscapes(at, "@" + c.line + "\nrest"), "rest");
    EXPECT_EQ(GetVariable(9000000), c.stored);
    EXPECT_EQ(ReportLines(), c.reports);
  }
}

TEST_F(TextEscapesTest, ValueEscapes) {
  SetVariable(2000005, -12);
  SetVariable(2200005, 77);
  // The map override makes `\self` read map 12's variables. With map event 7, `\self[3]` reads
  // 1000000 + 7 × 10 + 3 = 1000073.
  gGameVariables.mapOverride = 12;
  SetVariable(1000073, 31);
  // With common event 4, `\cself[7]` reads 15000000 + 4 × 100 + 7 = 15000407, and `\cself[12]`
  // reads 15000412.
  SetStringVariable(15000407, nullptr, "cself string");
  SetVariable(15000412, 412);
  SetStringVariable(3000002, nullptr, "str");
  SetStringVariable(9900026, nullptr, "system string");
  SetVariable(9000000, 66);
  PutDbTestType(gUserDatabase, 2, {1000, 2000}, 6);
  PutDbTestType(gSystemDatabase, 2, {1000, 2000}, 6);
  const struct {
    const char* what;
    std::string text;
    std::string expected;
  } cases[] = {
      {"variable", "\\v[5]", "-12"},
      {"spare variable set 2", "\\v2[5]", "77"},
      {"string variable", "\\s[2]", "str"},
      {"self variable on the caller's map", "\\self[3]", "31"},
      {"common self string", "\\cself[7]", "cself string"},
      {"common self number", "\\cself[12]", "412"},
      {"system string", "\\sysS[26]", "system string"},
      {"system variable", "\\sys[0]", "66"},
      {"type name", "\\udb[2]", "T2"},
      {"data name", "\\udb[2:5]", "Data5"},
      {"number cell", "\\sdb[2:5:0]", "500"},
      {"string cell", "\\sdb[2:5:1]", "r5i1"},
      {"no picture", "\\pic[40]", "<<NotFound>>"},
      {"inside text", "a\\v[5]b\\s[2]c", "a-12bstrc"},
  };
  // Every value escape here resolves, so none of them may leave a report.
  for (const auto& c : cases) EXPECT_EQ(Expand(c.text), c.expected) << c.what;
  EXPECT_TRUE(ReportLines().empty());
  // Values are expanded also when only values are asked for.
  EXPECT_EQ(Expand("\\v[5]\\c[1]", 1), "-12\\c[1]");
}

TEST_F(TextEscapesTest, ValueEscapeFailures) {
  // A ":" later in the text makes a two-part escape whose "]" is missing.
  EXPECT_EQ(Expand("\\udb[3] and then: words"), "\\udb[3] and then: words");
  EXPECT_EQ(ReportLines(), std::vector<std::string>{"エラー：\\?dbの「]」が見つかりません"});
  // A missing "]" of a simple value escape replaces two characters.
  SetVariable(2000004, 9);
  // The value of variable 2000004 takes the place of `\v`, and the unmatched `[4` is kept.
  EXPECT_EQ(Expand("\\v[4"), "9[4");
  EXPECT_EQ(ReportLines(), std::vector<std::string>{"エラー：\\v[の「]」が見つかりません"});

  // Without a calling map event \self reads 0 and arms no map override.
  TextEscapeOptions common;
  common.commonEvent = 4;
  common.mapId = 12;
  // `Expand` is not used, because its map event 7 would count as a caller. With only a common
  // event, `\self` reads 0.
  EXPECT_EQ(ExpandTextEscapes(common, "\\self[3]"), "0");
  // -1 shows that no override was armed for map 12 by this expansion.
  EXPECT_EQ(gGameVariables.mapOverride, -1);
  EXPECT_TRUE(ReportLines().empty());
}

TEST_F(TextEscapesTest, ValueEscapesReadThePlainSumOfBaseAndNumbers) {
  SetVariable(2200000, 23);   // spare set 2, variable 0
  SetVariable(15000100, 41);  // common event 1, self variable 0
  gGameVariables.mapOverride = 12;
  SetVariable(1000012, 52);  // map 12, event 1, slot 2
  PutDbTestType(gUserDatabase, 0, {1000, 1000}, 3);
  gUserDatabase.SetNumber(0, 1, 1, 7777);  // row 1, item 1
  PutDbTestType(gSystemDatabase, 2, {1000, 2000}, 8);
  const std::vector<std::string> none;
  const struct {
    const char* what;
    std::string text;
    int32_t mapEvent;
    int32_t commonEvent;
    std::string expected;
    std::vector<std::string> reports;
  } cases[] = {
      {"below the variables: nothing there", "\\v[-1]", 7, 4, "0", none},
      {"down into the literals", "\\v[-2000005]", 7, 4, "-5", none},
      {"up into the random numbers of bound 1", "\\v[6000000]", 7, 4, "0", none},
      {"a spare set's number reaches the next set", "\\v1[100000]", 7, 4, "23", none},
      {"the sum wraps at 32 bits", "\\v[2147483647]", 7, 4, "-2145483649", none},
      {"into the string variables: the store reports",
       "\\v[1000000]",
       7,
       4,
       "-1",
       {"「変数」呼び出し時の呼び出しIDが不適切です => ID 3000000"}},
      {"below the string variables", "\\s[-1]", 7, 4, "<<ERROR>>", none},
      {"common self 100 is the next event's 0", "\\cself[100]", -1, 0, "41", none},
      {"common self -1 below the range", "\\cself[-1]", -1, 0, "0", none},
      {"common self without a common event", "\\cself[2]", 7, -1, "0", none},
      {"self 12 is the next event's slot 2", "\\self[12]", 0, -1, "52", none},
      {"self 10 is the next event's slot 0", "\\self[10]", 7, -1, "0", none},
      {"item 101 is the next row's item 1", "\\udb[0:0:101]", 7, 4, "7777", none},
      {"item 100 of a system row", "\\sdb[2:5:100]", 7, 4, "600", none},
      {"a cell sum that wraps into the literals", "\\udb[2000:0:0]", 7, 4, "-1294967296", none},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TextEscapeOptions options;
    options.mapEvent = c.mapEvent;
    options.commonEvent = c.commonEvent;
    options.mapId = 12;
    // Each case builds its own options, so the calling map event and common event can differ per
    // case.
    EXPECT_EQ(ExpandTextEscapes(options, c.text), c.expected);
    EXPECT_EQ(ReportLines(), c.reports);
  }
}

TEST(TextEscapeScanTest, TokensAndPositions) {
  std::vector<int32_t> tokens;
  std::vector<size_t> positions;
  // Positions are byte offsets where each recognised item starts: the two `\v[` at 1 and 4, the
  // carriage return at 10, `<C>` at 11, the backslash pair at 14 and `\q` at 16. `\cx` has no
  // bracket, so it yields nothing.
  ScanTextEscapes("a\\v[\\v[3]]\r<C>\\\\\\q\\cx", tokens, positions, 0);
  EXPECT_EQ(tokens, (std::vector<int32_t>{10, 10, 100, 124, 1, 2}));
  EXPECT_EQ(positions, (std::vector<size_t>{1, 4, 10, 11, 14, 16}));
  tokens.clear();
  positions.clear();
  // With the last argument 1, the scanner reports only three tokens for a text much like the
  // first.
  ScanTextEscapes("a\\v[\\v[3]]\r<C>\\\\\\q\\pic[1]\\udb[1]", tokens, positions, 1);
  EXPECT_EQ(tokens, (std::vector<int32_t>{10, 10, 50}));
  // An escape needs its characters through "[" inside the text; \v[ and
  // \pic[ one more.
  tokens.clear();
  positions.clear();
  ScanTextEscapes("\\v[", tokens, positions, 0);
  ScanTextEscapes("\\pic[", tokens, positions, 0);
  ScanTextEscapes("\\c[", tokens, positions, 0);
  // Of the three short texts, only the `\c[` scan adds a token.
  EXPECT_EQ(tokens, (std::vector<int32_t>{101}));
}

}  // namespace
