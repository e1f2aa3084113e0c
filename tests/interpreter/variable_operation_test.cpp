// The variable operation command run by the interpreter on command lists
// built in code: the calculation and assignment tables with their clamps,
// the decimal form, random ranges from a fixed seed, the angle, sine and
// cosine, every option bit, the string form, the errors and the prepared
// form the speed-up pass leaves behind.
#include "interpreter/commands/variable_operation.h"

#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "catalogue/message_catalogue.h"
#include "data/error_report.h"
#include "interpreter/commands/variable_operation_plain.h"
#include "interpreter/interpreter_run.h"
#include "interpreter/speedup.h"
#include "presentation/text_escapes.h"
#include "state/game_interpreter.h"
#include "state/game_variables.h"
#include "state/random_source.h"
#include "state/shell_values.h"
#include "state/value_watch.h"
#include "state/variables_fixture.h"
#include "support/command_builder.h"
#include "world/game_map.h"

namespace {

constexpr int32_t kVar = 2000000;  // normal variables 2,000,000 .. 2,000,099
constexpr int32_t kStr = 3000000;  // string variables
constexpr int32_t kLitY = kVarOpLiteralY;
constexpr int32_t kLitYZ = kVarOpLiteralY | kVarOpLiteralZ;
constexpr int32_t kProbe = 141;  // reports once each time it runs

// The operand epoch a prepared command is stamped with.
int32_t Epoch() { return static_cast<int32_t>(PreparedOperandEpoch()); }

int32_t Opt(int32_t assignment, int32_t calculation, int32_t bits = 0) {
  return bits | (assignment << 8) | (calculation << 12);
}

class VariableOperationTest : public VariablesTest {
 protected:
  void SetUp() override {
    VariablesTest::SetUp();
    savedRandom_ = gRandomState;
    savedLanguage_ = gMessageLanguage.load();
    gMessageLanguage = 0;  // reports carry the catalogue keys themselves
    savedRefresh_ = gMap.refreshEventsRequest;
    NextRandom(2, 1);
    gMap.refreshEventsRequest = 0;
    in_.mapId = world().mapId;
  }
  void TearDown() override {
    gRandomState = savedRandom_;
    gMessageLanguage = savedLanguage_;
    gMap.refreshEventsRequest = savedRefresh_;
    VariablesTest::TearDown();
  }

  // Runs the commands in one frame of the interpreter.
  void Run(const CommandBuilder& commands) {
    list_ = commands.Build();
    in_.BeginCommands(&list_);
    gGameRunState.frameCommandCount = 0;
    RunInterpreterFrame(in_);
  }
  void Op(std::vector<int32_t> args) { Run(CommandBuilder().Add(121, std::move(args))); }
  // What a variable command may change: compared between a short path and
  // the general form run on the same starting state.
  struct Outcome {
    std::vector<int32_t> normal;
    std::vector<int32_t> commonSelf;
    std::string text;
    uint32_t random = 0;
    uint8_t refresh = 0;
    int32_t mapOverride = 0;
    std::vector<ReportTexts> reports;
    std::string watchLog;
    std::array<int32_t, 3> preparedCells{};
  };
  Outcome TakeOutcome(const std::array<int32_t, 3>& preparedCells = {}) {
    Outcome o;
    o.normal = gGameVariables.variableSets[0];
    o.commonSelf = gGameVariables.commonSelfNumbers[2];
    o.text = GetStringVariable(kStr);
    o.random = gRandomState;
    o.refresh = gMap.refreshEventsRequest;
    o.mapOverride = gGameVariables.mapOverride;
    o.reports = TakeReports();
    o.watchLog = gDebugText;
    o.preparedCells = preparedCells;
    return o;
  }
  static void ExpectSameOutcome(const Outcome& a, const Outcome& b) {
    EXPECT_EQ(a.normal, b.normal);
    EXPECT_EQ(a.commonSelf, b.commonSelf);
    EXPECT_EQ(a.text, b.text);
    EXPECT_EQ(a.random, b.random);
    EXPECT_EQ(a.refresh, b.refresh);
    EXPECT_EQ(a.mapOverride, b.mapOverride);
    EXPECT_EQ(a.reports, b.reports);
    EXPECT_EQ(a.watchLog, b.watchLog);
    EXPECT_EQ(a.preparedCells, b.preparedCells);
  }

  // Calls the handler alone (the frame update itself requests an event
  // refresh on every pass, which would hide the handler's own request).
  void Handle(const EventCommand& command) {
    list_ = {command, MakeCommand(CmdEndOfEvent)};
    in_.currentCommand = &list_[0];
    EXPECT_EQ(VariableOperation(in_), 1);
  }

  // X op= (y calc z) with literal operands on variable kVar holding x.
  int32_t Literal(int32_t x, int32_t assignment, int32_t calculation, int32_t y, int32_t z, int32_t bits = 0) {
    SetVariable(kVar, x);
    Op({kVar, y, z, Opt(assignment, calculation, bits | kLitYZ)});
    return GetVariable(kVar);
  }

