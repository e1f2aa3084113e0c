// The common-event speed-up pass: what it writes into the command lists, how
// the prepared forms run, and a differential check that generated common
// events leave the same variables and databases with and without the pass.
#include "interpreter/speedup.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "data/database/database_indexes.h"
#include "interpreter/interpreter_run.h"
#include "state/game_interpreter.h"
#include "state/variables_fixture.h"
#include "support/command_builder.h"

namespace {

constexpr int32_t kVar0 = 2000000;
constexpr int32_t kVar1 = 2000001;
constexpr int32_t kVar2 = 2000002;

// A variable-Database cell ID (type, data, item).
constexpr int32_t VarDbCell(int32_t type, int32_t data, int32_t item) {
  return 1100000000 + type * 1000000 + data * 100 + item;
}

// Option words of a variable operation and of a database operation.
constexpr int32_t VarOp(int32_t assignment, int32_t calculation) { return (assignment << 8) | (calculation << 12); }
constexpr int32_t DbOp(int32_t op, int32_t selector, int32_t direction) {
  return (op << 4) | (selector << 8) | (direction << 12);
}

// What the differential checks compare: the normal variables, common event
// 0's self variables and the variable Database's type 0.
struct GameSnapshot {
  std::vector<int32_t> variables;
  std::vector<int32_t> selfVariables;
  std::vector<std::vector<int32_t>> variableDb;
  bool operator==(const GameSnapshot&) const = default;
};

class SpeedupTest : public VariablesTest {
 protected:
  void SetUp() override {
    VariablesTest::SetUp();
    FillType(gVariableDatabase, 0, {1000, 1001, 2000, 1002}, 5);
    FillType(gUserDatabase, 0, {1000, 1001}, 4);
    FillType(gUserDatabase, 1, {1000}, 2);
    BuildDatabaseNameIndexes();
    RebuildGameVariables();
    initialDb_ = gVariableDatabase;
  }

  // The variable Database as set up and a store whose normal variables
  // 0..9 and self variables 0, 1, 2, 10 and 11 of common event 0 hold small
  // numbers drawn from `seed`.
  void StartGame(uint32_t seed) {
    gVariableDatabase = initialDb_;
    RebuildGameVariables();
    std::mt19937 values(seed);
    for (int32_t i = 0; i < 10; ++i) SetVariable(kVar0 + i, static_cast<int32_t>(values() % 101) - 50);
    for (int32_t slot : {0, 1, 2, 10, 11}) SetVariable(15000000 + slot, static_cast<int32_t>(values() % 21) - 10);
  }

  static GameSnapshot Snapshot() {
    GameSnapshot s;
    s.variables = gGameVariables.variableSets[0];
    s.selfVariables = gGameVariables.commonSelfNumbers[0];
    for (int32_t d = 0; d < gVariableDatabase.typeData[0].RowCount(); ++d)
      s.variableDb.push_back(gVariableDatabase.typeData[0].Row(static_cast<size_t>(d)).numbers);
    return s;
  }

  // Puts `list` into common event 0 and runs the pass over all events.
  std::vector<EventCommand>& Optimize(const std::vector<EventCommand>& list) {
    gCommonEvents[0].commands = list;
    OptimizeCommonEvents();
    return gCommonEvents[0].commands;
  }

  // Runs common event 0 as it stands until it ends (or 20 frames pass).
  void RunEvent(int32_t frames = 20) {
    Game_Interpreter in;
    in.BeginCommands(&gCommonEvents[0].commands);
    in.commonEvent = 0;
    in.mapId = 1;
    for (int32_t f = 0; f < frames && !in.IsIdle(); ++f) {
      gGameRunState.frameCommandCount = 0;
      RunInterpreterFrame(in);
    }
  }

  std::vector<int32_t> Codes(const std::vector<EventCommand>& list) {
    std::vector<int32_t> codes;
    for (const EventCommand& c : list) codes.push_back(c.Code());
    return codes;
  }

