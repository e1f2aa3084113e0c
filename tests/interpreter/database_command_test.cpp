// The database operation command (code 250): cell writes and reads by number
// and by name in all three Databases, operators, the operand forms and their
// refusals, names, counts and resets.
#include "interpreter/commands/database_command.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "catalogue/message_catalogue.h"
#include "catalogue/message_format.h"
#include "data/error_report.h"
#include "interpreter/commands/database_read_plain.h"
#include "interpreter/database_command_fixture.h"
#include "interpreter/interpreter_run.h"
#include "state/random_source.h"
#include "state/shell_values.h"
#include "state/value_watch.h"

namespace {

std::string Msg(const char* key) { return GetMessageText(key); }

constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
constexpr int32_t kMax = std::numeric_limits<int32_t>::max();

// Cell IDs as games write them.
constexpr int32_t VarId(int32_t t, int32_t d, int32_t i) { return 1100000000 + t * 1000000 + d * 100 + i; }

class DbOperationTest : public DatabaseCommandTest {};

// Writes ---------------------------------------------------------------------

TEST_F(DbOperationTest, WritesGoToTheVariableDatabaseWhateverTheSelector) {
  for (int32_t selector : {0, 1, 2}) {
    SCOPED_TRACE(selector);
    Run(250, {0, 2, 2, Opt(0, 0, selector, 0), 4000 + selector});
    EXPECT_EQ(VarCell(0, 2, 1), 4000 + selector);  // item 2 is the row's second number
  }
  EXPECT_EQ(gSystemDatabase.typeData[5].Row(2).numbers[0], 200);
  EXPECT_EQ(gUserDatabase.typeData[0].Row(2).numbers[0], 201);
  EXPECT_TRUE(TakeReports().empty());
}

TEST_F(DbOperationTest, NumberOperatorsCombineTheCellWithTheOperand) {
  struct Case {
    int32_t current;
    int32_t op;
    int32_t operand;
    int32_t expected;
  };
  const Case cases[] = {
      {100, 0, 5, 5},     {100, 1, 5, 105},     {100, 2, 5, 95},     {100, 3, 5, 500},  {100, 4, 7, 14},
      {-100, 4, 7, -14},  {100, 4, 0, 100},     {100, 5, 7, 2},      {-100, 5, 7, -2},  {100, 5, 0, 0},
      {100, 6, 5, 100},   {100, 7, 5, 5},       {100, 8, 5, 100},    {100, 15, 5, 100}, {kMax, 1, 1, kMin},
      {kMin, 2, 1, kMax}, {65536, 3, 65536, 0}, {kMin, 4, -1, kMin}, {kMin, 5, -1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.current << " op " << c.op << " " << c.operand);
    VarCell(0, 1, 0) = c.current;
    // A negative literal operand is passed as a variable holding it.
    SetVariable(kVar0, c.operand);
    Run(250, {0, 1, 0, Opt(0, c.op, 0, 0), kVar0});
    EXPECT_EQ(VarCell(0, 1, 0), c.expected);
    // The read direction applies the same operators to the target.
    SetVariable(kVar1, c.current);
    VarCell(0, 3, 0) = c.operand;
    Run(250, {0, 3, 0, Opt(0, c.op, 0, 1), kVar1});
    EXPECT_EQ(GetVariable(kVar1), c.expected);
  }
  EXPECT_TRUE(TakeReports().empty());
}

TEST_F(DbOperationTest, ARandomOperandIsReadOnce) {
  SetRandomTickSource([]() -> uint32_t { return 12345; });
  NextRandom(2, 777);
  int32_t first = NextRandom(0) % 1000000;
  uint32_t afterOne = gRandomState;
  NextRandom(2, 777);
  VarCell(0, 0, 0) = -5;
  Run(250, {0, 0, 0, Opt(0, 6, 0, 0), 8999999});  // maximum with a random number
  EXPECT_EQ(VarCell(0, 0, 0), first);
  EXPECT_EQ(gRandomState, afterOne);
  SetRandomTickSource(nullptr);
}

TEST_F(DbOperationTest, StringCellsTakeAssignAndAppendOnly) {
  SetStringVariable(kStr0, nullptr, "abc");
  SetVariable(kVar0, kStr0);  // for the indirect form
  struct Case {
    int32_t form;
    int32_t op;
    int32_t operand;
    std::string expected;
  };
  const Case cases[] = {
      {0, 0, kStr0, "abc"}, {0, 1, kStr0, "r1i1abc"}, {1, 0, kVar0, "abc"},   {1, 1, kVar0, "r1i1abc"},
      {2, 0, 0, "lit"},     {2, 1, 0, "r1i1lit"},     {0, 2, kStr0, "r1i1"},  {0, 7, kStr0, "r1i1"},
      {2, 5, 0, "r1i1"},    {3, 0, kStr0, "r1i1"},    {15, 0, kStr0, "r1i1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "form " << c.form << " op " << c.op);
    gVariableDatabase.SetString(0, 1, 1, "r1i1");
    Run(250, {0, 1, 1, Opt(c.form, c.op, 0, 0), c.operand}, {"lit", "", "", ""});
    EXPECT_EQ(gVariableDatabase.GetString(0, 1, 1), c.expected);
  }
  EXPECT_TRUE(TakeReports().empty());
}

TEST_F(DbOperationTest, MismatchedOperandsAreRefusedWithTheirReports) {
  SetVariable(kVar0, kStr0);  // an indirect operand naming a string
  SetVariable(kVar1, kVar2);  // an indirect operand naming a number
  const int32_t numberCell = VarId(0, 1, 0);
  const int32_t stringCell = VarId(0, 1, 1);
  struct Case {
    const char* name;
    int32_t item;
    int32_t form;
    int32_t operand;
    ReportTexts report;
  };
  const Case cases[] = {
      {"ERROR1", 0, 0, kStr0, {Msg("DB書込 ERROR1：変数を格納すべき場所に文字列を代入しようとしました"), Loc(), ""}},
      {"ERROR2",
       1,
       0,
       kVar2,
       {Msg("DB書込 ERROR2：文字列を格納すべき場所に変数を代入しようとしました"), Loc(), std::to_string(stringCell)}},
      {"ERROR2 literal",
       1,
       0,
       5,
       {Msg("DB書込 ERROR2：文字列を格納すべき場所に変数を代入しようとしました"), Loc(), std::to_string(stringCell)}},
      {"ERROR3.5",
       0,
       1,
       kVar0,
       {Msg("DB書込 ERROR3.5：変数を格納すべき場所に文字列を代入しようとしました"),
        FormatText(Msg("代入先 %d"), {numberCell}), Loc()}},
      {"ERROR4", 1, 1, kVar1, {Msg("DB書込 ERROR4：文字列を格納すべき場所に変数を代入しようとしました"), Loc(), ""}},
      {"ERROR5", 0, 2, 0, {Msg("DB書込 ERROR5：変数を格納すべき場所に文字列を代入しようとしました"), Loc(), ""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Run(250, {0, 1, c.item, Opt(c.form, 0, 0, 0), c.operand}, {"text"});
    std::vector<ReportTexts> reports = TakeReports();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0], c.report);
  }
  EXPECT_EQ(VarCell(0, 1, 0), 100);
  EXPECT_EQ(gVariableDatabase.GetString(0, 1, 1), "r1i1");
}

TEST_F(DbOperationTest, NegativeNumbersAreAllReportedAndNothingIsWritten) {
  SetVariable(kVar0, -4);
  Run(250, {-1, kVar0, -7, Opt(0, 0, 0, 0), 99});
  std::vector<ReportTexts> reports = TakeReports();
  ASSERT_EQ(reports.size(), 3u);
  EXPECT_EQ(reports[0], (ReportTexts{Msg("DB操作：タイプ番号がマイナスです！"), "-1", Loc()}));
  EXPECT_EQ(reports[1],
            (ReportTexts{FormatText(Msg("DB操作：データ番号がマイナスです！ => データ %d"), {-4}), Loc(), ""}));
  EXPECT_EQ(reports[2], (ReportTexts{Msg("DB操作：内容番号がマイナスです！"), "-7", Loc()}));

  // Reads give the location first, then an empty text.
  Run(250, {-1, 0, -7, Opt(0, 0, 0, 1), kVar1});
  reports = TakeReports();
  ASSERT_EQ(reports.size(), 2u);
  EXPECT_EQ(reports[0], (ReportTexts{Msg("DB操作：タイプ番号がマイナスです！"), Loc(), ""}));
  EXPECT_EQ(reports[1], (ReportTexts{Msg("DB操作：内容番号がマイナスです！"), Loc(), ""}));
  EXPECT_EQ(GetVariable(kVar1), 0);
  EXPECT_EQ(VarRows(0), 5);
}

TEST_F(DbOperationTest, NumbersPastACellFieldFoldIntoTheNextCell) {
  // The cell's ID packs type, data and item in decimal fields, unchecked:
  // item 100 is item 0 of the next row, data 10,000 row 0 of the next type.
  struct Case {
    int32_t selector, type, data, item;
    int32_t direction;
    int32_t expected;  // the cell written, or the value read
  };
  const Case cases[] = {
      {0, 0, 0, 100, 0, 0},    // writes variable type 0 row 1 item 0
      {2, 0, 10000, 0, 0, 0},  // writes variable type 1 row 0 item 0, whatever the selector
      {1, 1, 1, 100, 1, 200},  // reads system type 1 row 2 item 0
      {2, 1, 0, 301, 1, 301},  // reads user type 1 row 3 item 1
      {2, 100, 0, 2, 1, 2},    // user type 100 is variable type 0: row 0 item 2
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.selector << " " << c.type << " " << c.data << " " << c.item);
    SetVariable(kVar0, -1);
    Run(250, {c.type, c.data, c.item, Opt(0, 0, c.selector, c.direction), c.direction == 0 ? 55 : kVar0});
    if (c.direction == 1) {
      EXPECT_EQ(GetVariable(kVar0), c.expected);
    }
    EXPECT_TRUE(TakeReports().empty());
  }
  EXPECT_EQ(VarCell(0, 1, 0), 55);
  EXPECT_EQ(VarCell(1, 0, 0), 55);
  EXPECT_EQ(VarRows(0), 5);
  EXPECT_EQ(VarRows(1), 3);
}

TEST_F(DbOperationTest, AWritePastTheLastRowGrowsTheType) {
  Run(250, {1, 7, 0, Opt(0, 0, 0, 0), 31});
  EXPECT_EQ(VarRows(1), 8);
  EXPECT_EQ(VarCell(1, 7, 0), 31);
  EXPECT_EQ(VarCell(1, 5, 0), 7);  // rows in between get the defaults
}

// Reads ----------------------------------------------------------------------

TEST_F(DbOperationTest, ReadsCellsOfEachDatabase) {
  struct Case {
    int32_t selector;
    int32_t type, data, item;
    int32_t target;
    int32_t expectedNumber;
    std::string expectedText;
  };
  const Case cases[] = {
      {0, 0, 3, 2, kVar0, 302, ""},   {0, 0, 3, 1, kStr0, 0, "r3i1"}, {1, 1, 2, 0, kVar0, 200, ""},
      {1, 5, 3, 1, kStr0, 0, "r3i1"}, {2, 1, 3, 1, kVar0, 301, ""},   {2, 0, 2, 0, kStr0, 0, "r2i0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.selector << " " << c.type << " " << c.data << " " << c.item);
    Run(250, {c.type, c.data, c.item, Opt(0, 0, c.selector, 1), c.target});
    if (c.target == kVar0)
      EXPECT_EQ(GetVariable(kVar0), c.expectedNumber);
    else
      EXPECT_EQ(GetStringVariable(kStr0), c.expectedText);
  }
  EXPECT_TRUE(TakeReports().empty());

  // The indirect form reads its target from a variable; appending to a text.
  SetVariable(kVar1, kStr1);
  SetStringVariable(kStr1, nullptr, "x");
  Run(250, {0, 1, 0, Opt(1, 1, 2, 1), kVar1});
  EXPECT_EQ(GetStringVariable(kStr1), "xr1i0");
}

TEST_F(DbOperationTest, ANumberReadIntoANormalVariableMatchesTheGeneralForm) {
  // A read into a normal variable takes a short path; the same read into a
  // common self variable takes the general one. Both must store the same
  // number, grow the same rows, draw the same reports and leave the same
  // map override, for cells that exist and for every kind that does not.
  constexpr int32_t kSelf = 15000001;  // common event 0, slot 1
  struct Cell {
    int32_t selector, type, data, item;
  };
  const Cell cells[] = {
      {0, 0, 3, 2}, {0, 0, 4, 0},  {0, 1, 2, 0},  {0, 0, 5, 0},   {0, 0, 9, 2},     {0, 0, 2, 1},
      {0, 3, 0, 0}, {0, 0, 1, 3},  {0, 0, -1, 0}, {0, 100, 0, 0}, {0, 0, 10000, 0}, {0, 0, 0, 100},
      {1, 1, 2, 0}, {1, 1, 13, 0}, {1, 5, 3, 1},  {1, 5, 4, 0},   {2, 1, 3, 1},     {2, 1, 3, 0},
      {2, 0, 2, 1}, {2, 2, 0, 0},  {2, 1, 0, 5},  {2, -1, 0, 0},
  };
  struct Outcome {
    int32_t value = 0;
    int32_t rows = 0;
    int32_t mapOverride = 0;
    size_t reports = 0;
  };
  auto read = [&](const Cell& c, int32_t op, int32_t target) {
    SetVariable(target, 1234);
    gGameVariables.mapOverride = -1;
    Run(250, {c.type, c.data, c.item, Opt(0, op, c.selector, 1), target});
    Outcome o;
    o.value = GetVariable(target);
    o.rows = VarRows(0);
    o.mapOverride = gGameVariables.mapOverride;
    o.reports = TakeReports().size();
    return o;
  };
  for (int16_t version : {320, 318}) {
    for (int32_t commonEvent : {-1, 1}) {
      for (const Cell& c : cells) {
        for (int32_t op = 0; op <= 9; ++op) {
          SCOPED_TRACE(testing::Message() << "version " << version << " event " << commonEvent << " cell " << c.selector
                                          << "/" << c.type << "/" << c.data << "/" << c.item << " op " << op);
          gDataVersion = version;
          in_.commonEvent = commonEvent;
          const int32_t rows = VarRows(0);
          const Outcome normal = read(c, op, kVar0);
          gVariableDatabase.SetDataCount(0, rows);
          const Outcome general = read(c, op, kSelf);
          gVariableDatabase.SetDataCount(0, rows);
          EXPECT_EQ(normal.value, general.value);
          EXPECT_EQ(normal.rows, general.rows);
          EXPECT_EQ(normal.mapOverride, general.mapOverride);
          EXPECT_EQ(normal.reports, general.reports);
        }
      }
    }
  }
}

TEST_F(DbOperationTest, ReadsIntoTheWrongKindOfTargetAreRefused) {
  Run(250, {0, 2, 0, Opt(0, 0, 0, 1), kStr0});
  Run(250, {0, 2, 1, Opt(0, 0, 0, 1), kVar0});
  std::vector<ReportTexts> reports = TakeReports();
  ASSERT_EQ(reports.size(), 2u);
  EXPECT_EQ(reports[0], (ReportTexts{Msg("DB読込 ERROR6：文字列を格納すべき場所に変数を代入しようとしました"),
                                     FormatText(Msg("代入先 %d 代入元 %d"), {kStr0, VarId(0, 2, 0)}), Loc()}));
  EXPECT_EQ(reports[1],
            (ReportTexts{FormatText(Msg("DB読込 ERROR7：変数を格納すべき場所に文字列を代入しようとしました (%dを%dに)"),
                                    {VarId(0, 2, 1), kVar0}),
                         Loc(), ""}));
  EXPECT_EQ(GetVariable(kVar0), 0);
  EXPECT_EQ(GetStringVariable(kStr0), "");
}

// Names ----------------------------------------------------------------------

TEST_F(DbOperationTest, CellsAddressedByNameInEachDatabase) {
  struct Case {
    int32_t selector;
    const char* type;
    const char* data;
    const char* item;
    int32_t expected;
  };
  const Case cases[] = {
      {0, "VarType0", "Data4", "Item2", 402},
      {1, "SysType5", "Data2", "Item0", 200},
      {2, "UserType1", "Data3", "Item1", 301},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    Run(250, {99, 99, 99, Opt(0, 0, c.selector, 1, kByType | kByData | kByItem), kVar0}, {"", c.type, c.data, c.item});
    EXPECT_EQ(GetVariable(kVar0), c.expected);
  }
  // A write by name looks the names up in the selected slot but writes the
  // variable Database.
  Run(250, {99, 99, 99, Opt(0, 0, 0, 0, kByType | kByData | kByItem), 1234}, {"", "VarType1", "Data2", "Item0"});
  EXPECT_EQ(VarCell(1, 2, 0), 1234);
  EXPECT_TRUE(TakeReports().empty());
}

TEST_F(DbOperationTest, MissingNamesAreReportedAndEndTheCommand) {
  struct Case {
    int32_t flags;
    std::vector<std::string> strings;
    ReportTexts report;
  };
  const Case cases[] = {
      {kByType, {"", "NoSuchType", "", ""}, {Msg("【DB操作】 以下のタイプ名は存在しません"), "NoSuchType", Loc()}},
      {kByType | kByData,
       {"", "VarType1", "Data4", ""},
       {FormatText(Msg("【DB操作】 タイプ%d  には以下のデータ名は存在しません"), {1}), "Data4", Loc()}},
      {kByData,
       {"", "", "Data1", ""},
       {FormatText(Msg("【DB操作】 タイプ%d  には以下のデータ名は存在しません"), {50}), "Data1", Loc()}},
      {kByItem | kByData,
       {"", "", "Data1", "Item5"},
       {FormatText(Msg("【DB操作】 タイプ%d データ%d には以下の項目名は存在しません"), {0, 1}), "Item5", Loc()}},
  };
  SetVariable(kVar1, 50);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.report[1]);
    // Type operand 0 (or a variable holding 50 for the uncovered type).
    int32_t typeOperand = c.report[1] == "Data1" && c.flags == kByData ? kVar1 : 0;
    Run(250, {typeOperand, 0, 0, Opt(0, 0, 0, 0, c.flags), 777}, c.strings);
    std::vector<ReportTexts> reports = TakeReports();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0], c.report);
  }
  EXPECT_EQ(VarCell(0, 0, 0), 0);
  EXPECT_EQ(VarCell(1, 0, 0), 0);
}

