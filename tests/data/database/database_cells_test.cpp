#include <gtest/gtest.h>

#include "catalogue/message_catalogue.h"
#include "data/database/database.h"
#include "data/error_report.h"
#include "data/files/game_paths.h"
#include "state/run_state.h"
#include "support/temp_folder.h"
#include "support/writers/database_writer.h"

namespace {

// Collects what ReportError appends to the error log: one entry per text,
// each ending in CR CR LF, and a separator line after every report.
class DatabaseCellTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetGameFolder(folder_.Utf8());
    gGameRunState.mainState = 1;
    gMessageLanguage = 0;
    gDbErrorFlag = 0;
    // Type 0: (number, string, unknown kind, number); type 1: one string item.
    DbTestType first = MakeDbTestType("First", {1000, 2000, 7, 1001}, 3);
    DbTestType second = MakeDbTestType("Second", {2000}, 2);
    for (Database* db : {&user_, &variable_}) {
      SplitDbTestTypes({first, second}, db->typeData, db->types);
    }
    user_.kind = 0;
    variable_.kind = 1;
  }
  void TearDown() override { gGameRunState.mainState = 0; }

  // The reports since the last call, each as its three texts.
  std::vector<std::vector<std::string>> TakeReports() {
    std::vector<std::vector<std::string>> reports;
    if (!folder_.Exists("Game_ErrorLog.txt")) return reports;
    std::vector<uint8_t> bytes = folder_.Read("Game_ErrorLog.txt");
    std::string log(bytes.begin(), bytes.end());
    std::filesystem::remove(folder_.path() / "Game_ErrorLog.txt");
    std::vector<std::string> current;
    size_t p = 0;
    while (p < log.size()) {
      size_t end = log.find("\r\r\n", p);
      if (end == std::string::npos) break;
      std::string entry = log.substr(p, end - p);
      p = end + 3;
      if (entry == "--------------------") {
        reports.push_back(current);
        current.clear();
      } else {
        current.push_back(entry);
      }
    }
    return reports;
  }

  TempFolder folder_;
  Database user_;
  Database variable_;
};

TEST_F(DatabaseCellTest, ReadsCellsOfTheirOwnKind) {
  for (Database* db : {&user_, &variable_}) {
    EXPECT_EQ(db->GetNumber(0, 2, 0), 200);
    EXPECT_EQ(db->GetNumber(0, 2, 3), 203);
    EXPECT_EQ(db->GetString(0, 1, 1), "r1i1");
    // Of the other kind, or of no kind: fixed results without a report.
    EXPECT_EQ(db->GetNumber(0, 1, 1), 0);
    EXPECT_EQ(db->GetNumber(0, 1, 2), 0);
    EXPECT_EQ(db->GetString(0, 1, 0), "<<ERROR>>");
    EXPECT_EQ(db->GetString(0, 1, 2), "<<ERROR>>");
  }
  EXPECT_TRUE(TakeReports().empty());
  EXPECT_EQ(gDbErrorFlag, 0);

  std::string copy = "old";
  EXPECT_EQ(user_.GetString(1, 1, 0, &copy), "r1i0");
  EXPECT_EQ(copy, "r1i0");
  copy = "old";
  user_.GetString(0, 1, 0, &copy);  // not a string item: copyTo stays
  EXPECT_EQ(copy, "old");
}