  Database initialDb_;
};

using Targets = std::vector<int32_t>;

// Pass structure --------------------------------------------------------

TEST_F(SpeedupTest, CommentRunsBecomeOneSkipAndDebugTextsJoinThemOnlyOutsideTestPlay) {
  CommandBuilder b;
  b.Add(103)
      .Add(103)
      .Add(103)
      .Add(141)
      .Add(103)
      .Add(141)
      .Add(103)
      .Add(106, {}, {"x"})
      .Add(103)
      .Add(106, {}, {"MessageBox:hi"});
  struct Case {
    int32_t testPlay;
    std::vector<int32_t> codes;
  };
  for (const Case& c : {Case{0, {103000, 103, 103, 141, 103, 141, 103000, 106, 103, 103, -1}},
                        Case{1, {103000, 103, 103, 141, 103, 141, 103, 106, 103, 106, -1}}}) {
    SCOPED_TRACE(c.testPlay);
    gTestPlay = c.testPlay;
    std::vector<EventCommand>& list = Optimize(b.Build());
    EXPECT_EQ(Codes(list), c.codes);
    EXPECT_EQ(list[0].jumpTargets, Targets{2});  // the run's last line
    EXPECT_TRUE(list[4].jumpTargets.empty());    // a comment alone stays
    if (c.testPlay == 0) {
      EXPECT_EQ(list[6].jumpTargets, Targets{9});
    }
  }
}

TEST_F(SpeedupTest, LoopCommandsLearnTheirStartsAndEnds) {
  // 0 179 count 0 | 1 176 | 2 498 | 3 170 | 4 171 | 5 176 | 6 498 | 7 179 var | 8 498 | 9 176 outside
  CommandBuilder b;
  b.Add(179, {0}).Nested([](CommandBuilder& in) { in.Add(176); }).Add(498);
  b.Add(170).Nested([](CommandBuilder& in) { in.Add(171).Add(176); }).Add(498);
  b.Add(179, {kVar0}).Nested([](CommandBuilder&) {}).Add(498).Add(176);
  std::vector<EventCommand>& list = Optimize(b.Build());
  EXPECT_EQ(Codes(list),
            (std::vector<int32_t>{179000, 176000, 498001, 170, 171000, 176000, 498000, 179, 498001, 176, -1}));
  EXPECT_EQ(list[0].jumpTargets, Targets{2});
  EXPECT_EQ(list[1].jumpTargets, (Targets{0, 2}));
  EXPECT_EQ(list[2].jumpTargets, Targets{0});
  EXPECT_EQ(list[4].jumpTargets, Targets{6});
  EXPECT_EQ(list[5].jumpTargets, (Targets{3, 6}));
  EXPECT_EQ(list[6].jumpTargets, Targets{3});
  EXPECT_EQ(list[8].jumpTargets, Targets{7});
  EXPECT_TRUE(list[9].jumpTargets.empty());
}

TEST_F(SpeedupTest, NumberBranchesArePreparedOnlyWithinTheirLimits) {
  auto branch = [](int32_t conditions, int32_t caseStarts, bool withElse) {
    std::vector<int32_t> args{conditions};
    for (int32_t i = 0; i < conditions; ++i) args.insert(args.end(), {kVar0, i, 0x10 | 2});
    CommandBuilder b;
    b.Add(111, args);
    for (int32_t k = 1; k <= caseStarts; ++k) b.Add(401, {k}).Nested([](CommandBuilder& in) { in.Add(141); });
    if (withElse) b.Add(420, {0}).Nested([](CommandBuilder& in) { in.Add(141); });
    return b.Add(499).Build();
  };
  struct Case {
    int32_t conditions, caseStarts;
    bool withElse;
    int32_t code;
    bool prepared;
  };
  for (const Case& c : {Case{1, 1, true, 111002, true}, Case{3, 3, false, 111, true}, Case{4, 4, true, 111, true},
                        Case{5, 5, false, 111, false}, Case{2, 6, false, 111, false}, Case{3, 2, false, 111, false}}) {
    SCOPED_TRACE(std::to_string(c.conditions) + " conditions, " + std::to_string(c.caseStarts) + " case starts");
    std::vector<EventCommand>& list = Optimize(branch(c.conditions, c.caseStarts, c.withElse));
    EXPECT_EQ(list[0].Code(), c.code);
    EXPECT_EQ(list[0].jumpTargets.empty(), !c.prepared);
    int32_t end = static_cast<int32_t>(list.size()) - 2;
    if (!c.prepared) {
      EXPECT_EQ(list[1].jumpTargets, (Targets{1, 3}));  // the plain next-case target
      continue;
    }
    const Targets& t = list[0].jumpTargets;
    EXPECT_EQ(t[0], 1);
    EXPECT_EQ(t[1], c.conditions);
    EXPECT_EQ(t[2], 2);
    EXPECT_EQ(t[6], 1);  // the first case start's line
    EXPECT_EQ(t[10], c.withElse ? end - 2 : end);
    EXPECT_EQ(list[0].resolvedOperands.size(), static_cast<size_t>(2 * c.conditions));
    for (int32_t k = 0; k < c.caseStarts; ++k)
      EXPECT_EQ(list[static_cast<size_t>(1 + 2 * k)].jumpTargets, (Targets{2, end}));
  }
}

TEST_F(SpeedupTest, VariableOperationsBecomeFastCalculationsWhereTheirOperandsResolve) {
  struct Case {
    const char* what;
    std::vector<int32_t> args;  // X, Y, Z, options
    int32_t code;
    int32_t kind;  // target[0], 0 = not prepared
  };
  const std::vector<Case> cases = {
      {"X := Y + 0", {kVar0, kVar1, 0, VarOp(0, 0)}, 210000, 2},
      {"X *= Y - Z", {kVar0, kVar1, kVar2, VarOp(3, 1)}, 210031, 1},
      {"X /= 6 + 2", {kVar0, 6, 2, VarOp(4, 0)}, 210040, 1},
      {"X /= 3 - 3", {kVar0, 3, 3, VarOp(4, 1)}, 121, 1},
      {"X /= Y + 2", {kVar0, kVar1, 2, VarOp(4, 0)}, 121, 1},
      {"X %= Y + 0", {kVar0, kVar1, 0, VarOp(5, 0)}, 121, 2},
      {"clamped", {kVar0, kVar1, 0, VarOp(0, 0) | 1}, 121, 0},
      {"range", {kVar0, kVar1, 0, VarOp(0, 0) | 0x10000, 3}, 121, 0},
      {"string Y", {kVar0, 3000001, 0, VarOp(0, 0)}, 121, 0},
      {"map self X", {1000001, kVar1, 0, VarOp(0, 0)}, 121, 0},
      {"database target form", {1100000000, kVar1, 0, VarOp(0, 0)}, 121, 0},
      {"database cell X", {VarDbCell(0, 1, 0), 5, 0, VarOp(1, 0)}, 210010, 2},
      {"this event's self", {1600003, 1600010, 1, VarOp(0, 2)}, 210002, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<EventCommand>& list = Optimize(CommandBuilder().Add(121, c.args).Build());
    EXPECT_EQ(list[0].Code(), c.code);
    EXPECT_EQ(list[0].jumpTargets.empty() ? 0 : list[0].jumpTargets[0], c.kind);
  }
}

TEST_F(SpeedupTest, DatabaseOperationsArePreparedForNumberCellsOnly) {
  struct Case {
    const char* what;
    std::vector<int32_t> args;  // type, data, item, options, operand
    std::vector<std::string> strings;
    int32_t code;
  };
  const std::vector<Case> cases = {
      {"write", {0, 1, 0, DbOp(1, 0, 0), kVar0}, {}, 250100},
      {"read of the user Database", {1, 0, 0, DbOp(0, 2, 1), kVar0}, {}, 250101},
      {"write with another selector", {0, 1, 1, DbOp(0, 2, 0), 5}, {}, 250100},
      {"string item", {0, 1, 2, DbOp(0, 0, 1), kVar0}, {}, 250},
      {"missing item", {0, 1, 9, DbOp(0, 0, 1), kVar0}, {}, 250},
      {"indirect form", {0, 1, 0, DbOp(0, 0, 1) | 1, kVar0}, {}, 250},
      {"read into a literal", {0, 1, 0, DbOp(0, 0, 1), 5}, {}, 250},
      {"data count form", {0, -1, 0, DbOp(0, 0, 1), kVar0}, {}, 250},
      {"type and item by name", {9, 1, 9, DbOp(0, 2, 1) | 0x50000, kVar0}, {"", "T1", "", "Item0"}, 250101},
      {"unknown type name", {0, 1, 0, DbOp(0, 2, 1) | 0x10000, kVar0}, {"", "nope", "", ""}, 250},
      {"data by name of the variable Database", {0, 1, 0, DbOp(0, 0, 1) | 0x20000, kVar0}, {"", "", "Data1", ""}, 250},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<EventCommand>& list = Optimize(CommandBuilder().Add(250, c.args, c.strings).Build());
    EXPECT_EQ(list[0].Code(), c.code);
  }
  // The names became numbers in the prepared command.
  std::vector<EventCommand>& list =
      Optimize(CommandBuilder().Add(250, {9, 1, 9, DbOp(0, 2, 1) | 0x50000, kVar0}, {"", "T1", "", "Item0"}).Build());
  EXPECT_EQ(list[0].args[1], 1);
  EXPECT_EQ(list[0].args[3], 0);
}

TEST_F(SpeedupTest, LabelJumpsCarryTheirLoopOperations) {
  // 0 170 | 1 179 3 | 2 213 "out" | 3 498 | 4 498 | 5 212 "out" | 6 213 "in\v[1]"
  CommandBuilder b;
  b.Add(170)
      .Nested([](CommandBuilder& in) {
        in.Add(179, {3}).Nested([](CommandBuilder& in2) { in2.Add(213, {}, {"out"}); }).Add(498);
      })
      .Add(498)
      .Add(212, {}, {"out"})
      .Add(213, {}, {"in\\v[1]"})
      .Add(213, {}, {"nowhere"});
  std::vector<EventCommand>& list = Optimize(b.Build());
  EXPECT_EQ(list[2].jumpTargets, (Targets{1, 5, 2, -1, -1, -1, -1}));
  EXPECT_TRUE(list[6].jumpTargets.empty());
  EXPECT_TRUE(list[7].jumpTargets.empty());
}

TEST_F(SpeedupTest, RunningThePassAgainGivesTheSameLists) {
  CommandBuilder b;
  b.Add(103).Add(103).Add(121, {kVar0, kVar1, 3, VarOp(1, 2)}).Add(111, {1, kVar0, 4, 0x10 | 6});
  b.Add(401, {1}).Nested([](CommandBuilder& in) { in.Add(250, {0, 1, 0, DbOp(2, 0, 0), kVar1}); });
  b.Add(420, {0}).Nested([](CommandBuilder& in) { in.Add(179, {0}).Add(498); }).Add(499);
  std::vector<EventCommand> once = Optimize(b.Build());
  OptimizeCommonEvents();
  const std::vector<EventCommand>& twice = gCommonEvents[0].commands;
  ASSERT_EQ(twice.size(), once.size());
  for (size_t i = 0; i < once.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(twice[i].args, once[i].args);
    EXPECT_EQ(twice[i].jumpTargets, once[i].jumpTargets);
    EXPECT_EQ(twice[i].resolvedOperands, once[i].resolvedOperands);
  }
}

TEST_F(SpeedupTest, ValWatchInTestPlayLeavesEveryCommonEventAsItWas) {
  gTestPlay = 1;
  std::vector<EventCommand> plain = CommandBuilder().Add(103).Add(103).Add(121, {kVar0, kVar1, 0, 0}).Build();
  gCommonEvents[0].commands = plain;
  gCommonEvents[2].commands = CommandBuilder().Add(106, {}, {"ValWatch:ON=2000000"}).Build();
  OptimizeCommonEvents();
  EXPECT_EQ(Codes(gCommonEvents[0].commands), Codes(plain));
  EXPECT_TRUE(gCommonEvents[0].commands[0].jumpTargets.empty());
  // Outside test play the same text is an ordinary debug text.
  gTestPlay = 0;
  OptimizeCommonEvents();
  EXPECT_EQ(gCommonEvents[0].commands[0].Code(), 103000);
}

// Prepared forms at run time ---------------------------------------------

TEST_F(SpeedupTest, FastCalculationWrapsWhereTheSourceFormClamps) {
  // X += Y * Z past 2,147,483,647.
  std::vector<EventCommand> list = CommandBuilder().Add(121, {kVar0, kVar1, kVar2, VarOp(1, 2)}).Build();
  for (bool prepared : {false, true}) {
    SCOPED_TRACE(prepared);
    SetVariable(kVar0, 2147000000);
    SetVariable(kVar1, 100000);
    SetVariable(kVar2, 10);
    gCommonEvents[0].commands = list;
    if (prepared) OptimizeCommonEvents();
    RunEvent();
    EXPECT_EQ(GetVariable(kVar0), prepared ? static_cast<int32_t>(2148000000u) : 2000000000);
  }
}

TEST_F(SpeedupTest, FastDivisionOfTheSmallestNumberByMinusOneWraps) {
  SetVariable(kVar0, INT32_MIN);
  Optimize(CommandBuilder().Add(121, {kVar0, 2, -3, VarOp(4, 0)}).Build());
  ASSERT_EQ(gCommonEvents[0].commands[0].Code(), 210040);
  RunEvent();
  EXPECT_EQ(GetVariable(kVar0), INT32_MIN);
}

TEST_F(SpeedupTest, FastDatabaseWriteWithNegativeDataReportsAndWritesNothing) {
  SetVariable(kVar1, -1);
  std::vector<EventCommand>& list = Optimize(CommandBuilder().Add(250, {0, kVar1, 0, DbOp(0, 0, 0), 77}).Build());
  ASSERT_EQ(list[0].Code(), 250100);
  std::vector<DbTypeData> before = gVariableDatabase.typeData;
  RunEvent();
  std::vector<ReportTexts> reports = TakeReports();
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_NE(reports[0][0].find("-1"), std::string::npos);
  EXPECT_EQ(gVariableDatabase.typeData[0].RowCount(), before[0].RowCount());
  for (size_t d = 0; d < static_cast<size_t>(before[0].RowCount()); ++d)
    EXPECT_EQ(gVariableDatabase.typeData[0].Row(d).numbers, before[0].Row(d).numbers);
}

TEST_F(SpeedupTest, FastDatabaseFormsDifferFromTheSourceOnlyWhereDocumented) {
  constexpr int32_t kSame = INT32_MIN;  // the fast form gives what the source gives
  struct Case {
    const char* what;
    std::vector<int32_t> args;
    int32_t fastResult;  // var0 afterwards, or the cell for writes
    bool write;
  };
  const std::vector<Case> cases = {
      // Remainder by 0: the source gives 0, the fast form stores 1.
      {"cell mod 0", {0, 2, 1, DbOp(5, 0, 0), 0}, 1, true},
      {"var mod 0", {0, 0, 0, DbOp(5, 0, 1), kVar0}, 1, false},
      {"past the user Database's rows", {1, 3, 0, DbOp(0, 2, 1), kVar0}, kSame, false},
      {"past the variable Database's rows", {0, 9, 3, DbOp(1, 0, 1), kVar0}, kSame, false},
      {"growing write", {0, 7, 3, DbOp(1, 0, 0), 5}, kSame, true},
      {"write with another selector", {0, 1, 0, DbOp(3, 1, 0), 4}, kSame, true},
      {"maximum", {0, 4, 0, DbOp(6, 0, 1), kVar0}, kSame, false},
      {"divide by 0", {0, 4, 1, DbOp(4, 0, 0), 0}, kSame, true},
  };
  for (const Case& c : cases) {
    int32_t sourceResult = 0;
    for (bool prepared : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (prepared ? " prepared" : " source"));
      FillType(gVariableDatabase, 0, {1000, 1001, 2000, 1002}, 5);
      SetVariable(kVar0, 9);
      gCommonEvents[0].commands = CommandBuilder().Add(250, c.args).Build();
      if (prepared) {
        OptimizeCommonEvents();
        ASSERT_EQ(gCommonEvents[0].commands[0].Code(), c.write ? 250100 : 250101);
      }
      RunEvent();
      int32_t result = c.write ? gVariableDatabase.GetNumber(0, c.args[1], c.args[2]) : GetVariable(kVar0);
      if (!prepared) {
        sourceResult = result;
      } else {
        EXPECT_EQ(result, c.fastResult == kSame ? sourceResult : c.fastResult);
      }
    }
  }
}

TEST_F(SpeedupTest, PreparedPointersFollowRowsThatMoveAndFallBackWhenCellsGo) {
  // A branch on a cell of the variable Database (var1 < cell; a left
  // operand there is never prepared), then an addition to the cell.
  const int32_t cell = VarDbCell(0, 2, 1);
  CommandBuilder b;
  b.Add(111, {1, kVar1, cell, 4})
      .Add(401, {1})
      .Nested([](CommandBuilder& in) {
        in.Add(121, {kVar0, 1, 0, VarOp(1, 0)});
      })
      .Add(499)
      .Add(121, {cell, 5, 0, VarOp(1, 0)});
  std::vector<EventCommand>& list = Optimize(b.Build());
  ASSERT_EQ(list[0].Code(), 111004);
  ASSERT_EQ(list[4].Code(), 210010);
  // Rows inserted in front move the row the pointers named.
  ASSERT_TRUE(InsertVariableDbRows(0, 0, 50));
  int32_t fresh = gVariableDatabase.GetNumber(0, 2, 1);
  RunEvent();
  EXPECT_EQ(gVariableDatabase.GetNumber(0, 2, 1), fresh + 5);
  EXPECT_EQ(gVariableDatabase.GetNumber(0, 52, 1), 201);
  EXPECT_EQ(GetVariable(kVar0), fresh + 5 > 0 ? 1 : 0);
  // Rows cut under the cell: both go back to their source forms.
  gVariableDatabase.SetDataCount(0, 1);
  SetVariable(kVar0, 0);
  RunEvent();
  EXPECT_EQ(list[0].Code(), 111);
  EXPECT_TRUE(list[0].jumpTargets.empty());
  EXPECT_EQ(list[1].jumpTargets, (Targets{1, 3}));
  EXPECT_EQ(list[4].Code(), 121);
  EXPECT_EQ(GetVariable(kVar0), 1);                 // the source form read the item default (above 0)
  EXPECT_EQ(gVariableDatabase.GetDataCount(0), 3);  // and the source write grew the type
}

TEST_F(SpeedupTest, PreparedCommandsCountTowardsTheFrameCapLikeTheirSourceForms) {
  // An endless loop adding 1: the cap stops both forms after the same
  // 5,000,000 commands (the loop start, then pairs of addition and loop end).
  std::vector<EventCommand> list = CommandBuilder()
                                       .Add(170)
                                       .Nested([](CommandBuilder& in) {
                                         in.Add(121, {kVar0, 1, 0, VarOp(1, 0)});
                                       })
                                       .Add(498)
                                       .Build();
  for (bool prepared : {false, true}) {
    SCOPED_TRACE(prepared);
    SetVariable(kVar0, 0);
    gCommonEvents[0].commands = list;
    if (prepared) OptimizeCommonEvents();
    Game_Interpreter in;
    in.BeginCommands(&gCommonEvents[0].commands);
    in.commonEvent = 0;
    gGameRunState.frameCommandCount = 0;
    EXPECT_EQ(DispatchCommands(in), 1);
    EXPECT_EQ(gGameRunState.frameCommandCount, 5000000);
    EXPECT_EQ(GetVariable(kVar0), 2500000);
    EXPECT_EQ(in.line, 1);  // the last command run was the addition
  }
}

TEST_F(SpeedupTest, FastCodesWithoutTheirPreparedDataDoNothing) {
  SetVariable(kVar0, 4);
  CommandBuilder b;
  for (int32_t code : {103000, 111000, 111006, 171000, 176000, 179000, 210000, 210041, 250000, 250100, 250101, 420000,
                       498000, 498001}) {
    b.Add(code, {kVar0, kVar1, 0, 0, 0, 0});
  }
  b.Add(141);
  gCommonEvents[0].commands = b.Build();  // not optimised: as a map event's page would hold them
  RunEvent();
  EXPECT_EQ(TakeReports().size(), 1u);  // the probe at the end ran once
  EXPECT_EQ(GetVariable(kVar0), 4);
}

// Differential check ------------------------------------------------------
//
// Generated well-formed common events (branches, loops of every kind with
// breaks and continues, labels, comment runs, variable operations and
// database reads and writes) run once in their source form and once after
// the pass; both runs must leave the same variables and databases. Every
// number written is brought back below 10,007 right after, so that no sum
// or product reaches the range where the source form clamps and the fast
// form wraps (that difference has its own test above).

constexpr int32_t kBound = 10007;
constexpr int32_t kCounterFirst = 2000050;  // loop counters, one per depth
constexpr int32_t kDataVar = 2000060;       // a data operand, 0..6
constexpr int32_t kCountVar = 2000061;      // a loop count, 0..3
constexpr int32_t kGuardFirst = 2000062;    // backward-jump guards
constexpr int32_t kMaxDepth = 3;

class ProgramGenerator {
 public:
  explicit ProgramGenerator(uint32_t seed) : random_(seed) {}

