/*
 * Checks Game_Variables through GetVariable, SetVariable and their string forms. One integer ID
 * selects the store by decimal range: literals below 1000000, map self, event-relative and common
 * self slots, ten variable sets, string variables, random values, system and character fields, and
 * three databases from 1000000000 up. The fixture fills a few database types so that number and
 * string items exist. Every test drains the error reports with TakeReports, so expectations count
 * the reports made by each call. Later tests cover cells resolved ahead of time and how they go
 * stale when the store is reset, assigned or rebuilt.
 */
#include "state/game_variables.h"

#include <gtest/gtest.h>

#include "catalogue/message_catalogue.h"
#include "catalogue/message_format.h"
#include "state/random_source.h"
#include "state/variables_fixture.h"

namespace {

std::string Msg(const char* key) { return GetMessageText(key); }

class GameVariablesTest : public VariablesTest {
 protected:
  void SetUp() override {
    VariablesTest::SetUp();
    // User Database type 0: items number, string, number; three rows.
    FillType(gUserDatabase, 0, {1000, 2000, 1001}, 3);
    // Variable DB type 0 has a number item then a string item in two rows; System DB type 2 has
    // the same items in four rows.
    FillType(gVariableDatabase, 0, {1000, 2000}, 2);
    FillType(gSystemDatabase, 2, {1000, 2000}, 4);
    // Drops the reports made while filling, so each test starts with none.
    TakeReports();
  }
};

// Reads of every number range: the value and whether a report was made.
TEST_F(GameVariablesTest, ReadsEveryRange) {
  gGameVariables.variableSets[0][7] = 70;
  gGameVariables.variableSets[9][4] = 94;
  gGameVariables.commonSelfNumbers[2][10] = 210;
  gGameVariables.commonSelfNumbers[2][3] = 203;
  world().events.push_back({});
  world().events[0].id = 4;
  world().events[0][CharacterIntField::PreciseX] = 13;
  world().party.resize(3);
  world().party[2][CharacterIntField::Height] = 6;
  struct Row {
    int32_t id;
    int32_t expected;
    bool reports;
  };
  // These rows show the decimal layout. Variable sets are 2000000 + set*100000 + index, so 2900004
  // is set 9, index 4. Map events are 9100000 + event*10 + field, so 9100040 is event 4, field 0:
  // cell x 13/2 = 6. The party is 9180000 + follower*10 + field. Common self numbers are 15000000
  // + event*100 + slot. Databases are base + type*1000000 + row*100 + item.
  const Row rows[] = {
      {-5, -5, false},          {0, 0, false},          {999999, 999999, false},
      {1500000, 0, true},                             // old common self variables
      {1599999, 0, true},       {1600000, 0, false},  // event-relative form that was not rewritten
      {1999999, 0, false},      {2000007, 70, false},   {2000100, 0, false},  // past set 0 (100 entries)
      {2900004, 94, false},                                                   // set 9
      {2900005, 0, false},                                                    // past set 9 (5 entries)
      {2200000, 0, false},                                                    // set 2 is empty
      {3000000, -1, true},                                                    // a string variable read as a number
      {3999999, -1, true},      {4000000, 0, false},    {7999999, 0, false},
      {8000000, 0, false},                            // random 0..0
      {9000113, 0, false},                            // system variable 113 reads 0
      {9000200, -1, false},                           // past the last system variable
      {9100040, 6, false},                            // event 4, cell x = 13 / 2
      {9100042, 13, false},                           // its precise x
      {9100052, 0, false},                            // no event 5
      {9180024, 6, false},                            // follower 2's height
      {9180030, -1, false},                           // no follower 3
      {9190000, 0, false},      {9900000, 0, false},  // a system string as a number
      {14999999, 0, false},     {15000203, 203, false}, {15000210, 210, false},
      {15000207, 0, false},                                                        // a string slot
      {15000999, 0, false},                                                        // common event 9 does not exist
      {16000000, 0, false},     {999999999, 0, false},  {1000000102, 102, false},  // user: type 0, row 1, item 2
      {1100000101, 0, false},  // variable DB row 1 item 1 (a string item) reads 0
      {1100000100, 100, false}, {1200000000, 0, false}, {1302000300, 300, false},  // system: type 2, row 3, item 0
      {1400000000, 0, false},   {2147483647, 0, false},
  };
  // Reports are drained after every read, so each count belongs to that ID alone.
  for (const Row& row : rows) {
    EXPECT_EQ(GetVariable(row.id), row.expected) << row.id;
    EXPECT_EQ(TakeReports().size(), row.reports ? 1u : 0u) << row.id;
  }
}

// A read of the old common self range reports its message first and the location second, with an
// empty third text. The bad-ID report formats the ID into its message.
TEST_F(GameVariablesTest, ReportTextsOfReads) {
  GetVariable(1500001);
  GetVariable(3000012);
  std::vector<ReportTexts> reports = TakeReports();
  ASSERT_EQ(reports.size(), 2u);
  EXPECT_EQ(reports[0], (ReportTexts{Msg("読込先IDが1500000～1600000[旧ｺﾓﾝｲﾍﾞﾝﾄｾﾙﾌ変数]です、読み込めません"),
                                     ErrorLocationText(), ""}));
  EXPECT_EQ(reports[1][0], FormatText(Msg("「変数」呼び出し時の呼び出しIDが不適切です => ID %d"), {3000012}));
}

TEST_F(GameVariablesTest, RandomValuesStayWithinTheirBound) {
  ResetRandomSource();
  // A fixed tick source makes the random source start the same way each run; ID 8000009 asks for
  // 0..9 inclusive.
  SetRandomTickSource([] { return uint32_t{12345}; });
  for (int i = 0; i < 200; ++i) {
    int32_t value = GetVariable(8000009);
    ASSERT_GE(value, 0);
    ASSERT_LE(value, 9);
  }
  // The largest bound: unsigned arithmetic, never negative.
  for (int i = 0; i < 50; ++i) ASSERT_GE(GetVariable(8999999), 0);
  // Removes the fixed tick source and resets the random state for later tests.
  SetRandomTickSource(nullptr);
  ResetRandomSource();
}

// Every class of ID written and read back.
TEST_F(GameVariablesTest, WriteThenReadAcrossEveryClass) {
  // Event 0 and two party members must exist for the character field IDs to have a cell.
  world().events.push_back({});
  world().events[0].id = 0;
  world().party.resize(2);
  const int32_t ids[] = {
      1000035,   // map self variable
      2000099,   // last normal variable
      2100009,   // spare set 1
      9000000,   // system variable 0
      9100004,   // map event 0 height
      9180014,   // follower 1 height
      15000310,  // common self number slot 10 of common event 3
      15000004,
      1000000200,  // user DB, type 0 row 2 item 0
      1100000100,  // variable DB
      1302000000,  // system DB
  };
  // Adding 11 per ID gives each cell its own value, so a read that hit another ID's cell would
  // fail.
  int32_t value = 17;
  for (int32_t id : ids) {
    SetVariable(id, value);
    EXPECT_EQ(GetVariable(id), value) << id;
    value += 11;
  }
  // Each ID is a string slot: common event 1 slot 7, field 9 of event 0 and follower 0, and the
  // string items of the three databases.
  const int32_t stringIds[] = {3000004, 15000107, 9900026, 9100009, 9180009, 1000000101, 1100000001, 1302000101};
  for (int32_t id : stringIds) {
    std::string text = "text " + std::to_string(id);
    SetStringVariable(id, nullptr, text);
    EXPECT_EQ(GetStringVariable(id), text) << id;
  }
  EXPECT_TRUE(TakeReports().empty());
}

// ID 1000035 is event 3, slot 5. A write on map 5 grows the outer list to 6 maps, map 5 to 4
// events and event 3 to 6 slots.
TEST_F(GameVariablesTest, MapSelfVariablesGrowOnWriteAndShareTheEventRelativeForm) {
  world().mapId = 5;
  SetVariable(1000035, 9);
  ASSERT_EQ(gGameVariables.mapSelfVariables.size(), 6u);
  ASSERT_EQ(gGameVariables.mapSelfVariables[5].size(), 4u);
  EXPECT_EQ(gGameVariables.mapSelfVariables[5][3].size(), 6u);
  EXPECT_EQ(GetVariable(1000035), 9);
  EXPECT_EQ(GetVariable(1000036), 0);
  EXPECT_EQ(GetVariable(1100035), 9);  // the 100,000s digit is ignored
  // Another map's cell.
  world().mapId = 2;
  EXPECT_EQ(GetVariable(1000035), 0);
}

TEST_F(GameVariablesTest, MapOverrideServesOneAccessBelowTheDatabases) {
  world().mapId = 1;
  gGameVariables.mapOverride = 3;
  SetVariable(1000010, 44);  // written on map 3
  EXPECT_EQ(gGameVariables.mapOverride, -1);
  // The write used up the override, so this read looks at map 1, where cell 35 is still 0.
  EXPECT_EQ(GetVariable(1000010), 0);
  gGameVariables.mapOverride = 3;
  EXPECT_EQ(GetVariable(1000010), 44);
  // A literal still takes the override; a database ID leaves it.
  for (int32_t id : {-5, 999999}) {
    gGameVariables.mapOverride = 3;
    EXPECT_EQ(GetVariable(id), id);
    EXPECT_EQ(gGameVariables.mapOverride, -1);
  }
  gGameVariables.mapOverride = 3;
  GetVariable(1000000000);
  EXPECT_EQ(gGameVariables.mapOverride, 3);
  // String reads keep it, string writes drop it.
  GetStringVariable(3000000);
  EXPECT_EQ(gGameVariables.mapOverride, 3);
  SetStringVariable(3000000, nullptr, "x");
  EXPECT_EQ(gGameVariables.mapOverride, -1);
}

TEST_F(GameVariablesTest, MapSelfVariablesWithoutAMapOrOnAWildMapTouchNothing) {
  // On map -1, 10000 and 2000000000 a write stores and allocates nothing, and a read gives 0.
  for (int32_t map : {-1, 10000, 2000000000}) {
    world().mapId = map;
    SetVariable(1000035, 9);
    EXPECT_EQ(GetVariable(1000035), 0) << map;
  }
  EXPECT_TRUE(gGameVariables.mapSelfVariables.empty());
}

TEST_F(GameVariablesTest, WritesPastAVariableSetReportLocationFirst) {
  // Here the location text comes first, then the message with the size the set would need (index
  // 150 needs 151 entries), then the ID as text. The set itself is not grown.
  SetVariable(2000150, 1);  // set 0 has 100 entries
  SetVariable(2100010, 1);  // set 1 has 10
  SetVariable(2200000, 1);  // set 2 is empty
  std::vector<ReportTexts> reports = TakeReports();
  ASSERT_EQ(reports.size(), 3u);
  EXPECT_EQ(
      reports[0],
      (ReportTexts{
          ErrorLocationText(),
          FormatText(Msg("エラー：以下の変数の保存領域が確保されていません、通常変数のサイズを%d個に増やしてください"),
                     {151}),
          "2000150"}));
  EXPECT_EQ(
      reports[1][1],
      FormatText(Msg("エラー：以下の変数の保存領域が確保されていません、予備変数%dのサイズを%d個に増やしてください"),
                 {1, 11}));
  EXPECT_EQ(reports[2][2], "2200000");
  EXPECT_EQ(gGameVariables.variableSets[0].size(), 100u);
}

TEST_F(GameVariablesTest, FewerSetsThanTenAfterALoadStaySafe) {
  gGameVariables.variableSets.resize(3);
  gGameVariables.layoutGeneration.Bump();
  // With only three sets left, set 9 reads 0, a write reports once, and resolving finds no cell.
  EXPECT_EQ(GetVariable(2900000), 0);
  SetVariable(2900000, 5);
  EXPECT_EQ(TakeReports().size(), 1u);
  EXPECT_EQ(gGameVariables.ResolveVariablePointer(2900000, 0), nullptr);
}

// Common self slots 5 to 9 hold strings. A number written to slot 7 is refused with a report and
// stores nothing, while slot 10 takes it.
TEST_F(GameVariablesTest, CommonSelfNumbersRefuseStringSlots) {
  SetVariable(15000207, 5);
  std::vector<ReportTexts> reports = TakeReports();
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0],
            (ReportTexts{Msg("整数をコモンセルフの文字列域に代入しようとしました"), ErrorLocationText(), "15000207"}));
  EXPECT_EQ(GetStringVariable(15000207), "");
  SetVariable(15000210, 5);
  EXPECT_EQ(GetVariable(15000210), 5);
  // Common event 9 has no list: nothing stored, no report.
  SetVariable(15000910, 5);
  EXPECT_EQ(GetVariable(15000910), 0);
  EXPECT_TRUE(TakeReports().empty());
}