TEST_F(DatabaseCellTest, BadNumbersGiveFixedResultsAndReportInOrder) {
  const std::string location = ErrorLocationText();
  struct Case {
    Database* db;
    int32_t t, d, i;
    int32_t number;
    std::string text;
    std::vector<std::string> report;  // empty: no report
  };
  const std::string user = "ユーザDB";
  const Case cases[] = {
      {&user_,
       2,
       0,
       0,
       0,
       "<<ERROR>>",
       {"【" + user + "】エラー：存在しないタイプ番号 2 を読みに行っています", location, ""}},
      {&variable_,
       -1,
       0,
       0,
       0,
       "<<ERROR>>",
       {"【可変DB】エラー：存在しないタイプ番号 -1 を読みに行っています", location, ""}},
      // Past the rows: the user Database reports and still gives the default.
      {&user_,
       0,
       8,
       0,
       7,
       "<<ERROR>>",
       {"【" + user + "】エラー：タイプ 0 に存在しないデータ番号 8 を読みに行っています", location, ""}},
      {&user_,
       0,
       -1,
       3,
       28,
       "<<ERROR>>",
       {"【" + user + "】エラー：タイプ 0 に存在しないデータ番号 -1 を読みに行っています", location, ""}},
      // The variable Database gives defaults (numbers) and empty texts (strings) silently.
      {&variable_, 0, 3, 0, 7, "<<ERROR>>", {}},
      {&variable_, 0, 8, 1, 14, "", {}},
      {&variable_, 0, 8, 3, 28, "<<ERROR>>", {}},
      // Past the rows and past the items: no default to give.
      {&variable_, 0, 8, 9, 0, "<<ERROR>>", {}},
      {&variable_, 0, 8, -1, 0, "<<ERROR>>", {}},
      {&user_,
       0,
       1,
       4,
       0,
       "<<ERROR>>",
       {"エラー：存在しない内容番号を読みに行っています", "【" + user + "】タイプ 0 データ番号1 項目4(Max4種)",
        location}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.db->kind << " " << c.t << " " << c.d << " " << c.i);
    for (bool number : {true, false}) {
      gDbErrorFlag = 0;
      if (number)
        EXPECT_EQ(c.db->GetNumber(c.t, c.d, c.i), c.number);
      else
        EXPECT_EQ(c.db->GetString(c.t, c.d, c.i), c.text);
      auto reports = TakeReports();
      if (c.report.empty()) {
        EXPECT_TRUE(reports.empty());
        EXPECT_EQ(gDbErrorFlag, 0);
      } else {
        ASSERT_EQ(reports.size(), 1u);
        EXPECT_EQ(reports[0], c.report);
        EXPECT_EQ(gDbErrorFlag, 1);
      }
    }
  }
}

TEST_F(DatabaseCellTest, DefinitionsShorterThanTheDataAreNeverReadPast) {
  variable_.types.resize(1);
  variable_.types[0].itemDefaults.resize(1);
  EXPECT_EQ(variable_.GetNumber(1, 5, 0), 0);  // no definition for type 1
  EXPECT_EQ(variable_.GetNumber(0, 5, 3), 0);  // no default for item 3
  EXPECT_EQ(variable_.GetTypeName(1), "×NoData");
  EXPECT_EQ(variable_.GetDataName(1, 0, 0), "×NoData");
  variable_.SetDataCount(0, 5);
  EXPECT_EQ(variable_.GetNumber(0, 4, 0), 7);
  EXPECT_EQ(variable_.GetNumber(0, 4, 3), 0);
}

TEST_F(DatabaseCellTest, AnEmptyVariableDatabaseReportsEveryAccess) {
  variable_.typeData.clear();
  const std::vector<std::string> report = {
      "【DBアクセスエラー】 対象のセーブデータ内に可変DBが存在しません！",
      "※Tips:「セーブデータへの書き込み」機能で無から作成したセーブデータには可変DBが保存されません",
      ErrorLocationText()};
  EXPECT_EQ(variable_.GetNumber(0, 0, 0), 0);
  EXPECT_EQ(variable_.GetString(0, 0, 0), "<<ERROR>>");
  EXPECT_TRUE(variable_.SetNumber(0, 0, 0, 5));
  EXPECT_TRUE(variable_.SetString(0, 0, 0, "x"));
  auto reports = TakeReports();
  ASSERT_EQ(reports.size(), 4u);
  for (const auto& r : reports) EXPECT_EQ(r, report);
  EXPECT_EQ(gDbErrorFlag, 1);
  // An empty user Database is no special case.
  user_.typeData.clear();
  EXPECT_FALSE(user_.SetNumber(0, 0, 0, 5));
  EXPECT_TRUE(TakeReports().empty());
}

