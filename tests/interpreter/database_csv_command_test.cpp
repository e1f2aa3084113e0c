// The database file command (code 251): export and import of a type's rows
// in each Database, the clamps, the growth and its cap, and the file names
// that may not leave the game folder.
#include <gtest/gtest.h>

#include <filesystem>

#include "catalogue/message_catalogue.h"
#include "catalogue/message_format.h"
#include "data/files/event_paths.h"
#include "interpreter/database_command_fixture.h"

namespace {

// Looks up the catalogue text for a key, so expected reports match whatever text the catalogue
// holds.
std::string Msg(const char* key) { return GetMessageText(key); }

// Adds export and import helpers to the database command fixture. Both run command 251 and differ
// only in the last argument given to Opt: 1 for export, 0 for import.
class DbCsvCommandTest : public DatabaseCommandTest {
 protected:
  // The selector goes in as the third Opt argument. The count is the fifth command argument, after
  // the starting row given as `first`.
  void Export(int32_t selector, int32_t type, int32_t first, int32_t n, const std::string& name) {
    Run(251, {type, first, 0, Opt(0, 0, selector, 1), n}, {name});
  }
  void Import(int32_t selector, int32_t type, int32_t first, int32_t n, const std::string& name) {
    Run(251, {type, first, 0, Opt(0, 0, selector, 0), n}, {name});
  }
  // The lines of a written file after its header line.
  size_t DataLines(const std::string& name) {
    std::vector<uint8_t> bytes = folder_.Read(name);
    size_t lines = 0;
    // Counts newline bytes, so the last data line counts only when it ends with a line break. One
    // is then taken off for the header line.
    for (uint8_t b : bytes) lines += b == '\n';
    return lines - 1;
  }
};

TEST_F(DbCsvCommandTest, ExportThenImportGivesBackTheSameCellsInEachDatabase) {
  struct Case {
    int32_t selector;
    int32_t type;
    int32_t rows;
  };
  // Each case gives a selector, a type and a row count: type 5 in the system Database and type 0
  // in the other two.
  for (const Case& c : {Case{0, 0, 5}, Case{1, 5, 4}, Case{2, 0, 3}}) {
    SCOPED_TRACE(c.selector);
    // Selector 0 picks the variable Database, 1 the system one and 2 the user one.
    Database& db = c.selector == 0 ? gVariableDatabase : c.selector == 1 ? gSystemDatabase : gUserDatabase;
    // Texts with the characters the format must escape.
    db.SetString(c.type, 1, 1 - (c.selector == 2 ? 1 : 0), "a \"quoted\", text\r\nwith a break");
    DbTypeData& type = db.typeData[static_cast<size_t>(c.type)];
    auto rowsOf = [&] {
      std::vector<DbDataRow> rows;
      for (int32_t d = 0; d < type.RowCount(); ++d) rows.push_back(type.Row(static_cast<size_t>(d)));
      return rows;
    };
    // The rows are copied before the export so that the comparison never sees the overwrite below.
    std::vector<DbDataRow> before = rowsOf();
    // The export name uses backslashes and the existence check uses forward slashes, so the
    // backslashes must work as directory separators, with the folders Out and Sub created.
    Export(c.selector, c.type, 0, c.rows, "Out\\Sub\\rows.csv");
    ASSERT_TRUE(folder_.Exists("Out/Sub/rows.csv"));
    // Every row is overwritten with -1 and "gone", so cells that match afterward can only have
    // come back from the import.
    for (int32_t d = 0; d < type.RowCount(); ++d) {
      type.SetRow(static_cast<size_t>(d),
                  DbDataRow{std::vector<int32_t>(static_cast<size_t>(type.NumberCount()), -1),
                            std::vector<std::string>(static_cast<size_t>(type.TextCount()), "gone")});
    }
    // The import name differs in case from the exported one and still has to find the file.
    Import(c.selector, c.type, 0, c.rows, "out/sub/ROWS.csv");
    const std::vector<DbDataRow> after = rowsOf();
    ASSERT_EQ(after.size(), before.size());
    for (size_t d = 0; d < after.size(); ++d) {
      EXPECT_EQ(after[d].numbers, before[d].numbers) << d;
      EXPECT_EQ(after[d].strings, before[d].strings) << d;
    }
  }
  // None of the three round trips may raise a report.
  EXPECT_TRUE(TakeReports().empty());
}

TEST_F(DbCsvCommandTest, ExportStopsAtTheLastRow) {
  // Variable type 0 holds rows 0 to 4, so starting at 3 with a count of 50 writes just two rows.
  Export(0, 0, 3, 50, "a.csv");
  EXPECT_EQ(DataLines("a.csv"), 2u);  // rows 3 and 4
  // User Database type 1 from row 0 for two rows: here the count alone sets the number of lines.
  Export(2, 1, 0, 2, "b.csv");
  EXPECT_EQ(DataLines("b.csv"), 2u);
}

TEST_F(DbCsvCommandTest, ImportGrowsTheTypeToTheRowsTheFileFills) {
  // A file of three rows of type 1 (one number each).
  folder_.Write("three.csv", std::string("\xEF\xBB\xBF\"Item0\",\r\n11,\r\n12,\r\n13,\r\n"));
  struct Case {
    int32_t first;
    int32_t n;
    int32_t rowsAfter;
    std::vector<int32_t> stored;  // from `first` on
  };
  // Each case first sets type 1 back to three rows. Worked example: first 6 with count 3 fills
  // rows 6 to 8, so the type holds 9 rows and rows 3 to 5 are made with defaults.
  const Case cases[] = {
      {2, 50, 5, {11, 12, 13}},  // 2 + 3 rows
      {2, 2, 4, {11, 12}},       // the count limits the rows read
      {1, 1, 3, {11}},           // inside the type: no growth
      {6, 3, 9, {11, 12, 13}},   // past the end: the rows between get defaults
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.first << " " << c.n);
    gVariableDatabase.SetDataCount(1, 3);
    Import(0, 1, c.first, c.n, "three.csv");
    EXPECT_EQ(VarRows(1), c.rowsAfter);
    for (size_t k = 0; k < c.stored.size(); ++k)
      EXPECT_EQ(VarCell(1, c.first + static_cast<int32_t>(k), 0), c.stored[k]);
  }
  // Row 5 was made by the growth in the last case, so it holds the default, 7, in column 0.
  EXPECT_EQ(VarCell(1, 5, 0), 7);
  EXPECT_TRUE(TakeReports().empty());
}

