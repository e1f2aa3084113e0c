/*
 * Checks Game_Interpreter's lifecycle: the values of a new record, what Reset, Start and
 * FinishEvent clear or keep, the loop and branch-state tables, the child calls that PushChild
 * makes and RemoveFirstChild ends, with their depth limit, and how copying, moving and destruction
 * treat command pointers, caller links and an open string input. Each test builds its own
 * interpreters on the stack or in a vector. The fixture resets the global common events,
 * variables, map, system and run state around every test. The Dirty helper sets fields away from
 * their reset values, so each rule shows up as a field that is either cleared or kept.
 */
#include "state/game_interpreter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/game_data/common_event.h"
#include "interpreter/event_end.h"
#include "platform/window/key_input.h"
#include "state/game_system.h"
#include "state/game_variables.h"
#include "state/run_state.h"
#include "support/field_rows.h"
#include "support/shell_values_guard.h"
#include "world/game_map.h"

namespace {

class GameInterpreterTest : public ::testing::Test {
 protected:
  // Common events are saved because tests resize and change them. The run state and variables are
  // rebuilt so no test sees another's changes, and ten empty string variables are made ready.
  void SetUp() override {
    savedEvents_ = gCommonEvents;
    ResetRunState();
    RebuildGameVariables();
    gGameVariables.stringVariables.assign(10, "");
  }
  // Rebuilds the globals a test may have changed and puts back the saved common events.
  void TearDown() override {
    RebuildGameVariables();
    RebuildMap();
    gCommonEvents = savedEvents_;
    RebuildGameSystem();
    ResetRunState();
  }

  // An interpreter with every field away from its reset value.
  static void Dirty(Game_Interpreter& i, const std::vector<EventCommand>* list) {
    // The values differ from both the construction and the reset values, so a field kept at 7 or 9
    // is told apart from a cleared one.
    i.line = 7;
    i.messageWait = i.moveWait = i.keyWait = 1;
    i.mapId = 3;
    i.mapEvent = 4;
    i.commonEvent = 5;
    i.keyWaitMode = 2;
    i.waitFrames = 9;
    // One child, so tests can see whether it survives.
    i.childInterpreters.emplace_front();
    // Through SetBranchState, the writer every command uses.
    for (int32_t level = 0; level < Game_Interpreter::kBranchStateCount; ++level) i.SetBranchState(level, -100);
    i.commandList = list;
    i.lastCalledCommonEvent = 6;
    // Two loops push two indents and two counts.
    i.PushLoop(1, 10);
    i.PushLoop(2, 20);
    i.lastKeyCode = 144;
    i.lastPadCode = 301;
    i.returnTarget = 2000000;
    i.returnSource = 15000005;
    i.isParallel = 1;
    i.moveRouteWait = 3;
    i.scrollWait = 1;
    i.downloadWait = 1;
    i.keyInputOption = 2;
  }

