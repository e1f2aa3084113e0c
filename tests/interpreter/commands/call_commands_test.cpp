// Event calls run through the interpreter frame by frame: arguments,
// return values, relative and by-name calls, the depth limit, map-event
// pages and ".common" files. Code 141 serves as a probe: every run of it
// adds one error report.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "catalogue/message_catalogue.h"
#include "data/common_event.h"
#include "interpreter/interpreter_run.h"
#include "state/game_interpreter.h"
#include "state/game_variables.h"
#include "state/random_source.h"
#include "state/variables_fixture.h"
#include "support/command_builder.h"
#include "support/common_event_writer.h"
#include "support/world_game.h"
#include "world/game_map.h"
#include "presentation/text_escapes.h"

namespace {

constexpr int32_t kProbe = 141;
constexpr int32_t kVar0 = 2000000;
constexpr int32_t kStr0 = 3000000;
constexpr int32_t kStr1 = 3000001;
constexpr int32_t kWantsReturn = 1 << 24;
constexpr const char* kTooDeep =
    "【エラー】コモンイベント呼び出しが500階層を超えたため、以下のイベントは呼び出されませんでした。";
constexpr const char* kTooDeepByName = "コモン挿入：500階層以上呼び出そうとしています！処理を見直してください。";

int32_t Self(int32_t commonEvent, int32_t slot) { return 15000000 + commonEvent * 100 + slot; }

// Option word: n number arguments, s string arguments, literal-string bits.
int32_t Option(int32_t n, int32_t s, int32_t literalBits = 0, bool ret = false) {
  return n | (s << 4) | (literalBits << 12) | (ret ? kWantsReturn : 0);
}

class CallCommandsTest : public VariablesTest {
 protected:
  void SetUp() override {
    VariablesTest::SetUp();
    gFrameSpeed = 1;
    savedMap_ = gMap;
    savedNames_ = gCommonEventNameIndex;
    savedImports_ = gImportedCommonEventIndex;
    gCommonEventNameIndex.clear();
    gImportedCommonEventIndex.clear();
    gMap.mapId = -1;
    gMap.mapData = MakeTestMap(5, 5, {});
    gMap.events.clear();
    UseCommonEvents(12);
  }
  void TearDown() override {
    in_ = Game_Interpreter();
    gMap = savedMap_;
    gCommonEventNameIndex = savedNames_;
    gImportedCommonEventIndex = savedImports_;
    VariablesTest::TearDown();
  }

  void UseCommonEvents(size_t count) {
    ResizeCommonEvents(count);
    RebuildGameVariables();
  }

  // Runs `list` from the start in the test's interpreter, as common event
  // `commonEvent` of the main interpreter's chain.
  void Begin(const std::vector<EventCommand>& list, int32_t commonEvent = 0) {
    list_ = list;
    in_ = Game_Interpreter();
    in_.isMainInterpreter = 1;
    in_.commonEvent = commonEvent;
    in_.BeginCommands(&list_);
  }
  void RunFrames(int32_t frames) {
    for (int32_t f = 0; f < frames; ++f) {
      gGameRunState.frameCommandCount = 0;
      RunInterpreterFrame(in_);
    }
  }
  // Runs one call command alone and leaves the child in place (no frame).
  Game_Interpreter* CallOnly(int32_t code, std::vector<int32_t> args, std::vector<std::string> strings = {}) {
    command_ = MakeCommand(code, std::move(args), std::move(strings));
    in_.currentCommand = &command_;
    if (code == 210) CallEvent(in_);
    if (code == 300) LoadCommonFile(in_);
    return in_.childInterpreters.empty() ? nullptr : &in_.childInterpreters.front();
  }