  Game_Interpreter in_;
  std::vector<EventCommand> list_;
  uint32_t savedRandom_ = 0;
  int32_t savedLanguage_ = 1;
  uint8_t savedRefresh_ = 0;
};

// Calculation and assignment tables -----------------------------------------

TEST_F(VariableOperationTest, CalculationsClampDivideByOneAndNeverTrap) {
  struct Case {
    int32_t calculation, y, z, expected;
  };
  const Case cases[] = {
      {kCalcAdd, 7, 5, 12},
      {kCalcAdd, 1500000000, 1500000000, 2000000000},
      {kCalcAdd, -1500000000, -1500000000, -2000000000},
      {kCalcSubtract, 1500000000, -1500000000, 2000000000},
      {kCalcSubtract, -1500000000, 1500000000, -2000000000},
      {kCalcMultiply, 100000, 100000, 2000000000},
      {kCalcMultiply, -100000, 100000, -2000000000},
      {kCalcMultiply, INT_MAX, INT_MAX, 2000000000},
      {kCalcMultiply, -12, 11, -132},
      {kCalcDivide, 7, 2, 3},
      {kCalcDivide, -7, 2, -3},  // toward zero
      {kCalcDivide, 7, 0, 7},    // by 0 divides by 1
      {kCalcDivide, INT_MIN, -1, 2000000000},
      {kCalcRemainder, 7, 0, 0},
      {kCalcRemainder, -7, 3, -1},  // sign of Y
      {kCalcRemainder, 7, -3, 1},
      {kCalcRemainder, INT_MIN, -1, 0},
      {kCalcAnd, 12, 10, 8},
      {kCalcAnd, -1, 0x5A5A, 0x5A5A},
      {7, 3, 4, 0},  // calculation codes 7..15 give 0
      {15, 3, 4, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "calc " << c.calculation << " y " << c.y << " z " << c.z);
    EXPECT_EQ(Literal(-1, kVarAssign, c.calculation, c.y, c.z), c.expected);
  }
}

TEST_F(VariableOperationTest, AssignmentsClampAndDivideByOne) {
  struct Case {
    int32_t assignment, x, r, expected;
  };
  const Case cases[] = {
      {kVarAssign, 9, -4, -4},
      {kVarAdd, 1900000000, 200000000, 2000000000},
      {kVarAdd, -1900000000, -200000000, -2000000000},
      {kVarSubtract, -1900000000, 200000000, -2000000000},
      {kVarSubtract, 10, 3, 7},
      {kVarMultiply, -70000, 70000, -2000000000},
      {kVarMultiply, 6, -7, -42},
      {kVarDivide, 7, 0, 7},  // X /= 0 leaves X
      {kVarDivide, -9, 2, -4},
      {kVarDivide, INT_MIN, -1, 2000000000},
      {kVarRemainder, 7, 0, 0},  // X %= 0 sets 0
      {kVarRemainder, -9, 4, -1},
      {kVarRemainder, INT_MIN, -1, 0},
      {kVarLarger, 3, 8, 8},
      {kVarLarger, 3, -8, 3},
      {kVarSmaller, 3, 8, 3},
      {kVarSmaller, 3, -8, -8},
      {kVarAbsolute, 0, -5, 5},
      {kVarAbsolute, 0, INT_MIN, 2000000000},
      {12, 55, 1, 55},  // codes 12..15 store nothing
      {15, 55, 1, 55},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "assign " << c.assignment << " x " << c.x << " r " << c.r);
    // r := r AND -1, which passes r through unclamped.
    EXPECT_EQ(Literal(c.x, c.assignment, kCalcAnd, c.r, -1), c.expected);
  }
}

TEST_F(VariableOperationTest, LargerOfAClampedSumAndNarrowClamp) {
  // The sum is clamped before the comparison, so the larger value is the bound.
  EXPECT_EQ(Literal(0, kVarLarger, kCalcAdd, 1500000000, 1500000000), 2000000000);

  struct Case {
    int32_t x, assignment, y, expected;
  };
  const Case cases[] = {
      {0, kVarAssign, 5000000, 999999},
      {0, kVarAssign, -5000000, -999999},
      {999990, kVarAdd, 20, 999999},
      {0, kVarAssign, 123, 123},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.y);
    EXPECT_EQ(Literal(c.x, c.assignment, kCalcAdd, c.y, 0, kVarOpNarrowClamp), c.expected);
  }
  // Codes that store nothing also skip the narrow clamp.
  EXPECT_EQ(Literal(5000000, 13, kCalcAdd, 1, 0, kVarOpNarrowClamp), 5000000);
}

TEST_F(VariableOperationTest, AngleSineAndCosineWithTheStoredPi) {
  struct Case {
    int32_t assignment, y, z, expected;
  };
  const Case cases[] = {
      {kVarAngle, 0, 10, 900},
      {kVarAngle, -10, 0, 1800},
      {kVarAngle, 0, -10, 2700},
      {kVarAngle, 0, 0, 0},
      {kVarAngle, 10, 10, 450},
      {kVarAngle, 10, -1, 3543},  // -5.7 degrees
      {kVarAngle, -10, -1, 1858},
      {kVarAngle, -10, 1, 1742},
      {kVarSine, 900, 0, 1000},
      {kVarCosine, 900, 0, 0},  // cos is a tiny positive value
      {kVarSine, 0, 0, 0},
      {kVarCosine, 0, 0, 1000},
      {kVarSine, -900, 0, -1000},
      {kVarCosine, 1800, 0, -1000},
      {kVarSine, 1800, 0, 0},
      {kVarSine, 2700, 0, -1000},
      {kVarSine, 450, 0, 707},
      {kVarCosine, 450, 0, 707},
      // 30 degrees with pi = 3.1415926535 lands just below 0.5.
      {kVarSine, 300, 0, 499},
      {kVarCosine, 300, 0, 866},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "assign " << c.assignment << " y " << c.y << " z " << c.z);
    // The angle reads (Y, Z); sine and cosine read r = Y + Z.
    EXPECT_EQ(Literal(-7, c.assignment, kCalcAdd, c.y, c.z), c.expected);
  }
  // A division's zero divisor becomes 1 for the angle too: (5, 1), not (5, 0).
  EXPECT_EQ(Literal(0, kVarAngle, kCalcDivide, 5, 0), 113);
  EXPECT_EQ(Literal(0, kVarAngle, kCalcRemainder, 5, 0), 113);
  EXPECT_EQ(Literal(0, kVarAngle, kCalcMultiply, 5, 0), 0);
}