  std::vector<EventCommand> Generate() {
    CommandBuilder b;
    int32_t statements = Between(5, 25);
    for (int32_t i = 0; i < statements; ++i) {
      if (Chance(8)) {
        GuardedBackwardJump(b);
        continue;
      }
      Statement(b, 0, false);
      if (!pendingLabel_.empty()) {
        b.Add(212, {}, {pendingLabel_});
        pendingLabel_.clear();
      }
    }
    return b.Build();
  }

 private:
  int32_t Between(int32_t low, int32_t high) { return std::uniform_int_distribution<int32_t>(low, high)(random_); }
  bool Chance(int32_t percent) { return Between(0, 99) < percent; }
  template <class T>
  T Pick(const std::vector<T>& items) {
    return items[static_cast<size_t>(Between(0, static_cast<int32_t>(items.size()) - 1))];
  }

  // Cells that operations may write and read: normal variables, this
  // common event's self variables and cells of the variable Database.
  int32_t Target() {
    switch (Between(0, 5)) {
      case 0: return 1600000 + Pick<int32_t>({0, 1, 2, 10, 11});
      case 1: return VarDbCell(0, Between(0, 4), Pick<int32_t>({0, 1, 3}));
      default: return kVar0 + Between(0, 9);
    }
  }
  int32_t Operand() { return Chance(40) ? Between(-20, 20) : Target(); }
  int32_t PlainVariable() { return kVar0 + Between(0, 9); }