TEST_F(DbOperationTest, NameFlagsWithFewerThanFourStringsUseTheNumbers) {
  Run(250, {0, 2, 0, Opt(0, 0, 0, 0, kByType | kByData | kByItem), 66}, {"", "VarType1", "Data1"});
  EXPECT_EQ(VarCell(0, 2, 0), 66);
  EXPECT_TRUE(TakeReports().empty());
}

TEST_F(DbOperationTest, NameReadsStoreTextsOrTheNumbersNamesStandFor) {
  gUserDatabase.types[1].itemNames[1] = "Lv\\d[1] and \\d[-3]x\\d[";
  struct Case {
    const char* name;
    int32_t selector;
    int32_t type, data, item;
    int32_t flags;
    std::vector<std::string> strings;
    int32_t target;
    std::string expectedText;
    int32_t expectedNumber;
  };
  const Case cases[] = {
      {"type name", 1, 5, -3, -3, 0, {}, kStr0, "SysType5", 0},
      {"data name", 2, 1, 2, -3, 0, {}, kStr0, "Data2", 0},
      {"item name", 0, 0, -3, 2, 0, {}, kStr0, "Item2", 0},
      {"item counters", 2, 1, -3, 1, 0, {}, kStr0, "Lv2 and -2x", 0},
      {"type number", 2, 0, -3, -3, kByType, {"", "UserType1", "", ""}, kVar0, "", 1},
      {"data number", 1, 5, 0, -3, kByData, {"", "", "Data3", ""}, kVar0, "", 3},
      {"item number", 0, 0, -3, 0, kByItem, {"", "", "", "Item2"}, kVar0, "", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Run(250, {c.type, c.data, c.item, Opt(0, 0, c.selector, 1, c.flags), c.target}, c.strings);
    if (c.target == kStr0)
      EXPECT_EQ(GetStringVariable(kStr0), c.expectedText);
    else
      EXPECT_EQ(GetVariable(kVar0), c.expectedNumber);
  }
  EXPECT_TRUE(TakeReports().empty());
}

TEST_F(DbOperationTest, NameReadsIntoTheWrongKindOfTargetAreRefused) {
  const std::string error35 = Msg("DB書込 ERROR3.5：変数を格納すべき場所に文字列を代入しようとしました");
  struct Case {
    int32_t data, item, flags;
    int32_t target;
    std::string message;
  };
  const Case cases[] = {
      {-3, -3, 0, kVar0,
       FormatText(Msg("DB読込 ERROR7：変数を格納すべき場所に文字列を代入しようとしました (タイプ名を%dに)"), {kVar0})},
      {0, -3, 0, kVar0,
       FormatText(Msg("DB読込 ERROR7：変数を格納すべき場所に文字列を代入しようとしました (データ名を%dに)"), {kVar0})},
      {-3, 0, 0, kVar0,
       FormatText(Msg("DB読込 ERROR7：変数を格納すべき場所に文字列を代入しようとしました (項目名を%dに)"), {kVar0})},
      {-3, -3, kByType, kStr0, error35},
      {0, -3, kByData, kStr0, error35},
      {-3, 0, kByItem, kStr0, error35},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    Run(250, {0, c.data, c.item, Opt(0, 0, 0, 1, c.flags), c.target}, {"", "VarType0", "Data1", "Item1"});
    std::vector<ReportTexts> reports = TakeReports();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0], (ReportTexts{c.message, Loc(), ""}));
  }
  EXPECT_EQ(GetVariable(kVar0), 0);
  EXPECT_EQ(GetStringVariable(kStr0), "");
}