// Reset gives each common event 100 number slots and 5 string slots. It builds ten variable sets
// sized from system database types, with type 14 sizing set 0, as the second half shows.
TEST_F(GameVariablesTest, ResetSizesFromCommonEventsAndSystemDatabase) {
  EXPECT_EQ(gGameVariables.commonSelfNumbers.size(), 4u);
  EXPECT_EQ(gGameVariables.commonSelfNumbers[3].size(), 100u);
  EXPECT_EQ(gGameVariables.commonSelfStrings[3].size(), 5u);
  ASSERT_EQ(gGameVariables.variableSets.size(), 10u);
  EXPECT_EQ(gGameVariables.variableSets[0].size(), 100u);
  EXPECT_EQ(gGameVariables.variableSets[9].size(), 5u);
  EXPECT_EQ(gGameVariables.system, &gGameSystem);
  // Fifteen types or fewer: every set stays empty; a missing size type
  // leaves its own set empty.
  gSystemDatabase.typeData.resize(15);
  gGameVariables.Reset();
  for (const auto& set : gGameVariables.variableSets) EXPECT_TRUE(set.empty());
  gSystemDatabase.typeData.resize(18);
  gSystemDatabase.typeData[14].ResizeRows(3);
  gGameVariables.Reset();
  EXPECT_EQ(gGameVariables.variableSets[0].size(), 3u);
  EXPECT_TRUE(gGameVariables.variableSets[5].empty());
}

