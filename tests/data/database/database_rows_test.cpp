/*
 * Tests how rows are grown, cut, inserted and reset in the three global Databases, and how name
 * lookups are built and shifted. The fixture empties the system, user and variable Databases
 * around each test. It gives the variable one type 0 with kinds 1000, 2000, 1001 and five rows.
 * Reports are checked through TakeReportHeads, which reads and then deletes the error log file, so
 * each call sees only what was reported since the previous one.
 */
#include <gtest/gtest.h>

#include "catalogue/message_catalogue.h"
#include "data/database/database.h"
#include "data/database/database_indexes.h"
#include "data/error_report.h"
#include "data/files/game_paths.h"
#include "platform/backends/backend.h"
#include "state/run_state.h"
#include "support/temp_folder.h"
#include "support/writers/database_writer.h"

namespace {

class DatabaseRowsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetGameFolder(folder_.Utf8());
    SetDataFolderName("Data/");
    gGameRunState.mainState = 1;
    gMessageLanguage = 0;
    // Resetting the globals in SetUp and TearDown keeps rows or types from one test from showing
    // up in the next.
    gSystemDatabase = Database();
    gUserDatabase = Database();
    gVariableDatabase = Database();
    // Variable type 0: (number, string, number) with 5 rows.
    SplitDbTestTypes({MakeDbTestType("Var", {1000, 2000, 1001}, 5)}, gVariableDatabase.typeData,
                     gVariableDatabase.types);
  }
  void TearDown() override {
    gGameRunState.mainState = 0;
    gSystemDatabase = Database();
    gUserDatabase = Database();
    gVariableDatabase = Database();
  }

  // The first text of every report since the last call.
  std::vector<std::string> TakeReportHeads() {
    std::vector<std::string> heads;
    if (!folder_.Exists("Game_ErrorLog.txt")) return heads;
    std::vector<uint8_t> bytes = folder_.Read("Game_ErrorLog.txt");
    std::string log(bytes.begin(), bytes.end());
    // Deleting the log is what limits the next call to new reports.
    std::filesystem::remove(folder_.path() / "Game_ErrorLog.txt");
    bool atHead = true;
    // Entries end in "\r\r\n", and text after the last terminator is ignored. An entry is a head
    // if it is first or follows a line of twenty dashes. For example, "A", "B", the dashes, then
    // "C" gives the heads A and C.
    for (size_t p = 0, end; (end = log.find("\r\r\n", p)) != std::string::npos; p = end + 3) {
      std::string entry = log.substr(p, end - p);
      if (atHead) heads.push_back(entry);
      atHead = entry == "--------------------";
    }
    return heads;
  }

  static void ExpectRow(const DbDataRow& row, std::vector<int32_t> numbers, std::vector<std::string> strings) {
    EXPECT_EQ(row.numbers, numbers);
    EXPECT_EQ(row.strings, strings);
  }

  TempFolder folder_;
};

TEST_F(DatabaseRowsTest, SetDataCountGrowsWithDefaultsAndCutsWithNames) {
  Database& db = gVariableDatabase;
  db.SetDataCount(0, 0);
  EXPECT_EQ(db.GetDataCount(0), 0);
  EXPECT_TRUE(db.types[0].dataNames.empty());
  db.SetDataCount(0, 2);
  ASSERT_EQ(db.GetDataCount(0), 2);
  // Grown rows take the item defaults: 7 for item 0 and 21 for item 2, the second number, with an
  // empty text.
  ExpectRow(db.typeData[0].Row(1), {7, 21}, {""});
  EXPECT_EQ(db.types[0].dataNames, (std::vector<std::string>{"", ""}));

  // Rows holding too many cells (an item was removed) are cut to the kinds.
  db.typeData[0].itemKinds = {1000, 2000};
  // With kinds {1000, 2000} a row holds one number and one text, so the three-number row set next
  // is longer than the kinds allow.
  db.typeData[0].Reshape(3, 1);
  db.typeData[0].SetRow(0, DbDataRow{{1, 2, 3}, {""}});
  db.SetDataCount(0, 3);
  ExpectRow(db.typeData[0].Row(0), {1}, {""});
  ExpectRow(db.typeData[0].Row(2), {7}, {""});
  EXPECT_TRUE(TakeReportHeads().empty());

  // A type that is not in the Database, above or below the range, reports the same message.
  for (int32_t t : {1, -1}) {
    db.SetDataCount(t, 4);
    EXPECT_EQ(TakeReportHeads(), std::vector<std::string>{"このDBにタイプ" + std::to_string(t) +
                                                          "は存在しません、対象DBを間違えていないかご確認下さい"});
  }
  // Type 3 is missing too, but the report leaves gDbErrorFlag at zero.
  gDbErrorFlag = 0;
  db.SetDataCount(3, 1);
  EXPECT_EQ(gDbErrorFlag, 0);
}

