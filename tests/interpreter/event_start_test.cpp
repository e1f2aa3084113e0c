// Event start on a loaded map: the page refresh that runs before each start
// keeps the start requests of events whose page did not change.
#include <gtest/gtest.h>

#include <vector>

#include "interpreter/game_interpreter.h"
#include "state/game_system.h"
#include "state/variables_fixture.h"
#include "support/command_builder.h"
#include "support/world_game.h"
#include "world/game_map.h"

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
    main_.Update();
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

}  // namespace
