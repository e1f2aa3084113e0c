// Event start on a loaded map: the page refresh that runs before each start
// keeps the start requests of events whose page did not change.
#include <gtest/gtest.h>

#include <vector>

#include "interpreter/interpreter_run.h"
#include "state/game_interpreter.h"
#include "state/game_system.h"
#include "state/variables_fixture.h"
#include "support/command_builder.h"
#include "support/world_game.h"
#include "world/game_map.h"
#include "world/game_player.h"

namespace {

class MapEventStartTest : public VariablesTest {
 protected:
  void SetUp() override {
    VariablesTest::SetUp();
    gFrameSpeed = 1;
    savedMap_ = gMap;
  }
  void TearDown() override {
    main_ = Game_Interpreter();
    gMap = savedMap_;
    VariablesTest::TearDown();
  }
  void Frame() {
    gGameRunState.frameCommandCount = 0;
    gMap.refreshEventsRequest = 0;
    RunInterpreterFrame(main_);
  }
  Game_Interpreter main_;
  Game_Map savedMap_;
};

TEST_F(MapEventStartTest, TwoRequestsOnARealMapStartOneAfterTheOther) {
  // Each event sets its own flag and then waits two frames.
  const std::vector<EventPage> first = {MakeTestPage(0, 0, CommandBuilder().Add(104).Add(180, {2}).Build())};
  const std::vector<EventPage> second = {MakeTestPage(0, 0, CommandBuilder().Add(105).Add(180, {2}).Build())};
  gMap.mapId = 1;
  gMap.mapData = MakeTestMap(5, 5, {MakeTestEvent(2, "a", 1, 1, first), MakeTestEvent(3, "b", 2, 2, second)});
  gMap.events.clear();
  for (const MapEvent& ev : gMap.mapData.events) gMap.events.emplace_back(gMap.mapId, ev);
  for (Game_Event& ev : gMap.events) ev.startRequest = 1;
  main_.Start(1);

  Frame();
  EXPECT_EQ(gGameRunState.choiceCloseRequest, 1);
  EXPECT_EQ(gGameRunState.messageCloseRequest, 0);
  EXPECT_EQ(gMap.events[1].startRequest, 1);  // the refresh before the start kept it
  for (int32_t f = 0; f < 3; ++f) Frame();
  EXPECT_EQ(gGameRunState.messageCloseRequest, 1);
  EXPECT_EQ(main_.mapEvent, 3);
}

// Turning toward the player: event at (10, 10) in half cells on a 20 x 20
// map; the player's position and the event's settings vary.
TEST_F(MapEventStartTest, TurnTowardPlayerFacesThePlayerByTheOneToThreeRule) {
  const Game_Player savedPlayer = gPlayer;
  gMap.mapData = MakeTestMap(20, 20, {});
  struct Case {
    int32_t px, py;
    uint8_t eight, fixed, loopX;
    int16_t facing, expected;
  };
  const Case cases[] = {
      {14, 10, 0, 0, 0, 2, 6},                           // right
      {6, 10, 0, 0, 0, 2, 4},                            // left
      {10, 4, 0, 0, 0, 2, 8},                            // up
      {10, 16, 0, 0, 0, 8, 2},                           // down
      {14, 11, 0, 0, 0, 2, 6},                           // beyond 3:1 is straight
      {13, 11, 0, 0, 0, 2, 2},                           // 3:1 is a diagonal
      {12, 12, 0, 0, 0, 2, 2},                           // diagonal, four directions: down
      {12, 8, 0, 0, 0, 2, 8},                            // diagonal up, four directions: up
      {12, 12, 0, 0, 0, 4, 6},                           // facing away on the diagonal turns round
      {12, 12, 1, 0, 0, 2, 3},                           // eight directions
      {8, 8, 1, 0, 0, 2, 7},   {14, 10, 0, 1, 0, 2, 2},  // direction fixed
      {10, 10, 0, 0, 0, 4, 4},                           // same cell
      {38, 10, 0, 0, 1, 2, 4},                           // looping: 28 right is 12 left
      {38, 10, 0, 0, 0, 2, 6},                           // not looping
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.px << "," << c.py << " eight " << int(c.eight));
    gMap.loopHorizontal = c.loopX;
    gPlayer.x = c.px;
    gPlayer.y = c.py;
    gPlayer.offsetX = gPlayer.offsetY = 0;
    Game_Character event;
    event.x = event.y = 10;
    event.direction = c.facing;
    event.eightDirectionChips = c.eight;
    event.directionFixed = c.fixed;
    event.TurnTowardPlayer();
    EXPECT_EQ(event.direction, c.expected);
  }
  gMap.loopHorizontal = 0;
  gPlayer = savedPlayer;
}

TEST_F(MapEventStartTest, AnEventStartedByTheMainInterpreterFacesThePlayerUntilItEnds) {
  const Game_Player savedPlayer = gPlayer;
  const std::vector<EventPage> page = {MakeTestPage(0, 0, CommandBuilder().Add(180, {1}).Build())};
  gMap.mapId = 1;
  gMap.mapData = MakeTestMap(20, 20, {MakeTestEvent(2, "a", 5, 5, page)});
  gMap.events.clear();
  for (const MapEvent& ev : gMap.mapData.events) gMap.events.emplace_back(gMap.mapId, ev);
  Game_Event& event = gMap.events[0];
  event.x = event.y = 10;
  event.direction = 2;
  gPlayer.x = 14;
  gPlayer.y = 10;
  gPlayer.offsetX = gPlayer.offsetY = 0;
  event.startRequest = 1;
  main_.Start(1);

  Frame();
  EXPECT_EQ(event.direction, 6);
  EXPECT_EQ(event.eventRunning, 1);
  EXPECT_EQ(event.directionBeforeEvent, 2);
  for (int32_t f = 0; f < 3 && event.eventRunning; ++f) Frame();
  EXPECT_EQ(event.eventRunning, 0);
  EXPECT_EQ(event.direction, 2);
  EXPECT_EQ(main_.mapEvent, -1);
  gPlayer = savedPlayer;
}

}  // namespace