TEST_F(DatabaseRowsTest, InsertVariableDbRows) {
  struct Case {
    int32_t rows, t, position, count;
    bool result;
    int32_t rowsAfter;
  };
  // Judging by these rows, an insert succeeds only when rows held plus count is at most 10000 and
  // position is at most 10000. The rows then become max(rows, position) + count. For example, 5
  // rows with position 20 and count 1 gives 20 + 1 = 21.
  const Case cases[] = {
      {9998, 0, 0, 2, true, 10000},
      {9998, 0, 0, 3, false, 9998},
      {5, 0, 20, 1, true, 21},
      {5, 0, 9999, 1, true, 10000},
      {5, 0, 10000, 0, true, 10000},
      // The limit tests the rows held, not the position: the growth may pass it.
      {5, 0, 9999, 2, true, 10001},
      {5, 0, 10000, 9995, true, 19995},
      {9000, 0, 9999, 1000, true, 10999},
      {9000, 0, 9999, 1001, false, 9000},
      // A position past the limit itself is never grown to.
      {5, 0, 10001, 1, false, 5},
      {5, 0, 10001, 0, false, 5},
      {5, 0, 2147483647, 1, false, 5},
      {5, 0, 2, 2147483647, false, 5},
      {5, -1, 0, 1, false, 5},
      {5, 0, -1, 1, false, 5},
      {5, 0, 0, -1, false, 5},
      {5, 1, 0, 1, false, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.rows << " " << c.t << " " << c.position << " " << c.count);
    // Emptying the type first makes every case start from default rows rather than the previous
    // case's rows.
    gVariableDatabase.SetDataCount(0, 0);
    gVariableDatabase.SetDataCount(0, c.rows);
    // This discards reports made while the case was being set up.
    TakeReportHeads();
    EXPECT_EQ(InsertVariableDbRows(c.t, c.position, c.count), c.result);
    EXPECT_EQ(gVariableDatabase.GetDataCount(0), c.rowsAfter);
    EXPECT_EQ(TakeReportHeads().size(), c.t == 1 ? 1u : 0u);  // a missing type is reported
  }

  // Inserted rows carry the defaults; the rows after them move up; names stay.
  Database& db = gVariableDatabase;
  // This restores the numbered and named rows that the loop above replaced with defaults.
  SplitDbTestTypes({MakeDbTestType("Var", {1000, 2000, 1001}, 5)}, db.typeData, db.types);
  ASSERT_TRUE(InsertVariableDbRows(0, 1, 2));
  ASSERT_EQ(db.GetDataCount(0), 7);
  ExpectRow(db.typeData[0].Row(0), {0, 2}, {"r0i1"});
  ExpectRow(db.typeData[0].Row(1), {7, 21}, {""});
  ExpectRow(db.typeData[0].Row(2), {7, 21}, {""});
  ExpectRow(db.typeData[0].Row(3), {100, 102}, {"r1i1"});
  // Inserting rows adds no data names: five names still cover seven rows.
  EXPECT_EQ(db.types[0].dataNames.size(), 5u);
}