TEST_F(DbCsvCommandTest, ImportGrowthIsCappedAtTheRowLimit) {
  folder_.Write("three.csv", std::string("\xEF\xBB\xBF\"Item0\",\r\n11,\r\n12,\r\n13,\r\n"));
  // Starting at 9998, rows 9998 and 9999 take 11 and 12. The third row would land on row 10000,
  // past the cap, so it is dropped and the type stops at 10,000 rows.
  Import(0, 1, 9998, 3, "three.csv");
  EXPECT_EQ(VarRows(1), 10000);
  EXPECT_EQ(VarCell(1, 9999, 0), 12);
  // A first row far past the limit grows nothing and allocates nothing.
  SetVariable(kVar1, 2147483647);
  for (int32_t first : {10000, 2000000000, 2147483647}) {
    SetVariable(kVar0, first);
    Import(0, 1, kVar0, kVar1, "three.csv");
    EXPECT_EQ(VarRows(1), 10000) << first;
  }
  // A cell resolved while the type holds its rows stays current only until the row count changes.
  ResolvedVariableCell cell = gGameVariables.ResolveVariableCell(1101000000, -1);
  ASSERT_TRUE(cell.IsCurrent());
  // Shrinking the type to three rows counts as a change of rows too, not only growth.
  gVariableDatabase.SetDataCount(1, 3);
  EXPECT_FALSE(cell.IsCurrent());
}

TEST_F(DbCsvCommandTest, ImportGrowthMakesResolvedCellsStale) {
  folder_.Write("three.csv", std::string("\xEF\xBB\xBF\"Item0\",\r\n11,\r\n12,\r\n13,\r\n"));
  ResolvedVariableCell cell = gGameVariables.ResolveVariableCell(1101000200, -1);
  ASSERT_TRUE(cell.IsCurrent());
  // Rows 2 to 4 are filled, so type 1 grows past its three rows, and the cell resolved before must
  // be reported stale.
  Import(0, 1, 2, 3, "three.csv");
  EXPECT_FALSE(cell.IsCurrent());
}