  std::vector<EventCommand> list_;
  EventCommand command_;
  Game_Interpreter in_;
  Game_Map savedMap_;
  std::map<std::string, int32_t> savedNames_, savedImports_;
};

// Calls with arguments and returns -------------------------------------

TEST_F(CallCommandsTest, ArgumentsReachTheCalleeAndTheReturnValueTheCaller) {
  struct Case {
    const char* name;
    int32_t returnSlot;
    int32_t target;       // as the caller writes it
    int32_t storedAt;     // absolute ID that receives the value
    bool stringResult;
  };
  const Case cases[] = {
      {"number into a variable", 3, kVar0 + 4, kVar0 + 4, false},
      {"string into a string variable", 7, kStr1, kStr1, true},
      {"number into the caller's own self variable", 12, 1600020, Self(2, 20), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    gCommonEvents[5].returnSlot = c.returnSlot;
    // The callee waits a frame, so the value it leaves is read once it ends.
    gCommonEvents[5].commands = CommandBuilder().Add(kProbe).Add(180, {1}).Build();
    SetVariable(kVar0, 41);
    SetStringVariable(kStr0, nullptr, "from a variable");
    // Two numbers (a literal and a variable), one string from a variable;
    // the return target follows all arguments.
    Begin(CommandBuilder().Add(210, {500005, Option(2, 1, 0, true), -9, kVar0, kStr0, c.target}).Add(kProbe).Build(),
          2);
    RunFrames(1);
    EXPECT_EQ(TakeReports().size(), 1u);  // the callee's probe, not the caller's
    EXPECT_EQ(GetVariable(Self(5, 0)), -9);
    EXPECT_EQ(GetVariable(Self(5, 1)), 41);
    EXPECT_EQ(GetStringVariable(Self(5, 5)), "from a variable");
    ASSERT_EQ(in_.childInterpreters.size(), 1u);
    EXPECT_EQ(in_.childInterpreters.front().callDepth, 1);
    EXPECT_EQ(in_.lastCalledCommonEvent, 5);

    if (c.stringResult) {
      SetStringVariable(Self(5, c.returnSlot), nullptr, "result");
    } else {
      SetVariable(Self(5, c.returnSlot), 777);
    }
    RunFrames(2);
    EXPECT_TRUE(in_.childInterpreters.empty());
    EXPECT_EQ(TakeReports().size(), 1u);  // the caller goes on after the return
    if (c.stringResult) {
      EXPECT_EQ(GetStringVariable(c.storedAt), "result");
    } else {
      EXPECT_EQ(GetVariable(c.storedAt), 777);
    }
    EXPECT_EQ(in_.returnTarget, 0);
  }
}

TEST_F(CallCommandsTest, LiteralStringArgumentsAreExpandedAndTheNinthComesFromAVariable) {
  SetStringVariable(kStr0, nullptr, "variable \\cself[0]");
  // String 1 literal (bit 12), string 2 from a variable (bit 13 clear):
  // args[3] is string 1's unused slot, string 2's variable is at args[4].
  Begin({}, 3);
  SetVariable(15000300, 5);  // the caller's (common event 3's) self variable 0
  CallOnly(210, {500006, Option(0, 2, 0x1), 0, kStr0}, {"", "literal \\cself[0]"});
  EXPECT_EQ(GetStringVariable(Self(6, 5)), "literal 5");
  EXPECT_EQ(GetStringVariable(Self(6, 6)), "variable \\cself[0]");
}

TEST_F(CallCommandsTest, AReturnIntoAMapSelfVariableWithoutAMapEventIsReportedAndDropped) {
  gCommonEvents[5].returnSlot = 2;
  Begin({}, 1);
  in_.mapEvent = -1;
  Game_Interpreter* child = CallOnly(210, {500005, Option(0, 0, 0, true), 1100003});
  ASSERT_NE(child, nullptr);  // the call itself still happens
  EXPECT_EQ(in_.returnTarget, 0);
  std::vector<ReportTexts> reports = TakeReports();
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_NE(reports[0][0].find("=> 1100003"), std::string::npos);

  // Without the return bit, or with a callee that returns nothing, no
  // return is arranged at all.
  Begin({}, 1);
  CallOnly(210, {500005, Option(0, 0), kVar0});
  EXPECT_EQ(in_.returnTarget, 0);
  gCommonEvents[5].returnSlot = -1;
  Begin({}, 1);
  CallOnly(210, {500005, Option(0, 0, 0, true), kVar0});
  EXPECT_EQ(in_.returnTarget, 0);
}

// Relative, missing and by-name calls -----------------------------------

TEST_F(CallCommandsTest, RelativeNumbersCountFromTheRunningCommonEventAndAreClamped) {
  struct Case {
    int32_t caller;
    int32_t operand;
    int32_t called;
  };
  for (const Case& c : {Case{10, 600099, 9}, Case{10, 600100, 10}, Case{11, 600300, 11}, Case{2, 600000, 0},
                        Case{4, 500003, 3}}) {
    SCOPED_TRACE(c.operand);
    Begin({}, c.caller);
    Game_Interpreter* child = CallOnly(210, {c.operand, 0});
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(child->commonEvent, c.called);
    EXPECT_EQ(child->commandList, &gCommonEvents[static_cast<size_t>(c.called)].commands);
  }
}

TEST_F(CallCommandsTest, MissingEventsAreReportedInTestPlayOnlyAndNothingIsCalled) {
  for (int32_t testPlay : {0, 1}) {
    gTestPlay = testPlay;
    Begin({}, 0);
    EXPECT_EQ(CallOnly(210, {500012, 0}), nullptr);  // 12 common events: 0..11
    EXPECT_EQ(CallOnly(210, {77, 0}), nullptr);      // no map event 77
    std::vector<ReportTexts> reports = TakeReports();
    ASSERT_EQ(reports.size(), testPlay ? 2u : 0u);
    if (testPlay) {
      EXPECT_NE(reports[0][1].find("12"), std::string::npos);
      EXPECT_NE(reports[1][1].find("77"), std::string::npos);
    }
  }
}

TEST_F(CallCommandsTest, ByNameCallsTheIndexedEventAndIgnoresUnknownNames) {
  gCommonEventNameIndex["Heal"] = 7;
  gCommonEvents[7].commands = CommandBuilder().Add(kProbe).Build();
  Begin(CommandBuilder().Add(300, {0, Option(1, 0), 55}, {"Heal"}).Add(300, {0, 0}, {"Nobody"}).Build(), 0);
  RunFrames(1);
  EXPECT_EQ(TakeReports().size(), 1u);
  EXPECT_EQ(GetVariable(Self(7, 0)), 55);
  EXPECT_TRUE(in_.IsIdle());
}

// Depth ---------------------------------------------------------------

TEST_F(CallCommandsTest, CallsFromDepth501AreRefusedAndReported) {
  struct Case {
    const char* name;
    int32_t code;
    std::vector<int32_t> args;
    std::vector<std::string> strings;
    const char* message;  // the catalogue key of the report's first text
  };
  gCommonEventNameIndex["Deep"] = 4;
  gMap.mapData = MakeTestMap(5, 5, {MakeTestEvent(3, "ev", 1, 1, {MakeTestPage(0)})});
  const Case cases[] = {
      {"common event", 210, {500004, 0}, {}, kTooDeep},
      {"map event", 210, {3, 0}, {}, kTooDeep},
      {"common event by name", 300, {0, 0}, {"Deep"}, kTooDeepByName},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Begin({}, 1);
    in_.callDepth = 500;
    ASSERT_NE(CallOnly(c.code, c.args, c.strings), nullptr);
    EXPECT_EQ(in_.childInterpreters.front().callDepth, 501);
    EXPECT_TRUE(TakeReports().empty());

    Begin({}, 1);
    in_.callDepth = 501;
    EXPECT_EQ(CallOnly(c.code, c.args, c.strings), nullptr);
    std::vector<ReportTexts> reports = TakeReports();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0][0], GetMessageText(c.message));
  }
}

