#include "world/game_event.h"

#include <gtest/gtest.h>

#include "data/error_report.h"
#include "data/game_data/game_basic_data.h"
#include "state/game_system.h"
#include "state/game_variables.h"
#include "state/run_state.h"
#include "support/command_builder.h"
#include "support/event_runner_stub.h"
#include "support/shell_values_guard.h"
#include "support/world_game.h"
#include "world/game_map.h"
#include "world/game_player.h"

namespace {

// A page that holds while variable 2000000 + v equals `value`.
EventPage PageWhen(int32_t v, int32_t value, uint8_t trigger, const std::string& graphic) {
  EventPage page = MakeTestPage(trigger, 0, CommandBuilder().Add(101, {}, {graphic}).Build());
  page.conditionFlags[0] = 0x21;
  page.conditionLeft[0] = 2000000 + v;
  page.conditionRight[0] = value;
  page.graphicName = graphic;
  return page;
}

struct SeamLog {
  std::vector<std::string> calls;
  EventLocation locationAtCheck;
};
SeamLog gLog;

class GameEventTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RebuildMap();
    RebuildPlayer();
    PublishEventLocation({});  // an interpreter an earlier test ran may have left its own
    gMap.mapData = MakeTestMap(20, 15, {});
    gMap.mapId = 4;
    gMap.SetChipFlags(std::vector<int32_t>(64, 0));
    gMap.chipTags.assign(64, 0);
    // The page conditions read the live store: ten normal variables, all 0.
    RebuildGameVariables();
    gGameVariables.variableSets.assign(1, std::vector<int32_t>(10, 0));
    gGameVariables.layoutGeneration.Bump();
    gLog = SeamLog();
    savedSettings_ = gGameBasicData.settings;
    gGameSystem.mainInterpreter.commandList = nullptr;
    gGameSystem.moveDuringEvents = 0;
    gKeepLoadedLook = 0;
    runner_.update = [](Game_Interpreter& in) {
      gLog.calls.push_back("run line " + std::to_string(in.line) + " event " + std::to_string(in.mapEvent));
      in.line += 1;
    };
  }
  void TearDown() override {
    RebuildGameVariables();
    gGameBasicData.settings = savedSettings_;
    PublishEventLocation({});
    gGameSystem.mainInterpreter.commandList = nullptr;
    RebuildMap();
    RebuildPlayer();
  }

  ShellValuesGuard shell_;
  EventRunnerStub runner_;
  std::deque<uint8_t> savedSettings_;
};

TEST_F(GameEventTest, ConstructionPlacesTheEventAndChoosesItsPage) {
  EventPage page = MakeTestPage(0, 0x40 | 0x80 | 0x08 | 0x20, CommandBuilder().Add(101).Build());
  page.graphicName = "CharaChip/npcT.png";
  page.startDirection = 6;
  page.moveRoute.options[2] = 200;  // move speed past the table
  page.moveRoute.options[1] = 7;    // animation speed past the table
  page.pageBytes = {5, 2, 1};
  Game_Event ev(4, MakeTestEvent(12, "Guard", 3, 5, {page}));
  EXPECT_EQ(ev.id, 12);
  EXPECT_EQ(ev.mapId, 4);
  EXPECT_EQ(ev.x, 5);  // half a cell left of cell 3
  EXPECT_EQ(ev.y, 9);  // half a cell above cell 5
  EXPECT_EQ(ev.quarterX, 5 * 32);
  EXPECT_EQ(ev.quarterY, 9 * 32);
  EXPECT_EQ(ev.activePage, 0);
  EXPECT_EQ(ev.previousPage, 0);
  EXPECT_EQ(ev.graphicName, "CharaChip/npcT.png");
  EXPECT_EQ(ev.chipLayout, 1);
  EXPECT_EQ(ev.direction, 6);
  EXPECT_EQ(ev.passThrough, 1);
  EXPECT_EQ(ev.tall, 1);
  EXPECT_EQ(ev.moveSpeed, 6);
  EXPECT_EQ(ev.animationSpeed, 6);
  EXPECT_EQ(ev.characterBytes, (std::vector<uint8_t>{5, 2, 1}));
  EXPECT_EQ(ev.commands.size(), page.commands.size());
  EXPECT_EQ(GetEventLocation().mapEvent, -1);  // put back afterwards
}