  void Bound(CommandBuilder& b, int32_t target) { b.Add(121, {target, kBound, 0, VarOp(5, 0)}); }

  void VariableOperation(CommandBuilder& b) {
    // Assignment and calculation pairs whose results stay far from the
    // clamp for operands below 10,007.
    struct Pair {
      int32_t assignment, calculation;
    };
    static const std::vector<Pair> pairs = [] {
      std::vector<Pair> all;
      for (int32_t a : {0, 1, 2}) {
        for (int32_t c = 0; c <= 5; ++c) all.push_back({a, c});
      }
      for (int32_t c : {0, 1, 3, 4, 5}) all.push_back({3, c});
      for (int32_t a : {4, 5, 6, 7, 8, 9}) {
        for (int32_t c = 0; c <= 5; ++c) all.push_back({a, c});
      }
      return all;
    }();
    Pair p = Pick(pairs);
    int32_t x = Target();
    int32_t z = Chance(30) ? 0 : Operand();
    b.Add(121, {x, Operand(), z, VarOp(p.assignment, p.calculation)});
    Bound(b, x);
  }

  void DatabaseOperation(CommandBuilder& b) {
    bool literalData = Chance(60);
    int32_t data = literalData ? Between(0, 4) : kDataVar;
    if (!literalData) b.Add(121, {kDataVar, Between(0, 6), 0, VarOp(0, 0)});
    if (Chance(50)) {
      // A write; a remainder only by a literal other than 0 (a remainder by
      // 0 is a documented difference).
      int32_t op = Between(0, 7);
      int32_t item = Pick<int32_t>({0, 1, 3});
      int32_t value = op == 5 ? Pick<int32_t>({3, -7, 11}) : Operand();
      b.Add(250, {0, data, item, DbOp(op, Pick<int32_t>({0, 0, 1, 2}), 0), value});
      if (literalData) Bound(b, VarDbCell(0, data, item));
      return;
    }
    int32_t op = Pick<int32_t>({0, 1, 2, 3, 4, 6, 7});
    int32_t x = PlainVariable();
    if (Chance(30)) {
      b.Add(250, {0, Between(0, 5), Between(0, 1), DbOp(op, 2, 1), x});
    } else {
      b.Add(250, {0, data, Pick<int32_t>({0, 1, 3}), DbOp(op, 0, 1), x});
    }
    Bound(b, x);
  }