TEST_F(VariableOperationTest, DecimalFormTruncatesAtTheEnd) {
  struct Case {
    int32_t x, assignment, calculation, y, z, expected;
  };
  const Case cases[] = {
      {9, kVarAssign, kCalcDivide, 7, 2, 3},
      {0, kVarAdd, kCalcDivide, 7, 2, 3},        // 0 + 3.5
      {1, kVarAdd, kCalcDivide, 7, 2, 4},        // 4.5
      {-1, kVarAdd, kCalcDivide, 7, 2, 2},       // 2.5 toward zero
      {3, kVarMultiply, kCalcDivide, 7, 2, 10},  // 10.5
      {-3, kVarMultiply, kCalcDivide, 7, 2, -10},
      {2, kVarMultiply, kCalcAdd, 1500000000, 0, 2000000000},  // exact integer product passes the bound
      {10, kVarDivide, kCalcDivide, 1, 4, 40},                 // 10 / 0.25
      {7, kVarDivide, kCalcAdd, 0, 0, 7},                      // d = 0.0 divides by 1.0
      {7, kVarRemainder, kCalcDivide, 5, 2, 1},                // 7 % trunc(2.5)
      {7, kVarRemainder, kCalcDivide, 1, 2, 0},                // trunc(0.5) = 0 -> 1
      {3, kVarLarger, kCalcDivide, 7, 2, 3},                   // 3.5 > 3 -> trunc 3
      {3, kVarSmaller, kCalcDivide, 5, 2, 2},
      {3, kVarSmaller, kCalcDivide, 7, 2, 3},
      {0, kVarAbsolute, kCalcDivide, -7, 2, 3},
      {0, kVarAssign, kCalcMultiply, 50000, 50000, 2000000000},
      {0, kVarAssign, kCalcMultiply, -50000, 50000, -2000000000},
      {0, kVarAssign, kCalcAdd, 1500000000, 1500000000, 2000000000},  // clamped when stored
      {5, kVarAssign, kCalcRemainder, 7, 0, 0},
      {5, kVarAssign, kCalcRemainder, INT_MIN, -1, 0},
      {5, kVarAssign, kCalcAnd, 12, 10, 8},
      {5, kVarAssign, kCalcRandom, 1, 9, 0},  // no decimal random
      {5, kVarSine, kCalcDivide, 1800, 2, 1000},
      {5, kVarCosine, kCalcAdd, 0, 0, 1000},
      {5, kVarAngle, kCalcDivide, 5, 0, 113},
      {5, 14, kCalcAdd, 1, 1, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "x " << c.x << " assign " << c.assignment << " calc " << c.calculation << " y "
                                    << c.y << " z " << c.z);
    EXPECT_EQ(Literal(c.x, c.assignment, c.calculation, c.y, c.z, kVarOpDecimal), c.expected);
  }
  EXPECT_EQ(gRandomState, 1u);  // the decimal random drew nothing
}

// Random ----------------------------------------------------------------------

TEST_F(VariableOperationTest, RandomRangesFromAFixedSeed) {
  // Seed 1 draws 16807, 282475249, 1622650073, 984943658; each gives
  // min + draw mod (span + 1).
  struct Case {
    int32_t y, z;
    std::vector<int32_t> expected;
  };
  const Case cases[] = {
      {10, 3, {10, 4, 4, 5}},  // mod 8
      {3, 10, {10, 4, 4, 5}},
      {5, 5, {5, 5, 5, 5}},
      {-2, 2, {0, 2, 1, 1}},  // mod 5
      {INT_MIN, INT_MAX, {INT_MIN + 16807, INT_MIN + 282475249, INT_MIN + 1622650073, INT_MIN + 984943658}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.y << ".." << c.z);
    NextRandom(2, 1);
    for (int32_t expected : c.expected) EXPECT_EQ(Literal(0, kVarAssign, kCalcRandom, c.y, c.z), expected);
  }
}

TEST_F(VariableOperationTest, RangeDrawsARandomOperandAnewForEachTarget) {
  // 8,000,010 reads a random 0..10: 16807, 282475249, 1622650073, 984943658 mod 11.
  Op({kVar, 8000010, 0, Opt(kVarAssign, kCalcAdd, kVarOpRange | kVarOpLiteralZ), 3});
  EXPECT_EQ(GetVariable(kVar), 10);
  EXPECT_EQ(GetVariable(kVar + 1), 1);
  EXPECT_EQ(GetVariable(kVar + 2), 0);
  EXPECT_EQ(GetVariable(kVar + 3), 6);
  EXPECT_EQ(GetVariable(kVar + 4), 0);  // count 3 means four targets
}