TEST_F(GameEventTest, AnEventWithoutPagesHasNoActivePage) {
  MapEvent bare = MakeTestEvent(2, "Bare", 4, 4, {});
  Game_Event ev(4, bare);
  EXPECT_EQ(ev.x, 8);
  EXPECT_EQ(ev.y, 8);
  EXPECT_EQ(ev.activePage, -1);
  EXPECT_EQ(ev.passThrough, 1);
  EXPECT_TRUE(ev.commands.empty());
  EXPECT_FALSE(ev.CanStart());
  ev.Update();
  EXPECT_EQ(ev.startRequest, 0);
}

TEST_F(GameEventTest, TheHighestHoldingPageWins) {
  SetVariable(2000001, 1);
  Game_Event ev(4,
                MakeTestEvent(1, "E", 2, 2,
                              {PageWhen(1, 1, 0, "p0.png"), PageWhen(1, 1, 3, "p1.png"), PageWhen(2, 1, 1, "p2.png")}));
  EXPECT_EQ(ev.activePage, 1);
  EXPECT_EQ(ev.trigger, 3);
  EXPECT_EQ(ev.graphicName, "p1.png");

  SetVariable(2000002, 1);
  ev.RefreshPage(0);
  EXPECT_EQ(ev.activePage, 2);
  EXPECT_EQ(ev.trigger, 1);
  EXPECT_EQ(ev.graphicName, "p2.png");
  EXPECT_EQ(ev.startRequest, 1);  // auto-start requests at once

  // With keepCommands the look follows the new page; commands and trigger stay.
  SetVariable(2000002, 0);
  ev.RefreshPage(1);
  EXPECT_EQ(ev.activePage, 2);
  EXPECT_EQ(ev.trigger, 1);
  EXPECT_EQ(ev.previousPage, 1);
  EXPECT_EQ(ev.graphicName, "p1.png");
  ev.RefreshPage(0);
  EXPECT_EQ(ev.activePage, 1);
  EXPECT_EQ(ev.trigger, 3);
  EXPECT_EQ(ev.startRequest, 0);

  // No page holds: nothing shown, pass-through, no commands.
  SetVariable(2000001, 0);
  ev.RefreshPage(0);
  EXPECT_EQ(ev.activePage, -1);
  EXPECT_EQ(ev.previousPage, -1);
  EXPECT_EQ(ev.graphicName, "");
  EXPECT_EQ(ev.passThrough, 1);
  EXPECT_TRUE(ev.commands.empty());
  SetVariable(2000001, 1);
  ev.RefreshPage(0);
  EXPECT_EQ(ev.graphicName, "p1.png");
}

TEST_F(GameEventTest, PageDirectionByDataVersion) {
  struct Case {
    int16_t version;
    int16_t expected;
  };
  for (const Case& c : {Case{316, 4}, Case{317, 2}}) {
    gDataVersion = c.version;
    SetVariable(2000001, 0);
    EventPage a = PageWhen(1, 0, 0, "a.png");
    EventPage b = PageWhen(1, 1, 0, "b.png");
    a.startDirection = b.startDirection = 2;
    Game_Event ev(4, MakeTestEvent(1, "E", 2, 2, {a, b}));
    ev.direction = 4;  // turned by a route
    SetVariable(2000001, 1);
    ev.RefreshPage(0);
    EXPECT_EQ(ev.direction, c.expected) << c.version;
  }
}