TEST_F(CallCommandsTest, AnEventThatCallsItselfStopsAtTheLimitWithOneReportAndUnwinds) {
  gCommonEvents[2].commands = CommandBuilder().Add(210, {600100, 0}).Build();
  Begin(CommandBuilder().Add(210, {500002, 0}).Add(kProbe).Build(), 0);
  RunFrames(1);
  std::vector<ReportTexts> reports = TakeReports();
  // The refusal at depth 501, then the outermost caller's probe once the
  // 501 nested runs have ended in the same frame.
  ASSERT_EQ(reports.size(), 2u);
  EXPECT_EQ(reports[0][0], GetMessageText(kTooDeep));
  EXPECT_TRUE(in_.IsIdle());
  EXPECT_TRUE(in_.childInterpreters.empty());
}

// Map-event calls -------------------------------------------------------

class MapEventCallTest : public CallCommandsTest {
 protected:
  void SetUp() override {
    CallCommandsTest::SetUp();
    std::vector<EventPage> pages = {MakeTestPage(0, 0, CommandBuilder().Add(kProbe).Build()),
                                    MakeTestPage(0, 0, CommandBuilder().Add(kProbe).Add(kProbe).Build())};
    gMap.mapData = MakeTestMap(5, 5, {MakeTestEvent(4, "caller", 1, 1, pages), MakeTestEvent(9, "other", 2, 2, pages)});
    gMap.events.clear();
    for (const MapEvent& ev : gMap.mapData.events) gMap.events.emplace_back(gMap.mapId, ev);
  }
};

TEST_F(MapEventCallTest, PagesByNumberByActivePageAndThisEvent) {
  struct Case {
    int32_t event;
    int32_t page;
    size_t probes;
    int32_t runsFor;  // the child's mapEvent
  };
  gMap.events[1].commands = CommandBuilder().Add(kProbe).Add(kProbe).Add(kProbe).Build();  // its active page
  for (const Case& c : {Case{9, 0, 1, 9}, Case{9, 1, 2, 9}, Case{9, -1, 3, 9}, Case{-1, 1, 2, 4}}) {
    SCOPED_TRACE(std::to_string(c.event) + "/" + std::to_string(c.page));
    Begin(CommandBuilder().Add(210, {c.event, c.page}).Build(), -1);
    in_.mapEvent = 4;
    Game_Interpreter* child = CallOnly(210, {c.event, c.page});
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(child->mapEvent, c.runsFor);
    EXPECT_EQ(child->commonEvent, -1);
    EXPECT_EQ(child->isMainInterpreter, 0);
    in_.line = 1;  // the call is done; let the frame run the child alone
    in_.commandList = &list_;
    RunFrames(1);
    EXPECT_EQ(TakeReports().size(), c.probes);
  }
}