TEST_F(DatabaseCellTest, WritesCheckTheirRangesAndKinds) {
  struct Case {
    int32_t t, d, i;
    bool number;  // SetNumber, else SetString
    bool stored;
  };
  const Case cases[] = {
      {0, 2, 3, true, true},   {0, 2, 1, false, true},  {0, 2, 1, true, false},  {0, 2, 0, false, false},
      {0, 2, 2, true, false},  {0, 3, 0, true, false},  {0, -1, 0, true, false}, {2, 0, 0, false, false},
      {-1, 0, 0, true, false}, {0, 0, 4, false, false}, {0, 0, -1, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.t << " " << c.d << " " << c.i << " " << c.number);
    bool result = c.number ? user_.SetNumber(c.t, c.d, c.i, 99) : user_.SetString(c.t, c.d, c.i, "new");
    EXPECT_EQ(result, c.stored);
    if (c.stored && c.number) {
      EXPECT_EQ(user_.GetNumber(c.t, c.d, c.i), 99);
    } else if (c.stored) {
      EXPECT_EQ(user_.GetString(c.t, c.d, c.i), "new");
    }
  }
  // A kind that points past the row's cells (damaged data) has no cell.
  user_.typeData[0].itemKinds[3] = 1005;
  EXPECT_FALSE(user_.SetNumber(0, 0, 3, 1));
  EXPECT_EQ(user_.GetNumberPointer(0, 0, 3), nullptr);
  EXPECT_EQ(user_.GetNumber(0, 0, 3), 0);
  EXPECT_TRUE(TakeReports().empty());
}

TEST_F(DatabaseCellTest, CountsAndPointers) {
  EXPECT_EQ(user_.GetDataCount(0), 3);
  EXPECT_EQ(user_.GetDataCount(-1), -1);
  EXPECT_EQ(user_.GetDataCount(2), -1);
  EXPECT_EQ(user_.GetItemCount(0), 4);
  EXPECT_EQ(user_.GetItemCount(-1), 0);
  EXPECT_EQ(user_.GetItemCount(2), 0);
  int32_t* cell = user_.GetNumberPointer(0, 1, 3);
  ASSERT_NE(cell, nullptr);
  EXPECT_EQ(*cell, 103);
  for (auto [t, d, i] : {std::tuple{0, 1, 1}, {0, 3, 0}, {1, 0, 0}, {2, 0, 0}, {0, 0, 4}, {0, -1, 0}}) {
    EXPECT_EQ(user_.GetNumberPointer(t, d, i), nullptr) << t << " " << d << " " << i;
  }
  EXPECT_TRUE(TakeReports().empty());
}

// Pre-resolved cell pointers stay usable while only values change, and the
// layout generation tells when they no longer may be used.
TEST_F(DatabaseCellTest, LayoutGenerationMarksStalePointers) {
  int32_t* cell = variable_.GetNumberPointer(0, 1, 0);
  uint64_t generation = variable_.layoutGeneration.value();
  variable_.SetNumber(0, 1, 0, 55);
  variable_.SetString(0, 1, 1, "text");
  EXPECT_EQ(*cell, 55);
  EXPECT_EQ(variable_.layoutGeneration.value(), generation);

  struct Change {
    const char* name;
    void (*apply)(Database&);
  };
  const Change changes[] = {
      {"grow", [](Database& db) { db.SetDataCount(0, 50); }},
      {"cut", [](Database& db) { db.SetDataCount(0, 1); }},
      {"extend",
       [](Database& db) {
         db.ExtendTypeItems(0, {1, 2, 0, 1, 1}, 5, {});
       }},
      {"assign", [](Database& db) { db = Database(); }},
      {"copy from", [](Database& db) { Database copy = db; }},
      {"move from", [](Database& db) { Database moved = std::move(db); }},
  };
  for (const Change& change : changes) {
    SCOPED_TRACE(change.name);
    Database db = variable_;
    uint64_t before = db.layoutGeneration.value();
    change.apply(db);
    if (std::string(change.name) == "copy from") {
      EXPECT_EQ(db.layoutGeneration.value(), before);  // the source's cells did not move
    } else {
      EXPECT_NE(db.layoutGeneration.value(), before);
    }
  }
  Database copy = variable_;
  EXPECT_NE(copy.layoutGeneration.value(), variable_.layoutGeneration.value());
}

