// The player: followers and the start checks of map events.
#include <gtest/gtest.h>

#include "data/game_data/game_basic_data.h"
#include "input/input_state.h"
#include "state/game_system.h"
#include "support/shell_values_guard.h"
#include "support/world_game.h"
#include "world/game_map.h"
#include "world/game_player.h"

namespace {

class PlayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    savedSettings_ = gGameBasicData.settings;
    gGameBasicData.settings[GameBasicData::kWholeCellMoves] = 0;
    RebuildMap();
    RebuildPlayer();
    gMap.mapData = MakeTestMap(20, 15, {});
    gMap.mapId = 1;
    gMap.SetChipFlags(std::vector<int32_t>(64, 0));
    gMap.chipTags.assign(64, 0);
    gGameSystem.mainInterpreter.commandList = nullptr;
    gGameSystem.partyLineUp = 1;
    gGameSystem.partySpacing = 2;
    gPlayer.SetPosition(5, 5, 0);
    ResetInputState();
  }
  void TearDown() override {
    ResetInputState();
    gInput.dir4 = gInput.dir8 = 0;
    gGameBasicData.settings = savedSettings_;
    gGameSystem.partySpacing = 2;
    RebuildMap();
    RebuildPlayer();
  }

  // An event on cell (cx, cy) with a page of the trigger kind and a graphic.
  static Game_Event& AddEvent(int32_t id, int32_t cx, int32_t cy, uint8_t trigger, bool visible = true) {
    EventPage page = MakeTestPage(trigger);
    if (visible) page.graphicName = "npc.png";
    gMap.mapData.events.push_back(MakeTestEvent(id, "e", cx, cy, {page}));
    gMap.events.reserve(16);  // references handed out stay valid
    gMap.events.emplace_back(1, gMap.mapData.events.back());
    return gMap.events.back();
  }

  ShellValuesGuard shell_;
  std::deque<uint8_t> savedSettings_;
};

TEST_F(PlayerTest, FollowersWalkTheTrailAtTheirSpacing) {
  gPlayer.GatherFollowers();
  ASSERT_EQ(gPlayer.stepHistory.size(), 100u);
  EXPECT_EQ(gPlayer.followers[2].x, gPlayer.x);
  // Newest first: the third follower (spacing 2) takes index 6.
  for (int32_t d : {8, 8, 2, 6, 4, 4, 2, 6}) gPlayer.PushStep(d);
  gPlayer.UpdateFollowers();
  const int32_t x0 = gPlayer.x;
  const int32_t y0 = gPlayer.y;
  // Newest first the history reads 6, 2, 4, 4, 6, 2, 8, 8, 0, ...
  EXPECT_EQ(gPlayer.followers[0].x, x0 - 1);  // index 2: 4
  EXPECT_EQ(gPlayer.followers[0].y, y0);
  EXPECT_EQ(gPlayer.followers[2].y, y0 - 1);    // index 6: 8
  EXPECT_EQ(gPlayer.followers[3].x, x0);        // index 8: 0, no step
  EXPECT_EQ(gPlayer.stepHistory.size(), 107u);  // 8 pushed, one dropped
  EXPECT_EQ(gPlayer.stepsChanged, 0);
}

// In formation mode a step of the player is the direction every follower
// takes next, and the trail is left as it was.
TEST_F(PlayerTest, AStepInFormationModeSetsTheFormationDirection) {
  gPlayer.GatherFollowers();
  gPlayer.formationMode = 1;
  gPlayer.MoveRight(1);
  EXPECT_EQ(gPlayer.formationDirection, 6);
  EXPECT_EQ(gPlayer.stepHistory.size(), 100u);
  EXPECT_EQ(gPlayer.stepsChanged, 1);
  gPlayer.formationMode = 0;
  gPlayer.MoveDown(1);
  EXPECT_EQ(gPlayer.formationDirection, 6);
  ASSERT_EQ(gPlayer.stepHistory.size(), 101u);
  EXPECT_EQ(gPlayer.stepHistory.front(), 2);
}