// Counts ---------------------------------------------------------------------

TEST_F(DbOperationTest, CountsOfRowsAndItems) {
  struct Case {
    const char* name;
    int32_t selector;
    int32_t type, data, item;
    int32_t expected;
  };
  const Case cases[] = {
      {"variable rows", 0, 0, -1, 0, 5},        {"system rows less the extra ten", 1, 1, -1, 0, 4},
      {"other system rows", 1, 5, -1, 0, 4},    {"user items", 2, 1, 0, -1, 2},
      {"both -1 gives items", 0, 0, -1, -1, 3}, {"items of a missing type", 2, 40, 0, -1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetVariable(kVar0, 1000);
    Run(250, {c.type, c.data, c.item, Opt(0, 1, c.selector, 1), kVar0});  // added to 1000
    EXPECT_EQ(GetVariable(kVar0), 1000 + c.expected);
  }
  EXPECT_TRUE(TakeReports().empty());

  for (int32_t selector : {0, 1, 2}) {
    const char* keys[] = {"可変DB タイプ%d", "ｼｽﾃﾑDB タイプ%d", "ユーザDB タイプ%d"};
    Run(250, {40, -1, 0, Opt(0, 0, selector, 1), kVar1});
    std::vector<ReportTexts> reports = TakeReports();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0], (ReportTexts{Msg("DB読込 ERROR：読み込もうとしたタイプ番号が存在しません "),
                                       FormatText(Msg(keys[selector]), {40}), Loc()}));
  }
  EXPECT_EQ(GetVariable(kVar1), 0);
}