// Option bits -------------------------------------------------------------------

TEST_F(VariableOperationTest, RangesStepTheTargetAndIgnoreNegativeCounts) {
  struct Case {
    int32_t options, count;
    std::vector<int32_t> expected;  // kVar .. kVar + 3 after "+= 5" on 1, 2, 3, 4
  };
  const Case cases[] = {
      {Opt(kVarAdd, kCalcAdd, kLitYZ | kVarOpRange), 2, {6, 7, 8, 4}},
      {Opt(kVarAdd, kCalcAdd, kLitYZ | kVarOpRange), 0, {6, 2, 3, 4}},
      {Opt(kVarAdd, kCalcAdd, kLitYZ | kVarOpRange), -3, {6, 2, 3, 4}},
      {Opt(kVarAdd, kCalcAdd, kLitYZ), 2, {6, 2, 3, 4}},  // a count without bit 16 does nothing
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "count " << c.count << " options " << c.options);
    for (int32_t i = 0; i < 4; ++i) SetVariable(kVar + i, i + 1);
    Op({kVar, 5, 0, c.options, c.count});
    for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(GetVariable(kVar + i), c.expected[static_cast<size_t>(i)]) << i;
  }
}

TEST_F(VariableOperationTest, OperandsReadAsLiteralsValuesTextsOrIndirectly) {
  SetVariable(kVar + 10, 40);
  SetVariable(kVar + 11, kVar + 10);  // holds the ID of kVar + 10
  SetStringVariable(kStr + 1, nullptr, "  -42abc");
  SetStringVariable(kStr + 2, nullptr, "no digits");
  SetVariable(kVar + 12, kStr + 1);  // holds the ID of a string variable
  struct Case {
    int32_t y, z, bits, expected;
  };
  const Case cases[] = {
      {kVar + 10, 2, 0, 42},                      // a variable's value
      {kVar + 10, 2, kVarOpLiteralY, kVar + 12},  // the ID itself with bit 2
      {kStr + 1, 0, 0, -42},                      // atoi of a string variable
      {kStr + 2, 5, 0, 5},
      {kVar + 11, 0, kVarOpIndirectY, 40},  // Y's value names the variable to read
      {1, kVar + 11, kVarOpLiteralY | kVarOpIndirectZ, 41},
      {kVar + 12, 0, kVarOpIndirectY, -42},  // ...or a string variable, read by atoi
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "y " << c.y << " z " << c.z << " bits " << c.bits);
    Op({kVar, c.y, c.z, Opt(kVarAssign, kCalcAdd, c.bits)});
    EXPECT_EQ(GetVariable(kVar), c.expected);
  }
  EXPECT_TRUE(TakeReports().empty());
}

TEST_F(VariableOperationTest, IndirectTargetStoresWhereTheVariableSays) {
  SetVariable(kVar + 1, kVar + 20);
  SetVariable(kVar + 20, 7);
  Op({kVar + 1, 5, 0, Opt(kVarMultiply, kCalcAdd, kLitYZ | kVarOpIndirectTarget)});
  EXPECT_EQ(GetVariable(kVar + 20), 35);  // the real target's value took part
  EXPECT_EQ(GetVariable(kVar + 1), kVar + 20);

  // An indirect range: each target variable names its own real target.
  SetVariable(kVar + 2, kVar + 21);
  SetVariable(kVar + 3, kVar + 22);
  Op({kVar + 2, 9, 0, Opt(kVarAssign, kCalcAdd, kLitYZ | kVarOpIndirectTarget | kVarOpRange), 1});
  EXPECT_EQ(GetVariable(kVar + 21), 9);
  EXPECT_EQ(GetVariable(kVar + 22), 9);
}

TEST_F(VariableOperationTest, OperandErrorsReportAndEndTheCommand) {
  struct Case {
    std::vector<int32_t> args;
    std::string message;
  };
  SetVariable(kVar + 5, 12);        // an ID below 1,000,000
  SetVariable(kVar + 6, kVar + 7);  // a good one
  const Case cases[] = {
      {{kVar, kVar + 5, 0, Opt(kVarAssign, kCalcAdd, kVarOpIndirectY)},
       "変数操作エラー：右辺１に999999以下の場所を読み込もうとしました > 12"},
      {{kVar, kVar + 6, kVar + 5, Opt(kVarAssign, kCalcAdd, kVarOpIndirectY | kVarOpIndirectZ)},
       "変数操作エラー：右辺２に999999以下の場所を読み込もうとしました > 12"},
      {{kVar + 5, 3, 0, Opt(kVarAssign, kCalcAdd, kLitYZ | kVarOpIndirectTarget)},
       "変数操作エラーD：999999以下の場所に格納しようとしました > 12"},
      // A literal Y with bit 5 is read as an ID as well.
      {{kVar, 999999, 0, Opt(kVarAssign, kCalcAdd, kLitY | kVarOpIndirectY)},
       "変数操作エラー：右辺１に999999以下の場所を読み込もうとしました > 999999"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    SetVariable(kVar, -1);
    Op(c.args);
    std::vector<ReportTexts> reports = TakeReports();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0][0], c.message);
    EXPECT_EQ(GetVariable(kVar), -1);
    EXPECT_EQ(GetVariable(kVar + 5), 12);
  }
}