// ID 1100000500 reads row 5 of a two-row type. With data version 318 and no database passed, the
// type grows to 6 rows; version 319 or an explicit database leaves it at 2.
TEST_F(GameVariablesTest, VariableDatabaseReadGrowthDependsOnDataVersion) {
  struct Row {
    int16_t version;
    bool givenDb;
    size_t rowsAfter;
  };
  const Row rows[] = {{318, false, 6}, {319, false, 2}, {318, true, 2}};
  for (const Row& row : rows) {
    FillType(gVariableDatabase, 0, {1000, 2000}, 2);
    gDataVersion = row.version;
    Database* db = row.givenDb ? &gVariableDatabase : nullptr;
    GetVariable(1100000500, 0, db);
    EXPECT_EQ(gVariableDatabase.typeData[0].RowCount(), row.rowsAfter) << row.version << row.givenDb;
  }
}

TEST_F(GameVariablesTest, DatabaseWritesGrowRowsAndReportWrongItems) {
  gDataVersion = 320;
  // Writing a number to row 7 of a three-row type grows it to 8 rows without a report.
  SetVariable(1000000700, 55);  // row 7 of a three-row type
  EXPECT_EQ(gUserDatabase.typeData[0].RowCount(), 8);
  EXPECT_EQ(GetVariable(1000000700), 55);
  EXPECT_TRUE(TakeReports().empty());

  SetVariable(1000000001, 5);  // item 1 is a string
  SetVariable(1100000001, 5);
  SetVariable(1302000001, 5);
  std::vector<ReportTexts> reports = TakeReports();
  ASSERT_EQ(reports.size(), 3u);
  // Each wrong-item report gives its message, the location, then the formatted target ID.
  EXPECT_EQ(reports[0], (ReportTexts{Msg("ユーザDBの「変数」を格納すべき場所に「文字列変数」を代入しようとしました"),
                                     ErrorLocationText(), FormatText(Msg("格納先 %d"), {1000000001})}));
  EXPECT_EQ(reports[1][0], Msg("可変DBの「変数」を格納すべき場所に「文字列変数」を代入しようとしました"));
  EXPECT_EQ(reports[2][0], Msg("システムDBの「変数」を格納すべき場所に「文字列変数」を代入しようとしました"));

  // An item past the type's items and a type that does not exist: no
  // memory outside the Database is touched.
  SetVariable(1000000099, 5);
  SetVariable(1050000000, 5);
  EXPECT_EQ(gUserDatabase.typeData.size(), 1u);
  TakeReports();

  // These IDs lie between or past the three database ranges, so the write reports target and value
  // in one text.
  for (int32_t id : {1200000000, 1400000000, 2147483647}) {
    SetVariable(id, -3);
    reports = TakeReports();
    ASSERT_EQ(reports.size(), 1u) << id;
    EXPECT_EQ(reports[0][0], FormatText(Msg("格納先 %d 代入値 %d  変数処理:エラー、代入できません"), {id, -3}));
  }
}

