// A fixture for the database command tests: three small Databases with name
// indexes, an interpreter to run single commands in, and the variable
// Database's loaded layout, all restored afterwards.
//
//   variable Database  type 0 "VarType0": number, string, number; 5 rows
//                      type 1 "VarType1": number; 3 rows
//   system Database    type 1 "SysType1": number, string; 4 rows + 10 extra
//                      type 5 "SysType5": number, string; 4 rows
//   user Database      type 0 "UserType0": string, number; 3 rows
//                      type 1 "UserType1": number, number; 4 rows
//
// Cells hold row * 100 + item and "r<row>i<item>"; data names "Data<row>",
// item names "Item<item>", number defaults 7 * (item + 1).
#pragma once

#include <array>
#include <string>
#include <vector>

#include "data/database/database.h"
#include "data/database/database_indexes.h"
#include "interpreter/commands/command_families.h"
#include "state/game_interpreter.h"
#include "state/game_variables.h"
#include "state/variables_fixture.h"
#include "support/command_builder.h"

class DatabaseCommandTest : public VariablesTest {
 protected:
  static constexpr int32_t kVar0 = 2000000;
  static constexpr int32_t kVar1 = 2000001;
  static constexpr int32_t kVar2 = 2000002;
  static constexpr int32_t kStr0 = 3000000;
  static constexpr int32_t kStr1 = 3000001;
  static constexpr int32_t kByType = 0x10000;
  static constexpr int32_t kByData = 0x20000;
  static constexpr int32_t kByItem = 0x40000;

  void SetUp() override {
    VariablesTest::SetUp();
    savedTypeIndex_ = gDbTypeNameIndex;
    savedDataIndex_ = gDbDataNameIndex;
    savedItemIndex_ = gDbItemNameIndex;
    savedRowCounts_ = gVariableDbInitialRowCounts;
    savedClasses_ = gVariableDbItemClasses;
    savedDefaults_ = gVariableDbItemDefaults;
    FillNamedType(gVariableDatabase, 0, "VarType0", {1000, 2000, 1001}, 5);
    FillNamedType(gVariableDatabase, 1, "VarType1", {1000}, 3);
    FillNamedType(gSystemDatabase, 1, "SysType1", {1000, 2000}, 14);
    FillNamedType(gSystemDatabase, 5, "SysType5", {1000, 2000}, 4);
    FillNamedType(gUserDatabase, 0, "UserType0", {2000, 1000}, 3);
    FillNamedType(gUserDatabase, 1, "UserType1", {1000, 1001}, 4);
    gVariableDbInitialRowCounts = {5, 3};
    gVariableDbItemClasses = {{1, 2, 1}, {1}};
    gVariableDbItemDefaults = {{7, 14, 21}, {7}};
    BuildDatabaseNameIndexes();
    in_.mapId = 1;
    TakeReports();
  }

  void TearDown() override {
    gDbTypeNameIndex = savedTypeIndex_;
    gDbDataNameIndex = savedDataIndex_;
    gDbItemNameIndex = savedItemIndex_;
    gVariableDbInitialRowCounts = savedRowCounts_;
    gVariableDbItemClasses = savedClasses_;
    gVariableDbItemDefaults = savedDefaults_;
    VariablesTest::TearDown();
  }

  static void FillNamedType(Database& db, int32_t type, const std::string& name, const std::vector<int32_t>& kinds,
                            int32_t rows) {
    FillType(db, type, kinds, rows);
    db.types[static_cast<size_t>(type)].name = name;
  }

  // The option word: form, operator, Database selector, direction, flags.
  static int32_t Opt(int32_t form, int32_t op, int32_t db, int32_t direction, int32_t flags = 0) {
    return form | (op << 4) | (db << 8) | (direction << 12) | flags;
  }

  // Runs one command of the database family in the fixture's interpreter.
  void Run(int32_t code, std::vector<int32_t> args, std::vector<std::string> strings = {}) {
    command_ = MakeCommand(code, std::move(args), std::move(strings));
    in_.currentCommand = &command_;
    EXPECT_EQ(RunDatabaseCommand(in_, code, CommandResult::Continue), CommandResult::Continue);
    in_.currentCommand = nullptr;
  }

  static int32_t& VarCell(int32_t type, int32_t data, int32_t numberIndex) {
    return *gVariableDatabase.typeData[static_cast<size_t>(type)].NumberCell(data, numberIndex);
  }
  static int32_t VarRows(int32_t type) { return gVariableDatabase.GetDataCount(type); }
  // The location text reports carry for commands run by Run().
  static std::string Loc() { return ErrorLocationText(); }

  Game_Interpreter in_;
  EventCommand command_;

 private:
  std::array<DbNameIndex, 3> savedTypeIndex_;
  std::array<std::vector<DbNameIndex>, 3> savedDataIndex_;
  std::array<std::vector<DbNameIndex>, 3> savedItemIndex_;
  std::vector<int32_t> savedRowCounts_;
  std::vector<std::vector<int32_t>> savedClasses_;
  std::vector<std::vector<int32_t>> savedDefaults_;
};