TEST_F(VariableOperationTest, AnErrorInARangeLeavesTheLaterTargets) {
  SetVariable(kVar + 0, kVar + 50);
  SetVariable(kVar + 1, 5);  // not a place to store into
  SetVariable(kVar + 2, kVar + 52);
  Op({kVar, 8, 0, Opt(kVarAssign, kCalcAdd, kLitYZ | kVarOpIndirectTarget | kVarOpRange), 2});
  EXPECT_EQ(GetVariable(kVar + 50), 8);
  EXPECT_EQ(GetVariable(kVar + 52), 0);
  EXPECT_EQ(TakeReports().size(), 1u);
}

TEST_F(VariableOperationTest, VariableDatabaseCellTarget) {
  FillType(gVariableDatabase, 3, {1000, 1001, 2000}, 5);  // numbers row * 100 + item
  SetVariable(kVar + 9, 2);
  // Type 3, data from a variable (2), item 1: += 7.
  Op({kVarOpDatabaseTarget, 7, 0, Opt(kVarAdd, kCalcAdd, kLitYZ), 3, kVar + 9, 1});
  EXPECT_EQ(GetVariable(1103000201), 208);
  EXPECT_TRUE(TakeReports().empty());

  // The numbers are packed in decimal fields, unchecked: item 100 of data 2
  // is item 0 of data 3.
  Op({kVarOpDatabaseTarget, 7, 0, Opt(kVarAssign, kCalcAdd, kLitYZ), 3, 2, 100});
  EXPECT_EQ(GetVariable(1103000300), 7);
  EXPECT_TRUE(TakeReports().empty());
}

TEST_F(VariableOperationTest, SelfVariableOperandsOfTheRunningEvent) {
  in_.commonEvent = 2;
  SetVariable(15000201, 30);
  // Common self 3 := common self 1 + 5.
  Op({1600003, 1600001, 5, Opt(kVarAssign, kCalcAdd, kVarOpLiteralZ)});
  EXPECT_EQ(GetVariable(15000203), 35);
}

// Refresh request, dispatch, prepared form -------------------------------------

TEST_F(VariableOperationTest, TheRunGoesOnAfterTheCommandAndCode124DoesNothing) {
  Run(CommandBuilder().Add(121, {kVar, 1, 0, Opt(kVarAssign, kCalcAdd, kLitYZ)}).Add(124, {kVar, 9}).Add(kProbe));
  EXPECT_EQ(GetVariable(kVar), 1);
  EXPECT_EQ(TakeReports().size(), 1u);  // the probe ran in the same frame
  EXPECT_TRUE(in_.IsIdle());
}

TEST_F(VariableOperationTest, OnlyComputedNumbersRequestAnEventRefresh) {
  struct Case {
    std::vector<int32_t> args;
    uint8_t refresh;
  };
  const Case cases[] = {
      {{kVar, 1, 0, Opt(kVarAssign, kCalcAdd, kLitYZ)}, 1},
      {{kVar, 1, 0, Opt(13, kCalcAdd, kLitYZ)}, 1},  // requested even when nothing is stored
      {{kStr + 1, 0, 0, Opt(kVarAssign, kCalcAdd)}, 0},
      {{kVar, 5, 0, Opt(kVarAssign, kCalcAdd, kLitY | kVarOpIndirectY)}, 0},  // error before the calculation
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0]);
    gMap.refreshEventsRequest = 0;
    Handle(MakeCommand(121, c.args));
    EXPECT_EQ(gMap.refreshEventsRequest, c.refresh);
  }
}

TEST_F(VariableOperationTest, PreparedFormWrapsWithoutClampOrRefresh) {
  struct Case {
    int32_t kind, assignment, calculation, x, y, z, expected;
  };
  const Case cases[] = {
      // The sum wraps to -1,294,967,296, so the larger of it and 0 is 0.
      {1, kVarLarger, kCalcAdd, 0, 1500000000, 1500000000, 0},
      {1, kVarAssign, kCalcAdd, 0, INT_MAX, 1, INT_MIN},
      {1, kVarAdd, kCalcMultiply, 2147483600, 10, 10, INT_MIN + 52},
      {1, kVarAssign, kCalcDivide, 0, 7, 0, 7},
      {1, kVarRemainder, kCalcAdd, 9, 0, 0, 0},
      {1, kVarAssign, 9, 3, 4, 5, 0},  // an unknown calculation gives 0
      {1, kVarAngle, kCalcAdd, 0, 0, 10, 900},
      {2, kVarSubtract, kCalcAdd, INT_MIN, 1, 99, INT_MAX},  // kind 2 ignores Z
      {2, kVarAngle, kCalcAdd, 0, -10, 99, 1800},
      {2, 12, kCalcAdd, 4, 1, 0, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "kind " << c.kind << " assign " << c.assignment << " calc " << c.calculation);
    int32_t x = c.x, y = c.y, z = c.z;
    EventCommand command = MakeCommand(121, {kVar, kVar + 1, kVar + 2, Opt(c.assignment, c.calculation)});
    command.jumpTargets = {c.kind, c.assignment, c.calculation, 0, 0, 0, 0, Epoch()};
    command.resolvedOperands = {&x, &y, &z};
    Handle(command);
    EXPECT_EQ(x, c.expected);
    EXPECT_EQ(gMap.refreshEventsRequest, 0);
  }
}

