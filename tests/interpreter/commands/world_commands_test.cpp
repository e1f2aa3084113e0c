// The transfer, erase-event, move-route, tile-rewrite and variable
// operation+ commands.
#include "interpreter/commands/world_commands.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <deque>
#include <vector>

#include "data/game_data/game_basic_data.h"
#include "interpreter/commands/command_families.h"
#include "state/game_interpreter.h"
#include "state/game_system.h"
#include "state/run_state.h"
#include "state/shell_values.h"
#include "state/variables_fixture.h"
#include "support/command_builder.h"
#include "support/passability_reference.h"
#include "support/world_game.h"
#include "world/game_map.h"
#include "world/game_player.h"
#include "world/map_renderer.h"

namespace {

constexpr int32_t kVar0 = 2000000;

class WorldCommandsTest : public VariablesTest {
 protected:
  void SetUp() override {
    VariablesTest::SetUp();
    gFrameSpeed = 1;
    savedMap_ = gMap;
    savedPlayer_ = gPlayer;
    RebuildMap();
    gMap.mapData = MakeTestMap(20, 15, {});
    gMap.mapId = 1;
    gMap.SetChipFlags(std::vector<int32_t>(64, 0));
    gGameRunState.transferPending = 0;
    gGameRunState.transitionRunning = 0;
  }
  void TearDown() override {
    in_ = Game_Interpreter();
    gMap = savedMap_;
    gPlayer = savedPlayer_;
    gGameRunState.transferPending = 0;
    VariablesTest::TearDown();
  }

  CommandResult Run(int32_t code, std::vector<int32_t> args, MoveRoute route = {}) {
    command_ = MakeCommand(code, std::move(args));
    if (code == 201) command_.moveRoutes = {route};
    in_.currentCommand = &command_;
    if (code == 124) return RunVariableCommand(in_, code, CommandResult::Continue);
    return RunMapCommand(in_, code, CommandResult::Done);
  }

  Game_Event& AddEvent(int32_t id, int32_t cx, int32_t cy) {
    EventPage page = MakeTestPage(0);
    page.graphicName = "npc.png";
    gMap.mapData.events.push_back(MakeTestEvent(id, "e", cx, cy, {page}));
    gMap.events.reserve(16);  // references handed out stay valid
    gMap.events.emplace_back(1, gMap.mapData.events.back());
    return gMap.events.back();
  }

  int32_t Cell(int32_t layer, int32_t x, int32_t y) {
    return gMap.mapData.tileLayers[static_cast<size_t>(layer)][static_cast<size_t>(x)][static_cast<size_t>(y)];
  }