// Resets ---------------------------------------------------------------------

TEST_F(DbOperationTest, ResetsRestoreDefaultsWithoutSignChecks) {
  // Grow type 0 and change its cells, then reset the whole type.
  Run(250, {0, 8, 0, Opt(0, 0, 0, 0), 5});
  ASSERT_EQ(VarRows(0), 9);
  gVariableDatabase.SetString(0, 2, 1, "changed");
  Run(250, {0, -2, 0, Opt(0, 0, 0, 0), 0});
  EXPECT_EQ(VarRows(0), 5);
  for (int32_t d = 0; d < 5; ++d) {
    EXPECT_EQ(VarCell(0, d, 0), 7);
    EXPECT_EQ(VarCell(0, d, 1), 21);
    EXPECT_EQ(gVariableDatabase.GetString(0, d, 1), "");
  }
  // One row: args[3] = -2, other rows untouched.
  Run(250, {1, 1, -2, Opt(0, 0, 0, 0), 0});
  EXPECT_EQ(VarCell(1, 0, 0), 0);
  EXPECT_EQ(VarCell(1, 1, 0), 7);
  EXPECT_EQ(VarCell(1, 2, 0), 200);
  EXPECT_TRUE(TakeReports().empty());
  // A raw -2 item makes it a reset form; a data operand whose value is -2
  // then resets the whole type.
  Run(250, {1, 5, 0, Opt(0, 0, 0, 0), 1});
  ASSERT_EQ(VarRows(1), 6);
  SetVariable(kVar0, -2);
  Run(250, {1, kVar0, -2, Opt(0, 0, 0, 0), 0});
  EXPECT_EQ(VarRows(1), 3);
  EXPECT_EQ(VarCell(1, 2, 0), 7);
  EXPECT_TRUE(TakeReports().empty());
}