TEST_F(VariableOperationTest, StalePreparedCellsAreResolvedAgainBeforeUse) {
  int32_t x = 0, y = 0, z = 0;
  SetVariable(kVar + 1, 1500000000);
  SetVariable(kVar + 2, 1500000000);
  EventCommand command = MakeCommand(121, {kVar, kVar + 1, kVar + 2, Opt(kVarLarger, kCalcAdd)});
  command.jumpTargets = {1, kVarLarger, kCalcAdd, 0, 0, 0, 0, Epoch() - 1};
  command.resolvedOperands = {&x, &y, &z};
  Handle(command);
  // The cells now are the variables': the sum wrapped, so X stays 0, and
  // the old cells were not touched.
  EXPECT_EQ(GetVariable(kVar), 0);
  EXPECT_EQ(list_[0].jumpTargets[7], Epoch());
  EXPECT_NE(list_[0].resolvedOperands[0], &x);
  EXPECT_EQ(x, 0);
  SetVariable(kVar, -5);
  EventCommand again = list_[0];
  Handle(again);
  EXPECT_EQ(GetVariable(kVar), -5);  // max(-5, -1,294,967,296)
}

TEST_F(VariableOperationTest, IncompletePreparedFormRunsTheGeneralForm) {
  int32_t cell = 0;
  struct Case {
    std::vector<int32_t> targets;
    std::vector<int32_t*> operands;
  };
  const Case cases[] = {
      {{3, 0, 0, 0, 0, 0, 0, Epoch()}, {&cell, &cell, &cell}},  // not a prepared kind
      {{1, 0, 0, 0, 0, 0, 0, Epoch()}, {&cell, nullptr}},       // operands missing
      {{1, 0, 0}, {&cell, &cell, &cell}},                       // no epoch to trust the cells by
  };
  for (const Case& c : cases) {
    SetVariable(kVar, 0);
    EventCommand command = MakeCommand(121, {kVar, 1500000000, 1500000000, Opt(kVarAssign, kCalcAdd, kLitYZ)});
    command.jumpTargets = c.targets;
    command.resolvedOperands = c.operands;
    list_ = {command, MakeCommand(CmdEndOfEvent)};
    in_.BeginCommands(&list_);
    RunInterpreterFrame(in_);
    EXPECT_EQ(GetVariable(kVar), 2000000000);  // clamped: the general form ran
    EXPECT_EQ(cell, 0);
  }
}

TEST_F(VariableOperationTest, TheHandlerMatchesTheGeneralFormOnEveryOperandKind) {
  // The handler takes whole-number operations into a normal variable on a
  // short path; every command here must end as the general form ends it:
  // the same variables, random draws, refresh request, map override and
  // reports.
  const int32_t values[] = {0, 7, -3, 1999999999, -2000000000, INT_MAX, INT_MIN, 41};
  const int32_t targets[] = {kVar, kVar + 1, kVar + 150, 1600001, kStr, 15000203};
  const int32_t operands[] = {0,          -5,   3,       999999,  INT_MAX,  INT_MIN, kVar + 1, kVar + 2,
                              kVar + 150, kStr, 8000009, 1600001, 15000203, 1600006, 9000000};
  const int32_t bits[] = {0, kLitY, kVarOpLiteralZ, kLitYZ, kVarOpNarrowClamp, kVarOpDecimal};
  auto prepare = [&](uint32_t seed) {
    for (int32_t i = 0; i < 3; ++i) SetVariable(kVar + i, values[(seed + static_cast<uint32_t>(i) * 3) % 8]);
    SetVariable(15000201, values[(seed + 1) % 8]);
    SetVariable(15000203, values[(seed + 5) % 8]);
    SetStringVariable(kStr, nullptr, "12abc");
    gRandomState = seed + 1;  // never 0, which would seed from the clock
    gMap.refreshEventsRequest = 0;
    gGameVariables.mapOverride = -1;
    gDebugText.clear();
    TakeReports();
  };
  in_.commonEvent = 2;
  std::mt19937 pick(36);
  auto any = [&](const auto& list) { return list[pick() % std::size(list)]; };
  for (uint32_t n = 0; n < 600; ++n) {
    const int32_t options = any(bits) | Opt(static_cast<int32_t>(pick() % 16), static_cast<int32_t>(pick() % 9));
    const EventCommand command = MakeCommand(121, {any(targets), any(operands), any(operands), options});
    SCOPED_TRACE(testing::Message() << "case " << n << ": " << command.args[1] << " " << command.args[2] << " "
                                    << command.args[3] << " options " << options);
    prepare(n);
    Handle(command);
    const Outcome handled = TakeOutcome();
    prepare(n);
    in_.currentCommand = &list_[0];
    RunVariableOperation(in_, ReadVariableOperationArgs(command));
    ExpectSameOutcome(handled, TakeOutcome());
  }
  gDebugText.clear();
}

