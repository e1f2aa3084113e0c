// Event calls run through the interpreter frame by frame: arguments,
// return values, relative and by-name calls, the depth limit, map-event
// pages and ".common" files. Code 141 serves as a probe: every run of it
// adds one error report.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <utility>
#include <vector>

#include "catalogue/message_catalogue.h"
#include "data/game_data/common_event.h"
#include "interpreter/event_text.h"
#include "interpreter/interpreter_run.h"
#include "presentation/text_escapes.h"
#include "state/game_interpreter.h"
#include "state/game_variables.h"
#include "state/random_source.h"
#include "state/variables_fixture.h"
#include "support/command_builder.h"
#include "support/world_game.h"
#include "support/writers/common_event_writer.h"
#include "world/game_map.h"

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
    int32_t target;    // as the caller writes it
    int32_t storedAt;  // absolute ID that receives the value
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
  for (const Case& c :
       {Case{10, 600099, 9}, Case{10, 600100, 10}, Case{11, 600300, 11}, Case{2, 600000, 0}, Case{4, 500003, 3}}) {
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

TEST_F(CallCommandsTest, ACallersPassResumesOnlyWhileTheGameRunsAndTheLastPassNamesItsEvent) {
  // A chain of nested calls, each event calling the next, at depths that
  // the frame runs in one loop and deeper ones it runs by recursion.
  UseCommonEvents(50);
  const int32_t target = kVar0 + 7;
  const int32_t savedState = gGameRunState.mainState;
  const int32_t savedReason = gResetReason;
  for (const int32_t depth : {1, 2, 3, 31, 32, 33, 34, 40}) {
    SCOPED_TRACE(depth);
    auto chain = [&](const std::vector<EventCommand>& innermost) {
      for (int32_t e = 1; e < depth; ++e) {
        gCommonEvents[static_cast<size_t>(e)].commands =
            CommandBuilder().Add(210, {500000 + e + 1, Option(0, 0, 0, true), target}).Build();
      }
      gCommonEvents[static_cast<size_t>(depth)].commands = innermost;
      gCommonEvents[static_cast<size_t>(depth)].returnSlot = 0;
      SetVariable(Self(depth, 0), 55);
      SetVariable(target, -1);
      Begin(CommandBuilder().Add(210, {500001, Option(0, 0, 0, true), target}).Build(), 0);
    };
    auto innermostCaller = [&]() -> Game_Interpreter& {
      Game_Interpreter* caller = &in_;
      for (int32_t level = 1; level < depth; ++level) caller = &caller->childInterpreters.front();
      return *caller;
    };

    // The innermost callee waits: on the next frame every caller's pass
    // runs down to it, and the last pass, the waiting one, names it.
    chain(CommandBuilder().Add(180, {3}).Add(kProbe).Build());
    RunFrames(1);
    PublishEventLocation(EventLocation{-5, -5, -5});
    RunFrames(1);
    const EventLocation location = GetEventLocation();
    EXPECT_EQ(location.commonEvent, depth);
    EXPECT_EQ(location.line, 1);
    EXPECT_EQ(innermostCaller().childInterpreters.size(), 1u);
    EXPECT_TRUE(TakeReports().empty());

    // The innermost callee returns to the title: its caller stops there,
    // keeping the ended child and taking no return value.
    chain(CommandBuilder().Add(174).Build());
    RunFrames(1);
    EXPECT_EQ(gGameRunState.mainState, 0);
    ASSERT_EQ(innermostCaller().childInterpreters.size(), 1u);
    EXPECT_TRUE(innermostCaller().childInterpreters.front().IsIdle());
    EXPECT_EQ(GetVariable(target), -1);
    gGameRunState.mainState = savedState;
    gResetReason = savedReason;
  }
}

// The pass after an event's end ------------------------------------------
//
// Once an event ends, its interpreter's next pass in the frame only counts
// itself and returns, unless something waits or it is the main interpreter
// at depth 0, which looks for the next event. The cap may fall on any pass.

constexpr int32_t kFrameCap = 5000000;

struct FrameOutcome {
  int32_t count = 0;
  std::vector<ReportTexts> reports;
  int32_t line = 0;
  int32_t waitFrames = 0;
  size_t children = 0;
};

TEST_F(CallCommandsTest, AnEndedEventsLastPassCountsAsTheMainInterpretersGeneralPass) {
  // The main interpreter at depth 0 always takes the general pass (it looks
  // for a next event, and here finds none); any other interpreter may skip
  // it. Both must count, report and pause alike wherever the cap falls.
  const std::vector<EventCommand> list = CommandBuilder().Add(kProbe).Add(kProbe).Build();
  auto run = [&](uint8_t isMain, int32_t start) {
    Begin(list, 1);
    in_.isMainInterpreter = isMain;
    gGameRunState.frameCommandCount = start;
    RunInterpreterFrame(in_);
    return FrameOutcome{gGameRunState.frameCommandCount, TakeReports(), in_.line, in_.waitFrames,
                        in_.childInterpreters.size()};
  };
  int32_t capped = 0;
  for (int32_t start = kFrameCap - 8; start <= kFrameCap + 1; ++start) {
    SCOPED_TRACE(start);
    const FrameOutcome general = run(1, start);
    const FrameOutcome other = run(0, start);
    EXPECT_EQ(other.count, general.count);
    EXPECT_EQ(other.reports, general.reports);
    EXPECT_EQ(other.line, general.line);
    EXPECT_EQ(other.waitFrames, general.waitFrames);
    EXPECT_EQ(other.children, general.children);
    capped += general.waitFrames > 0 ? 1 : 0;
  }
  EXPECT_GT(capped, 3);  // the cap fell on the last pass, and earlier
}

TEST_F(CallCommandsTest, TheCapFallsOnTheSameCommandOfNestedCallsWhereverItComes) {
  // Common event 1 calls 2 and probes; 2 probes, calls 3 and probes; 3
  // probes. For each start of the count, the frame's outcome: the count it
  // ends with, the reports (probes and the cap's report, in order), the
  // caller's line, pause and children. The cap pauses the interpreter whose
  // pass passes it; a callee paused on its last pass still returns.
  gCommonEvents[1].commands = CommandBuilder().Add(210, {500002, 0}).Add(kProbe).Build();
  gCommonEvents[2].commands = CommandBuilder().Add(kProbe).Add(210, {500003, 0}).Add(kProbe).Build();
  gCommonEvents[3].commands = CommandBuilder().Add(kProbe).Build();
  const std::vector<EventCommand> list = CommandBuilder().Add(210, {500001, 0}).Add(kProbe).Build();
  const std::string probe =
      GetMessageText("【合成音声】＜エラー＞ VARN RPGエディターVer2.00より、合成音声機能は使用できなくなりました。");
  auto run = [&](int32_t start) {
    Begin(list, 0);
    in_.isMainInterpreter = 0;
    gGameRunState.frameCommandCount = start;
    RunInterpreterFrame(in_);
    FrameOutcome outcome{gGameRunState.frameCommandCount, TakeReports(), in_.line, in_.waitFrames,
                         in_.childInterpreters.size()};
    std::string trace;
    for (const ReportTexts& report : outcome.reports) trace += report[0] == probe ? 'p' : 'C';
    return std::make_pair(outcome, trace);
  };
  struct Case {
    int32_t room;  // the count starts this far below the cap
    const char* reports;
    int32_t count;  // what the frame counted, or after the cap's report the count it restarted
    int32_t line;
    int32_t waitFrames;
    size_t children;
  };
  // A frame without the cap counts 16 passes and commands; with it, the
  // paused interpreter (the caller, or a callee still holding the caller)
  // ends the frame at once after the report.
  const Case cases[] = {
      {1000, "ppppp", 16, 0, 0, 0}, {0, "C", 0, 0, 2, 0},       {1, "C", 0, 0, 2, 0},       {2, "C", 0, 1, 0, 1},
      {3, "C", 0, 1, 0, 1},         {4, "C", 0, 1, 0, 1},       {5, "C", 0, 1, 0, 1},       {6, "pC", 0, 1, 0, 1},
      {7, "pC", 0, 1, 0, 1},        {8, "pC", 0, 1, 0, 1},      {9, "ppC", 0, 1, 0, 1},     {10, "ppC", 0, 1, 0, 1},
      {11, "pppC", 0, 1, 0, 1},     {12, "pppC", 0, 1, 0, 1},   {13, "ppppC", 0, 1, 0, 1},  {14, "ppppC", 0, 1, 2, 0},
      {15, "pppppC", 0, 2, 2, 0},   {16, "ppppp", 16, 0, 0, 0}, {17, "ppppp", 16, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.room);
    const int32_t start = kFrameCap - c.room;
    const auto [outcome, trace] = run(start);
    const bool capped = trace.find('C') != std::string::npos;
    const int32_t count = capped ? outcome.count : outcome.count - start;
    EXPECT_EQ(trace, c.reports);
    EXPECT_EQ(count, c.count);
    EXPECT_EQ(outcome.line, c.line);
    EXPECT_EQ(outcome.waitFrames, c.waitFrames);
    EXPECT_EQ(outcome.children, c.children);
  }
}

// Calls against their general form ---------------------------------------
//
// A call stores its arguments straight into the callee's self-variable
// cells and reads the return value straight from the callee's cell. The
// general form reads each argument by the caller's operand rules with
// GetVariable / GetStringVariable, stores it with SetVariable /
// SetStringVariable, and returns through GetVariable / GetStringVariable.
// Generated calls over every kind of operand (literals, normal and string
// variables, the caller's own and other events' self variables, the
// callee's own cells, missing cells, number slots given strings and the
// reverse, IDs that report) must leave the same store, map override and
// reports both ways.

int32_t Pick(std::mt19937& random, std::initializer_list<int32_t> items) {
  return items.begin()[std::uniform_int_distribution<size_t>(0, items.size() - 1)(random)];
}

class CallDifferentialTest : public CallCommandsTest {
 protected:
  static constexpr int32_t kEvents = 8;

  struct Outcome {
    std::vector<std::vector<int32_t>> variableSets;
    std::vector<std::string> stringVariables;
    std::vector<std::vector<int32_t>> selfNumbers;
    std::vector<std::vector<std::string>> selfStrings;
    int32_t mapOverride = 0;
    std::vector<ReportTexts> reports;
    bool operator==(const Outcome&) const = default;
  };

  Outcome Snapshot() {
    return {gGameVariables.variableSets,      gGameVariables.stringVariables, gGameVariables.commonSelfNumbers,
            gGameVariables.commonSelfStrings, gGameVariables.mapOverride,     TakeReports()};
  }

  // One call run by the dispatcher, then by the general form from the same
  // variables: what each left.
  std::pair<Outcome, Outcome> CallBothWays(const std::vector<int32_t>& args, const std::vector<std::string>& texts,
                                           int32_t callerEvent, int32_t n) {
    const Game_Variables start = gGameVariables;
    TakeReports();
    Begin(CommandBuilder().Add(210, args, texts).Build(), callerEvent);
    RunFrames(1);
    EXPECT_TRUE(in_.childInterpreters.empty());
    Outcome call = Snapshot();
    gGameVariables = start;
    GeneralCall(MakeCommand(210, args, texts), callerEvent, in_.mapId, n);
    return {std::move(call), Snapshot()};
  }

  static void ExpectSameOutcome(const Outcome& call, const Outcome& general) {
    EXPECT_EQ(call.variableSets, general.variableSets);
    EXPECT_EQ(call.stringVariables, general.stringVariables);
    EXPECT_EQ(call.selfNumbers, general.selfNumbers);
    EXPECT_EQ(call.selfStrings, general.selfStrings);
    EXPECT_EQ(call.mapOverride, general.mapOverride);
    EXPECT_EQ(call.reports, general.reports);
  }

  // The general form of one call from `caller` (common event `callerEvent`,
  // map `mapId`) to common event `n`, including its return.
  void GeneralCall(const EventCommand& command, int32_t callerEvent, int32_t mapId, int32_t n) {
    Game_Interpreter caller;
    caller.commonEvent = callerEvent;
    caller.mapId = mapId;
    caller.currentCommand = &command;
    // Reports name the running interpreter: the caller for the arguments,
    // the ended callee for the return.
    gGameRunState.currentInterpreter = &caller;
    auto applyOverride = [&] {
      if (gDataVersion < 317) gGameVariables.mapOverride = mapId;
    };
    auto resolved = [&](int32_t v) { return v >= 1600000 && v <= 1699999 ? Self(callerEvent, v % 100) : v; };
    auto readNumber = [&](int32_t v) {
      if (v < 1000000) return v;
      applyOverride();
      return GetVariable(resolved(v));
    };
    auto readString = [&](int32_t v) {
      applyOverride();
      return GetStringVariable(resolved(v));
    };
    const uint32_t option = static_cast<uint32_t>(ArgOf(command, 2));
    const int32_t numbers = static_cast<int32_t>(option & 15);
    const int32_t strings = static_cast<int32_t>((option >> 4) & 15);
    for (int32_t i = 0; i < numbers; ++i) {
      SetVariable(Self(n, i), readNumber(ArgOf(command, static_cast<size_t>(3 + i))));
    }
    for (int32_t j = 0; j < strings; ++j) {
      const size_t s = static_cast<size_t>(j) + 1;
      if (j < 8 && (option >> (12 + j) & 1u) != 0) {
        SetStringVariable(Self(n, 5 + j), nullptr,
                          ExpandForEvent(caller, s < command.strings.size() ? command.strings[s] : ""));
      } else {
        SetStringVariable(Self(n, 5 + j), nullptr, readString(ArgOf(command, static_cast<size_t>(3 + numbers + j))));
      }
    }
    const int32_t slot = gCommonEvents[static_cast<size_t>(n)].returnSlot;
    if ((option & kWantsReturn) == 0 || slot < 0 || slot >= 100) return;
    const int32_t target = resolved(ArgOf(command, static_cast<size_t>(3 + numbers + strings)));
    if (target == 0) return;
    Game_Interpreter callee;
    callee.commonEvent = n;
    callee.line = 0;  // ended (-1), then stepped on by its frame
    callee.callerInterpreter = &caller;
    gGameRunState.currentInterpreter = &callee;
    if (slot >= 5 && slot <= 9) {
      SetStringVariable(target, nullptr, GetStringVariable(Self(n, slot)));
    } else {
      SetVariable(target, GetVariable(Self(n, slot)));
    }
  }
};

TEST_F(CallDifferentialTest, ArgumentsAndReturnsMatchTheGeneralFormOnEveryOperandKind) {
  UseCommonEvents(kEvents);
  int32_t reportsSeen = 0;
  int32_t missingCells = 0;
  for (uint32_t seed = 1; seed <= 300; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    auto between = [&](int32_t low, int32_t high) { return std::uniform_int_distribution<int32_t>(low, high)(random); };
    // Every tenth call may use the operands and slots that report (a
    // report is slow to show, so the others keep clear of them).
    const bool reporting = seed % 10 == 0;
    const int32_t callerEvent = between(0, kEvents - 1);
    const int32_t n = between(0, 3) == 0 ? callerEvent : between(0, kEvents - 1);
    gDataVersion = between(0, 3) == 0 ? 300 : 320;
    gCommonEvents[static_cast<size_t>(n)].commands.clear();  // ends at once: the return comes in the same frame
    gCommonEvents[static_cast<size_t>(n)].returnSlot =
        std::vector<int32_t>{-1, 0, 3, 6, 9, 12, 19, 100}[static_cast<size_t>(between(0, 7))];

    // A store with every cell away from its initial value, and now and then
    // without the callee's cells.
    RebuildGameVariables();
    for (int32_t k = 0; k < 10; ++k) SetVariable(kVar0 + k, between(-99, 99));
    for (int32_t k = 0; k < 4; ++k) SetStringVariable(kStr0 + k, nullptr, "s" + std::to_string(between(0, 999)));
    for (int32_t e = 0; e < kEvents; ++e) {
      for (int32_t slot = 0; slot < 20; ++slot) {
        if (slot >= 5 && slot <= 9) {
          SetStringVariable(Self(e, slot), nullptr, "e" + std::to_string(e) + "." + std::to_string(slot));
        } else {
          SetVariable(Self(e, slot), between(-99, 99));
        }
      }
    }
    switch (between(0, 5)) {
      case 0:
        gGameVariables.commonSelfStrings[static_cast<size_t>(n)].resize(2);
        ++missingCells;
        break;
      case 1:
        gGameVariables.commonSelfNumbers[static_cast<size_t>(n)].resize(1);
        ++missingCells;
        break;
      case 2:
        gGameVariables.commonSelfStrings.resize(static_cast<size_t>(n));
        ++missingCells;
        break;
      default: break;
    }

    auto numberOperand = [&]() -> int32_t {
      switch (between(0, reporting ? 8 : 6)) {
        case 0: return between(-50, 50);
        case 1: return kVar0 + between(0, 9);
        case 2: return 1600000 + between(0, 19);  // the caller's own self variables
        case 3: return Self(n, between(0, 19));   // the callee's, perhaps written by this call
        case 4: return Self(between(0, kEvents - 1), between(0, 19));
        case 5: return 9000000 + between(0, 5);          // system variables
        case 6: return kVar0 + 100000 + between(0, 12);  // spare variables, some missing
        case 7: return kStr0 + between(0, 3);            // a string variable read as a number
        default: return 1500000 + between(0, 9);         // a retired range
      }
    };
    auto stringOperand = [&]() -> int32_t {
      switch (between(0, reporting ? 8 : 6)) {
        case 0: return kStr0 + between(0, 3);
        case 1: return kStr0 + 50;                  // past the stored string variables
        case 2: return 1600005 + between(0, 4);     // the caller's own self strings
        case 3: return Self(n, 5 + between(0, 4));  // the callee's, perhaps written by this call
        case 4: return Self(between(0, kEvents - 1), 5 + between(0, 4));
        case 5: return Self(between(0, kEvents - 1), between(0, 4));  // a number slot read as a string
        case 6: return 9900000 + between(0, 3);                       // system strings
        case 7: return kVar0 + between(0, 9);                         // a number variable read as a string
        default: return 1500000 + between(0, 9);                      // a retired range
      }
    };
    // Targets that take the returned value's kind (others report).
    const int32_t slot = gCommonEvents[static_cast<size_t>(n)].returnSlot;
    const bool stringReturned = slot >= 5 && slot <= 9;
    auto returnTarget = [&]() -> int32_t {
      if (reporting && between(0, 1) == 0) return Pick(random, {kVar0 + 3, kStr0 + 5, 1600000 + between(0, 19)});
      switch (between(0, 3)) {
        case 0: return stringReturned ? kStr0 + between(0, 5) : kVar0 + between(0, 9);
        case 1: return stringReturned ? 1600005 + between(0, 4) : 1600000 + between(0, 4);
        case 2: return Self(between(0, kEvents - 1), stringReturned ? 5 + between(0, 4) : 10 + between(0, 9));
        default: return 0;
      }
    };
    const int32_t numbers = reporting && between(0, 1) == 0 ? between(0, 15) : between(0, 5);
    const int32_t strings = reporting && between(0, 1) == 0 ? between(0, 15) : between(0, 5);
    const int32_t literalBits = between(0, 2) == 0 ? between(0, 255) : 0;
    const bool wantsReturn = between(0, 3) != 0;
    std::vector<int32_t> args{500000 + n, Option(numbers, strings, literalBits, wantsReturn)};
    for (int32_t i = 0; i < numbers; ++i) args.push_back(numberOperand());
    for (int32_t j = 0; j < strings; ++j) args.push_back(stringOperand());
    args.push_back(returnTarget());
    std::vector<std::string> texts{""};
    for (int32_t j = 0; j < strings; ++j) texts.push_back("literal \\cself[" + std::to_string(between(0, 3)) + "]");

    const auto [call, general] = CallBothWays(args, texts, callerEvent, n);
    ExpectSameOutcome(call, general);
    if (HasFailure()) return;  // one case's trace is enough
    reportsSeen += static_cast<int32_t>(call.reports.size());
  }
  EXPECT_GT(reportsSeen, 30);  // the reporting operands did run
  EXPECT_GT(missingCells, 100);
}

TEST_F(CallDifferentialTest, CallsAtTheEdgesOfTheirShortFormMatchTheGeneralForm) {
  // Calls with up to five numbers and five strings, none of them literal,
  // into cells the store holds, take a short form; every call just inside
  // and just outside those bounds must leave what the general form leaves.
  UseCommonEvents(kEvents);
  const int32_t n = 3;
  gCommonEvents[n].commands.clear();
  gCommonEvents[n].returnSlot = 1;
  struct Case {
    int32_t numbers;
    int32_t strings;
    int32_t literalBits;
    int32_t numberCells;  // the callee's number cells the store holds (-1 all)
    int32_t stringCells;  // its string cells (-1 all)
  };
  const Case cases[] = {
      {5, 5, 0, -1, -1},      {6, 0, 0, -1, -1},      {0, 6, 0, -1, -1},      {10, 5, 0, -1, -1},
      {11, 2, 0, -1, -1},     {5, 5, 1 << 5, -1, -1}, {5, 5, 1 << 4, -1, -1}, {2, 3, 1 << 3, -1, -1},
      {2, 3, 1 << 2, -1, -1}, {5, 5, 0, 5, -1},       {5, 5, 0, 4, -1},       {5, 5, 0, -1, 5},
      {5, 5, 0, -1, 4},       {1, 0, 0, 0, -1},       {0, 1, 0, -1, 0},       {0, 0, 0, 0, 0},
      {4, 4, 0, -1, -1},
  };
  for (const Case& c : cases) {
    for (int32_t variant = 0; variant < 3; ++variant) {
      SCOPED_TRACE(std::to_string(c.numbers) + " numbers, " + std::to_string(c.strings) + " strings, bits " +
                   std::to_string(c.literalBits) + ", cells " + std::to_string(c.numberCells) + "/" +
                   std::to_string(c.stringCells) + ", variant " + std::to_string(variant));
      gDataVersion = variant == 2 ? 300 : 320;
      RebuildGameVariables();
      for (int32_t k = 0; k < 10; ++k) SetVariable(kVar0 + k, 10 + k);
      for (int32_t k = 0; k < 4; ++k) SetStringVariable(kStr0 + k, nullptr, "text " + std::to_string(k));
      for (int32_t slot = 0; slot < 20; ++slot) {
        if (slot >= 5 && slot <= 9) {
          SetStringVariable(Self(n, slot), nullptr, "self " + std::to_string(slot));
        } else {
          SetVariable(Self(n, slot), 100 + slot);
        }
      }
      if (c.numberCells >= 0) gGameVariables.commonSelfNumbers[n].resize(static_cast<size_t>(c.numberCells));
      if (c.stringCells >= 0) gGameVariables.commonSelfStrings[n].resize(static_cast<size_t>(c.stringCells));
      // Literals, normal variables, string variables (and the first past the
      // stored ones), and in the other variants the caller's and callee's
      // own cells.
      // The store's last string variable, given a long text and then dropped,
      // is the first past the stored ones.
      gGameVariables.stringVariables.back() = std::string(40, 'z');
      gGameVariables.stringVariables.pop_back();
      const int32_t pastStrings = kStr0 + static_cast<int32_t>(gGameVariables.stringVariables.size());
      std::vector<int32_t> args{500000 + n, Option(c.numbers, c.strings, c.literalBits, true)};
      for (int32_t i = 0; i < c.numbers; ++i) {
        const int32_t own[] = {7 * i, kVar0 + i, 1600000 + i, Self(n, 4 - i % 5)};
        args.push_back(own[(i + variant) % (variant == 0 ? 2 : 4)]);
      }
      for (int32_t j = 0; j < c.strings; ++j) {
        const int32_t own[] = {kStr0 + j % 4, pastStrings, 1600005 + j % 5, Self(n, 9 - j % 5)};
        args.push_back(own[(j + variant) % (variant == 0 ? 2 : 4)]);
      }
      args.push_back(kVar0 + 9);
      std::vector<std::string> texts{""};
      for (int32_t j = 0; j < c.strings; ++j) texts.push_back("literal " + std::to_string(j));
      const int32_t callerEvent = 1;

      const auto [call, general] = CallBothWays(args, texts, callerEvent, n);
      ExpectSameOutcome(call, general);
    }
  }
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
      const bool namesMissingPage =
          report[1].find("ページ3") != std::string::npos || report[1].find("ページ4") != std::string::npos ||
          report[1].find("Pagev3") != std::string::npos || report[1].find("Pagev4") != std::string::npos;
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