TEST_F(DatabaseRowsTest, ResetVariableDbData) {
  Database& db = gVariableDatabase;
  struct Case {
    int32_t t, d;
    bool resets;
    std::vector<std::string> reports;
  };
  const std::string noType = "DB初期化:初期化しようとしたタイプ番号3がありません";
  // A row equal to the row count and a negative type both fail without a report. A missing type
  // with a negative row gives two reports, type first.
  const Case cases[] = {
      {0, 2, true, {}},
      {0, 5, false, {}},  // the row count itself: nothing, silently
      {0, -1, false, {"DB初期化:初期化しようとしたデータ番号 -1 はマイナスです"}},
      {3, 0, false, {noType}},
      {3, -2, false, {noType, "DB初期化:初期化しようとしたデータ番号 -2 はマイナスです"}},
      {-1, 0, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.t << " " << c.d);
    SplitDbTestTypes({MakeDbTestType("Var", {1000, 2000, 1001}, 5)}, db.typeData, db.types);
    // Item 0 resets to 4. Item 2 lies past the one default, so it resets to 0, and the text resets
    // to empty.
    db.types[0].itemDefaults = {4};  // item 2 has no default: it resets to 0
    gDbErrorFlag = 0;
    ResetVariableDbData(c.t, c.d);
    if (c.resets) ExpectRow(db.typeData[0].Row(c.d), {4, 0}, {""});
    for (int32_t d = 0; d < 5; ++d) {
      if (!c.resets || d != c.d)
        ExpectRow(db.typeData[0].Row(d), {d * 100, d * 100 + 2}, {"r" + std::to_string(d) + "i1"});
    }
    EXPECT_EQ(TakeReportHeads(), c.reports);
    // None of the failures set gDbErrorFlag.
    EXPECT_EQ(gDbErrorFlag, 0);
  }
}

TEST_F(DatabaseRowsTest, NameIndexesKeepTheLowestNumber) {
  std::vector<DbTestType> types;
  for (int32_t t = 0; t < 6; ++t) types.push_back(MakeDbTestType("T" + std::to_string(t), {1000, 1001, 1002}, 9));
  // Two types are now named T2, so the type index has five entries and T2 maps to the lower
  // number, 2.
  types[5].definition.name = "T2";
  // Rows 4 and 7 share the empty name and row 6 repeats Data2, so each name keeps its lowest row.
  // Data4 is no longer any row's name.
  types[1].definition.dataNames[4] = "";
  types[1].definition.dataNames[7] = "";
  types[1].definition.dataNames[6] = "Data2";
  // Row 8 has no name and is indexed as "×NoData".
  types[1].definition.dataNames.resize(8);  // row 8 has no name
  types[1].definition.itemNames = {"A", "B", "A"};
  SplitDbTestTypes(types, gUserDatabase.typeData, gUserDatabase.types);
  BuildDatabaseNameIndexes();

  for (Database* db : {&gSystemDatabase, &gUserDatabase, &gVariableDatabase}) {
    // Building the indexes also points every Database at all three globals.
    EXPECT_EQ(db->systemDb, &gSystemDatabase);
    EXPECT_EQ(db->userDb, &gUserDatabase);
    EXPECT_EQ(db->variableDb, &gVariableDatabase);
  }
  const DbNameIndex& typeNames = gDbTypeNameIndex[kDbSlotUser];
  EXPECT_EQ(typeNames.size(), 5u);
  EXPECT_EQ(typeNames.at("T2"), 2);
  // The user slot holds one data-name index per type.
  ASSERT_EQ(gDbDataNameIndex[kDbSlotUser].size(), 6u);
  const DbNameIndex& dataNames = gDbDataNameIndex[kDbSlotUser][1];
  EXPECT_EQ(dataNames.at(""), 4);
  EXPECT_EQ(dataNames.at("Data2"), 2);
  EXPECT_EQ(dataNames.at("×NoData"), 8);
  EXPECT_EQ(dataNames.count("Data4"), 0u);
  const DbNameIndex& itemNames = gDbItemNameIndex[kDbSlotUser][1];
  EXPECT_EQ(itemNames.at("A"), 0);
  EXPECT_EQ(itemNames.at("B"), 1);
  EXPECT_EQ(gDbTypeNameIndex[kDbSlotVariable].at("Var"), 0);
  EXPECT_EQ(gDbDataNameIndex[kDbSlotVariable][0].at("Data4"), 4);
  EXPECT_TRUE(gDbTypeNameIndex[kDbSlotSystem].empty());
  EXPECT_TRUE(gDbDataNameIndex[kDbSlotSystem].empty());
}

