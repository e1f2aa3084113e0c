// The database row command (code 252): insert, remove and copy of variable
// Database rows, the row limit, the data-name index, and that cell pointers
// resolved before a change of rows are known to be stale after it.
#include <gtest/gtest.h>

#include <functional>

#include "catalogue/message_catalogue.h"
#include "catalogue/message_format.h"
#include "interpreter/database_command_fixture.h"

namespace {

// Gives the catalogue text for a key, so reports are compared against the texts the catalogue
// holds.
std::string Msg(const char* key) { return GetMessageText(key); }

// Adds a lookup into the variable Database's data-name index to the shared fixture. Command 252
// takes its operation in the fourth Opt argument: 0 inserts, 1 removes and 2 copies.
class DbRowsCommandTest : public DatabaseCommandTest {
 protected:
  // The row number the variable Database's data-name index gives a name.
  static int32_t NamedRow(int32_t type, const std::string& name) {
    const DbNameIndex& index = gDbDataNameIndex[kDbSlotVariable][static_cast<size_t>(type)];
    auto it = index.find(name);
    // -99 marks a name missing from the index, so it is told apart from the -1 a removed row's
    // name is given.
    return it == index.end() ? -99 : it->second;
  }
};

TEST_F(DbRowsCommandTest, InsertAddsRowsWithDefaultsAndShiftsTheNames) {
  // Inserts two rows at row 1 of type 0, so its five rows become seven.
  Run(252, {0, 1, 0, Opt(0, 0, 0, 0), 2});
  ASSERT_EQ(VarRows(0), 7);
  for (int32_t d : {1, 2}) {
    // New rows carry the type's defaults: 7 and 21 in the first two number columns and an empty
    // text.
    EXPECT_EQ(VarCell(0, d, 0), 7);
    EXPECT_EQ(VarCell(0, d, 1), 21);
    EXPECT_EQ(gVariableDatabase.GetString(0, d, 1), "");
  }
  EXPECT_EQ(VarCell(0, 0, 0), 0);
  // Fixture rows hold the row number times 100 in column 0 and that plus 2 in column 1, so these
  // values show where each old row went.
  EXPECT_EQ(VarCell(0, 3, 0), 100);  // old row 1
  EXPECT_EQ(VarCell(0, 6, 1), 402);  // old row 4
  // Names follow their rows: Data1 moves from row 1 to row 3 and Data4 to row 6.
  EXPECT_EQ(NamedRow(0, "Data0"), 0);
  EXPECT_EQ(NamedRow(0, "Data1"), 3);
  EXPECT_EQ(NamedRow(0, "Data4"), 6);
  EXPECT_TRUE(TakeReports().empty());
}

TEST_F(DbRowsCommandTest, InsertStopsAtTheRowLimit) {
  struct Case {
    int32_t rowsBefore;
    int32_t at;
    int32_t n;
    int32_t rowsAfter;
  };
  // The insert count is clamped to 10,000 minus the rows held before any growth. Worked example:
  // with 5 rows and position 10000, the type first grows to 10,000 rows and then takes at most
  // 9,995 more, giving 19,995.
  const Case cases[] = {
      {9800, 0, 500, 10000},
      {9800, 9800, 200, 10000},
      {10000, 0, 1, 10000},
      {3, 0, 2147483647, 10000},
      {3, 0, 0, 3},
      {3, 0, -5, 3},
      // The limit tests the rows held, not the position: growing to it may pass 10,000.
      {5, 9999, 2, 10001},
      {5, 10000, 2147483647, 19995},
      // A position past the limit is not grown to.
      {5, 10001, 1, 5},
      {5, 2147483647, 1, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.rowsBefore << " +" << c.n << " at " << c.at);
    // Type 1 is set to the case's row count before each insert.
    gVariableDatabase.SetDataCount(1, c.rowsBefore);
    SetVariable(kVar0, c.n);  // large numbers through variables
    SetVariable(kVar1, c.at);
    Run(252, {1, kVar1, 0, Opt(0, 0, 0, 0), kVar0});
    EXPECT_EQ(VarRows(1), c.rowsAfter);
  }
}

TEST_F(DbRowsCommandTest, RemoveTakesRowsOutAndTheirNamesLeadNowhere) {
  // Removes two rows starting at row 1 of type 0, leaving three.
  Run(252, {0, 1, 0, Opt(0, 1, 0, 1), 2});  // operator bits play no part
  ASSERT_EQ(VarRows(0), 3);
  // Row 1 now holds the old row 3 and row 2 the old row 4.
  EXPECT_EQ(VarCell(0, 0, 1), 2);
  EXPECT_EQ(VarCell(0, 1, 1), 302);
  EXPECT_EQ(gVariableDatabase.GetString(0, 2, 1), "r4i1");
  // Names of removed rows stay in the index pointing at row -1, and the names after them shift
  // down by the count.
  EXPECT_EQ(NamedRow(0, "Data1"), -1);
  EXPECT_EQ(NamedRow(0, "Data2"), -1);
  EXPECT_EQ(NamedRow(0, "Data3"), 1);

  // More rows than are left: the rest of the type goes.
  Run(252, {0, 1, 0, Opt(0, 0, 0, 1), 10});
  // Only row 0 is left.
  EXPECT_EQ(VarRows(0), 1);
  EXPECT_EQ(NamedRow(0, "Data4"), -1);
  EXPECT_TRUE(TakeReports().empty());
}

TEST_F(DbRowsCommandTest, RemoveOutsideTheRowsDoesNothing) {
  // Each case lies outside type 0's rows or asks for no rows: row 5 is past the end, counts 0 and
  // -3, type 7, and the largest numbers, passed through variables.
  for (auto [type, at, n] : {std::tuple{0, 5, 1}, std::tuple{0, 0, 0}, std::tuple{0, 2, -3}, std::tuple{7, 0, 1},
                             std::tuple{0, 2147483647, 2147483647}}) {
    SCOPED_TRACE(testing::Message() << type << " " << at << " " << n);
    SetVariable(kVar0, at);
    SetVariable(kVar1, n);
    Run(252, {type, kVar0, 0, Opt(0, 0, 0, 1), kVar1});
    // Type 0 keeps its five rows in every case.
    EXPECT_EQ(VarRows(0), 5);
  }
}

TEST_F(DbRowsCommandTest, CopyOverwritesARowAndGrowsTheTypeToReachIt) {
  // Copies row 3 to row 20. Type 0 first grows to 21 rows, with rows 5 to 19 made from defaults.
  Run(252, {0, 20, 0, Opt(0, 0, 0, 2), 3});
  ASSERT_EQ(VarRows(0), 21);
  EXPECT_EQ(VarCell(0, 20, 0), 300);
  EXPECT_EQ(VarCell(0, 20, 1), 302);
  EXPECT_EQ(gVariableDatabase.GetString(0, 20, 1), "r3i1");
  for (int32_t d = 5; d < 20; ++d) EXPECT_EQ(VarCell(0, d, 1), 21) << d;
  // Over an existing row; the source stays.
  Run(252, {0, 0, 0, Opt(0, 0, 0, 2), 4});
  // Row 0 now has row 4's values, and row 4 still holds them.
  EXPECT_EQ(VarCell(0, 0, 1), 402);
  EXPECT_EQ(VarCell(0, 4, 1), 402);
  // A negative source counts as row 0.
  Run(252, {0, 2, 0, Opt(0, 0, 0, 2), -8});
  // After the last copy row 0 held row 4's values, so row 2 now shows "r4i1".
  EXPECT_EQ(gVariableDatabase.GetString(0, 2, 1), "r4i1");
  EXPECT_TRUE(TakeReports().empty());
}

TEST_F(DbRowsCommandTest, CopyRefusals) {
  // Every refused copy gives this one report.
  const ReportTexts refused{Msg("「このイベント」のID番号のイベントが見つかりません。"), Loc(), ""};
  struct Case {
    int32_t type;
    int32_t data;
    int32_t source;
  };
  // Refused cases: source row 5 past the five rows, target row 10000 at the row limit, type 9, and
  // the largest target row.
  const Case cases[] = {{0, 1, 5}, {0, 10000, 0}, {9, 0, 0}, {0, 2147483647, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.type << " " << c.data << " " << c.source);
    SetVariable(kVar0, c.data);
    Run(252, {c.type, kVar0, 0, Opt(0, 0, 0, 2), c.source});
    std::vector<ReportTexts> reports = TakeReports();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0], refused);
  }
  // A negative type is reported by the sign check and refused by the copy.
  Run(252, {-1, 0, 0, Opt(0, 0, 0, 2), 0});
  std::vector<ReportTexts> reports = TakeReports();
  ASSERT_EQ(reports.size(), 2u);
  EXPECT_EQ(reports[0][0], Msg("DB操作：タイプ番号がマイナスです！"));
  EXPECT_EQ(reports[1], refused);
  // The refused copies left type 0 as it was.
  EXPECT_EQ(VarRows(0), 5);
  EXPECT_EQ(VarCell(0, 1, 1), 102);
}

