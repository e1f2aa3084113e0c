// Runs command lists built in code through the interpreter frame by frame
// and checks what they leave behind. Code 141 serves as a probe: every run
// of it adds one error report; 104, 105 and 230 set distinct flags.
#include "interpreter/interpreter_run.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "catalogue/message_catalogue.h"
#include "data/database/database.h"
#include "interpreter/character_operand.h"
#include "interpreter/interpreter_runner.h"
#include "presentation/text_escapes.h"
#include "state/game_interpreter.h"
#include "state/game_system.h"
#include "state/random_source.h"
#include "state/variables_fixture.h"
#include "support/command_builder.h"
#include "support/world_game.h"
#include "world/common_event_runner.h"
#include "world/game_map.h"
#include "world/game_player.h"

namespace {

constexpr int32_t kProbe = 141;
constexpr int32_t kVar0 = 2000000;
constexpr int32_t kVar1 = 2000001;

class InterpreterRunTest : public VariablesTest {
 protected:
  void SetUp() override {
    VariablesTest::SetUp();
    savedPlayer_ = gPlayer;
    gFrameSpeed = 1;
  }
  void TearDown() override {
    gPlayer = savedPlayer_;
    VariablesTest::TearDown();
  }

  // Starts `list` in a plain (not main) interpreter.
  void Begin(const std::vector<EventCommand>& list) {
    list_ = list;
    in_.BeginCommands(&list_);
  }

  // Runs the interpreter for `frames` frames, as the map update does.
  void RunFrames(int32_t frames) {
    for (int32_t f = 0; f < frames; ++f) {
      gGameRunState.frameCommandCount = 0;
      RunInterpreterFrame(in_);
    }
  }

  size_t Probes() { return TakeReports().size(); }