TEST_F(VariableOperationTest, TheDispatchersShortPathMatchesTheGeneralForm) {
  // The dispatcher runs := += -= *= with + - * into a normal variable, on
  // literal or normal-variable operands, on a short path of its own. Commands
  // on it and just past each of its edges (operators, option bits, the first
  // and last normal variable and the IDs beside them, the literal limit, a
  // prepared form, the debug window's watch log) must end through the
  // dispatcher as the general form ends them.
  // Each part of a command is drawn from what the short path takes three
  // times in four, else from what lies just past it.
  const int32_t values[] = {0, 7, -3, 1999999999, -2000000000, INT_MAX, INT_MIN, 46341};
  const std::vector<int32_t> targets[] = {{kVar, kVar + 2, kVar + 99}, {kVar + 100, kVar - 1, 1600001, kStr}};
  const std::vector<int32_t> operands[] = {{0, -5, 46341, INT_MIN, 999999, kVar + 1, kVar + 99},
                                           {1000000, kVar - 1, kVar + 100, 1600001, kStr, 2999999, 15000203}};
  const std::vector<int32_t> bits[] = {{0, kLitY, kVarOpLiteralZ, kLitYZ},
                                       {kVarOpNarrowClamp, kVarOpDecimal, kVarOpIndirectY, 0x80}};
  const std::vector<int32_t> assignments[] = {{kVarAssign, kVarAdd, kVarSubtract, kVarMultiply},
                                              {kVarDivide, kVarRemainder, kVarAngle}};
  const std::vector<int32_t> calculations[] = {{kCalcAdd, kCalcSubtract, kCalcMultiply},
                                               {kCalcDivide, kCalcRemainder, kCalcAnd}};
  std::array<int32_t, 3> preparedCells{};
  const int32_t location = 0;  // the line the dispatcher publishes for the command
  auto prepare = [&](uint32_t seed, bool debugWindow) {
    for (int32_t i : {0, 1, 2, 99}) SetVariable(kVar + i, values[(seed + static_cast<uint32_t>(i) * 3) % 8]);
    SetVariable(15000201, values[(seed + 1) % 8]);
    SetVariable(15000203, values[(seed + 5) % 8]);
    SetStringVariable(kStr, nullptr, "12abc");
    gRandomState = seed + 1;
    gMap.refreshEventsRequest = 0;
    gGameVariables.mapOverride = 5;  // a read or a write resets it
    gDebugWindowOpen = debugWindow ? 1 : 0;
    gDebugText.clear();
    preparedCells = {values[seed % 8], values[(seed + 2) % 8], values[(seed + 4) % 8]};
    PublishEventLocation(EventLocation{in_.mapEvent, in_.commonEvent, location});
    TakeReports();
  };
  gValWatchIds = {kVar, kVar + 99};
  in_.commonEvent = 2;
  std::mt19937 pick(121);
  auto any = [&](const std::vector<int32_t>(&lists)[2]) {
    const std::vector<int32_t>& list = lists[pick() % 4 == 0 ? 1 : 0];
    return list[pick() % list.size()];
  };
  int32_t shortPathTaken = 0;
  for (uint32_t n = 0; n < 1500; ++n) {
    const int32_t options = any(bits) | Opt(any(assignments), any(calculations));
    EventCommand command = MakeCommand(121, {any(targets), any(operands), any(operands), options});
    // A prepared form runs instead (it wraps and requests no refresh), one
    // the handler cannot use runs the general form.
    const uint32_t prepared = pick() % 16;
    if (prepared == 0) command.jumpTargets = {0};
    if (prepared == 1) {
      command.jumpTargets = {1, VarOpAssignmentOf(options), VarOpCalculationOf(options), 0, 0, 0, 0, Epoch()};
      command.resolvedOperands = {&preparedCells[0], &preparedCells[1], &preparedCells[2]};
    }
    if (pick() % 16 == 0) command.args.resize(4);
    const bool debugWindow = pick() % 8 == 0;
    SCOPED_TRACE(testing::Message() << "case " << n << ": " << ArgOf(command, 1) << " " << ArgOf(command, 2) << " "
                                    << ArgOf(command, 3) << " options " << ArgOf(command, 4) << " prepared "
                                    << command.jumpTargets.size() << " debug " << debugWindow);
    list_ = {command, MakeCommand(CmdEndOfEvent)};

    prepare(n, debugWindow);
    in_.BeginCommands(&list_);
    gGameRunState.frameCommandCount = 4999999;  // the cap stops the run after the command
    EXPECT_EQ(DispatchCommands(in_), 1);
    EXPECT_EQ(in_.line, 0);
    const Outcome dispatched = TakeOutcome(preparedCells);

    prepare(n, debugWindow);
    in_.currentCommand = &list_[0];
    if (command.jumpTargets.empty()) {
      RunVariableOperation(in_, ReadVariableOperationArgs(command));
    } else {
      VariableOperation(in_);
    }
    const Outcome general = TakeOutcome(preparedCells);
    ExpectSameOutcome(dispatched, general);

    prepare(n, debugWindow);
    if (RunPlainVariableOperation(command)) {
      shortPathTaken += 1;
      ExpectSameOutcome(TakeOutcome(preparedCells), general);
    }
    if (HasFailure()) break;
  }
  gValWatchIds.clear();
  gDebugWindowOpen = 0;
  gDebugText.clear();
  EXPECT_GT(shortPathTaken, 150);   // the short path did run, not only its refusals
  EXPECT_LT(shortPathTaken, 1000);  // and so did the commands just past it
}

// String targets ------------------------------------------------------------------