TEST_F(GameVariablesTest, WritesToReadOnlyRangesDoNothing) {
  // Literals, the old and event-relative ranges, string variables, the 4000000 range, random
  // values, the 9190000 range, system strings and 16000000 all refuse the write and report
  // nothing.
  for (int32_t id : {-1, 5, 999999, 1600000, 3000000, 4000000, 8000005, 9190000, 9900001, 16000000}) {
    SetVariable(id, 99);
  }
  EXPECT_TRUE(gGameVariables.stringVariables.empty());
  EXPECT_TRUE(TakeReports().empty());
}

TEST_F(GameVariablesTest, TellsNumberIdsFromStringIds) {
  struct Row {
    int32_t id;
    bool number;
  };
  // In event-relative and common self IDs, last digits 05 to 09 are strings. Field 9 of a map
  // event or follower is a string, and so are 9199999 and the 9900000 range. Database items follow
  // the fixture's kinds, and an unfilled type counts as a string.
  const Row rows[] = {
      {-7, true},         {2999999, true},     {1600007, false},   {1600005, false},    {1600010, true},
      {1600004, true},    {3000000, false},    {3999999, false},   {15000005, false},   {15000009, false},
      {15000010, true},   {15000004, true},    {9100019, false},   {9100018, true},     {9189999, false},
      {9199999, false},   {9900000, false},    {9999999, false},   {9000000, true},     {8000000, true},
      {1000000000, true}, {1000000001, false}, {1000000002, true}, {1000000003, false}, {1001000000, false},
      {1100000000, true}, {1100000001, false}, {1302000000, true}, {1301000000, false}, {1200000000, true},
      {16000000, true},
  };
  for (const Row& row : rows) EXPECT_EQ(IsNumberVariableId(row.id), row.number) << row.id;
}