TEST_F(DbRowsCommandTest, OnlyTheVariableDatabaseAndNamedRowsByName) {
  // Selectors 1, 2 and 9 get the same refusal, and type 0 keeps its rows.
  for (int32_t selector : {1, 2, 9}) {
    Run(252, {0, 0, 0, Opt(0, 0, selector, 0), 1});
    std::vector<ReportTexts> reports = TakeReports();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0],
              (ReportTexts{Msg("DB操作：データの挿入/抜き取り　CDB以外のデータベース操作はできません"), Loc(), ""}));
  }
  EXPECT_EQ(VarRows(0), 5);

  // By name: remove "Data2" of "VarType0".
  Run(252, {99, 99, 0, Opt(0, 0, 0, 1, kByType | kByData), 1}, {"", "VarType0", "Data2", ""});
  // The type and data numbers 99 play no part, because both names are given. Row 2 goes.
  EXPECT_EQ(VarRows(0), 4);
  // Row 2 now holds the old row 3.
  EXPECT_EQ(VarCell(0, 2, 0), 300);
  // With kByData, a name missing from the index is reported with that name as the second text, and
  // nothing is removed.
  Run(252, {0, 0, 0, Opt(0, 0, 0, 1, kByData), 1}, {"", "", "Nope", ""});
  std::vector<ReportTexts> reports = TakeReports();
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0][1], "Nope");
  EXPECT_EQ(VarRows(0), 4);
}

