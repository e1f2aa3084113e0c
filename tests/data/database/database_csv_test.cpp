/*
 * Tests the CSV export and import of one Database type. Export writes a header of quoted item
 * names and then one line per row, and import parses such a file back into the rows that begin at
 * a given index. UseType replaces the Database with a single type whose rows are cleared, so each
 * case starts from known cells. Export and Import go through real files in a temporary folder, and
 * whether the error log exists shows whether a report was made.
 */
#include <gtest/gtest.h>

#include "catalogue/message_catalogue.h"
#include "data/database/database.h"
#include "data/error_report.h"
#include "data/files/data_reader.h"
#include "data/files/game_paths.h"
#include "data/text/char_codes.h"
#include "state/run_state.h"
#include "support/temp_folder.h"
#include "support/writers/data_file_writer.h"
#include "support/writers/database_writer.h"

namespace {

// The signature each exported file starts with; the encoding test leaves it out on purpose so the
// reader has to guess the encoding.
const std::string kBom = "\xEF\xBB\xBF";

class DatabaseCsvTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetGameFolder(folder_.Utf8());
    gGameRunState.mainState = 1;
    gMessageLanguage = 0;
    gTextEncoding = 1;
    // Kind 1 is the variable Database, which gives item defaults for rows past the end silently,
    // where the user Database would report them.
    db_.kind = 1;
  }
  void TearDown() override { gGameRunState.mainState = 0; }

  // A type with the given kinds and rows of zeros and empty texts.
  void UseType(const std::vector<int32_t>& kinds, int32_t rows) {
    SplitDbTestTypes({MakeDbTestType("T", kinds, rows)}, db_.typeData, db_.types);
    // MakeDbTestType fills the cells with sample values; clearing every row leaves the numbers at
    // zero and the texts empty, and the expected outputs rely on that.
    for (int32_t d = 0; d < db_.typeData[0].RowCount(); ++d) db_.typeData[0].ClearRow(static_cast<size_t>(d));
  }
  std::string Export(int32_t t, int32_t first, int32_t count) {
    // Exports rows first to first+count-1 of type t; the bytes are compared exactly as written,
    // signature and CR LF included.
    EXPECT_TRUE(db_.ExportDataFile("Out.csv", t, first, count));
    std::vector<uint8_t> bytes = folder_.Read("Out.csv");
    return std::string(bytes.begin(), bytes.end());
  }
  int32_t Import(const std::string& bytes, int32_t first, int32_t count, bool store = true) {
    folder_.Write("In.csv", bytes);
    // The store flag is passed through; the cases call Import once without storing and once with
    // it, and expect the same count both times.
    return db_.ImportDataFile("In.csv", 0, first, count, store);
  }
  bool LogExists() { return folder_.Exists("Game_ErrorLog.txt"); }

  TempFolder folder_;
  Database db_;
};

TEST_F(DatabaseCsvTest, ExportWritesTheExactBytes) {
  UseType({1000, 2000}, 1);
  db_.SetNumber(0, 0, 0, 7);
  db_.SetString(0, 0, 1, "Hi");
  // One quoted header field per item, then one line per row with bare numbers and quoted texts;
  // every field ends in a comma and every line in CR LF.
  EXPECT_EQ(Export(0, 0, 1), kBom + "\"Item0\",\"Item1\",\r\n7,\"Hi\",\r\n");

  // Other kinds write nothing; quotes are doubled; missing item names are
  // empty; variable-Database rows past the end give defaults; negative numbers.
  UseType({1000, 9, 2000}, 2);
  // Only two names for three items, so the third header field is an empty pair of quotes.
  db_.types[0].itemNames.resize(2);
  db_.SetNumber(0, 1, 0, -12);
  db_.SetString(0, 1, 2,
                "say \"x\"\r\nline\x01\x03\x05"
                "A");
  // Kind 9 gets a header field but no cell; row 2 lies past the two rows, so the variable Database
  // gives item 0's default of 7 and an empty text.
  EXPECT_EQ(Export(0, 1, 2), kBom +
                                 "\"Item0\",\"Item1\",\"\",\r\n-12,\"say \"\"x\"\"\r\nline\x01\x03\x05"
                                 "A\",\r\n7,\"\",\r\n");
  // Type 5 doesn't exist, so the header has no fields and each of the two rows is an empty line.
  EXPECT_EQ(Export(5, 0, 2), kBom + "\r\n\r\n\r\n");  // no such type: an empty header
  // A count of zero writes only the header line.
  EXPECT_EQ(Export(0, 0, 0), kBom + "\"Item0\",\"Item1\",\"\",\r\n");
  EXPECT_FALSE(LogExists());

  // The user Database reports each cell past its rows.
  db_.kind = 0;
  // Row 2 is past the end, and with kind 0 each such read is reported, so the log exists even
  // though the export still succeeds.
  Export(0, 2, 1);
  EXPECT_TRUE(LogExists());

  // A folder that doesn't exist makes the export return false.
  EXPECT_FALSE(db_.ExportDataFile("NoSuchFolder/Out.csv", 0, 0, 1));
}