TEST_F(DbOperationTest, AWholeResetOfATypeTheDatabaseDidNotLoadIsRefused) {
  for (int32_t type : {2, -1, 99}) {
    SCOPED_TRACE(type);
    Run(250, {type, -2, 0, Opt(0, 0, 0, 0), 0});
    std::vector<ReportTexts> reports = TakeReports();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0][0], FormatText(Msg("DB初期化:初期化しようとしたタイプ番号%dがありません"), {type}));
  }
  EXPECT_EQ(gVariableDatabase.typeData.size(), 2u);
  EXPECT_EQ(VarRows(0), 5);
  EXPECT_EQ(VarRows(1), 3);
}

// Odd commands ----------------------------------------------------------------

TEST_F(DbOperationTest, SelectorsThatNameNoDatabaseAndOtherDirectionsDoNothing) {
  for (int32_t word : {Opt(0, 0, 3, 0), Opt(0, 0, 15, 1)}) {
    SCOPED_TRACE(word);
    Run(250, {0, 0, 0, word, 4242});
    Run(250, {0, 0, 0, word | kByType, 4242}, {"", "NoSuchType", "", ""});  // not even looked up
  }
  for (int32_t word : {Opt(0, 0, 0, 2), Opt(0, 0, 2, 15)}) Run(250, {0, 0, 0, word, 4242});
  EXPECT_EQ(VarCell(0, 0, 0), 0);
  EXPECT_TRUE(TakeReports().empty());
  Run(250, {});  // no operands at all: a write of 0 into cell 0/0/0
  EXPECT_EQ(VarCell(0, 0, 0), 0);
}