TEST_F(GameEventTest, AForcedRouteKeepsRunning) {
  EventPage a = PageWhen(1, 0, 0, "a.png");
  EventPage b = PageWhen(1, 1, 0, "b.png");
  b.moveRoute = RouteBuilder().Options({1, 3, 3, 3, 0, 2}).Step(4).Build();
  Game_Event ev(4, MakeTestEvent(1, "E", 2, 2, {a, b}));
  ev.forcedRoute = 1;
  ev.route = RouteBuilder().Step(9).Build();
  ev.routeIndex = 1;
  SetVariable(2000001, 1);
  gLog.calls.clear();
  ev.RefreshPage(0);
  EXPECT_EQ(ev.forcedRoute, 1);
  EXPECT_EQ(ev.route.steps[0].code, 9);
  EXPECT_EQ(ev.savedRoute, b.moveRoute);
  EXPECT_EQ(ev.savedRouteIndex, 0);
  EXPECT_TRUE(gLog.calls.empty());
}

TEST_F(GameEventTest, ParallelPagesRestartWhenTheyFinish) {
  const std::vector<EventCommand> commands = CommandBuilder().Add(121).Add(121).Build();
  Game_Event ev(4, MakeTestEvent(3, "P", 1, 1, {MakeTestPage(2, 0, commands)}));
  ASSERT_EQ(ev.interpreters.size(), 1u);
  EXPECT_EQ(ev.interpreters[0].isParallel, 1);
  EXPECT_TRUE(ev.interpreters[0].IsIdle());
  ev.Update();
  ev.Update();
  EXPECT_EQ(gLog.calls.back(), "run line 1 event 3");
  Game_Interpreter& in = ev.interpreters[0];
  EXPECT_EQ(in.mapId, 4);
  EXPECT_EQ(in.commonEvent, -1);
  ASSERT_NE(in.commandList, nullptr);
  EXPECT_EQ(in.commandList->size(), commands.size());
  in.EndEvent();  // the page has finished
  ev.Update();
  EXPECT_EQ(gLog.calls.back(), "run line 0 event 3");
  // A copy of the event runs its own copy of the commands.
  Game_Event copy = ev;
  EXPECT_EQ(copy.interpreters[0].commandList, &copy.interpreters[0].commandCopy);
  // No parallel run while an erase is under way.
  gLog.calls.clear();
  ev.eraseFrames = ev.eraseRemaining = 5;
  ev.Update();
  EXPECT_TRUE(gLog.calls.empty());
}

TEST_F(GameEventTest, AutoStartRequestsUntilErased) {
  Game_Event ev(4, MakeTestEvent(3, "A", 1, 1, {MakeTestPage(1, 0, CommandBuilder().Add(101).Build())}));
  ev.opacity = 200;
  for (int i = 0; i < 3; ++i) {
    ev.startRequest = 0;
    ev.Update();
    EXPECT_EQ(ev.startRequest, 1);
  }
  // The erase command: four frames.
  ev.eraseFrames = ev.eraseRemaining = 4;
  ev.eraseStartOpacity = ev.opacity;
  std::vector<int16_t> opacities;
  for (int i = 0; i < 5; ++i) {
    ev.startRequest = 0;
    ev.Update();
    EXPECT_EQ(ev.startRequest, 0);
    opacities.push_back(ev.opacity);
  }
  EXPECT_EQ(opacities, (std::vector<int16_t>{150, 100, 50, 0, -50}));
  EXPECT_EQ(ev.erased, 1);
  EXPECT_EQ(ev.activePage, -1);
  EXPECT_TRUE(ev.commands.empty());
  ev.SetGraphic("back.png");
  EXPECT_EQ(ev.graphicName, "");
  ev.RefreshPage(0);
  EXPECT_EQ(ev.activePage, -1);
}