  // One condition: the left operand a cell, the right one a cell, a small
  // literal or (flag 16) a number read as it stands.
  void AddCondition(std::vector<int32_t>& args) {
    int32_t right = Operand();
    int32_t flags = Between(0, 7);
    if (Chance(15)) {
      right = 2000005;
      flags |= 16;
    }
    args.insert(args.end(), {Target(), right, flags});
  }

  void Branch(CommandBuilder& b, int32_t depth, bool inLoop) {
    int32_t conditions = Chance(8) ? 5 : Between(1, 4);
    std::vector<int32_t> args{conditions};
    for (int32_t i = 0; i < conditions; ++i) AddCondition(args);
    b.Add(111, args);
    for (int32_t k = 1; k <= conditions; ++k) {
      b.Add(401, {k}).Nested([&](CommandBuilder& in) { Body(in, depth + 1, inLoop); });
    }
    if (Chance(50)) b.Add(420, {0}).Nested([&](CommandBuilder& in) { Body(in, depth + 1, inLoop); });
    b.Add(499);
  }

  // A break or a continue under a condition.
  void LoopExit(CommandBuilder& b) {
    std::vector<int32_t> args{1};
    AddCondition(args);
    int32_t code = Chance(50) ? 171 : 176;
    b.Add(111, args).Add(401, {1}).Nested([&](CommandBuilder& in) { in.Add(code); }).Add(499);
  }