TEST_F(DbOperationTest, CodesRunInOneFrameThroughTheDispatcher) {
  CommandBuilder b;
  b.Add(250, {1, 0, 0, Opt(0, 0, 0, 0), 11})
      .Add(252, {1, 0, 0, Opt(0, 0, 0, 0), 2})  // insert two rows at 0
      .Add(250, {1, -1, 0, Opt(0, 0, 0, 1), kVar0})
      .Add(251, {1, 0, 0, Opt(0, 0, 0, 1), 5}, {"rows.csv"});
  std::vector<EventCommand> list = b.Build();
  in_.BeginCommands(&list);
  gGameRunState.frameCommandCount = 0;
  RunInterpreterFrame(in_);
  EXPECT_TRUE(in_.IsIdle());
  EXPECT_EQ(VarCell(1, 2, 0), 11);
  EXPECT_EQ(GetVariable(kVar0), 5);
  EXPECT_TRUE(folder_.Exists("rows.csv"));
}

TEST_F(DbOperationTest, TheDispatchersShortReadMatchesTheHandler) {
  // The dispatcher runs reads of existing number cells into normal variables,
  // addressed by literals or normal variables, on a short path of its own.
  // Generated commands on it and just past each of its edges (cells, operand
  // kinds, option bits, targets, a short command, the debug window's watch
  // log) must end through the dispatcher as the handler ends them.
  constexpr int32_t kFieldVars = kVar0 + 10;  // type, data and item read through normal variables
  constexpr int32_t kTargetVar = kVar0 + 13;  // holds the target's ID for operand form 1
  constexpr int32_t kSelf = 15000001;
  struct Cell {
    int32_t selector, type, data, item;
  };
  // Cells past the fields a cell ID can hold, which exist all the same.
  std::vector<int32_t> hundredItems;
  for (int32_t k = 0; k < 101; ++k) hundredItems.push_back(1000 + k);
  FillType(gSystemDatabase, 2, {1000}, 10001);
  FillType(gUserDatabase, 3, hundredItems, 1);
  FillType(gUserDatabase, 100, {1000}, 1);
  // Number cells that exist, and cells just past them or of another kind.
  const std::vector<Cell> cells[2] = {
      {{0, 0, 4, 2},
       {0, 0, 0, 0},
       {0, 1, 2, 0},
       {1, 1, 13, 0},
       {1, 5, 3, 0},
       {2, 0, 2, 1},
       {2, 1, 3, 1},
       {2, 1, 0, 0},
       {1, 2, 9999, 0},
       {2, 3, 0, 99},
       {1, 1, 2, 0}},
      {{0, 0, 5, 0},     {0, 0, 1, 1},   {0, 0, 0, 3},  {0, 2, 0, 0},   {1, 1, 14, 0},    {2, 0, 0, 0},  {2, 100, 0, 0},
       {1, 2, 10000, 0}, {2, 3, 0, 100}, {0, -1, 0, 0}, {0, 0, -1, 0},  {0, 0, -3, 0},    {0, 0, 0, -1}, {0, 0, 0, -3},
       {1, 5, 9999, 0},  {3, 0, 0, 0},   {15, 0, 0, 0}, {2, 100, 0, 0}, {1, 2, 10000, 0}, {2, 3, 0, 100}}};
  // Cells of the same numbers in different Databases hold different values.
  for (size_t k = 0; k < cells[0].size(); ++k) {
    const Cell& c = cells[0][k];
    *DbBySelector(c.selector)->GetNumberPointer(c.type, c.data, c.item) = 5000 + static_cast<int32_t>(k);
  }
  const std::vector<std::string> typeNames = {"VarType0", "VarType1", "SysType1", "SysType5", "UserType1", "None"};
  // Each part is drawn from what the short path takes seven times in eight,
  // else from what lies just past it.
  using Choices = std::vector<int32_t>[2];
  const Choices forms = {{0, 1}, {2, 15}};
  const Choices ops = {{0, 1, 2, 3, 4, 5, 6, 7}, {8, 15}};
  const Choices directions = {{1}, {0, 2}};
  const Choices flags = {{0}, {kByType, kByData, kByItem, 0x80000}};
  const Choices targets = {{kVar0, kVar0 + 99}, {kVar0 + 100, kSelf, kStr0, 1600001, 42}};
  // A field's operand: a literal or a normal variable holding it, else an
  // ID the short path does not read (the self variable holds the field too).
  const Choices operandKinds = {{0, 1}, {kVar0 + 100, kSelf, 1000000}};
  struct Outcome {
    std::vector<int32_t> normal;
    std::vector<int32_t> commonSelf;
    std::string text;
    std::vector<std::vector<int32_t>> variableDb;
    int32_t mapOverride = 0;
    std::vector<ReportTexts> reports;
    std::string watchLog;
  };
  const Database initialDb = gVariableDatabase;
  std::mt19937 pick(250);
  auto side = [&] { return pick() % 8 == 0 ? 1 : 0; };
  auto any = [&](const Choices& lists) {
    const std::vector<int32_t>& list = lists[side()];
    return list[pick() % list.size()];
  };
  auto prepare = [&](const Cell& cell, int32_t target, bool debugWindow) {
    gVariableDatabase = initialDb;
    for (int32_t i = 0; i < 100; ++i) SetVariable(kVar0 + i, 1000 + i);
    SetVariable(kFieldVars, cell.type);
    SetVariable(kFieldVars + 1, cell.data);
    SetVariable(kFieldVars + 2, cell.item);
    SetVariable(kTargetVar, target);
    SetVariable(kSelf, cell.data);
    SetStringVariable(kStr0, nullptr, "text");
    gGameVariables.mapOverride = 5;  // a read or a write resets it
    gDebugWindowOpen = debugWindow ? 1 : 0;
    gDebugText.clear();
    PublishEventLocation(EventLocation{in_.mapEvent, in_.commonEvent, 0});
    TakeReports();
  };
  auto outcome = [&] {
    Outcome o;
    o.normal = gGameVariables.variableSets[0];
    o.commonSelf = gGameVariables.commonSelfNumbers[0];
    o.text = GetStringVariable(kStr0);
    for (int32_t t = 0; t < 2; ++t) {
      for (int32_t d = 0; d < VarRows(t); ++d) {
        o.variableDb.push_back(gVariableDatabase.typeData[static_cast<size_t>(t)].Row(static_cast<size_t>(d)).numbers);
      }
    }
    o.mapOverride = gGameVariables.mapOverride;
    o.reports = TakeReports();
    o.watchLog = gDebugText;
    return o;
  };
  auto expectSame = [](const Outcome& a, const Outcome& b) {
    EXPECT_EQ(a.normal, b.normal);
    EXPECT_EQ(a.commonSelf, b.commonSelf);
    EXPECT_EQ(a.text, b.text);
    EXPECT_EQ(a.variableDb, b.variableDb);
    EXPECT_EQ(a.mapOverride, b.mapOverride);
    EXPECT_EQ(a.reports, b.reports);
    EXPECT_EQ(a.watchLog, b.watchLog);
  };
  gValWatchIds = {kVar0, kVar0 + 99};
  in_.commonEvent = 0;
  int32_t shortPathTaken = 0;
  for (uint32_t n = 0; n < 1000; ++n) {
    const std::vector<Cell>& cellList = cells[pick() % 4 == 0 ? 1 : 0];
    const Cell cell = cellList[pick() % cellList.size()];
    const int32_t form = any(forms);
    const int32_t options = form | (any(ops) << 4) | (cell.selector << 8) | (any(directions) << 12) | any(flags);
    const int32_t target = any(targets);
    auto operand = [&](int32_t field, int32_t value) {
      const int32_t kind = any(operandKinds);
      return kind == 0 ? value : kind == 1 ? kFieldVars + field : kind;
    };
    EventCommand command = MakeCommand(250, {operand(0, cell.type), operand(1, cell.data), operand(2, cell.item),
                                             options, form == 1 && side() == 0 ? kTargetVar : target});
    if (pick() % 16 == 0) command.args.resize(5);
    // Names, used only with a name flag.
    if (pick() % 2 == 0) command.strings = {"", typeNames[pick() % typeNames.size()], "Data1", "Item0"};
    const bool debugWindow = pick() % 8 == 0;
    SCOPED_TRACE(testing::Message() << "case " << n << ": " << ArgOf(command, 1) << " " << ArgOf(command, 2) << " "
                                    << ArgOf(command, 3) << " options " << std::hex << options << std::dec
                                    << " operand " << ArgOf(command, 5) << " cell " << cell.type << "/" << cell.data
                                    << "/" << cell.item << " target " << target << " names " << command.strings.size()
                                    << " debug " << debugWindow);
    std::vector<EventCommand> list = {command, MakeCommand(CmdEndOfEvent)};

    prepare(cell, target, debugWindow);
    in_.BeginCommands(&list);
    gGameRunState.frameCommandCount = 4999999;  // the cap stops the run after the command
    EXPECT_EQ(DispatchCommands(in_), 1);
    EXPECT_EQ(in_.line, 0);
    const Outcome dispatched = outcome();

    prepare(cell, target, debugWindow);
    in_.currentCommand = &list[0];
    DbOperation(in_);
    const Outcome handled = outcome();
    expectSame(dispatched, handled);

    prepare(cell, target, debugWindow);
    if (RunPlainDbNumberRead(command)) {
      shortPathTaken += 1;
      expectSame(outcome(), handled);
    }
    if (HasFailure()) break;
  }
  gValWatchIds.clear();
  gDebugWindowOpen = 0;
  gDebugText.clear();
  in_.currentCommand = nullptr;
  EXPECT_GT(shortPathTaken, 150);  // the short path did run, not only its refusals
  EXPECT_LT(shortPathTaken, 700);  // and so did the commands just past it
}

// The exposed core ------------------------------------------------------------

TEST(DbNumberOperatorTest, OperatorsPastSevenChangeNothing) {
  for (int32_t op = 8; op < 16; ++op) EXPECT_EQ(ApplyDbNumberOperator(op, 1, 2), std::nullopt) << op;
  EXPECT_EQ(DbBySelector(3), nullptr);
  EXPECT_EQ(DbCellIdBase(3), 0);
}

}  // namespace