TEST_F(GameEventTest, EventTouchStartsOnOverlapOnlyWhenWalkOver) {
  gPlayer.x = 4;
  gPlayer.y = 4;
  EventPage touch = MakeTestPage(4, 0, CommandBuilder().Add(101).Build());
  Game_Event invisible(4, MakeTestEvent(5, "T", 2, 2, {touch}));
  EXPECT_EQ(invisible.startRequest, 1);  // checked at once when the page applies
  invisible.startRequest = 0;
  invisible.Update();
  EXPECT_EQ(invisible.startRequest, 1);

  // Not while the main interpreter runs an event.
  invisible.startRequest = 0;
  gGameSystem.mainInterpreter.commandList = &invisible.commands;
  invisible.Update();
  EXPECT_EQ(invisible.startRequest, 0);
  gGameSystem.mainInterpreter.commandList = nullptr;

  // Out of reach.
  gPlayer.x = 7;
  invisible.Update();
  EXPECT_EQ(invisible.startRequest, 0);
  gPlayer.x = 4;

  // A solid event starts only when it steps into the player.
  touch.graphicName = "solid.png";
  touch.pageBytes = {0, 0, 0};
  Game_Event solid(4, MakeTestEvent(6, "S", 2, 2, {touch}));
  gMap.mapData.events = {solid.mapEvent};
  solid.Update();
  EXPECT_EQ(solid.startRequest, 0);
  gPlayer.x = 6;
  solid.AutonomousStep(6, 1);  // blocked by the player: the touch is checked first
  EXPECT_EQ(solid.startRequest, 1);
  EXPECT_EQ(solid.direction, 6);
  EXPECT_EQ(solid.x, 4);
  solid.startRequest = 0;
  solid.direction = 2;
  solid.MoveForward(&Game_Character::AutonomousStep);
  EXPECT_EQ(solid.startRequest, 0);  // the player is not below
  EXPECT_EQ(solid.y, 4 + solid.moveUnit);
}

// The touch check belongs to the event's autonomous movement: its own route
// (move type 1) starts an event-touch page by stepping into the player, a
// forced route taking the same step does not.
TEST_F(GameEventTest, OnlyTheEventsOwnRouteStartsItByTouch) {
  EventPage touch = MakeTestPage(4, 0, CommandBuilder().Add(101).Build());
  touch.graphicName = "solid.png";
  touch.pageBytes = {0, 0, 0};
  touch.moveRoute.options[3] = 0;                      // move frequency: every frame
  touch.moveRoute.steps = {MoveRouteStep{2, {}, {}}};  // a step right
  gPlayer.x = 6;
  gPlayer.y = 4;
  for (const bool forced : {true, false}) {
    SCOPED_TRACE(forced ? "forced route" : "own route");
    Game_Event ev(4, MakeTestEvent(6, "S", 2, 2, {touch}));
    gMap.mapData.events = {ev.mapEvent};
    ev.moveType = forced ? 0 : 1;
    ev.forcedRoute = forced ? 1 : 0;
    ev.stopCounter = 100;
    ev.Update();
    EXPECT_EQ(ev.x, 4);  // the player blocks the step
    EXPECT_EQ(ev.direction, 6);
    EXPECT_EQ(ev.startRequest, forced ? 0 : 1);
  }
}

TEST_F(GameEventTest, LoopingMapsBringEventsBack) {
  gMap.loopHorizontal = gMap.loopVertical = 1;
  Game_Event ev(4, MakeTestEvent(1, "L", 0, 0, {MakeTestPage(0)}));
  ev.x = -2;
  ev.quarterX = -64;
  ev.y = 2 * 15 * 3 + 1;
  ev.quarterY = ev.y * 32;
  ev.Update();
  EXPECT_EQ(ev.x, 38);
  EXPECT_EQ(ev.quarterX, -64 + 20 * 64);
  EXPECT_EQ(ev.y, 1);
  EXPECT_EQ(ev.quarterY, 32);
  ev.x = 2000000000;
  ev.Update();
  EXPECT_EQ(ev.x, 2000000000 % 40);
}

}  // namespace