  ShellValuesGuard shell_;
  std::deque<CommonEvent> savedEvents_;
  // The list Dirty installs and BeginCommands is given.
  std::vector<EventCommand> list_ = MakeEndOfEventList();
};

TEST_F(GameInterpreterTest, ConstructionValues) {
  const Game_Interpreter i;
  // moveRouteWait starts at -1000, while the other waits start at zero.
  ExpectRows({
      {"isMainInterpreter", i.isMainInterpreter, 0},
      {"callDepth", i.callDepth, 0},
      {"line", i.line, 0},
      {"childInterpreters", static_cast<int64_t>(i.childInterpreters.size()), 0},
      {"callerInterpreter", i.callerInterpreter == nullptr, 1},
      {"branchStates[0]", i.branchStates[0], 0},
      {"branchStates[499]", i.branchStates[499], 0},
      {"commandList", i.commandList == nullptr, 1},
      {"stringInputHandle", i.stringInputHandle, 0},
      {"stringInputMaxLength", i.stringInputMaxLength, 0},
      {"stringInputNoCancel", i.stringInputNoCancel, 0},
      {"keyInputOption", i.keyInputOption, 0},
      {"downloadWait", i.downloadWait, 0},
      {"moveRouteWait", i.moveRouteWait, -1000},
      {"isParallel", i.isParallel, 0},
      {"scrollWait", i.scrollWait, 0},
  });
  EXPECT_TRUE(i.commandCopy.empty());
  EXPECT_TRUE(i.autoStartEvents.empty());
  EXPECT_TRUE(i.loopIndentStack.empty());
  EXPECT_TRUE(i.stringInputText.empty());
}

TEST_F(GameInterpreterTest, ResetMakesTheInterpreterIdleAndKeepsTheRest) {
  Game_Interpreter i;
  Dirty(i, &list_);
  i.Reset();
  // Reset clears only branch states 0 to 49, and levels 50 and up keep -100. The loop indents go
  // but both loop counts stay, and line and the parallel, wait and key-input settings are kept.
  ExpectRows({
      {"mapId", i.mapId, 0},
      {"mapEvent", i.mapEvent, -1},
      {"commonEvent", i.commonEvent, -1},
      {"messageWait", i.messageWait, 0},
      {"moveWait", i.moveWait, 0},
      {"keyWait", i.keyWait, 0},
      {"keyWaitMode", i.keyWaitMode, 0},
      {"waitFrames", i.waitFrames, 0},
      {"commandList", i.commandList == nullptr, 1},
      {"childInterpreters", static_cast<int64_t>(i.childInterpreters.size()), 0},
      {"branchStates[0]", i.branchStates[0], 0},
      {"branchStates[49]", i.branchStates[49], 0},
      {"branchStates[50] kept", i.branchStates[50], -100},
      {"branchStates[499] kept", i.branchStates[499], -100},
      {"loopIndentStack", static_cast<int64_t>(i.loopIndentStack.size()), 0},
      {"loopCountStack kept", static_cast<int64_t>(i.loopCountStack.size()), 2},
      {"lastKeyCode", i.lastKeyCode, 0},
      {"lastPadCode", i.lastPadCode, 0},
      {"lastCalledCommonEvent", i.lastCalledCommonEvent, 0},
      {"returnTarget", i.returnTarget, 0},
      {"returnSource", i.returnSource, 0},
      {"line kept", i.line, 7},
      {"isParallel kept", i.isParallel, 1},
      {"moveRouteWait kept", i.moveRouteWait, 3},
      {"scrollWait kept", i.scrollWait, 1},
      {"downloadWait kept", i.downloadWait, 1},
      {"keyInputOption kept", i.keyInputOption, 2},
  });
}

TEST_F(GameInterpreterTest, StartForgetsTheStringInputAndRebuildsTheAutoStartList) {
  // Four common events, with event 2 given a condition of 1.
  ResizeCommonEvents(4);
  gCommonEvents[2].condition = 1;
  Game_Interpreter i;
  Dirty(i, &list_);
  i.callDepth = 3;
  // The field is opened on the platform so the test can see Start drop the handle without closing
  // it.
  const int32_t field = PlatformMakeKeyInput(10, 1, 0, 0, 0, 0);
  i.stringInputHandle = field;
  gGameSystem.keyboardInputResult = 1;
  // Start(1) resets the interpreter, makes it the main one and rebuilds the auto-start list from
  // the common events.
  i.Start(1);
  EXPECT_EQ(i.stringInputHandle, 0);
  EXPECT_NE(PlatformGetKeyInputState(field), -1) << "forgotten, not closed";
  PlatformDeleteKeyInput(field);
  EXPECT_EQ(gGameSystem.keyboardInputResult, 1);
  EXPECT_EQ(i.callDepth, 0);
  EXPECT_EQ(i.isMainInterpreter, 1);
  EXPECT_EQ(i.commandList, nullptr) << "then reset";
  EXPECT_EQ(i.mapEvent, -1);
  // The list holds event 2 alone.
  ASSERT_EQ(i.autoStartEvents.size(), 1u);
  EXPECT_EQ(i.autoStartEvents[0].id, 2);

  // A reloaded CommonEvent.dat is seen by the next start.
  gCommonEvents[3].condition = 0x31;
  i.Start(1);
  ASSERT_EQ(i.autoStartEvents.size(), 2u);
  EXPECT_EQ(i.autoStartEvents[1].id, 3);

  // Not the main interpreter: the list stays as it was.
  gCommonEvents[2].condition = 0;
  i.Start(0);
  EXPECT_EQ(i.isMainInterpreter, 0);
  // Event 2 is still listed, although its condition is now 0.
  EXPECT_EQ(i.autoStartEvents.size(), 2u);
}

TEST_F(GameInterpreterTest, EndEventRules) {
  struct Case {
    uint8_t isMain;
    int32_t callDepth;
    uint8_t reloadPending;
    bool mapEventExists;
    bool turnsBack;
    int32_t mapEventAfter;
  };
  // Only the first case has all four conditions: the main interpreter, depth 0, no reload pending,
  // and map event 4 present. Only then is mapEvent cleared to -1 and the event turned back.
  const Case cases[] = {
      {1, 0, 0, true, true, -1},   // the main interpreter's own map event
      {1, 0, 0, false, false, 4},  // that map event no longer exists
      {1, 0, 1, true, false, 4},   // a reload is pending
      {1, 1, 0, true, false, 4},   // a called child
      {0, 0, 0, true, false, 4},   // a parallel interpreter
  };
  for (const Case& c : cases) {
    // Each case starts from an empty map, so map event 4 exists only when the case asks for it.
    RebuildMap();
    if (c.mapEventExists) {
      // Map event 4 turned toward the player when it started.
      gMap.events.emplace_back(1, MapEvent{});
      Game_Event& event = gMap.events.back();
      event.id = 4;
      event.eventRunning = 1;
      event.direction = 6;
      event.directionBeforeEvent = 2;
    }
    gGameRunState.reloadPending = c.reloadPending;
    Game_Interpreter i;
    Dirty(i, &list_);
    // Dirty set mapEvent to 4, which matches the event id built above.
    i.isMainInterpreter = c.isMain;
    i.callDepth = c.callDepth;
    // In every case the command list is dropped, line goes to -1 and the loop indents are cleared,
    // while both loop counts stay.
    FinishEvent(i);
    const std::string where = std::to_string(c.isMain) + "/" + std::to_string(c.callDepth) + "/" +
                              std::to_string(c.reloadPending) + "/" + std::to_string(c.mapEventExists);
    EXPECT_EQ(i.commandList, nullptr) << where;
    EXPECT_EQ(i.line, -1) << where;
    EXPECT_TRUE(i.loopIndentStack.empty()) << where;
    EXPECT_EQ(i.loopCountStack.size(), 2u) << where;
    EXPECT_EQ(i.mapEvent, c.mapEventAfter) << where;
    if (c.mapEventExists) {
      EXPECT_EQ(gMap.events[0].eventRunning, c.turnsBack ? 0 : 1) << where;
      // Turning back restores directionBeforeEvent, 2, in place of the 6 the event faced.
      EXPECT_EQ(gMap.events[0].direction, c.turnsBack ? 2 : 6) << where;
    }
    // Not touched by the end of an event.
    EXPECT_EQ(i.childInterpreters.size(), 1u) << where;
    EXPECT_EQ(i.waitFrames, 9) << where;
  }
  // Clears the flag so later tests see no reload pending.
  gGameRunState.reloadPending = 0;
}

TEST_F(GameInterpreterTest, LoopCountsLeftBehindStayUnderNewLoops) {
  Game_Interpreter i;
  i.PushLoop(0, 5);
  i.PushLoop(1, Game_Interpreter::kEndlessLoopCount);
  // EndEvent clears the indents but leaves both counts on their stack.
  i.EndEvent();
  EXPECT_FALSE(i.InLoop());
  EXPECT_EQ(i.LoopIndent(), -1);
  // A new loop pushes onto the two counts left behind, so the stack holds three while one loop is
  // open.
  i.PushLoop(2, 3);
  EXPECT_EQ(i.LoopIndent(), 2);
  ASSERT_NE(i.LoopCount(), nullptr);
  EXPECT_EQ(*i.LoopCount(), 3);
  EXPECT_EQ(i.loopCountStack.size(), 3u);
  // Popping takes off the new indent and count. The count read next is the endless one left by the
  // ended event, even though no loop is open.
  i.PopLoop();
  EXPECT_FALSE(i.InLoop());
  EXPECT_EQ(*i.LoopCount(), Game_Interpreter::kEndlessLoopCount) << "only the top is read";
}

TEST_F(GameInterpreterTest, BranchStatesOutsideTheTableReadZeroAndAreNotWritten) {
  Game_Interpreter i;
  // The table holds levels 0 to 499, so 500 and -1 fall outside it: writes there are dropped and
  // reads give 0.
  i.SetBranchState(499, 7);
  i.SetBranchState(500, 9);
  i.SetBranchState(-1, 9);
  EXPECT_EQ(i.GetBranchState(499), 7);
  EXPECT_EQ(i.GetBranchState(500), 0);
  EXPECT_EQ(i.GetBranchState(-1), 0);
  i.branchStates[10] = -100;
  i.BeginCommands(&list_);
  EXPECT_EQ(i.line, 0);
  EXPECT_EQ(i.commandList, &list_);
  EXPECT_EQ(i.GetBranchState(10), 0);
  EXPECT_EQ(i.GetBranchState(499), 7);
}

TEST_F(GameInterpreterTest, AnEndedCallsRecordComesBackAsNewForTheNextCall) {
  Game_Interpreter caller;
  // The caller is at depth 3, so its child is made at depth 4.
  caller.callDepth = 3;
  Game_Interpreter* child = caller.PushChild(true);
  ASSERT_NE(child, nullptr);
  // The child gets every field away from a new one's: a copied list, auto-start entries,
  // string-input settings and a current command.
  Dirty(*child, &list_);
  child->commandCopy = list_;
  child->autoStartEvents.resize(2);
  child->stringInputTarget = 3000001;
  child->stringInputMaxLength = 40;
  child->stringInputText = "typed";
  child->stringInputNoCancel = 1;
  child->currentCommand = list_.data();
  // The run state points at the child so the test can see the removal clear it.
  gGameRunState.currentInterpreter = child;
  caller.RemoveFirstChild();
  EXPECT_TRUE(caller.childInterpreters.empty());
  EXPECT_EQ(gGameRunState.currentInterpreter, nullptr) << "the run state forgets the ended call";

  // The next call gets a record that differs from a new one only in what
  // PushChild sets.
  Game_Interpreter* again = caller.PushChild(false);
  ASSERT_NE(again, nullptr);
  const Game_Interpreter fresh;
  // Counts nonzero branch states. Dirty set all of them to -100, so any left over would show here.
  int64_t branchStatesSet = 0;
  for (int32_t state : again->branchStates) branchStatesSet += state != 0 ? 1 : 0;
  // Every field must equal a new interpreter's, except callDepth and callerInterpreter, which
  // PushChild sets from the caller.
  ExpectRows({
      {"isMainInterpreter", again->isMainInterpreter, 0},
      {"callDepth", again->callDepth, 4},
      {"line", again->line, 0},
      {"callerInterpreter", again->callerInterpreter == &caller, 1},
      {"isParallel", again->isParallel, 0},
      {"branch states set", branchStatesSet, 0},
      {"messageWait", again->messageWait, fresh.messageWait},
      {"moveWait", again->moveWait, fresh.moveWait},
      {"keyWait", again->keyWait, fresh.keyWait},
      {"mapId", again->mapId, fresh.mapId},
      {"mapEvent", again->mapEvent, fresh.mapEvent},
      {"commonEvent", again->commonEvent, fresh.commonEvent},
      {"keyWaitMode", again->keyWaitMode, fresh.keyWaitMode},
      {"waitFrames", again->waitFrames, fresh.waitFrames},
      {"childInterpreters", static_cast<int64_t>(again->childInterpreters.size()), 0},
      {"commandList", again->commandList == nullptr, 1},
      {"commandCopy", static_cast<int64_t>(again->commandCopy.size()), 0},
      {"autoStartEvents", static_cast<int64_t>(again->autoStartEvents.size()), 0},
      {"lastCalledCommonEvent", again->lastCalledCommonEvent, fresh.lastCalledCommonEvent},
      {"loopIndentStack", static_cast<int64_t>(again->loopIndentStack.size()), 0},
      {"loopCountStack", static_cast<int64_t>(again->loopCountStack.size()), 0},
      {"lastKeyCode", again->lastKeyCode, fresh.lastKeyCode},
      {"lastPadCode", again->lastPadCode, fresh.lastPadCode},
      {"stringInputHandle", again->stringInputHandle, fresh.stringInputHandle},
      {"stringInputTarget", again->stringInputTarget, fresh.stringInputTarget},
      {"stringInputMaxLength", again->stringInputMaxLength, fresh.stringInputMaxLength},
      {"stringInputText", static_cast<int64_t>(again->stringInputText.size()), 0},
      {"stringInputNoCancel", again->stringInputNoCancel, fresh.stringInputNoCancel},
      {"keyInputOption", again->keyInputOption, fresh.keyInputOption},
      {"downloadWait", again->downloadWait, fresh.downloadWait},
      {"moveRouteWait", again->moveRouteWait, fresh.moveRouteWait},
      {"currentCommand", again->currentCommand == nullptr, 1},
      {"returnTarget", again->returnTarget, fresh.returnTarget},
      {"returnSource", again->returnSource, fresh.returnSource},
      {"scrollWait", again->scrollWait, fresh.scrollWait},
  });
}

TEST_F(GameInterpreterTest, ChildrenOfEveryKindOfCall) {
  Game_Interpreter caller;
  // The caller is main, parallel and at depth 2, and each child is checked against these values.
  caller.isMainInterpreter = 1;
  caller.isParallel = 1;
  caller.callDepth = 2;
  Game_Interpreter* common = caller.PushChild(true);
  ASSERT_NE(common, nullptr);
  // The later call is put in front of the earlier one.
  Game_Interpreter* page = caller.PushChild(false);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(&caller.childInterpreters.front(), page) << "a call goes to the front";
  EXPECT_EQ(&caller.childInterpreters.back(), common) << "and the earlier child stays where it was";
  struct Case {
    const char* kind;
    const Game_Interpreter* child;
    int32_t isMain;
  };
  for (const Case& c : {Case{"common event", common, 1}, Case{"map event", page, 0}}) {
    EXPECT_EQ(c.child->callerInterpreter, &caller) << c.kind;
    EXPECT_EQ(c.child->callDepth, 3) << c.kind;
    EXPECT_EQ(c.child->isMainInterpreter, c.isMain) << c.kind;
    EXPECT_EQ(c.child->isParallel, 1) << c.kind;
    EXPECT_EQ(c.child->line, 0) << c.kind;
    EXPECT_EQ(c.child->mapEvent, -1) << c.kind;
    EXPECT_EQ(c.child->commandList, nullptr) << c.kind;
  }
}

TEST_F(GameInterpreterTest, CallsAreRefusedAboveDepth500) {
  struct Case {
    int32_t depth;
    bool commonEventCall;
    bool allowed;
  };
  // A caller at depth 500 may still call, making a child at 501. From depth 501 up both kinds of
  // call are refused and no child is added.
  const Case cases[] = {{499, true, true},  {500, true, true},   {500, false, true},
                        {501, true, false}, {501, false, false}, {900, false, false}};
  for (const Case& c : cases) {
    Game_Interpreter i;
    i.callDepth = c.depth;
    EXPECT_EQ(i.CanCall(), c.allowed) << c.depth;
    Game_Interpreter* child = i.PushChild(c.commonEventCall);
    EXPECT_EQ(child != nullptr, c.allowed) << c.depth;
    EXPECT_EQ(i.childInterpreters.size(), c.allowed ? 1u : 0u) << c.depth;
    if (child != nullptr) {
      EXPECT_EQ(child->callDepth, c.depth + 1);
    }
  }

  // A chain of map-event calls is bounded too.
  Game_Interpreter top;
  Game_Interpreter* deepest = &top;
  int calls = 0;
  // Alternates common-event and map-event calls from depth 0 until PushChild returns null.
  while (Game_Interpreter* next = deepest->PushChild(calls % 2 == 0)) {
    deepest = next;
    ++calls;
  }
  // Depths 1 to 501 are made, so 501 calls succeed and the next is refused.
  EXPECT_EQ(calls, 501);
  EXPECT_EQ(deepest->callDepth, 501);
}

TEST_F(GameInterpreterTest, ACopyPointsIntoItselfAndLeavesTheStringInput) {
  ResizeCommonEvents(2);
  Game_Interpreter source;
  // The source's list points into its own command copy, with currentCommand at the third entry.
  source.commandCopy = {EventCommand{}, EventCommand{}, EventCommand{}};
  source.commandCopy[2].args = {-1};
  source.commandList = &source.commandCopy;
  source.currentCommand = &source.commandCopy[2];
  const int32_t field = PlatformMakeKeyInput(10, 1, 0, 0, 0, 0);
  source.stringInputHandle = field;
  source.stringInputText = "abc";
  source.stringInputTarget = 3000005;
  source.mapEvent = 8;
  // The child points at a common event's list rather than a copy and has a child of its own, so
  // the copy has to deal with shared lists and with callers two levels deep.
  Game_Interpreter* child = source.PushChild(true);
  child->commandList = &gCommonEvents[1].commands;
  child->PushChild(true);

  {
    // A copy points commandList and currentCommand into its own commandCopy. It keeps the string
    // text but not the handle, and sets each copied child's callerInterpreter to its new parent at
    // every level.
    Game_Interpreter copy(source);
    EXPECT_EQ(copy.commandList, &copy.commandCopy);
    EXPECT_EQ(copy.currentCommand, &copy.commandCopy[2]);
    EXPECT_EQ(copy.commandCopy.size(), 3u);
    EXPECT_EQ(copy.mapEvent, 8);
    EXPECT_EQ(copy.stringInputHandle, 0);
    EXPECT_EQ(copy.stringInputText, "abc");
    ASSERT_EQ(copy.childInterpreters.size(), 1u);
    const Game_Interpreter& copiedChild = copy.childInterpreters.front();
    EXPECT_EQ(copiedChild.callerInterpreter, &copy);
    EXPECT_EQ(copiedChild.commandList, &gCommonEvents[1].commands) << "other lists are shared";
    ASSERT_EQ(copiedChild.childInterpreters.size(), 1u);
    EXPECT_EQ(copiedChild.childInterpreters.front().callerInterpreter, &copiedChild);

    Game_Interpreter assigned;
    // Assignment follows the same rules as the copy constructor.
    assigned = source;
    EXPECT_EQ(assigned.commandList, &assigned.commandCopy);
    EXPECT_EQ(assigned.childInterpreters.front().callerInterpreter, &assigned);
  }
  EXPECT_NE(PlatformGetKeyInputState(field), -1) << "destroying copies closed nothing";
  EXPECT_EQ(GetStringVariable(3000005), "") << "nor stored anything";
  // The handle is cleared first so the source's destructor leaves the deleted field alone.
  source.stringInputHandle = 0;
  PlatformDeleteKeyInput(field);
}

TEST_F(GameInterpreterTest, MovingCarriesTheStringInputAndTheRunStatePointers) {
  // One slot. The reserve below makes the vector move it to new storage.
  std::vector<Game_Interpreter> slots(1);
  slots[0].commandCopy = MakeEndOfEventList();
  slots[0].commandList = &slots[0].commandCopy;
  slots[0].currentCommand = &slots[0].commandCopy[0];
  const int32_t field = PlatformMakeKeyInput(10, 1, 0, 0, 0, 0);
  slots[0].stringInputHandle = field;
  slots[0].PushChild(false);
  // A run-state pointer to the interpreter, which the move has to update.
  gGameRunState.messageWaiter = &slots[0];
  slots.reserve(64);  // moves the interpreter
  Game_Interpreter& moved = slots[0];
  // After the move, the run-state pointer, the handle, both list pointers and the child's caller
  // link all refer to the new object.
  EXPECT_EQ(gGameRunState.messageWaiter, &moved);
  EXPECT_EQ(moved.stringInputHandle, field);
  EXPECT_EQ(moved.commandList, &moved.commandCopy);
  EXPECT_EQ(moved.currentCommand, &moved.commandCopy[0]);
  EXPECT_EQ(moved.childInterpreters.front().callerInterpreter, &moved);
  EXPECT_NE(PlatformGetKeyInputState(field), -1) << "the old object gave the input away";
  // Cleared before the delete so that the destructor does nothing with the field.
  moved.stringInputHandle = 0;
  PlatformDeleteKeyInput(field);
}

TEST_F(GameInterpreterTest, DestroyingAnOpenStringInputStoresItsStartingText) {
  // An open string input with a pending result.
  gGameRunState.stringInputOpen = 1;
  gGameSystem.keyboardInputResult = 1;
  int32_t field = -1;
  {
    // Destroyed at the end of this scope with a handle, a target and a text set.
    Game_Interpreter i;
    field = PlatformMakeKeyInput(10, 1, 0, 0, 0, 0);
    i.stringInputHandle = field;
    i.stringInputTarget = 3000005;
    i.stringInputText = "start";
  }
  // Destruction closed the field, marked the string input closed with -1 as the keyboard result,
  // and stored the starting text in the target string variable.
  EXPECT_EQ(gGameRunState.stringInputOpen, 0);
  EXPECT_EQ(gGameSystem.keyboardInputResult, -1);
  EXPECT_EQ(PlatformGetKeyInputState(field), -1);
  EXPECT_EQ(GetStringVariable(3000005), "start");
}

TEST_F(GameInterpreterTest, ResetDestroysChildrenAndForgetsThem) {
  Game_Interpreter i;
  Game_Interpreter* child = i.PushChild(true);
  Game_Interpreter* grandchild = child->PushChild(true);
  // Run-state pointers to the child and grandchild must not outlive them: Reset destroys both and
  // clears the pointers.
  gGameRunState.currentInterpreter = grandchild;
  gGameRunState.choiceWaiter = child;
  i.Reset();
  EXPECT_EQ(gGameRunState.currentInterpreter, nullptr);
  EXPECT_EQ(gGameRunState.choiceWaiter, nullptr);
}

}  // namespace