  void CountedLoop(CommandBuilder& b, int32_t depth) {
    int32_t count = Between(0, 3);
    if (Chance(40)) {
      b.Add(121, {kCountVar, count, 0, VarOp(0, 0)});
      count = kCountVar;
    }
    b.Add(179, {count})
        .Nested([&](CommandBuilder& in) {
          Body(in, depth + 1, true);
          if (Chance(50)) LoopExit(in);
          Body(in, depth + 1, true);
        })
        .Add(498);
  }

  void EndlessLoop(CommandBuilder& b, int32_t depth) {
    int32_t counter = kCounterFirst + depth;
    b.Add(121, {counter, 0, 0, VarOp(0, 0)});
    b.Add(170)
        .Nested([&](CommandBuilder& in) {
          in.Add(121, {counter, 1, 0, VarOp(1, 0)});
          in.Add(111, {1, counter, Between(1, 3), 0x10})
              .Add(401, {1})
              .Nested([](CommandBuilder& in2) { in2.Add(171); })
              .Add(499);
          Body(in, depth + 1, true);
          if (Chance(40)) LoopExit(in);
        })
        .Add(498);
  }

  void Comments(CommandBuilder& b) {
    int32_t n = Between(1, 4);
    for (int32_t i = 0; i < n; ++i) {
      int32_t code = Pick<int32_t>({103, 103, 103, 106, 107});
      b.Add(code, {}, code == 106 ? std::vector<std::string>{"text"} : std::vector<std::string>{});
    }
  }