TEST_F(DatabaseRowsTest, ShiftDataNameIndexes) {
  struct Case {
    int32_t position, count;
    std::vector<int32_t> after;  // for the entries 3, 10, 11, 12, 13, 40
  };
  // Entries at or past the position move by count. With a negative count, entries in [position,
  // position - count) become -1. For example, 12 with position 10 and count -3 is -1, and 13
  // becomes 10.
  const Case cases[] = {
      {10, 3, {3, 13, 14, 15, 16, 43}},
      {10, -3, {3, -1, -1, -1, 10, 37}},
      {10, 0, {3, 10, 11, 12, 13, 40}},
      {0, -1, {2, 9, 10, 11, 12, 39}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.position << " " << c.count);
    gDbDataNameIndex[kDbSlotVariable].assign(1, DbNameIndex());
    DbNameIndex& index = gDbDataNameIndex[kDbSlotVariable][0];
    const char* names[] = {"a", "b", "c", "d", "e", "f"};
    const int32_t before[] = {3, 10, 11, 12, 13, 40};
    for (int k = 0; k < 6; ++k) index[names[k]] = before[k];
    ShiftDataNameIndexes(kDbSlotVariable, 0, c.position, c.count);
    ASSERT_EQ(index.size(), 6u);
    for (int k = 0; k < 6; ++k) EXPECT_EQ(index[names[k]], c.after[k]) << names[k];
  }
  // The index list holds a single type, so type 5 is past its end and nothing is shifted.
  ShiftDataNameIndexes(kDbSlotVariable, 5, 0, 1);  // a type past the list: nothing
}

TEST_F(DatabaseRowsTest, LoadDatabasesAddsSystemRowsAndRecordsTheLayout) {
  std::vector<DbTestType> system;
  for (int32_t t = 0; t < 4; ++t) system.push_back(MakeDbTestType("S" + std::to_string(t), {1000, 2000}, 2 + t));
  WriteDatabaseFiles(folder_, "BasicData/SysDataBase", system);
  WriteDatabaseFiles(folder_, "BasicData/DataBase", {MakeDbTestType("U", {2000}, 1)});
  DbTestType variable = MakeDbTestType("V", {1000, 2000, 5, 1001}, 3);
  variable.definition.itemDefaults.resize(2);  // fewer defaults than items
  WriteDatabaseFiles(folder_, "BasicData/CDataBase", {variable, MakeDbTestType("W", {2000}, 0)});

  LoadDatabases(false);
  EXPECT_EQ(gSystemDatabase.kind, 2);
  EXPECT_EQ(gUserDatabase.kind, 0);
  EXPECT_EQ(gVariableDatabase.kind, 1);
  EXPECT_EQ(gSystemDatabase.GetDataCount(0), 2);
  for (int32_t t = 1; t <= 3; ++t) {
    // Loading adds ten rows to system types 1 to 3 but not to type 0. The added rows carry the
    // item 0 default of 7.
    EXPECT_EQ(gSystemDatabase.GetDataCount(t), 2 + t + 10);
    EXPECT_EQ(gSystemDatabase.types[t].dataNames.size(), static_cast<size_t>(2 + t + 10));
    EXPECT_EQ(gSystemDatabase.GetNumber(t, 2 + t + 9, 0), 7);
  }
  EXPECT_EQ(gUserDatabase.GetString(0, 0, 0), "r0i0");
  // The variable layout is recorded per type. Kind 1000 or 1001 gives class 1, 2000 gives class 2
  // and 5 gives class 0. Items past the shortened defaults list get 0.
  EXPECT_EQ(gVariableDbInitialRowCounts, (std::vector<int32_t>{3, 0}));
  EXPECT_EQ(gVariableDbItemClasses, (std::vector<std::vector<int32_t>>{{1, 2, 0, 1}, {2}}));
  EXPECT_EQ(gVariableDbItemDefaults, (std::vector<std::vector<int32_t>>{{7, 14, 0, 0}, {7}}));
  EXPECT_TRUE(TakeReportHeads().empty());

  // Without the variable Database: it stays as it was, rows and layout lists too.
  gVariableDatabase.SetDataCount(0, 8);
  system.pop_back();  // the system Database now lacks type 3
  WriteDatabaseFiles(folder_, "BasicData/SysDataBase", system);
  // Passing true skips the variable Database, so its rows and recorded layout stay. Adding rows to
  // the missing system type 3 reports once.
  LoadDatabases(true);
  EXPECT_EQ(gVariableDatabase.GetDataCount(0), 8);
  EXPECT_EQ(gVariableDbInitialRowCounts, (std::vector<int32_t>{3, 0}));
  EXPECT_EQ(TakeReportHeads(),
            std::vector<std::string>{"このDBにタイプ3は存在しません、対象DBを間違えていないかご確認下さい"});
}

}  // namespace