TEST_F(DatabaseCsvTest, ExportThenImportGivesBackTheSameCells) {
  UseType({1000, 2000, 2000, 1001}, 4);
  // Quotes, commas, line breaks, multibyte text and escape bytes all have to survive quoting and
  // parsing.
  const std::string texts[] = {"plain", "with \"quotes\" and, commas", "two\r\nlines", "日本語\x01\x03\x09,"};
  for (int32_t d = 0; d < 4; ++d) {
    db_.SetNumber(0, d, 0, d * -1000 - 5);
    db_.SetString(0, d, 1, texts[d]);
    db_.SetString(0, d, 2, texts[3 - d]);
    // Values near the int32 maximum check that no digits are lost in text form.
    db_.SetNumber(0, d, 3, 2147483647 - d);
  }
  const Database original = db_;
  std::string exported = Export(0, 0, 4);
  // Rebuilding the type clears every cell, so only what the import writes can match the original.
  UseType({1000, 2000, 2000, 1001}, 4);
  EXPECT_EQ(Import(exported, 0, 4, false), 4);
  EXPECT_EQ(Import(exported, 0, 4), 4);
  for (int32_t d = 0; d < 4; ++d) {
    EXPECT_EQ(db_.typeData[0].Row(d).numbers, original.typeData[0].Row(d).numbers) << d;
    EXPECT_EQ(db_.typeData[0].Row(d).strings, original.typeData[0].Row(d).strings) << d;
  }
  // Exporting the imported cells must reproduce the very same bytes.
  EXPECT_EQ(Export(0, 0, 4), exported);
}