TEST_F(DbRowsCommandTest, ANegativeDataNumberIsReportedAndInsertsNothing) {
  // Data number -3 with an insert count of 2.
  Run(252, {0, -3, 0, Opt(0, 0, 0, 0), 2});
  std::vector<ReportTexts> reports = TakeReports();
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0],
            (ReportTexts{FormatText(Msg("DB操作：データ番号がマイナスです！ => データ %d"), {-3}), Loc(), ""}));
  EXPECT_EQ(VarRows(0), 5);
}

// Cell pointers ---------------------------------------------------------------

TEST_F(DbRowsCommandTest, ResolvedCellsAreStaleAfterEveryChangeOfRows) {
  // Each case changes rows in its own way: command 252 for the row operations and command 250 for
  // the resets and the write past the end.
  struct Case {
    const char* name;
    std::function<void()> change;
  };
  const Case cases[] = {
      {"insert",
       [&] {
         Run(252, {0, 0, 0, Opt(0, 0, 0, 0), 1});
       }},
      {"remove",
       [&] {
         Run(252, {0, 0, 0, Opt(0, 0, 0, 1), 1});
       }},
      {"copy",
       [&] {
         Run(252, {0, 1, 0, Opt(0, 0, 0, 2), 3});
       }},
      {"copy past the end",
       [&] {
         Run(252, {0, 30, 0, Opt(0, 0, 0, 2), 3});
       }},
      {"whole reset",
       [&] {
         Run(250, {0, -2, 0, Opt(0, 0, 0, 0), 0});
       }},
      {"row reset",
       [&] {
         Run(250, {0, 1, -2, Opt(0, 0, 0, 0), 0});
       }},
      {"write past the end",
       [&] {
         Run(250, {0, 40, 0, Opt(0, 0, 0, 0), 1});
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A cell is resolved afresh for each case, so each change is checked on its own, after the
    // changes of the earlier cases.
    ResolvedVariableCell cell = gGameVariables.ResolveVariableCell(1100000102, -1);
    ASSERT_TRUE(cell.IsCurrent());
    c.change();
    EXPECT_FALSE(cell.IsCurrent());
  }
}

}  // namespace