TEST_F(MapEventCallTest, AnActivePageWithoutCommandsEndsAtOnce) {
  gMap.events[1].commands.clear();
  Begin({}, -1);
  Game_Interpreter* child = CallOnly(210, {9, -1});
  ASSERT_NE(child, nullptr);
  RunFrames(1);
  EXPECT_TRUE(in_.childInterpreters.empty());
  EXPECT_TRUE(TakeReports().empty());
}

TEST_F(MapEventCallTest, ARandomPageOperandIsReadOnceSoItNeverNamesAMissingPage) {
  gTestPlay = 1;
  NextRandom(2, 12345);  // a seed, so that the draws vary
  size_t calls = 0;
  size_t refusals = 0;
  for (int32_t trial = 0; trial < 60; ++trial) {
    Begin({}, -1);
    // A random page 0..3 of an event with two pages.
    if (Game_Interpreter* child = CallOnly(210, {9, 8000003})) {
      const size_t size = child->commandCopy.size();  // page 0: 1 + end, page 1: 2 + end
      EXPECT_TRUE(size == 2 || size == 3) << size;
      ++calls;
    } else {
      ++refusals;
    }
    // A refusal names the page it refused, and that page does not exist.
    for (const ReportTexts& report : TakeReports()) {
      const bool namesMissingPage = report[1].find("ページ3") != std::string::npos ||
                                    report[1].find("ページ4") != std::string::npos ||
                                    report[1].find("Pagev3") != std::string::npos ||
                                    report[1].find("Pagev4") != std::string::npos;
      EXPECT_TRUE(namesMissingPage) << report[1];
    }
  }
  EXPECT_GT(calls, 0u);
  EXPECT_GT(refusals, 0u);
}

// ".common" files -----------------------------------------------------

class CommonFileTest : public CallCommandsTest {
 protected:
  void WriteExport(const std::string& file, const std::vector<std::string>& names) {
    std::vector<CommonEvent> events(names.size());
    for (size_t i = 0; i < names.size(); ++i) {
      events[i].name = names[i];
      events[i].commands = CommandBuilder().Add(kProbe).Commands();
    }
    folder_.Write(file, BuildCommonExport(events));
  }
};

TEST_F(CommonFileTest, ImportedTwiceUnderAnySpellingLoadsOnceAndCallsTheSameEvent) {
  WriteExport("Extra/More.common", {"First", "Second"});
  Begin({}, 0);
  Game_Interpreter* child = CallOnly(300, {0, Option(1, 0), 31}, {"Extra/More.common"});
  ASSERT_NE(child, nullptr);
  EXPECT_EQ(child->commonEvent, 12);
  EXPECT_EQ(gCommonEvents.size(), 14u);
  EXPECT_EQ(GetVariable(Self(12, 0)), 31);  // the added events have self variables
  EXPECT_EQ(gCommonEventNameIndex.at("Second"), 13);

  for (const char* spelling : {"Extra/More.common", "extra\\MORE.common"}) {
    SCOPED_TRACE(spelling);
    Begin({}, 0);
    child = CallOnly(300, {0, 0}, {spelling});
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(child->commonEvent, 12);
    EXPECT_EQ(gCommonEvents.size(), 14u);
  }
  // Its events are called by name as well.
  Begin({}, 0);
  child = CallOnly(300, {0, 0}, {"Second"});
  ASSERT_NE(child, nullptr);
  EXPECT_EQ(child->commonEvent, 13);
}

TEST_F(CommonFileTest, ParallelInterpretersMayNotImportAndBadFilesCallNothing) {
  WriteExport("More.common", {"First"});
  folder_.Write("Junk.common", std::string("not an export file"));
  Begin({}, 0);
  in_.isMainInterpreter = 0;
  EXPECT_EQ(CallOnly(300, {0, 0}, {"More.common"}), nullptr);
  std::vector<ReportTexts> reports = TakeReports();
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0][0], GetMessageText("【エラー】並列イベント中では.commonファイルの読み込みはできません。"));
  EXPECT_EQ(gCommonEvents.size(), 12u);

  Begin({}, 0);
  for (const char* name : {"Missing.common", "Junk.common"}) {
    EXPECT_EQ(CallOnly(300, {0, 0}, {name}), nullptr) << name;
  }
  EXPECT_EQ(gCommonEvents.size(), 12u);
  EXPECT_TRUE(gImportedCommonEventIndex.empty());
}

}  // namespace
