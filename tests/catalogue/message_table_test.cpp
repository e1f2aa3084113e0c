/*
 * Checks the message catalogue's table of 370 rows, each a Japanese key with an English text, and
 * the lookup that picks a text by the process-wide gMessageLanguage: 0 gives the key back, 1 the
 * English text. The tests set that language freely, so the fixture saves it before each test and
 * restores it after. Each test covers one property of the table: the row count and distinct keys,
 * the exact bytes of awkward texts, which rows stay untranslated, the order of FillMessageTable's
 * assignments, and whether each English text carries the printf-style conversions of its key, so
 * FormatText can format either with one argument list.
 */
#include "catalogue/message_table.h"

#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <string>
#include <vector>

#include "catalogue/message_catalogue.h"
#include "catalogue/message_format.h"

namespace {

class MessageTableTest : public ::testing::Test {
 protected:
  // The language is read before the test body changes it and written back in TearDown, so no
  // test's setting reaches the next one.
  void SetUp() override { saved_ = gMessageLanguage.load(); }
  void TearDown() override { gMessageLanguage = saved_; }
  // Every SetUp overwrites this before it is used.
  int32_t saved_ = 1;
};

// A row by its position in the list (1-based, as the rows are numbered).
const MessageRow& Row(size_t number) { return MessageRows()[number - 1]; }

TEST_F(MessageTableTest, HoldsThreeHundredSeventyDistinctRows) {
  const auto rows = MessageRows();
  // ASSERT ends the test here, so Row(370) below never indexes past a shorter table.
  ASSERT_EQ(rows.size(), 370u);
  std::set<std::string_view> keys;
  for (const MessageRow& row : rows) {
    EXPECT_FALSE(row.japanese.empty());
    // On failure the key is printed to name the row, since its English text is the part that is
    // empty.
    EXPECT_FALSE(row.english.empty()) << row.japanese;
    // The keys are collected as views into the table. A duplicate key would leave the set below
    // the 370 checked after the loop.
    keys.insert(row.japanese);
  }
  EXPECT_EQ(keys.size(), 370u);
  // Row 370 is the last one filled.
  EXPECT_EQ(Row(370).japanese,
            std::string_view(
                "\xE6\x96\xB0\xE3\x81\x97\xE3\x81\x84\xE5\xAE\x9F\xE8\xA1\x8C\xE3\x83\x95\xE3\x82\xA1\xE3\x82\xA4\xE3"
                "\x83\xAB\xE3\x81\xA7\xE7\x94\x9F\xE6\x88\x90\xE3\x81\x95\xE3\x82\x8C\xE3\x81\x9F\xE3\x82\xBB\xE3\x83"
                "\xBC\xE3\x83\x96\xE3\x83\x87\xE3\x83\xBC\xE3\x82\xBF\xE3\x82\x92\xE3\x83\xAD\xE3\x83\xBC\xE3\x83\x89"
                "\xE3\x81\x97\xE3\x82\x88\xE3\x81\x86\xE3\x81\xA8\xE3\x81\x97\xE3\x81\xBE\xE3\x81\x97\xE3\x81\x9F\xE3"
                "\x80\x82\n\xE8\xAA\xAD\xE3\x81\xBF\xE8\xBE\xBC\xE3\x82\x81\xE3\x81\xAA\xE3\x81\x84\xE3\x81\x9F\xE3\x82"
                "\x81\xE3\x82\xBB\xE3\x83\xBC\xE3\x83\x96\xE3\x83\x95\xE3\x82\xA1\xE3\x82\xA4\xE3\x83\xAB\xE5\x90\x8D"
                "\xE3\x82\x92\xE5\xA4\x89\xE6\x9B\xB4\xE3\x81\x97\xE3\x81\xBE\xE3\x81\x99\xE3\x80\x82"));
}

// Keys and texts with line breaks, a lone carriage return, U+3000 blanks,
// half-width kana, backslashes, quotes and 64-bit conversions, as bytes.
TEST_F(MessageTableTest, TrickyRowsHaveTheirExactBytes) {
  struct Golden {
    std::string_view key;
    std::string_view english;
  };
  const Golden goldens[] = {
      {"24\xE3\x83\x93\xE3\x83\x83\xE3\x83\x88\xE3\x82\xAB\xE3\x83\xA9\xE3\x83\xBC\xE3\x81\xAE\xE7\x94\xBB\xE9\x9D\xA2"
       "\xE3\x83\xA2\xE3\x83\xBC\xE3\x83\x89\xE3\x81\xA7\xE3\x81\xAF\xE3\x80\x81\r\n\xE3\x82\xA6\xE3\x82\xA3\xE3\x83"
       "\xB3\xE3\x83\x89\xE3\x82\xA6\xE3\x83\xA2\xE3\x83\xBC\xE3\x83\x89\xE3\x81\xA7\xE3\x81\xAE\xE8\xB5\xB7\xE5\x8B"
       "\x95\xE3\x81\x8C\xE3\x81\xA7\xE3\x81\x8D\xE3\x81\xBE\xE3\x81\x9B\xE3\x82\x93\xE3\x80\x82\r\n\xE5\xBC\xB7\xE5"
       "\x88\xB6\xE7\x9A\x84\xE3\x81\xAB\xE5\x85\xA8\xE7\x94\xBB\xE9\x9D\xA2\xE3\x81\xA7\xE8\xB5\xB7\xE5\x8B\x95\xE3"
       "\x81\x97\xE3\x81\xBE\xE3\x81\x99\xE3\x80\x82",
       "Window mode is unavailable\r\nin 24bit Color mode. \r\nSwitching to full-screen."},
      {"\xE3\x83\x87\xE3\x83\xBC\xE3\x82\xBF\xE3\x83\x99\xE3\x83\xBC\xE3\x82\xB9\xE3\x83\x95\xE3\x82\xA1\xE3\x82\xA4"
       "\xE3\x83\xAB\xE8\xAA\xAD\xE3\x81\xBF\xE8\xBE\xBC\xE3\x81\xBF\xE3\x81\xAB\xE5\xA4\xB1\xE6\x95\x97\xE3\x80\x81"
       "\xE5\xBC\xB7\xE5\x88\xB6\xE7\xB5\x82\xE4\xBA\x86\xE3\x81\x97\xE3\x81\xBE\xE3\x81\x99\xE3\x80\x82\n\r\n\r%"
       "s\r\n\xE3\x81\xAE\xE3\x83\x95\xE3\x82\xA1\xE3\x82\xA4\xE3\x83\xAB\xE3\x81\x8C\xE3\x81\x82\xE3\x82\x8B\xE3\x81"
       "\x8B\xE7\xA2\xBA\xE8\xAA\x8D\xE3\x81\x97\xE3\x81\xA6\xE3\x81\x8F\xE3\x81\xA0\xE3\x81\x95\xE3\x81\x84",
       "Failed to read database file. Shutting down.Check for file \n\r\n\r%s\r\n"},
      {"<TITLE><TITLE_PLUS>\xE3\x80\x80 <SOFT>\xE3\x80\x80 F4:\xE7\x94\xBB\xE9\x9D\xA2\xE5\xA4\x89\xE6\x9B\xB4 / "
       "F8:\xE6\x83\x85\xE5\xA0\xB1\xE5\xA4\x89\xE6\x9B\xB4",
       "<TITLE><TITLE_PLUS>   <SOFT>   F4:Change Display / F8:Change Info"},
      {"\xEF\xBD\xBA\xEF\xBE\x93\xEF\xBE\x9D%d/", "Common%d/"},
      {"\xE3\x80\x90\xE3\x82\xA8\xE3\x83\xA9\xE3\x83\xBC\xE3\x80\x91\xEF\xBE\x8B\xEF\xBE\x9F\xEF\xBD\xB8\xEF\xBE\x81"
       "\xEF\xBD\xAC %d \xE3\x81\xAE\xE5\x88\x86\xE5\x89\xB2\xE6\x95\xB0\xE3\x81\x8C"
       "10000\xE5\x80\x8B\xE4\xBB\xA5\xE4\xB8\x8A\xE3\x81\xA7\xE3\x81\x99\xEF\xBC\x81 > \xE6\xA8\xAA%d \xE7\xB8\xA6%d",
       "[ERROR] Number of divisions of the pictures% d is greater than or equal to 10,000!  > W%d H%d "},
      {"\xE6\xAC\xA1\xE3\x81\xAE\xE6\x96\x87\xE5\xAD\x97\xE3\x81\x8C\xE3\x82\xAD\xE3\x83\xA3\xE3\x83\x83\xE3\x82\xB7"
       "\xE3\x83\xA5\xE3\x81\xA7\xE3\x81\x8D\xE3\x81\xBE\xE3\x81\x9B\xE3\x82\x93\xE3\x81\xA7\xE3\x81\x97\xE3\x81\x9F"
       "\xE3\x80\x82\xE3\x82\xB5\xE3\x82\xA4\xE3\x82\xBA\xE3\x82\x92\xE5\xB0\x8F\xE3\x81\x95\xE3\x81\x8F\xE3\x81\x97"
       "\xE3\x81\xA6\xE3\x81\x8F\xE3\x81\xA0\xE3\x81\x95\xE3\x81\x84 "
       "=>\xE3\x80\x80\xE6\x96\x87\xE5\xAD\x97\xE3\x80\x8C%s\xE3\x80\x8D "
       "\xE3\x83\x95\xE3\x82\xA9\xE3\x83\xB3\xE3\x83\x88\xE3\x82\xB5\xE3\x82\xA4\xE3\x82\xBA %d",
       "The next character could not be cached => Character [% s] font size %d"},
      {"\xE2\x96\xA0\xE3\x83\x95\xE3\x82\xA1\xE3\x82\xA4\xE3\x83\xAB %s (\xE5\x88\x86\xE5\x89\xB2 "
       "%d,%d)\xE3\x81\x8C\xE8\xA6\x8B\xE3\x81\xA4\xE3\x81\x8B\xE3\x82\x8A\xE3\x81\xBE\xE3\x81\x9B\xE3\x82\x93\n",
       "File Read Error"},
      {"\xE3\x80\x90\xE3\x82\xA8\xE3\x83\xA9\xE3\x83\xBC\xE3\x80\x91\\i,\\iS,\\img,"
       "\\imgS\xE3\x81\xA7\xE6\x8C\x87\xE5\xAE\x9A\xE3\x81\x95\xE3\x82\x8C\xE3\x81\x9F\xE3\x83\x95\xE3\x82\xA1\xE3\x82"
       "\xA4\xE3\x83\xAB\xE3\x81\x8C\xE8\xA6\x8B\xE3\x81\xA4\xE3\x81\x8B\xE3\x82\x8A\xE3\x81\xBE\xE3\x81\x9B\xE3\x82"
       "\x93\xEF\xBC\x81",
       "[Error] The file specified by \\i,\\iS,\\img,\\imgS is not found!"},
      {"\xE3\x82\xB3\xE3\x83\xA2\xE3\x83\xB3\xE3\x82\xA4\xE3\x83\x99\xE3\x83\xB3\xE3\x83\x88\xE3\x83\x95\xE3\x82\xA1"
       "\xE3\x82\xA4\xE3\x83\xAB "
       "\"%"
       "s\"\xE3\x81\x8C\xE7\xA0\xB4\xE6\x90\x8D\xE3\x81\x97\xE3\x81\xA6\xE3\x81\x84\xE3\x81\xBE\xE3\x81\x99\xE3\x80"
       "\x82",
       "Exception : \"%s\" is broken."},
      {"FPS[\xE6\x8F\x8F\xE7\x94\xBB%d=%I64d.%I64dms<%s>/"
       "\xE5\x86\x85\xE9\x83\xA8%d]\xEF\xBE\x8F\xEF\xBD\xB3\xEF\xBD\xBDX%d "
       "Y%d/\xEF\xBD\xBD\xEF\xBE\x8C\xEF\xBE\x9F\xEF\xBE\x97\xEF\xBD\xB2\xEF\xBE\x84%d\xE6\x9E\x9A "
       "[(%d.%dk)Ev\xE5\x87\xA6\xE7\x90\x86]=%s",
       "FPS[Screen%d=%I64d.%I64dms<%s>/Inner%d]MouseX%d Y%d/Sprite%d [(%d.%dk)Ev time]=%s"},
      {"\xE3\x80\x80\xE4\xB8\x8D\xE9\x80\x8F\xE6\x98\x8E\xE5\xBA\xA6:%d / \xE8\xA7\x92\xE5\xBA\xA6:%d / "
       "\xE6\x8B\xA1\xE5\xA4\xA7\xE7\x8E\x87 \xE6\xA8\xAA%d\xEF\xBC\x85 \xE7\xB8\xA6%d\xEF\xBC\x85 "
       "/\xE5\x8B\x95\xE4\xBD\x9C\xE3\x83\x95\xE3\x83\xAC\xE3\x83\xBC\xE3\x83\xA0:\xE6\xAE\x8B%d("
       "\xE3\x83\x87\xE3\x82\xA3\xE3\x83\xAC\xE3\x82\xA4:%d)",
       "  Opacity:%d / Angle:%d / "
       "Zoom X%d\xEF\xBC\x85 Y%d\xEF\xBC\x85"
       " /Frame:rest %d (Delay:%d)"},
      {"# ValWatch=>  %d = %s", "# ValWatch=> %d=%s"},
      {"Delay Reset", "Reset Delay"},
      {"\xE6\x96\xB0\xE3\x81\x97\xE3\x81\x84\xE5\xAE\x9F\xE8\xA1\x8C\xE3\x83\x95\xE3\x82\xA1\xE3\x82\xA4\xE3\x83\xAB"
       "\xE3\x81\xA7\xE7\x94\x9F\xE6\x88\x90\xE3\x81\x95\xE3\x82\x8C\xE3\x81\x9F\xE3\x82\xBB\xE3\x83\xBC\xE3\x83\x96"
       "\xE3\x83\x87\xE3\x83\xBC\xE3\x82\xBF\xE3\x82\x92\xE3\x83\xAD\xE3\x83\xBC\xE3\x83\x89\xE3\x81\x97\xE3\x82\x88"
       "\xE3\x81\x86\xE3\x81\xA8\xE3\x81\x97\xE3\x81\xBE\xE3\x81\x97\xE3\x81\x9F\xE3\x80\x82\n\xE8\xAA\xAD\xE3\x81\xBF"
       "\xE8\xBE\xBC\xE3\x82\x81\xE3\x81\xAA\xE3\x81\x84\xE3\x81\x9F\xE3\x82\x81\xE3\x82\xBB\xE3\x83\xBC\xE3\x83\x96"
       "\xE3\x83\x95\xE3\x82\xA1\xE3\x82\xA4\xE3\x83\xAB\xE5\x90\x8D\xE3\x82\x92\xE5\xA4\x89\xE6\x9B\xB4\xE3\x81\x97"
       "\xE3\x81\xBE\xE3\x81\x99\xE3\x80\x82",
       "Attempted to load save data created by a newer executable.\nIt cannot be read, so the save file will be "
       "renamed."},
  };
  for (const Golden& g : goldens) {
    // Language 0 must hand back the very key, byte for byte, with its line breaks, blanks and
    // conversions.
    gMessageLanguage = 0;
    EXPECT_EQ(GetMessageText(g.key), g.key);
    // Language 1 gives the stored English. Its spacing and line breaks differ from the key's and
    // must come back exactly as stored.
    gMessageLanguage = 1;
    EXPECT_EQ(GetMessageText(g.key), g.english) << g.key;
  }
}

TEST_F(MessageTableTest, GameIniTemplateDiffersOnlyInItsSoundComment) {
  // Only the SEandBGM line differs between the two languages. The whole multi-line template, with
  // its "\r\n" and "\n", is a single key, so the lookup must match it entire.
  const std::string head = "[DEFAULT]\r\nStart=%d\nSoftModeFlag=%d\nWindowModeFlag=%d\n";
  const std::string tail =
      "FrameSkip=%d\nProxy=%s\nProxyPort=%s\nScreenShotFlag=%d\nF12_Reset=%d\nDisplay_Number=%d\n"
      "Old_DirectX_Use=%d\nClipBoard_Use=%d\nMainText_to_ClipBoard=%d\nSelectedText_to_ClipBoard_F2=%d\n";
  const std::string japanese = head +
                               "SEandBGM=%d  # 0:SE\xEF\xBD\xA5"
                               "BGM\xE3\x81\xAA\xE3\x81\x97 1:SE\xE3\x81\xAE\xE3\x81\xBF 2:BGM\xE3\x81\xAE\xE3\x81\xBF "
                               "3:SE+BGM\xE3\x81\x82\xE3\x82\x8A\n" +
                               tail;
  gMessageLanguage = 0;
  EXPECT_EQ(GetMessageText(japanese), japanese);
  gMessageLanguage = 1;
  EXPECT_EQ(GetMessageText(japanese), head + "SEandBGM=%d  # 0:No Sound 1:Only SE 2:Only BGM 3:SE+BGM ON\n" + tail);
}

TEST_F(MessageTableTest, SixteenRowsKeepTheirJapaneseTextInEnglish) {
  gMessageLanguage = 1;
  size_t same = 0;
  // These rows return their key even with English chosen. Rows 33 to 36 are the four arrow rows
  // checked in the next test.
  for (size_t n : {33, 34, 35, 36, 348, 349, 350, 352, 353, 354, 357, 358, 359, 360, 361, 363}) {
    EXPECT_EQ(GetMessageText(Row(n).japanese), Row(n).japanese) << n;
  }
  for (const MessageRow& row : MessageRows()) {
    // Counting every unchanged row over the whole table proves no row outside the list stays
    // untranslated: 16 listed, 16 found.
    if (GetMessageText(row.japanese) == row.japanese) ++same;
  }
  EXPECT_EQ(same, 16u);
}

TEST_F(MessageTableTest, ArrowsAreNamedInWordsBeforeTheirGlyphsAreRestored) {
  std::vector<std::pair<std::string, std::string>> assignments;
  // The callback records every (key, text) pair in the order FillMessageTable makes them.
  FillMessageTable(1, [&](std::string_view key, std::string_view text) {
    assignments.emplace_back(std::string(key), std::string(text));
  });
  // 374 is the 370 rows plus a second assignment for each of the four arrow rows, 33 to 36.
  EXPECT_EQ(assignments.size(), 374u);
  // The extra assignments do not come at the end: row 370 is still the last assigned.
  EXPECT_EQ(assignments.back().first, Row(370).japanese);
  const char* words[] = {"Left", "Up", "Right", "Down"};
  for (size_t i = 0; i < 4; ++i) {
    const std::string arrow(Row(33 + i).japanese);
    std::vector<std::string> texts;
    for (const auto& [key, text] : assignments) {
      if (key == arrow) texts.push_back(text);
    }
    // For each arrow the English word is assigned first and the key itself second, so the lookup
    // gives the key back, as the previous test shows for rows 33 to 36.
    EXPECT_EQ(texts, (std::vector<std::string>{words[i], arrow}));
  }
  size_t japanese = 0;
  // Language 0 assigns each of the 370 keys to itself, once each.
  FillMessageTable(0, [&](std::string_view key, std::string_view text) {
    EXPECT_EQ(key, text);
    ++japanese;
  });
  EXPECT_EQ(japanese, 370u);
  // Language 2 makes no assignment at all.
  FillMessageTable(2, [&](std::string_view, std::string_view) { ADD_FAILURE(); });
}

// The conversions of a message text, as (length + type) in order, flags,
// widths and precisions left out.
std::vector<std::string> Conversions(std::string_view text) {
  // Compiled once. The groups are 1 flags, 2 width, 3 precision, 4 length, 5 type. "ll" is tried
  // before "l", so "%lld" yields "ll" + "d". For example, "%-5.2I64d x%% %s" yields {"I64d", "s"},
  // and "% d" yields "d", the same as "%d".
  static const std::regex kConversion("%([-+ 0#]*)([0-9]*)(\\.[0-9]+)?(I64|ll|l|h)?([a-zA-Z%])");
  std::vector<std::string> found;
  // sregex_iterator works on std::string iterators, so the view is copied into a string that
  // outlives the loop.
  const std::string s(text);
  for (auto it = std::sregex_iterator(s.begin(), s.end(), kConversion); it != std::sregex_iterator(); ++it) {
    // "%%" matches with type '%' and is skipped, since it takes no argument.
    if ((*it)[5] != "%") found.push_back((*it)[4].str() + (*it)[5].str());
  }
  return found;
}

TEST_F(MessageTableTest, EnglishTextsCarryTheConversionsOfTheirJapaneseText) {
  for (size_t n = 1; n <= 370; ++n) {
    const MessageRow& row = Row(n);
    // For this row the comparison with the key is skipped. All 369 other rows must match in count,
    // order and length modifier.
    if (n == 315) {  // the English text takes none of the caller's values
      EXPECT_TRUE(Conversions(row.english).empty());
      continue;
    }
    EXPECT_EQ(Conversions(row.english), Conversions(row.japanese)) << n << ": " << row.english;
    // The angle-bracket placeholders must appear in the English exactly when they appear in the
    // key.
    for (const char* token : {"<TITLE>", "<TITLE_PLUS>", "<SOFT>"}) {
      EXPECT_EQ(row.english.find(token) != std::string_view::npos, row.japanese.find(token) != std::string_view::npos)
          << n;
    }
  }
}

// Formats every text in both languages with arguments typed from its own
// conversions: nothing may be left unconverted and every text argument must
// appear, in order.
TEST_F(MessageTableTest, EveryTextFormatsWithItsOwnArguments) {
  for (int32_t language : {0, 1}) {
    gMessageLanguage = language;
    for (const MessageRow& row : MessageRows()) {
      // The text formatted is what the lookup returns for the language, so under language 0 it is
      // the key itself.
      const std::string text = GetMessageText(row.japanese);
      const std::vector<std::string> conversions = Conversions(text);
      // All names are built before any FormatArg takes a view of one. No later push_back can then
      // move a string out from under a view held in args.
      std::vector<std::string> names;
      for (const std::string& conversion : conversions) {
        if (conversion.back() == 's') names.push_back("<arg" + std::to_string(names.size()) + ">");
      }
      std::vector<FormatArg> args;
      size_t nextName = 0;
      for (const std::string& conversion : conversions) {
        const char type = conversion.back();
        if (type == 's') {
          args.emplace_back(std::string_view(names[nextName++]));
        } else if (conversion.starts_with("I64")) {
          // -9000000000 does not fit in 32 bits. An argument cut to 32 bits would not print it,
          // which the check at the end of the loop catches.
          args.emplace_back(int64_t{-9000000000});
        } else {
          // Any other conversion type in the table fails here, because no argument would be built
          // for it.
          ASSERT_TRUE(type == 'd' || type == 'i') << row.japanese;
          args.emplace_back(int32_t{-123});
        }
      }
      const std::string formatted = FormatText(text, std::span<const FormatArg>(args));
      // No '%' may survive formatting. Each conversion must have consumed its argument.
      EXPECT_EQ(formatted.find('%'), std::string::npos) << language << ": " << formatted;
      size_t at = 0;
      for (const std::string& name : names) {
        // Each search starts where the previous name was found, so the names must appear in order.
        // For example, "<arg1>" printed before "<arg0>" is not found.
        at = formatted.find(name, at);
        EXPECT_NE(at, std::string::npos) << name << " in " << formatted;
        // After a miss, at is npos, and further searches would only report more misses.
        if (at == std::string::npos) break;
      }
      // The formatted text must hold the full 64-bit value wherever the text has an I64
      // conversion.
      if (text.find("%I64d") != std::string::npos) {
        EXPECT_NE(formatted.find("-9000000000"), std::string::npos) << formatted;
      }
    }
  }
}

}  // namespace