TEST_F(GameVariablesTest, ResolvesTheCellsTheSpeedUpPassMayKeep) {
  struct Row {
    int32_t id;
    int32_t commonEvent;
    int32_t* expected;
  };
  Game_Variables& v = gGameVariables;
  // A pointer is given only for existing number cells. Positions past set 0's end, string slots,
  // missing common events, map self and system variables, and the empty range all give null.
  // Event-relative IDs need the given common event, and in these rows a negative common event also
  // refuses 15000110.
  const Row rows[] = {
      {2000005, -1, &v.variableSets[0][5]},
      {2000100, 0, nullptr},
      {2100009, 0, &v.variableSets[1][9]},
      {1600003, 2, &v.commonSelfNumbers[2][3]},
      {1600010, 2, &v.commonSelfNumbers[2][10]},
      {1600007, 2, nullptr},
      {1600003, -1, nullptr},
      {1600003, 9, nullptr},
      {15000110, 0, &v.commonSelfNumbers[1][10]},
      {15000110, -1, nullptr},
      {15000106, 0, nullptr},
      {1000035, 0, nullptr},
      {9000000, 0, nullptr},
      {1000000102, -1, gUserDatabase.typeData[0].NumberCell(1, 1)},
      {1000000101, -1, nullptr},
      {1100000000, -1, gVariableDatabase.typeData[0].NumberCell(0, 0)},
      {1200000000, -1, nullptr},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(v.ResolveVariablePointer(row.id, row.commonEvent), row.expected) << row.id << " " << row.commonEvent;
  }
}