TEST_F(DatabaseCellTest, TypeAndItemNames) {
  EXPECT_EQ(user_.GetTypeName(1), "Second");
  EXPECT_EQ(user_.GetItemName(0, 3), "Item3");
  for (auto [t, i] : {std::pair{-1, 0}, {2, 0}, {0, 4}, {0, -1}}) {
    EXPECT_EQ(user_.GetItemName(t, i), "×NoData");
  }
  EXPECT_EQ(user_.GetTypeName(-1), "×NoData");
  gMessageLanguage = 1;
  EXPECT_EQ(user_.GetTypeName(5), "X NoData");
  EXPECT_EQ(user_.GetDataName(0, 0, 51), "X LoopError");
  gMessageLanguage = 0;
}

TEST_F(DatabaseCellTest, DataNamesFollowTheirSources) {
  // Types: 0 own names, 1 first string, 2 and 3 "as before" (both reach type 1),
  // 4 the system type 1, 5 the user Database (null pointer: unknown source),
  // 6 an unknown source, 7 the system type 7 itself (no self reference).
  Database system;
  system.kind = 2;
  std::vector<DbTestType> all;
  for (int32_t t = 0; t < 8; ++t) all.push_back(MakeDbTestType("T" + std::to_string(t), {2000, 1000}, 3));
  SplitDbTestTypes(all, system.typeData, system.types);
  const int32_t sources[] = {0, 1, 2, 2, 10001, 20000, 99, 10007};
  for (int32_t t = 0; t < 8; ++t) system.typeData[t].nameSource = sources[t];
  system.typeData[1].SetText(2, 0, "FromCell");
  system.types[1].dataNames.push_back("NoRow");  // a name without a row
  system.systemDb = &system;
  struct Case {
    int32_t t, d, depth;
    std::string name;
  };
  const Case cases[] = {
      {0, 1, 0, "Data1"},
      {1, 2, 0, "FromCell"},
      {1, 3, 0, ""},
      {2, 2, 0, "FromCell"},
      {3, 0, 0, "r0i0"},
      {4, 2, 0, "FromCell"},
      {5, 0, 0, ""},
      {6, 0, 0, ""},
      {7, 0, 0, "×NoData"},
      {0, 3, 0, "×NoData"},
      {0, -1, 0, "×NoData"},
      {8, 0, 0, "×NoData"},
      {0, 0, 50, "Data0"},
      {0, 0, 51, "×LoopError"},
      {4, 2, 50, "×LoopError"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(system.GetDataName(c.t, c.d, c.depth), c.name) << c.t << " " << c.d << " " << c.depth;
  }
  // A chain of "as before" from the first type has nowhere to go.
  system.typeData[0].nameSource = 2;
  EXPECT_EQ(system.GetDataName(0, 0, 0), "×NoData");
  // Two types that name each other end at the depth limit.
  Database other;
  SplitDbTestTypes({all[0]}, other.typeData, other.types);
  other.typeData[0].nameSource = 10000;
  system.typeData[0].nameSource = 20000;
  system.userDb = &other;
  other.systemDb = &system;
  EXPECT_EQ(system.GetDataName(0, 0, 0), "×LoopError");
}

}  // namespace