  // At the top level: a label, its body and a jump back while a guard
  // counts up to 3.
  void GuardedBackwardJump(CommandBuilder& b) {
    int32_t guard = kGuardFirst + (labelCount_ % 5);
    std::string name = "B" + std::to_string(labelCount_++);
    b.Add(121, {guard, 0, 0, VarOp(0, 0)}).Add(212, {}, {name});
    Statement(b, 1, false);
    b.Add(121, {guard, 1, 0, VarOp(1, 0)});
    b.Add(111, {1, guard, 3, 0x10 | 4})
        .Add(401, {1})
        .Nested([&](CommandBuilder& in) { in.Add(213, {}, {name}); })
        .Add(499);
  }

  void Statement(CommandBuilder& b, int32_t depth, bool inLoop) {
    int32_t roll = Between(0, 99);
    if (depth >= kMaxDepth) roll = Between(0, 59);
    if (roll < 30) return VariableOperation(b);
    if (roll < 45) return DatabaseOperation(b);
    if (roll < 52) return Comments(b);
    if (roll < 60) {
      // A jump forward to a label after the current top-level statement.
      if (depth > 0 && pendingLabel_.empty()) {
        pendingLabel_ = "F" + std::to_string(labelCount_++);
        b.Add(213, {}, {pendingLabel_});
        return;
      }
      return VariableOperation(b);
    }
    if (roll < 75) return Branch(b, depth, inLoop);
    if (roll < 90) return CountedLoop(b, depth);
    return EndlessLoop(b, depth);
  }

  void Body(CommandBuilder& b, int32_t depth, bool inLoop) {
    int32_t n = Between(0, 3);
    for (int32_t i = 0; i < n; ++i) Statement(b, depth, inLoop);
  }