// IsCurrent tells whether a resolved pointer still matches the live layout. Writing values never
// moves cells. Growing a database's rows makes only that database's cells stale. Reset, assignment
// from a copy and RebuildGameVariables make the earlier cells stale.
TEST_F(GameVariablesTest, ResolvedCellsTellWhenTheyWentStale) {
  ResolvedVariableCell normal = gGameVariables.ResolveVariableCell(2000005, 0);
  ResolvedVariableCell common = gGameVariables.ResolveVariableCell(15000010, 0);
  ResolvedVariableCell userCell = gGameVariables.ResolveVariableCell(1000000102, 0);
  ASSERT_TRUE(normal.IsCurrent());
  ASSERT_TRUE(userCell.IsCurrent());
  // Writing values keeps every pointer.
  SetVariable(2000005, 3);
  SetVariable(1000000102, 4);
  EXPECT_TRUE(normal.IsCurrent());
  EXPECT_EQ(*normal.cell, 3);
  EXPECT_EQ(*userCell.cell, 4);
  // Rows of the database grow: only its cells go stale.
  SetVariable(1000000900, 1);
  EXPECT_FALSE(userCell.IsCurrent());
  EXPECT_TRUE(normal.IsCurrent());
  // The store is reset, assigned from a snapshot, or rebuilt.
  gGameVariables.Reset();
  EXPECT_FALSE(normal.IsCurrent());
  EXPECT_FALSE(common.IsCurrent());
  normal = gGameVariables.ResolveVariableCell(2000005, 0);
  Game_Variables snapshot = gGameVariables;
  gGameVariables = snapshot;
  EXPECT_FALSE(normal.IsCurrent());
  normal = gGameVariables.ResolveVariableCell(2000005, 0);
  RebuildGameVariables();
  EXPECT_FALSE(normal.IsCurrent());
}

// The ID is base + type*1000000 + data*100 + item with no range checks, so an oversize field
// carries into the next one: 1000000000 + 12*1000000 + 345*100 + 67 = 1012034567. The last row
// wraps: 1300000000 + 3000000000 = 4300000000, less 2^32 (4294967296), leaves 5032704.
TEST_F(GameVariablesTest, DatabaseCellIdsPackTheirNumbersInDecimalFieldsUnchecked) {
  struct Row {
    const char* what;
    int32_t base, type, data, item;
    int32_t expected;
  };
  const Row rows[] = {
      {"cell", UserDbIds.first, 12, 345, 67, 1012034567},
      {"last", SystemDbIds.first, 99, 9999, 99, 1399999999},
      {"item 100 is item 0 of the next data", VariableDbIds.first, 0, 0, 100, 1100000100},
      {"data 10,000 is data 0 of the next type", VariableDbIds.first, 0, 10000, 0, 1101000000},
      {"type 100 of the user Database is the variable Database", UserDbIds.first, 100, 0, 0, 1100000000},
      {"a negative number reaches down", UserDbIds.first, 0, -1, 0, 999999900},
      {"the sum wraps at 32 bits", SystemDbIds.first, 3000, 0, 0, 5032704},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(ComposeDatabaseCellId(row.base, row.type, row.data, row.item), row.expected) << row.what;
  }
  EXPECT_TRUE(TakeReports().empty());
}

}  // namespace