  std::vector<EventCommand> list_;
  Game_Interpreter in_;
  Game_Player savedPlayer_;
};

// Operands ----------------------------------------------------------------

TEST_F(InterpreterRunTest, LiteralsPassAndThisEventRangesResolve) {
  in_.mapId = 1;
  EXPECT_EQ(in_.ReadValue(-5), -5);
  EXPECT_EQ(in_.ReadValue(999999), 999999);
  EXPECT_EQ(gGameVariables.mapOverride, -1);  // literals never touch the store

  in_.commonEvent = 2;
  SetVariable(15000203, 77);
  EXPECT_EQ(in_.ReadValue(1600003), 77);
  in_.SetNumber(1600004, 12);
  EXPECT_EQ(GetVariable(15000204), 12);

  SetVariable(kVar0, 41);
  EXPECT_EQ(in_.ReadValue(kVar0), 41);
  in_.SetNumber(kVar1, -3);
  EXPECT_EQ(GetVariable(kVar1), -3);
}

TEST_F(InterpreterRunTest, ThisMapEventSelfWithoutMapEventReportsAndStoresNothing) {
  in_.mapId = 1;
  in_.mapEvent = -1;
  in_.SetNumber(1100001, 9);
  std::vector<ReportTexts> reports = TakeReports();
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_NE(reports[0][0].find("=> 1100001"), std::string::npos);
}

// Dispatcher --------------------------------------------------------------

TEST_F(InterpreterRunTest, UnknownCodesDoNothingAndTheRunGoesOn) {
  CommandBuilder b;
  for (int32_t code : {0, 253, 265, 5000, 999999, -7}) b.Add(code, {1, 2, 3});
  b.Add(kProbe);
  Begin(b.Build());
  RunFrames(1);
  EXPECT_EQ(Probes(), 1u);
  EXPECT_TRUE(in_.IsIdle());
  EXPECT_EQ(in_.line, 0);  // an ended interpreter stands at line 0
}

TEST_F(InterpreterRunTest, WaitCountsDownByFrameSpeed) {
  struct Case {
    int32_t wait;
    int32_t speed;
    int32_t frameOfProbe;  // 0-based frame in which the probe after the wait runs
  };
  for (const Case& c : {Case{10, 2, 5}, Case{0, 1, 0}, Case{-4, 1, 0}, Case{3, 1, 3}}) {
    SCOPED_TRACE(c.wait);
    gFrameSpeed = c.speed;
    Begin(CommandBuilder().Add(180, {c.wait}).Add(kProbe).Build());
    for (int32_t f = 0; f < c.frameOfProbe; ++f) {
      RunFrames(1);
      ASSERT_EQ(Probes(), 0u) << "frame " << f;
    }
    RunFrames(1);
    EXPECT_EQ(Probes(), 1u);
  }
}

// A random operand shows how often the operand was read: each read draws.
TEST_F(InterpreterRunTest, WaitReadsItsOperandOnce) {
  constexpr int32_t kRandomUpTo1000 = 8001000;
  NextRandom(2, 12345);
  const int32_t drawn = GetVariable(kRandomUpTo1000);
  const uint32_t stateAfterOneDraw = static_cast<uint32_t>(NextRandom(1));
  NextRandom(2, 12345);
  Begin(CommandBuilder().Add(180, {kRandomUpTo1000}).Build());
  RunFrames(1);
  EXPECT_EQ(static_cast<uint32_t>(NextRandom(1)), stateAfterOneDraw);
  EXPECT_EQ(in_.waitFrames + 1, drawn);  // one frame of the wait has passed
}

// Reports go through the catalogue: an English game reports in English.
TEST_F(InterpreterRunTest, ReportsAreInTheGamesLanguage) {
  const int32_t language = gMessageLanguage;
  gMessageLanguage = 1;
  struct Case {
    const char* name;
    std::function<void()> run;
    const char* key;  // the catalogue key of the first text
    const char* detailKey;
  };
  const Case cases[] = {
      {"removed speech",
       [&] {
         Begin(CommandBuilder().Add(kProbe).Build());
         RunFrames(1);
       },
       "【合成音声】＜エラー＞ VARN RPGエディターVer2.00より、合成音声機能は使用できなくなりました。",
       "この処理は実行されません。"},
      {"map self variable without a map event",
       [&] {
         in_.mapId = 1;
         in_.mapEvent = -1;
         in_.SetNumber(1100001, 9);
       },
       "マップEvのセルフ変数に格納しようとしましたが、呼出元マップEvがありませんでした => %d", nullptr},
      {"database error",
       [&] {
         Begin(CommandBuilder().Add(0).Build());
         gDbErrorFlag = 1;
         RunFrames(1);
       },
       "Ev%d Common%d Line%d DBの存在しない部分を読みに行こうとしました", nullptr},
      {"command cap",
       [&] {
         Begin(CommandBuilder().Add(170).Nested([](CommandBuilder& in) { in.Add(103); }).Add(498).Build());
         RunFrames(1);
       },
       "1フレームあたりの処理が500万回を越えました！ 無限ループに入った疑いがあります", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.run();
    const std::vector<ReportTexts> reports = TakeReports();
    ASSERT_EQ(reports.size(), 1u);
    const std::string english = GetMessageText(c.key);
    ASSERT_NE(english, c.key);
    const std::string head = english.substr(0, english.find('%'));
    EXPECT_EQ(reports[0][0].rfind(head, 0), 0u) << reports[0][0];
    if (c.detailKey != nullptr) {
      EXPECT_EQ(reports[0][1], GetMessageText(c.detailKey));
    }
  }
  gMessageLanguage = language;
}

TEST_F(InterpreterRunTest, MissingArgumentsReadAsZeroAndRunningOffTheListEnds) {
  // A branch with a condition count but no operands, and a list without
  // its closing command.
  // Three conditions of all-zero operands (0 > 0 fails) store case 0,
  // which the case start with no case number (read as 0) enters.
  std::vector<EventCommand> list = {MakeCommand(111, {3}), MakeCommand(401), MakeCommand(kProbe)};
  Begin(list);
  RunFrames(1);
  EXPECT_EQ(Probes(), 1u);
  EXPECT_TRUE(in_.IsIdle());
}

TEST_F(InterpreterRunTest, EndlessLoopReportsTheCapOncePerCapWithThreeFramePauses) {
  const int32_t language = gMessageLanguage;
  gMessageLanguage = 0;  // the report's Japanese text is looked for
  Begin(CommandBuilder().Add(170).Nested([](CommandBuilder& in) { in.Add(103); }).Add(498).Build());
  const size_t expectedAfter[] = {1, 1, 1, 2, 2, 2, 3};
  size_t total = 0;
  for (size_t f = 0; f < 7; ++f) {
    RunFrames(1);
    for (const ReportTexts& report : TakeReports()) {
      EXPECT_NE(report[0].find("500万回"), std::string::npos);
      ++total;
    }
    EXPECT_EQ(total, expectedAfter[f]) << "frame " << f;
  }
  EXPECT_FALSE(in_.IsIdle());
  gMessageLanguage = language;
}

// Branches ----------------------------------------------------------------

TEST_F(InterpreterRunTest, NestedNumberBranchesEnterOnlyTheFirstCaseThatHolds) {
  struct Case {
    int32_t value;
    uint8_t choiceFlag;   // case 1 and its inner case 1
    uint8_t messageFlag;  // case 2
    uint8_t moveFlag;     // else
  };
  for (const Case& c : {Case{5, 1, 0, 0}, Case{9, 0, 0, 0}, Case{-2, 0, 1, 0}, Case{0, 0, 0, 1}}) {
    SCOPED_TRACE(c.value);
    ResetRunState();
    gGameRunState.mainState = 1;
    gGameSystem.moveDuringEvents = 0;
    SetVariable(kVar0, c.value);
    CommandBuilder b;
    // case 1: var > 3, then var == 5 inside; case 2: var < 0; else
    b.Add(111, {2, kVar0, 3, 0x10, kVar0, 0, 0x10 | 4})
        .Add(401, {1})
        .Nested([](CommandBuilder& in) {
          in.Add(111, {1, kVar0, 5, 0x10 | 2}).Add(401, {1}).Nested([](CommandBuilder& in2) { in2.Add(104); }).Add(499);
        })
        .Add(401, {2})
        .Nested([](CommandBuilder& in) { in.Add(105); })
        .Add(420, {0})
        .Nested([](CommandBuilder& in) { in.Add(230); })
        .Add(499);
    Begin(b.Build());
    RunFrames(1);
    EXPECT_EQ(gGameRunState.choiceCloseRequest, c.choiceFlag);
    EXPECT_EQ(gGameRunState.messageCloseRequest, c.messageFlag);
    EXPECT_EQ(gGameSystem.moveDuringEvents, c.moveFlag);
    EXPECT_TRUE(in_.IsIdle());
  }
}

TEST_F(InterpreterRunTest, RightOperandIsLiteralOnlyWithFlag16) {
  SetVariable(kVar0, 7);
  SetVariable(kVar1, 7);
  for (int32_t flags : {2, 0x12}) {
    // var0 == var1 reads the variable; with flag 16 it compares with 2000001.
    Begin(CommandBuilder()
              .Add(111, {1, kVar0, kVar1, flags})
              .Add(401, {1})
              .Nested([](CommandBuilder& in) { in.Add(kProbe); })
              .Add(499)
              .Build());
    RunFrames(1);
    EXPECT_EQ(Probes(), flags == 2 ? 1u : 0u) << flags;
  }
}

TEST_F(InterpreterRunTest, StringBranchComparesStoredTexts) {
  const int32_t s0 = 3000000;
  // "a", an internal text code of four bytes holding "XY", then "b".
  const std::string withCode = std::string("a\x01\x03XY", 5) + "b";
  struct Case {
    std::string left;
    uint32_t kind;
    const char* right;
    bool holds;
  };
  const std::string plain = "hello world";
  for (const Case& c : {Case{plain, 0, "hello world", true}, Case{plain, 0, "hello", false}, Case{plain, 1, "x", true},
                        Case{plain, 2, "o w", true}, Case{plain, 2, "xyz", false}, Case{plain, 3, "hell", true},
                        Case{plain, 3, "world", false}, Case{plain, 4, "hello world", false},
                        // An empty search text is never found.
                        Case{plain, 2, "", false}, Case{plain, 3, "", false}, Case{"", 2, "", false},
                        Case{plain, 0, "", false}, Case{"", 0, "", true},
                        // A short search text is not found inside a text code's bytes.
                        Case{withCode, 2, "XY", false}, Case{withCode, 2, "b", true}, Case{withCode, 3, "a", true}}) {
    SCOPED_TRACE(std::string(c.right) + " kind " + std::to_string(c.kind) + " in " + std::to_string(c.left.size()));
    SetStringVariable(s0, nullptr, c.left);
    int32_t word = static_cast<int32_t>((c.kind << 28) | static_cast<uint32_t>(s0 & 0xFFFFFF));
    Begin(CommandBuilder()
              .Add(112, {1, word}, {c.right})
              .Add(401, {1})
              .Nested([](CommandBuilder& in) { in.Add(kProbe); })
              .Add(499)
              .Build());
    RunFrames(1);
    EXPECT_EQ(Probes(), c.holds ? 1u : 0u);
  }
}

// The right-hand text of a string branch and the names of a jump and its
// labels are expanded in the event's context before they are compared.
TEST_F(InterpreterRunTest, StringBranchesAndLabelsCompareExpandedTexts) {
  SetVariable(2000005, 7);
  const int32_t s0 = 3000000;
  SetStringVariable(s0, nullptr, "event 7");
  in_.commonEvent = 7;
  const int32_t word = s0 & 0xFFFFFF;
  std::vector<EventCommand> list = CommandBuilder()
                                       .Add(112, {1, word}, {"event \\v[5]"})
                                       .Add(401, {1})
                                       .Nested([](CommandBuilder& in) { in.Add(kProbe); })
                                       .Add(499)
                                       .Add(213, {}, {"at \\v[5]"})
                                       .Add(104)
                                       .Add(212, {}, {"at 7"})
                                       .Add(105)
                                       .Build();
  list_ = list;
  in_.commandList = &list_;
  in_.line = 0;
  RunFrames(1);
  EXPECT_EQ(Probes(), 1u);                         // the branch held
  EXPECT_EQ(gGameRunState.choiceCloseRequest, 0);  // the jump found its label
  EXPECT_EQ(gGameRunState.messageCloseRequest, 1);
}

// Loops -------------------------------------------------------------------

TEST_F(InterpreterRunTest, CountedLoopRunsItsBodyCountTimes) {
  for (int32_t count : {3, 1, 0, -4}) {
    SCOPED_TRACE(count);
    Begin(CommandBuilder().Add(179, {count}).Nested([](CommandBuilder& in) { in.Add(kProbe); }).Add(498).Build());
    RunFrames(1);
    EXPECT_EQ(Probes(), static_cast<size_t>(count > 0 ? count : 0));
    EXPECT_FALSE(in_.InLoop());
  }
}

TEST_F(InterpreterRunTest, CountFromVariableAndNestedLoopsMultiply) {
  SetVariable(kVar0, 3);
  Begin(CommandBuilder()
            .Add(179, {kVar0})
            .Nested([](CommandBuilder& in) {
              in.Add(179, {2}).Nested([](CommandBuilder& in2) { in2.Add(kProbe); }).Add(498);
            })
            .Add(498)
            .Build());
  RunFrames(1);
  EXPECT_EQ(Probes(), 6u);
}

TEST_F(InterpreterRunTest, BreakLeavesEndlessLoopAndContinueSkipsTheRest) {
  // Endless loop broken in its first pass.
  Begin(CommandBuilder()
            .Add(170)
            .Nested([](CommandBuilder& in) { in.Add(kProbe).Add(171).Add(kProbe); })
            .Add(498)
            .Add(105)
            .Build());
  RunFrames(1);
  EXPECT_EQ(Probes(), 1u);
  EXPECT_EQ(gGameRunState.messageCloseRequest, 1);
  EXPECT_FALSE(in_.InLoop());

  // Counted loop of 3 with continue before the second probe: 3 passes, the
  // continue in the last pass ends the loop.
  Begin(CommandBuilder()
            .Add(179, {3})
            .Nested([](CommandBuilder& in) { in.Add(kProbe).Add(176).Add(kProbe); })
            .Add(498)
            .Build());
  RunFrames(1);
  EXPECT_EQ(Probes(), 3u);
  EXPECT_FALSE(in_.InLoop());
}

TEST_F(InterpreterRunTest, BreakOrContinueOutsideALoopDoNothing) {
  Begin(CommandBuilder().Add(171).Add(176).Add(498).Add(kProbe).Build());
  RunFrames(1);
  EXPECT_EQ(Probes(), 1u);
}

// Labels ------------------------------------------------------------------

TEST_F(InterpreterRunTest, ForwardJumpSkipsAndLeavesNestedLoops) {
  Begin(CommandBuilder()
            .Add(170)
            .Nested([](CommandBuilder& in) {
              in.Add(170).Nested([](CommandBuilder& in2) { in2.Add(213, {}, {"out"}).Add(kProbe); }).Add(498);
            })
            .Add(498)
            .Add(kProbe)
            .Add(212, {}, {"out"})
            .Add(105)
            .Build());
  RunFrames(1);
  EXPECT_EQ(Probes(), 0u);
  EXPECT_EQ(gGameRunState.messageCloseRequest, 1);
  EXPECT_FALSE(in_.InLoop());
  EXPECT_TRUE(in_.IsIdle());
}

TEST_F(InterpreterRunTest, LabelNamesAndBackwardJumps) {
  // A missing label does nothing; of two labels of one name the first in
  // list order wins.
  Begin(CommandBuilder()
            .Add(213, {}, {"missing"})
            .Add(213, {}, {"dup"})
            .Add(kProbe)
            .Add(212, {}, {"dup"})
            .Add(kProbe)
            .Add(212, {}, {"dup"})
            .Add(105)
            .Build());
  RunFrames(1);
  EXPECT_EQ(Probes(), 1u);
  EXPECT_EQ(gGameRunState.messageCloseRequest, 1);

  // Jump back into the body of an endless loop re-opens it; the break there
  // finds its loop end and leaves.
  Begin(CommandBuilder()
            .Add(170)
            .Nested([](CommandBuilder& in) { in.Add(212, {}, {"in"}).Add(kProbe).Add(171); })
            .Add(498)
            .Add(104)
            .Build());
  RunFrames(1);
  EXPECT_EQ(Probes(), 1u);
  EXPECT_FALSE(in_.InLoop());
}

TEST_F(InterpreterRunTest, BackwardJumpIntoALoopReopensIt) {
  struct Case {
    int32_t loopCode;
    int32_t expected;  // pass count pushed
  };
  for (const Case& c : {Case{170, Game_Interpreter::kEndlessLoopCount}, Case{179, 0}}) {
    std::vector<EventCommand> list = CommandBuilder()
                                         .Add(c.loopCode, {0})
                                         .Nested([](CommandBuilder& in) { in.Add(212, {}, {"in"}).Add(1002); })
                                         .Add(498)
                                         .Add(213, {}, {"in"})
                                         .Build();
    Begin(list);
    // Stand on the jump as if the loop had been left, then run it.
    in_.line = 4;
    in_.currentCommand = &list_[4];
    JumpToLabel(in_);
    ASSERT_EQ(in_.loopIndentStack.size(), 1u);
    EXPECT_EQ(in_.loopIndentStack.back(), 0);
    EXPECT_EQ(in_.loopCountStack.back(), c.expected);
    EXPECT_EQ(in_.line, 1);
    in_.PopLoop();
  }
}

TEST_F(InterpreterRunTest, BrokenStructureStaysInsideTheList) {
  // Loop ends without starts, a case start with no same-level command
  // after it, indents far outside the branch-state table.
  std::vector<EventCommand> list = {MakeCommand(498, {}, {}, 0),
                                    MakeCommand(213, {}, {"x"}, 0),
                                    MakeCommand(498, {}, {}, 3),
                                    MakeCommand(111, {1, 1, 2, 0x10}, {}, 100000),
                                    MakeCommand(111, {1, 1, 2, 0x10}, {}, -100000),
                                    MakeCommand(401, {5}, {}, 9),
                                    MakeCommand(kProbe, {}, {}, 10)};
  list.push_back(MakeCommand(-1, {}, {}, 0));
  Begin(list);
  RunFrames(1);
  EXPECT_EQ(Probes(), 0u);
  EXPECT_TRUE(in_.IsIdle());
}

// Event start -------------------------------------------------------------

TEST_F(InterpreterRunTest, AlwaysRunningCommonEventRunsEveryFrame) {
  ResizeCommonEvents(4);
  gCommonEvents[2].condition = 3;  // parallel always, whatever the condition
  gCommonEvents[2].conditionVariable = kVar0;
  gCommonEvents[2].conditionValue = 999;
  gCommonEvents[2].commands = CommandBuilder().Add(kProbe).Build();
  CommonEventRunner runner;
  runner.commonEvent = 2;
  CheckCommonEventTriggerOf(runner);
  ASSERT_EQ(runner.interpreters.size(), 1u);
  for (int32_t f = 0; f < 5; ++f) {
    gGameRunState.frameCommandCount = 0;
    Game_Interpreter& in = runner.interpreters.front();
    if (in.IsIdle()) {
      in.BeginCommands(&gCommonEvents[2].commands);
      in.commonEvent = 2;
    }
    RunInterpreterFrame(in);
  }
  EXPECT_EQ(Probes(), 5u);
}

TEST_F(InterpreterRunTest, ParallelCommonEventFollowsItsCondition) {
  ResizeCommonEvents(4);
  struct Case {
    int32_t comparison;
    int32_t value;
    bool runs;
  };
  // kind 6: (a AND 5) == 5
  for (const Case& c :
       {Case{6, 5, true}, Case{6, 7, true}, Case{6, 13, true}, Case{6, 15, true}, Case{6, 4, false}, Case{0, 6, true},
        Case{0, 5, false}, Case{5, 5, false}, Case{7, 5, false}, Case{15, 5, false}}) {
    SCOPED_TRACE(std::to_string(c.comparison) + "/" + std::to_string(c.value));
    gCommonEvents[1].condition = (c.comparison << 4) | 2;
    gCommonEvents[1].conditionVariable = kVar0;
    gCommonEvents[1].conditionValue = 5;
    SetVariable(kVar0, c.value);
    CommonEventRunner runner;
    runner.commonEvent = 1;
    CheckCommonEventTriggerOf(runner);
    EXPECT_EQ(runner.interpreters.size(), c.runs ? 1u : 0u);
    // The condition stops holding: the interpreter goes.
    SetVariable(kVar0, c.comparison == 6 ? 0 : (c.comparison == 5 ? 6 : -100));
    CheckCommonEventTriggerOf(runner);
    EXPECT_TRUE(runner.interpreters.empty() || c.comparison == 5);
  }
}

TEST_F(InterpreterRunTest, ReservedCommonEventStartsOnceAndUnknownNumbersAreDropped) {
  ResizeCommonEvents(4);
  gCommonEvents[3].commands = CommandBuilder().Add(kProbe).Build();
  Game_Interpreter main;
  main.Start(1);
  gGameRunState.reservedCommonEvent = 3;
  gGameRunState.frameCommandCount = 0;
  RunInterpreterFrame(main);
  EXPECT_EQ(Probes(), 1u);
  EXPECT_EQ(gGameRunState.reservedCommonEvent, -1);
  gGameRunState.frameCommandCount = 0;
  RunInterpreterFrame(main);
  EXPECT_EQ(Probes(), 0u);

  gGameRunState.reservedCommonEvent = 4000;
  gGameRunState.frameCommandCount = 0;
  RunInterpreterFrame(main);
  EXPECT_EQ(gGameRunState.reservedCommonEvent, -1);
  EXPECT_TRUE(main.IsIdle());
  EXPECT_EQ(Probes(), 0u);
}

}  // namespace

namespace {

TEST_F(InterpreterRunTest, CharacterByNumberNamesPlayerFollowersAndNothingElse) {
  gPlayer.followers.resize(5);
  EXPECT_EQ(CharacterByNumber(in_, -2), &gPlayer);
  for (int32_t n = -7; n <= -3; ++n) {
    EXPECT_EQ(CharacterByNumber(in_, n), &gPlayer.followers[static_cast<size_t>(-n - 3)]) << n;
  }
  EXPECT_EQ(CharacterByNumber(in_, -8), nullptr);
  EXPECT_EQ(CharacterByNumber(in_, INT32_MIN), nullptr);
  in_.mapEvent = -1;
  EXPECT_EQ(CharacterByNumber(in_, -1), nullptr);
  EXPECT_EQ(CharacterByNumber(in_, 12345), nullptr);  // no such map event
}

TEST_F(InterpreterRunTest, MoveWaitsHoldUntilTheForcedRouteEnds) {
  gPlayer.forcedRoute = 1;
  Begin(CommandBuilder().Add(202).Add(kProbe).Build());
  RunFrames(2);
  EXPECT_EQ(Probes(), 0u);
  gPlayer.forcedRoute = 0;
  RunFrames(1);
  EXPECT_EQ(Probes(), 1u);
}

}  // namespace

namespace {

class EventStartTest : public InterpreterRunTest {
 protected:
  void SetUp() override {
    InterpreterRunTest::SetUp();
    savedMapEvents_ = gMap.events;
    savedMapId_ = gMap.mapId;
  }
  void TearDown() override {
    gMap.events = savedMapEvents_;
    gMap.mapId = savedMapId_;
    InterpreterRunTest::TearDown();
  }
  // A map event whose page runs `code` and then waits two frames, so that
  // the next event starts in a later frame.
  static Game_Event MakeEvent(int32_t id, int32_t code) {
    std::vector<EventCommand> commands = CommandBuilder().Add(code).Add(180, {2}).Build();
    Game_Event event(1, MakeTestEvent(id, "ev", 0, 0, {MakeTestPage(0, 0, commands)}));
    event.id = id;
    event.startRequest = 1;
    return event;
  }
  void MainFrame(Game_Interpreter& main) {
    gGameRunState.frameCommandCount = 0;
    gMap.refreshEventsRequest = 0;
    RunInterpreterFrame(main);
  }
  std::vector<Game_Event> savedMapEvents_;
  int32_t savedMapId_ = -1;
};

TEST_F(EventStartTest, ReservedCommonEventFirstThenMapEventsInListOrderSkippingErased) {
  ResizeCommonEvents(4);
  gCommonEvents[1].commands = CommandBuilder().Add(kProbe).Build();
  gMap.mapId = -1;  // no page refresh: the events keep the pages set here
  gMap.events.clear();
  gMap.events.push_back(MakeEvent(4, 104));
  gMap.events.back().erased = 1;
  gMap.events.push_back(MakeEvent(5, 105));
  gMap.events.push_back(MakeEvent(6, 230));
  Game_Interpreter main;
  main.Start(1);
  gGameRunState.reservedCommonEvent = 1;

  // The reserved common event ends at once, so the same frame's idle main
  // interpreter goes on to the first startable map event after it.
  MainFrame(main);
  EXPECT_EQ(Probes(), 1u);
  EXPECT_EQ(gGameRunState.messageCloseRequest, 1);
  EXPECT_EQ(gGameSystem.moveDuringEvents, 0);
  EXPECT_EQ(gGameRunState.choiceCloseRequest, 0);  // erased: skipped
  EXPECT_EQ(gMap.events[0].startRequest, 1);
  EXPECT_EQ(gMap.events[1].startRequest, 0);
  for (int32_t f = 0; f < 3; ++f) MainFrame(main);
  EXPECT_EQ(gGameSystem.moveDuringEvents, 1);
  EXPECT_EQ(gGameRunState.choiceCloseRequest, 0);
}

}  // namespace

namespace {

TEST_F(EventStartTest, AutoStartCommonEventReadsItsOwnSelfVariable) {
  gMap.mapId = -1;
  gMap.events.clear();
  gCommonEvents[3].condition = (2 << 4) | 1;  // auto-start when equal
  gCommonEvents[3].conditionVariable = 1600010;
  gCommonEvents[3].conditionValue = 4;
  gCommonEvents[3].commands = CommandBuilder().Add(kProbe).Add(180, {5}).Build();
  Game_Interpreter main;
  main.Start(1);
  MainFrame(main);
  EXPECT_EQ(Probes(), 0u);
  SetVariable(15000310, 4);
  MainFrame(main);
  EXPECT_EQ(Probes(), 1u);
  EXPECT_EQ(main.commonEvent, 3);
}

}  // namespace