TEST_F(DatabaseCsvTest, ImportParsesFieldsAsTheFormatSays) {
  struct Case {
    const char* name;
    std::vector<int32_t> kinds;
    std::string body;  // after the header line
    std::vector<int32_t> numbers;
    std::vector<std::string> strings;
    int32_t result;
  };
  const std::string header = kBom + "\"a\",\"b\",\"c\",\r\n";
  // Worked numbers: "  -42abc" gives -42, "+7" gives 7, "x" gives 0 and 99999999999 clamps to
  // 2147483647; a bare LF inside quotes is stored as CR LF.
  const Case cases[] = {
      {"quoted comma and doubled quote", {1000, 2000, 2001}, "1,\"a,b\",\"x\"\"y\",\r\n", {1}, {"a,b", "x\"y"}, 1},
      {"empty numbers", {1000, 1001, 1002}, "5,,7,\r\n", {5, 0, 7}, {}, 1},
      {"fewer fields", {1000, 1001, 1002}, "5,\r\n", {5, 9, 9}, {}, 1},
      {"line break in quotes", {2000}, "\"one\ntwo\",\r\n", {}, {"one\r\ntwo"}, 1},
      {"text after a closing quote", {2000, 1000}, "\"ab\"cd,3,\r\n", {3}, {"ab"}, 1},
      {"an unescaped quote ends the field", {2000, 1000}, "\"say \"x\" y\",4,\r\n", {4}, {"say "}, 1},
      {"C conversion", {1000, 1001, 1002, 1003}, "  -42abc,+7,x,99999999999,\r\n", {-42, 7, 0, 2147483647}, {}, 1},
      {"extra fields ignored", {1000}, "1,2,3,4,\r\n", {1}, {}, 1},
      {"last line without LF", {2000, 1000}, "\"q\",12", {9}, {"q"}, 1},
      {"empty last line", {1000}, "3,\r\n\r\n", {3}, {}, 1},
      {"escape as a unit", {2000}, "\x01\x03\",\",x,\r\n", {}, {"\x01\x03\","}, 1},
      {"escape cut by the end", {2000}, "\"a\x01\x09", {}, {"zz"}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    UseType(c.kinds, 1);
    DbTypeData& type = db_.typeData[0];
    // Every cell starts as 9 or "zz", so a field that is never stored keeps its old value, as the
    // fewer-fields and cut-escape cases expect.
    type.SetRow(0, DbDataRow{std::vector<int32_t>(static_cast<size_t>(type.NumberCount()), 9),
                             std::vector<std::string>(static_cast<size_t>(type.TextCount()), "zz")});
    EXPECT_EQ(Import(header + c.body, 0, 1, false), c.result);
    EXPECT_EQ(Import(header + c.body, 0, 1), c.result);
    const DbDataRow row = type.Row(0);
    // An empty expectation means the type has no cells of that kind to compare.
    if (!c.numbers.empty()) {
      EXPECT_EQ(row.numbers, c.numbers);
    }
    if (!c.strings.empty()) {
      EXPECT_EQ(row.strings, c.strings);
    }
  }
}

TEST_F(DatabaseCsvTest, ImportCountsRowsAndStopsAtTheLimit) {
  UseType({1000}, 12);
  struct Case {
    std::string body;
    int32_t first, count;
    int32_t result;
    std::vector<int32_t> stored;  // the numbers of rows 0..3 afterwards
  };
  const Case cases[] = {
      {"1,\n2,\n3,\n", 0, 10, 3, {1, 2, 3, 0}},
      {"1,\n2,\n3,\n", 0, 2, 2, {1, 2, 0, 0}},
      {"1,\n2,\n3,\n", 1, 0, 1, {0, 1, 0, 0}},
      {"1,\n2,\n3", 0, 10, 3, {1, 2, 0, 0}},  // the last unquoted field is not stored
      {"1,\n\n3,\n", 0, 10, 3, {1, 0, 3, 0}},
      {"", 0, 10, 0, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    // Resets item 0 of every row, so each case's stored list shows only that case's writes.
    for (int32_t d = 0; d < db_.typeData[0].RowCount(); ++d) db_.typeData[0].Numbers(static_cast<size_t>(d))[0] = 0;
    // A one-field header line comes before each body; first is the row that the first body line
    // lands in, and a count of 0 still reads one line.
    EXPECT_EQ(Import("\"h\",\n" + c.body, c.first, c.count), c.result);
    for (int32_t d = 0; d < 4; ++d) EXPECT_EQ(db_.typeData[0].Row(d).numbers[0], c.stored[d]) << d;
  }
  // A file of one line with no line feed still gives a count of 1.
  EXPECT_EQ(Import("no line feed at all", 0, 5), 1);

  // Rows at the 10,000-row limit are neither read nor counted, so growing the
  // type by the result never passes it.
  std::string many = "\"h\",\n";
  for (int k = 0; k < 20; ++k) many += "5,\n";
  // Starting at 9990, only rows 9990 to 9999 are read, so just 10 of the 20 lines count.
  EXPECT_EQ(Import(many, 9990, 100, false), 10);
  EXPECT_EQ(Import(many, 10000, 100, false), 0);
  // A start at the largest int32 also gives 0.
  EXPECT_EQ(Import(many, 2147483647, 100, false), 0);
  EXPECT_FALSE(LogExists());
}

TEST_F(DatabaseCsvTest, ImportGuessesTheEncoding) {
  UseType({2000}, 1);
  // Without the signature: valid UTF-8 is taken as it is ...
  EXPECT_EQ(Import("h\n\"日本\",\n", 0, 1), 1);
  EXPECT_EQ(gReadTextIsUtf8, 1);
  EXPECT_EQ(db_.GetString(0, 0, 0), "日本");
  // ... anything else comes from the game's code page.
  DataFileWriter sjis(false, 1);
  // Encode gives the game's code-page bytes for the text, which are not valid UTF-8, so the reader
  // sets gReadTextIsUtf8 to 0 and converts them.
  std::string encoded = sjis.Encode("日本");
  EXPECT_EQ(Import("h\n\"" + encoded + "\",\n", 0, 1), 1);
  EXPECT_EQ(gReadTextIsUtf8, 0);
  EXPECT_EQ(db_.GetString(0, 0, 0), "日本");
}

TEST_F(DatabaseCsvTest, AMissingFileIsReported) {
  UseType({1000}, 1);
  EXPECT_EQ(db_.ImportDataFile("Missing.csv", 0, 0, 1, true), 0);
  std::vector<uint8_t> log = folder_.Read("Game_ErrorLog.txt");
  std::string text(log.begin(), log.end());
  // The log must begin with the read-error title and then the line naming the file, each entry
  // ending in CR CR LF.
  EXPECT_EQ(text.rfind("読み込みエラー\r\r\nデータファイル Missing.csv がありません\r\r\n", 0), 0u) << text;
}

}  // namespace