  std::mt19937 random_;
  std::string pendingLabel_;
  int32_t labelCount_ = 0;
};

TEST_F(SpeedupTest, GeneratedCommonEventsLeaveTheSameGameWithAndWithoutThePass) {
  int32_t preparedSeen = 0;
  for (uint32_t seed = 1; seed <= 300; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::vector<EventCommand> program = ProgramGenerator(seed).Generate();
    StartGame(seed);
    gCommonEvents[0].commands = program;
    RunEvent(3);
    GameSnapshot source = Snapshot();

    StartGame(seed);
    gCommonEvents[0].commands = program;
    OptimizeCommonEvents();
    for (const EventCommand& c : gCommonEvents[0].commands) preparedSeen += c.Code() >= 103000 ? 1 : 0;
    RunEvent(3);
    GameSnapshot fast = Snapshot();
    ASSERT_EQ(fast.variables, source.variables);
    ASSERT_EQ(fast.selfVariables, source.selfVariables);
    ASSERT_EQ(fast.variableDb, source.variableDb);
  }
  EXPECT_GT(preparedSeen, 3000);  // the programs did exercise the fast codes
}

// Threaded runs against the handlers one command at a time ----------------
//
// The pass links each prepared command into its threaded form, which runs
// whole runs of fast commands in one call. The same prepared list with the
// threaded form taken away runs every command by its code, through the
// fast and branch handlers one at a time: both must leave the same
// variables, databases, reports, per-frame counts and lines, over whole runs
// and when the frame cap cuts a run after any number of commands. Some
// programs start by reading a Database row -1 (a report), and rows written
// past the end make cells move while the lists run.

constexpr int32_t kFrameCap = 5000000;

std::vector<EventCommand> WithoutThreadedForm(std::vector<EventCommand> list) {
  for (EventCommand& command : list) command.prepared = PreparedStep{};
  return list;
}

struct RunOutcome {
  GameSnapshot game;
  std::vector<ReportTexts> reports;
  int64_t commands = 0;
  int32_t line = 0;
};

TEST_F(SpeedupTest, ThreadedRunsMatchTheHandlersRunOneCommandAtATime) {
  // Runs common event 0 from its start with the frame count at `count`,
  // frame after frame (each a fresh count) while `wholeRun`.
  auto run = [&](uint32_t seed, const std::vector<EventCommand>& list, int32_t count, bool wholeRun) {
    StartGame(seed);
    TakeReports();
    gCommonEvents[0].commands = list;
    Game_Interpreter in;
    in.BeginCommands(&gCommonEvents[0].commands);
    in.commonEvent = 0;
    in.mapId = 1;
    RunOutcome outcome;
    for (int32_t frame = 0; frame < 50 && !in.IsIdle(); ++frame) {
      gGameRunState.frameCommandCount = count;
      const uint8_t result = DispatchCommands(in);
      outcome.commands += gGameRunState.frameCommandCount - count;
      outcome.line = in.line;
      if (!wholeRun || result == 0) break;
      in.line += 1;
      count = 0;
    }
    outcome.game = Snapshot();
    outcome.reports = TakeReports();
    return outcome;
  };
  int32_t reportsSeen = 0;
  for (uint32_t seed = 1; seed <= 150; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::vector<EventCommand> program = ProgramGenerator(seed).Generate();
    if (seed % 3 == 0) {
      std::vector<EventCommand> negativeRead = CommandBuilder()
                                                   .Add(121, {kDataVar, -1, 0, VarOp(0, 0)})
                                                   .Add(250, {0, kDataVar, 0, DbOp(0, 2, 1), kVar0})
                                                   .Build();
      program.insert(program.begin(), negativeRead.begin(), negativeRead.end() - 1);
    }
    StartGame(seed);
    const std::vector<EventCommand> threaded = Optimize(program);
    const std::vector<EventCommand> byHandler = WithoutThreadedForm(threaded);

    RunOutcome fast = run(seed, threaded, 0, true);
    RunOutcome slow = run(seed, byHandler, 0, true);
    ASSERT_EQ(fast.game, slow.game);
    ASSERT_EQ(fast.reports, slow.reports);
    ASSERT_EQ(fast.commands, slow.commands);
    ASSERT_EQ(fast.line, slow.line);
    reportsSeen += static_cast<int32_t>(slow.reports.size());

    // The cap after n commands, for a few n through the whole run.
    std::mt19937 cuts(seed);
    for (int32_t k = 0; k < 4 && slow.commands > 0; ++k) {
      const int32_t n = 1 + static_cast<int32_t>(cuts() % static_cast<uint32_t>(slow.commands));
      SCOPED_TRACE("cut after " + std::to_string(n));
      RunOutcome fastCut = run(seed, threaded, kFrameCap - n, false);
      RunOutcome slowCut = run(seed, byHandler, kFrameCap - n, false);
      ASSERT_EQ(fastCut.game, slowCut.game);
      ASSERT_EQ(fastCut.reports, slowCut.reports);
      ASSERT_EQ(fastCut.commands, slowCut.commands);
      ASSERT_EQ(fastCut.line, slowCut.line);
    }
  }
  EXPECT_GT(reportsSeen, 20);  // the reporting steps did run
}

}  // namespace