TEST_F(DbCsvCommandTest, UnsafeFileNamesAreReportedWithNothingWrittenOrRead) {
  std::filesystem::create_directories(folder_.path() / "inner");
  // The link inside the game folder points at the folder's parent, so a name through it looks
  // local but would leave the folder.
  std::filesystem::create_directory_symlink(folder_.path().parent_path(), folder_.path() / "inner" / "out");
  const char* names[] = {"../x.csv",          "a\\..\\..\\x.csv", "new/../../x.csv", "C:\\x.csv",      "/tmp/x.csv",
                         "\\\\server\\x.csv", "%TEMP%\\x.csv",    "./x.csv",         "inner/out/x.csv"};
  for (const char* name : names) {
    SCOPED_TRACE(name);
    // Direction 0 imports and 1 exports. Each must give exactly one refusal report.
    for (int32_t direction : {0, 1}) {
      Run(251, {0, 0, 0, Opt(0, 0, 0, direction), 5}, {name});
      std::vector<ReportTexts> reports = TakeReports();
      ASSERT_EQ(reports.size(), 1u);
      // The name is expanded first: two backslashes come back as one.
      const std::string shown = std::string(name).rfind("\\\\", 0) == 0 ? std::string(name).substr(1) : name;
      EXPECT_EQ(reports[0], (ReportTexts{Msg(kEventPathRefusedMessage), shown, Loc()}));
    }
  }
  // Names such as "new/../../x.csv" must be refused before even their first folder is created.
  EXPECT_FALSE(folder_.Exists("new"));
  EXPECT_FALSE(folder_.Exists("a"));
  EXPECT_FALSE(std::filesystem::exists(folder_.path().parent_path() / "x.csv"));
  // The refused imports left variable type 0 with its five rows.
  EXPECT_EQ(VarRows(0), 5);
}

TEST_F(DbCsvCommandTest, RefusalsBeforeTheFile) {
  // A count of 0 or less does nothing, not even the name check.
  for (int32_t n : {0, -1}) Run(251, {0, 0, 0, Opt(0, 0, 0, 1), n}, {"../x.csv"});
  EXPECT_TRUE(TakeReports().empty());

  // Four refusals, in order: selector 3, data number -2, type number -1, and a type name no type
  // holds. None of them gets as far as the file.
  Run(251, {0, 0, 0, Opt(0, 0, 3, 1), 5}, {"x.csv"});
  Run(251, {0, -2, 0, Opt(0, 0, 0, 1), 5}, {"x.csv"});
  Run(251, {-1, 0, 0, Opt(0, 0, 0, 1), 5}, {"x.csv"});
  // With kByType the type comes from the second text, "Missing", and the report carries that name.
  Run(251, {0, 0, 0, Opt(0, 0, 0, 1, kByType), 5}, {"x.csv", "Missing", "", ""});
  std::vector<ReportTexts> reports = TakeReports();
  ASSERT_EQ(reports.size(), 4u);
  EXPECT_EQ(reports[0], (ReportTexts{Msg("DB操作：CSV読み書き　データベース指定がおかしいです"), Loc(), ""}));
  EXPECT_EQ(reports[1],
            (ReportTexts{FormatText(Msg("DB操作：データ番号がマイナスです！ => データ %d"), {-2}), Loc(), ""}));
  EXPECT_EQ(reports[2], (ReportTexts{Msg("DB操作：タイプ番号がマイナスです！"), Loc(), ""}));
  EXPECT_EQ(reports[3], (ReportTexts{Msg("【DB操作】 以下のタイプ名は存在しません"), "Missing", Loc()}));
  // None of the refused runs wrote the file.
  EXPECT_FALSE(folder_.Exists("x.csv"));

  // Directions other than 0 and 1 touch no file.
  Run(251, {0, 0, 0, Opt(0, 0, 0, 2), 5}, {"x.csv"});
  EXPECT_FALSE(folder_.Exists("x.csv"));
}

}  // namespace