  EventCommand command_;
  Game_Interpreter in_;
  Game_Map savedMap_;
  Game_Player savedPlayer_{StaticInitTag{}};
};

TEST_F(WorldCommandsTest, TransferSendsThePlayerOrPlacesACharacter) {
  EXPECT_EQ(Run(130, {-2, 5, 7, 3}), CommandResult::Done);
  EXPECT_EQ(gGameRunState.transferPending, 1);
  EXPECT_EQ(gGameRunState.transferTarget, (std::array<int32_t, 3>{3, 10, 14}));
  EXPECT_EQ(in_.waitFrames, 1);
  // Pending: the next transfer waits.
  EXPECT_EQ(Run(130, {-2, 1, 1, 3}), CommandResult::NotDone);
  gGameRunState.transferPending = 0;
  // The player named by a variable: the current map whatever args[4] says.
  SetVariable(kVar0, -2);
  EXPECT_EQ(Run(130, {kVar0, 2, 3, 9, 1}), CommandResult::Done);
  EXPECT_EQ(gGameRunState.transferTarget, (std::array<int32_t, 3>{1, 2, 3}));
  // A map event is placed at once.
  Game_Event& e = AddEvent(4, 1, 1);
  SetVariable(kVar0, 4);
  EXPECT_EQ(Run(130, {kVar0, 6, 2, -1}), CommandResult::Done);
  EXPECT_EQ(e.x, 12);
  EXPECT_EQ(e.y, 4);
}

TEST_F(WorldCommandsTest, EraseFadesOrRemovesAtOnce) {
  Game_Event& a = AddEvent(1, 1, 1);
  Game_Event& b = AddEvent(2, 2, 2);
  in_.mapId = 1;
  EXPECT_EQ(Run(173, {1, 30}), CommandResult::NotDone);
  EXPECT_EQ(in_.line, 1);
  EXPECT_EQ(a.eraseFrames, 30);
  EXPECT_EQ(a.opacity, 255);
  Run(173, {2, 0});
  EXPECT_EQ(b.opacity, 0);
  b.Update();
  EXPECT_EQ(b.erased, 1);
  // A common event cannot erase itself: passed, not repeated.
  in_.mapEvent = -1;
  in_.commonEvent = 3;
  in_.line = 4;
  EXPECT_EQ(Run(173, {-1, 0}), CommandResult::NotDone);
  EXPECT_EQ(in_.line, 5);
}

TEST_F(WorldCommandsTest, MoveRouteForcesARouteAndKeepsTheOwnOne) {
  Game_Event& e = AddEvent(3, 4, 4);
  e.route = RouteBuilder().Step(10).Build();
  e.routeIndex = 0;
  SetVariable(kVar0, 3);
  const MoveRoute forced = RouteBuilder().Options({0, 0, 0, 0, 0, 4}).Step(2).Step(8).Build();
  EXPECT_EQ(Run(201, {kVar0}, forced), CommandResult::Done);
  EXPECT_EQ(e.forcedRoute, 1);
  EXPECT_EQ(e.x, 8 + e.moveUnit);  // the first step taken at once
  EXPECT_EQ(e.routeIndex, 1);
  EXPECT_EQ(in_.moveRouteWait, kVar0);
  EXPECT_EQ(e.savedRoute.steps.size(), 1u);
}

TEST_F(WorldCommandsTest, TileRewriteJoinsAutotiles) {
  // Chip 3 alone among base tiles: autotile 4 with every quarter isolated.
  Run(242, {1, 5, 5, 1, 1, 3});
  EXPECT_EQ(Cell(0, 5, 5), 400000);
  // A 3 x 3 block: corners, edges and centre joined by their neighbours;
  // the map edge counts as joined.
  Run(242, {1, 0, 0, 3, 3, 3});
  EXPECT_EQ(Cell(0, 0, 0), 404444);
  EXPECT_EQ(Cell(0, 1, 1), 404444);  // strictly inside: written fully joined
  EXPECT_EQ(Cell(0, 2, 2), 404120);  // up-right: up only; down-left: left only
  // An ordinary chip (literal 16 = chip 40) over the right column re-joins
  // the cells along the edge.
  Run(242, {1, 2, 0, 1, 3, 16});
  EXPECT_EQ(Cell(0, 2, 1), 8);
  EXPECT_EQ(Cell(0, 1, 1), 404141);
  // Out of the map, a bad layer or chip: nothing.
  const int32_t before = Cell(0, 19, 14);
  Run(242, {4, 19, 14, 1, 1, 3});
  Run(242, {1, 20, 0, 1, 1, 3});
  Run(242, {1, 19, 14, 1, 1, 999});
  EXPECT_EQ(Cell(0, 19, 14), before);
}

TEST_F(WorldCommandsTest, TileRewriteKeepsPassabilityCurrent) {
  // Base tile 1 (chip 33) is a wall, autotile 3 blocks downwards, base tile
  // 2 (chip 34) blocks a quarter; layer 1 holds all three in a pattern.
  gMap.SetChipFlag(33, kChipWall);
  gMap.SetChipFlag(3, kChipBlockDown);
  gMap.SetChipFlag(34, kChipQuarterMode | kChipBlockLeft);
  for (size_t x = 0; x < 20; ++x) {
    for (size_t y = 0; y < 15; ++y) gMap.mapData.tileLayers[0].Set(x, y, x == 0 ? 1 : y == 0 ? 2 : 0);
  }
  ASSERT_EQ(PassabilityMismatch(gMap), "");
  EXPECT_TRUE(gMap.CanPassTile(10, 9, 0, 0, 1, false));  // cell (5, 5) under the feet
  Run(242, {1, 5, 5, 1, 1, 9});                          // base tile 1 there
  EXPECT_FALSE(gMap.CanPassTile(10, 9, 0, 0, 1, false));
  EXPECT_EQ(PassabilityMismatch(gMap), "") << "base tile";
  Run(242, {2, 2, 2, 4, 3, 3});  // autotile 3 on layer 2
  Run(242, {2, 3, 3, 1, 1, 8});  // a base tile in its middle: the edges rejoined
  EXPECT_EQ(PassabilityMismatch(gMap), "") << "autotiles";
  // Two rewrites between tests at the edges of a looping map: autotiles
  // clipped at the far corner, a wall row at the first.
  gMap.loopHorizontal = gMap.loopVertical = 1;
  Run(242, {2, 17, 12, 5, 5, 3});
  Run(242, {1, 0, 0, 3, 1, 9});
  EXPECT_EQ(PassabilityMismatch(gMap), "") << "edges of a looping map";
  gMap.loopHorizontal = gMap.loopVertical = 0;
  EXPECT_EQ(PassabilityMismatch(gMap), "") << "edges";
  Run(242, {3, 0, 0, 20, 15, 10});  // all of layer 3: quarter chips
  EXPECT_EQ(PassabilityMismatch(gMap), "") << "whole layer";
}

TEST_F(WorldCommandsTest, VariableOperationPlusReadsCharactersAndCells) {
  gPlayer.x = -2;
  gPlayer.direction = 4;
  Run(124, {kVar0, 0x1000, -2, 0});  // := x in cells
  EXPECT_EQ(GetVariable(kVar0), 19);
  Run(124, {kVar0, 0x1000, -2, 5});
  EXPECT_EQ(GetVariable(kVar0), 4);
  Run(124, {kVar0, 0x1000, 77, 0});  // no such map event
  EXPECT_EQ(GetVariable(kVar0), -1);
  // Indirect target holding 5.
  SetVariable(kVar0, 5);
  Run(124, {kVar0, 0x1010, -2, 5});
  EXPECT_EQ(GetVariable(kVar0 + 5), 4);
  // Division and remainder by 0 divide by 1.
  SetVariable(kVar0 + 1, 9);
  gPlayer.height = 0;
  Run(124, {kVar0 + 1, 0x1400, -2, 4});
  EXPECT_EQ(GetVariable(kVar0 + 1), 9);
  Run(124, {kVar0 + 1, 0x1500, -2, 4});
  EXPECT_EQ(GetVariable(kVar0 + 1), 0);
  // Kind 2: the event standing on a cell, the map size with no map.
  AddEvent(7, 3, 4);
  Run(124, {kVar0, 0x2000 | (1 << 16), 3, 4});
  EXPECT_EQ(GetVariable(kVar0), 7);
  gMap.mapData.header.width = 0;
  Run(124, {kVar0, 0x1000, -2, 0});
  EXPECT_EQ(GetVariable(kVar0), 0);
  Run(124, {kVar0, 0x2000 | (5 << 16), 3, 4});  // cells outside: no layer read
  EXPECT_EQ(GetVariable(kVar0), 0);
  // Kind 4: a picture that is not shown.
  Run(124, {kVar0, 0x4000, 1, 2});
  EXPECT_EQ(GetVariable(kVar0), -1);
  Run(124, {kVar0, 0x4000, 1, 9});
  EXPECT_EQ(GetVariable(kVar0), 0);
}

// Items 12 to 15 answer for map events only: the active page counted from
// 1 (after a refresh), its trigger and its two range bytes. The player, a
// follower and the interpreter's own event by -1 answer as themselves.
TEST_F(WorldCommandsTest, VariableOperationPlusReadsAMapEventsPage) {
  RebuildPlayer();  // with its followers
  Game_Event& e = AddEvent(7, 3, 4);
  e.trigger = 3;
  e.page.pageBytes = {0, 2, 5};
  in_.mapEvent = 7;
  const struct {
    int32_t character;
    std::array<int32_t, 4> items;  // 12, 13, 14, 15
  } cases[] = {
      {7, {1, 3, 2, 5}},
      {-1, {1, 3, 2, 5}},
      {-2, {0, 0, 0, 0}},
      {-3, {0, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.character);
    for (int32_t k = 0; k < 4; ++k) {
      Run(124, {kVar0, 0x1000, c.character, 12 + k});
      EXPECT_EQ(GetVariable(kVar0), c.items[static_cast<size_t>(k)]) << "item " << 12 + k;
    }
  }
}

// In test play an off-map position is reported once a run, unless the
// test-play option that "Game_PosErrorStop.txt" sets is on; the value is
// read either way.
TEST_F(WorldCommandsTest, VariableOperationPlusWarnsOfOffMapPositionsUnlessTurnedOff) {
  const int32_t savedTestPlay = gTestPlay, savedOptions = gTestOptions;
  gTestPlay = 1;
  AddEvent(7, 3, 4);
  const std::vector<int32_t> offMap = {kVar0, 0x2000 | (1 << 16), 25, 4};  // 20 cells wide
  for (int32_t options : {1, 0}) {
    SCOPED_TRACE(options);
    gTestOptions = options;
    ResetOffMapWarning();
    Run(124, offMap);
    EXPECT_EQ(GetVariable(kVar0), -1);  // no event there
    Run(124, {kVar0, 0x2000 | (1 << 16), 3, 4});
    EXPECT_EQ(GetVariable(kVar0), 7);
    Run(124, offMap);
    const std::vector<ReportTexts> reports = TakeReports();
    if (options == 1) {
      EXPECT_TRUE(reports.empty());
    } else {
      ASSERT_EQ(reports.size(), 1u);  // once a run
      EXPECT_NE(reports[0][1].find("X 25 Y 4"), std::string::npos) << reports[0][1];
    }
  }
  gTestPlay = savedTestPlay;
  gTestOptions = savedOptions;
}

// Items 22 and 23: the program's resident memory and the system's available
// memory, in MB. Both are positive and within the machine's memory, and
// memory the program takes and uses shows in the first.
TEST_F(WorldCommandsTest, VariableOperationPlusReadsTheMemoryFigures) {
  const auto item = [&](int32_t number) {
    Run(124, {kVar0, 0x3000, number, 0});
    return GetVariable(kVar0);
  };
  const int64_t physicalMb = static_cast<int64_t>(::sysconf(_SC_PHYS_PAGES)) * ::sysconf(_SC_PAGESIZE) >> 20;
  const int32_t used = item(22);
  const int32_t available = item(23);
  EXPECT_GT(used, 0);
  EXPECT_LT(used, physicalMb);
  EXPECT_GT(available, 0);
  EXPECT_LE(available, physicalMb);
  std::vector<uint8_t> taken(size_t{96} << 20);
  for (size_t i = 0; i < taken.size(); i += 4096) taken[i] = static_cast<uint8_t>(i >> 12);
  EXPECT_GE(item(22), used + 64) << "96 MB in use";
  EXPECT_NE(taken[4096 * 3], 0);
}

// Item 24: the game's language setting as a language number. Start-up
// raises the two settings before it to at least 4, which must not show.
TEST_F(WorldCommandsTest, VariableOperationPlusReadsTheLanguageNumber) {
  const std::deque<uint8_t> saved = gGameBasicData.settings;
  gGameBasicData.settings[GameBasicData::kStartupSettingA] = 4;
  gGameBasicData.settings[GameBasicData::kStartupSettingB] = 4;
  const struct {
    uint8_t language;
    int32_t number;
  } cases[] = {{1, 1}, {2, 6}, {3, 5}, {5, 2}, {6, 3}, {110, 5}, {7, 0}, {11, 0}, {0xFF, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(+c.language);
    gGameBasicData.settings[GameBasicData::kLanguage] = c.language;
    Run(124, {kVar0, 0x3000, 24, 0});
    EXPECT_EQ(GetVariable(kVar0), c.number);
  }
  gGameBasicData.settings = saved;
}

TEST_F(WorldCommandsTest, VariableOperationPlusReadsTheAutotileOfTheTopmostLayer) {
  // Cell (3, 4): base tile on layer 0, autotile 5 with corner digits 2, 3,
  // 1, 4 on layer 1, nothing on layer 2. Autotile 5 has three frames and
  // the renderer is at animation frame 7 (frame 1 of 3).
  gMap.mapData.tileLayers[0].Set(3, 4, 7);
  gMap.mapData.tileLayers[1].Set(3, 4, 602314);
  MapRenderer renderer;
  renderer.autotileFrames[5] = 3;
  renderer.animationFrame = 7;
  MapRenderer* const savedRenderer = gGameRunState.mapRenderer;
  gGameRunState.mapRenderer = &renderer;
  const int16_t savedVersion = gDataVersion;
  const int32_t savedUtf8 = gGameBasicData.utf8;
  gDataVersion = 300;
  gGameBasicData.utf8 = 1;
  auto query = [&](int32_t item, bool halfCells, int32_t x, int32_t y) {
    Run(124, {kVar0, static_cast<int32_t>(0x2000 | (halfCells ? 0x20 : 0) | (item << 16)), x, y});
    return GetVariable(kVar0);
  };
  struct Case {
    int32_t item;
    bool halfCells;
    int32_t x, y;
    int32_t expected;
  };
  const Case cases[] = {
      {11, false, 3, 4, 3425},  // the four digits + 1111
      {11, true, 6, 8, 3},      // half cells: 1 + the quarter's digit
      {11, true, 7, 8, 4},     {11, true, 6, 9, 2},
      {11, true, 7, 9, 5},     {12, false, 3, 4, 2},  // the frame shown, from 1
      {13, false, 3, 4, 3},                           // frames
      {14, false, 3, 4, -1},                          // the piece needs a quarter
      {14, true, 6, 8, 27},                           // top-left: 2 x (1 + 2 x 2 x 3) + 1
      {14, true, 7, 9, 58},                           // bottom-right: 2 x ((2 x 4 + 1) x 3 + 1) + 1 + 1
      {15, false, 3, 4, 60},                          // the animation cycle in map frames
      {16, false, 3, 4, 5},                           // the autotile itself
      {11, false, 0, 0, -1},                          // no autotile on any layer
  };
  for (const Case& c : cases)
    EXPECT_EQ(query(c.item, c.halfCells, c.x, c.y), c.expected) << "item " << c.item << " at " << c.x << "," << c.y;
  // The topmost autotile layer answers; item 16 takes the old chip numbers
  // of older games, where autotiles 16 .. 31 have none.
  gMap.mapData.tileLayers[2].Set(3, 4, 2101111);
  EXPECT_EQ(query(16, false, 3, 4), 20);
  EXPECT_EQ(query(13, false, 3, 4), 0);  // autotile 20 has no image loaded
  gDataVersion = 200;
  EXPECT_EQ(query(16, false, 3, 4), -1);
  // Without a renderer there is nothing to answer.
  gGameRunState.mapRenderer = nullptr;
  EXPECT_EQ(query(12, false, 3, 4), -1);
  gGameRunState.mapRenderer = savedRenderer;
  gDataVersion = savedVersion;
  gGameBasicData.utf8 = savedUtf8;
}

}  // namespace