TEST_F(VariableOperationTest, StringTargetJoinsExpandedTexts) {
  // The joined text is expanded as one: an escape split between Y and Z
  // still reads its variable.
  SetStringVariable(kStr + 1, nullptr, "old");
  SetStringVariable(kStr + 5, nullptr, "ab\\v[");
  SetStringVariable(kStr + 6, nullptr, "9]cd");
  SetVariable(kVar + 9, 42);
  SetVariable(kVar + 1, kStr + 6);
  struct Case {
    int32_t y, z, options;
    std::string expected;
  };
  const Case cases[] = {
      {kStr + 5, kStr + 6, Opt(kVarAssign, kCalcAdd), "ab42cd"},
      {kStr + 5, kStr + 6, Opt(kVarAdd, kCalcAdd), "oldab42cd"},
      {kStr + 5, kStr + 6, Opt(kVarSubtract, kCalcAdd), "ab42cd"},  // other assignments act as =
      {0, kStr + 6, Opt(kVarAssign, kCalcAdd), "9]cd"},
      {0, 0, Opt(kVarAdd, kCalcAdd), "old"},
      {kStr + 5, kVar + 1, Opt(kVarAssign, kCalcAdd, kVarOpIndirectZ), "ab42cd"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    SetStringVariable(kStr + 1, nullptr, "old");
    Op({kStr + 1, c.y, c.z, c.options});
    EXPECT_EQ(GetStringVariable(kStr + 1), c.expected);
  }
  EXPECT_TRUE(TakeReports().empty());

  // Only + takes Z; a field text of a missing map event reads "<<ERROR>>"
  // and adds nothing.
  SetStringVariable(kStr + 5, nullptr, "ab");
  for (const Case& c : {Case{kStr + 5, kStr + 6, Opt(kVarAssign, kCalcSubtract), "ab"},
                        Case{kStr + 5, 9100999, Opt(kVarAssign, kCalcAdd), "ab"}}) {
    Op({kStr + 1, c.y, c.z, c.options});
    EXPECT_EQ(GetStringVariable(kStr + 1), c.expected);
  }
  TakeReports();

  // Self variables are read in the event's own context.
  in_.commonEvent = 3;
  in_.mapEvent = 4;
  in_.mapId = 6;
  gGameVariables.mapOverride = 6;
  SetVariable(1000041, 9);
  SetStringVariable(kStr + 5, nullptr, "self=\\self[1]");
  Op({kStr + 1, kStr + 5, 0, Opt(kVarAssign, kCalcAdd)});
  EXPECT_EQ(GetStringVariable(kStr + 1), "self=9");
}

TEST_F(VariableOperationTest, StringTargetRefusesNumbersAndIsSkippedInARange) {
  SetStringVariable(kStr + 1, nullptr, "keep");
  SetStringVariable(kStr + 5, nullptr, "ab");
  for (const std::vector<int32_t>& args :
       std::vector<std::vector<int32_t>>{{kStr + 1, 7, 0, Opt(kVarAssign, kCalcAdd)},     // a literal number
                                         {kStr + 1, kVar, 0, Opt(kVarAssign, kCalcAdd)},  // a number variable
                                         {kStr + 1, kStr + 5, 0, Opt(kVarAssign, kCalcAdd, kLitY)}}) {  // bit 2
    SCOPED_TRACE(args[1]);
    Op(args);
    std::vector<ReportTexts> reports = TakeReports();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0][0], "エラー：[変数操作] 格納先の内容が文字列なのに数値を格納しようとしました");
    EXPECT_EQ(reports[0][1], "格納したい場合は、「右辺の左」にだけ、数値を格納して下さい");
    EXPECT_EQ(GetStringVariable(kStr + 1), "keep");
  }

  // Inside a range a string target is left as it is, without a report,
  // and the number targets around it are still written.
  SetVariable(kVar + 1, kStr + 1);
  SetVariable(kVar + 2, kVar + 30);
  SetStringVariable(kStr + 7, nullptr, "12x");
  Op({kVar + 1, kStr + 7, 0, Opt(kVarAssign, kCalcAdd, kVarOpIndirectTarget | kVarOpRange), 1});
  EXPECT_EQ(GetStringVariable(kStr + 1), "keep");
  EXPECT_EQ(GetVariable(kVar + 30), 12);  // atoi("12x")
  Op({kStr, 4, 0, Opt(kVarAssign, kCalcAdd, kLitYZ | kVarOpRange), 2});
  EXPECT_EQ(GetStringVariable(kStr + 1), "keep");
  EXPECT_TRUE(TakeReports().empty());
}

TEST_F(VariableOperationTest, IndirectTargetNamingAStringTakesTheStringForm) {
  SetStringVariable(kStr + 5, nullptr, "ab");
  SetVariable(kVar + 1, kStr + 2);
  Op({kVar + 1, kStr + 5, 0, Opt(kVarAssign, kCalcAdd, kVarOpIndirectTarget)});
  EXPECT_EQ(GetStringVariable(kStr + 2), "ab");
  EXPECT_EQ(GetVariable(kVar + 1), kStr + 2);
}

// The atoi reading of string operands ---------------------------------------------

TEST(VariableOperationTextTest, LeadingDecimalIntegerReadsAsAtoi) {
  struct Case {
    const char* text;
    int32_t expected;
  };
  const Case cases[] = {
      {"", 0},
      {"abc", 0},
      {"  12x", 12},
      {"-7", -7},
      {"+8", 8},
      {"\t\n\r 5", 5},
      {"- 5", 0},
      {"12 34", 12},
      {"2147483647", INT_MAX},
      {"99999999999", INT_MAX},
      {"-99999999999", INT_MIN},
      {"-2147483648", INT_MIN},
      {"00042", 42},
  };
  for (const Case& c : cases) EXPECT_EQ(LeadingDecimalInteger(c.text), c.expected) << '"' << c.text << '"';
}

}  // namespace