TEST_F(PlayerTest, ActionKeyTouchAndCounterStartEvents) {
  gPlayer.direction = 6;
  Game_Event& front = AddEvent(0, 6, 5, 0);
  const uint8_t action[5] = {1, 0, 0, 0, 0};
  EXPECT_TRUE(gPlayer.CheckEventsInFront(action));
  EXPECT_EQ(front.startRequest, 1);

  // Walk-over events are skipped in front but found on the player's cell.
  RebuildMap();
  gMap.mapData = MakeTestMap(20, 15, {});
  gMap.mapId = 1;
  gMap.SetChipFlags(std::vector<int32_t>(64, 0));
  Game_Event& under = AddEvent(0, 5, 5, 0, false);
  Game_Event& ahead = AddEvent(1, 6, 5, 0, false);
  EXPECT_FALSE(gPlayer.CheckEventsInFront(action));
  EXPECT_TRUE(gPlayer.CheckEventsHere(action));
  EXPECT_EQ(under.startRequest, 1);
  EXPECT_EQ(ahead.startRequest, 0);

  // Across a counter: the event two half cells further.
  RebuildMap();
  gMap.mapData = MakeTestMap(20, 15, {});
  gMap.mapId = 1;
  gMap.SetChipFlags(std::vector<int32_t>(64, 0));
  gMap.mapData.tileLayers[0].Set(6, 5, 1);  // chip 33
  gMap.SetChipFlag(33, kChipCounter);
  Game_Event& behind = AddEvent(0, 7, 5, 0);
  gPlayer.moveUnit = 2;
  EXPECT_TRUE(gPlayer.CheckEventsInFront(action));
  EXPECT_EQ(behind.startRequest, 1);

  // Touch: walking into a player-touch event requests its start; nothing
  // while an event runs.
  RebuildMap();
  gMap.mapData = MakeTestMap(20, 15, {});
  gMap.mapId = 1;
  gMap.SetChipFlags(std::vector<int32_t>(64, 0));
  Game_Event& touch = AddEvent(0, 6, 5, 3);
  std::vector<EventCommand> running(1);
  gGameSystem.mainInterpreter.commandList = &running;
  EXPECT_FALSE(gPlayer.CheckEventsAt(gPlayer.x + 2, gPlayer.y, 6));
  gGameSystem.mainInterpreter.commandList = nullptr;
  EXPECT_TRUE(gPlayer.CheckEventsAt(gPlayer.x + 2, gPlayer.y, 6));
  EXPECT_EQ(touch.startRequest, 1);
}

TEST_F(PlayerTest, MoveStepStartsTouchEventsItArrivesOn) {
  Game_Event& touch = AddEvent(0, 5, 6, 3, false);
  gPlayer.moveUnit = 2;
  gPlayer.MoveDown(1);
  for (int frame = 0; frame < 40 && touch.startRequest == 0; ++frame) gPlayer.Update(0, 1);
  EXPECT_EQ(touch.startRequest, 1);
  EXPECT_FALSE(gPlayer.IsMoving());
}

TEST_F(PlayerTest, HoldingDownWalksTheHandComputedDistance) {
  gGameBasicData.settings[GameBasicData::kMovementDirections] = 4;
  gTileSize = 32;
  gMap.mapData = MakeTestMap(30, 30, {});
  gPlayer.SetPosition(10, 10, 0);
  gPlayer.moveUnit = 1;
  gInput.dir4 = gInput.dir8 = 2;
  // A half cell of 64 quarter pixels at 8 a frame: a step on frames 1, 9,
  // ..., 73, the last one 7 frames under way at frame 80.
  for (int frame = 1; frame <= 80; ++frame) {
    gPlayer.Update(0, 1);
    gPlayer.Update(1, 0);
  }
  EXPECT_EQ(gPlayer.x, 20);
  EXPECT_EQ(gPlayer.y, 30);
  EXPECT_EQ(gPlayer.quarterY, 29 * 64 + 56);
  EXPECT_EQ(gPlayer.direction, 2);
}

TEST_F(PlayerTest, DiagonalKeysFollowTheStepPermissions) {
  gGameBasicData.settings[GameBasicData::kMovementDirections] = 8;
  gInput.dir8 = 1;
  gInput.playerAllowed[kInputDown] = 0;
  const int32_t x0 = gPlayer.x;
  const int32_t y0 = gPlayer.y;
  gPlayer.Update(1, 0);
  EXPECT_EQ(gPlayer.x, x0 - gPlayer.moveUnit);
  EXPECT_EQ(gPlayer.y, y0);
  RebuildPlayer();
  gPlayer.SetPosition(5, 5, 0);
  gPlayer.direction = 8;
  gInput.playerAllowed[kInputLeft] = 0;
  gPlayer.Update(1, 0);
  EXPECT_EQ(gPlayer.x, x0);
  EXPECT_EQ(gPlayer.direction, 8);
}

}  // namespace
