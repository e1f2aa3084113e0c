// Character movement, the per-frame update and move routes on a small map.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <iterator>
#include <random>
#include <vector>

#include "data/game_data/game_basic_data.h"
#include "state/game_system.h"
#include "state/random_source.h"
#include "state/run_state.h"
#include "support/passability_reference.h"
#include "support/shell_values_guard.h"
#include "support/world_game.h"
#include "world/game_character.h"
#include "world/game_map.h"
#include "world/game_player.h"

namespace {

class MovementTest : public ::testing::Test {
 protected:
  void SetUp() override {
    savedSettings_ = gGameBasicData.settings;
    savedShorts_ = gGameBasicData.shortValues;
    gGameBasicData.settings[GameBasicData::kMovementDirections] = 4;  // four movement directions
    gGameBasicData.settings[GameBasicData::kWholeCellMoves] = 0;      // half-cell steps
    gTileSize = 32;
    RebuildMap();
    RebuildPlayer();
    gMap.mapData = MakeTestMap(20, 15, {});
    gMap.mapId = 1;
    gMap.SetChipFlags(std::vector<int32_t>(64, 0));
    gMap.chipTags.assign(64, 0);
    gPlayer.x = gPlayer.y = 36;  // out of the way
    gPlayer.quarterX = gPlayer.quarterY = 36 * 64;
    gGameSystem.mainInterpreter.commandList = nullptr;
    gGameSystem.moveRouteOption = 0;
  }
  void TearDown() override {
    gGameBasicData.settings = savedSettings_;
    gGameBasicData.shortValues = savedShorts_;
    RebuildMap();
    RebuildPlayer();
  }

  // A wall (all four directions blocked) on the cell of layer 0.
  static void Wall(int32_t cx, int32_t cy) {
    gMap.mapData.tileLayers[0].Set(static_cast<size_t>(cx), static_cast<size_t>(cy), 1);  // chip 33
    gMap.SetChipFlag(33, kChipWall);
  }

  static Game_Character At(int32_t cx, int32_t cy, int32_t unit) {
    Game_Character c;
    c.id = 100;
    c.moveUnit = unit;
    c.SetPosition(cx, cy, 0);
    return c;
  }

  // Updates until the character is at rest; the number of updates.
  static int32_t FramesToRest(Game_Character& c) {
    int32_t frames = 0;
    while (c.IsMoving() && frames < 1000) {
      c.Update();
      ++frames;
    }
    return frames;
  }

  ShellValuesGuard shell_;
  std::deque<uint8_t> savedSettings_;
  std::deque<int16_t> savedShorts_;
};

TEST_F(MovementTest, SpeedThreeCrossesACellInTheHandComputedFrames) {
  struct Case {
    int32_t frameSpeed, unit, frames;
  };
  // 8 quarter pixels a 1/60 s: 128 for a cell, 64 for a half cell.
  for (const Case& c : {Case{1, 2, 16}, Case{2, 2, 8}, Case{1, 1, 8}, Case{2, 1, 4}}) {
    gFrameSpeed = c.frameSpeed;
    Game_Character ch = At(4, 4, c.unit);
    ch.MoveRight(1);
    EXPECT_EQ(ch.x, 8 + c.unit);
    EXPECT_EQ(FramesToRest(ch), c.frames) << c.frameSpeed << " " << c.unit;
    EXPECT_EQ(ch.quarterX, ch.x * 64);
  }
}

TEST_F(MovementTest, PlayerAndOtherCharactersReadTheirOwnSpeedValues) {
  gGameBasicData.shortValues[GameBasicData::kFirstMoveSpeed + 2 * 3] = 16;     // player, speed 3
  gGameBasicData.shortValues[GameBasicData::kFirstMoveSpeed + 2 * 3 + 1] = 4;  // others, speed 3
  Game_Character npc = At(4, 4, 2);
  Game_Character follower = At(4, 4, 2);
  follower.isFollower = 1;
  npc.MoveRight(1);
  follower.MoveRight(1);
  EXPECT_EQ(FramesToRest(npc), 32);
  EXPECT_EQ(FramesToRest(follower), 8);
}

TEST_F(MovementTest, WallsEdgesAndLoopsDecideSteps) {
  Game_Character c = At(5, 5, 2);
  Wall(6, 5);
  c.MoveRight(1);
  EXPECT_EQ(c.x, 10);
  EXPECT_EQ(c.direction, 6);  // turned, not moved
  c.MoveLeft(0);
  EXPECT_EQ(c.x, 8);

  Game_Character edge = At(19, 3, 2);  // x = 2W - 2
  edge.MoveRight(1);
  EXPECT_EQ(edge.x, 38);
  gMap.loopHorizontal = 1;
  edge.MoveRight(1);
  EXPECT_EQ(edge.x, 40);  // wraps later, in the event or player update
}

TEST_F(MovementTest, OnlyThePartyWalksThroughInvisibleEvents) {
  gMap.events.emplace_back(1, MakeTestEvent(0, "ghost", 6, 5, {MakeTestPage(0)}));
  Game_Event& ghost = gMap.events.back();
  ghost.passThrough = 0;
  ASSERT_TRUE(ghost.IsInvisible());
  Game_Character npc = At(5, 5, 2);
  npc.MoveRight(1);
  EXPECT_EQ(npc.x, 10);
  Game_Character follower = At(5, 5, 2);
  follower.isFollower = 1;
  follower.MoveRight(1);
  EXPECT_EQ(follower.x, 12);
  // A visible event blocks everyone.
  ghost.SetGraphic("npc.png");
  follower.MoveLeft(1);
  follower.MoveRight(1);
  EXPECT_EQ(follower.x, 10);
}

TEST_F(MovementTest, BlockedDiagonalSlidesAndAlternates) {
  Game_Character c = At(5, 5, 2);
  c.slideOnBlock = 1;
  Wall(4, 5);  // the horizontal part (left) is blocked
  c.MoveDownLeft(1);
  EXPECT_EQ(c.x, 10);
  EXPECT_EQ(c.y, 12);
  EXPECT_EQ(c.lastStepDirection, 2);
  Game_Character plain = At(5, 5, 2);
  plain.MoveDownLeft(1);
  EXPECT_EQ(plain.y, 10);  // no slide flag: nothing moves
}

TEST_F(MovementTest, JumpsSetPeakAndLength) {
  Game_Character c = At(5, 5, 2);
  c.Jump(0, 0);
  EXPECT_EQ(c.jumpPeak, 6);
  EXPECT_EQ(c.jumpCounter, 12);
  Game_Character far = At(5, 5, 2);
  far.Jump(2, 0);
  EXPECT_EQ(far.x, 14);
  EXPECT_EQ(far.jumpPeak, 8);
  EXPECT_EQ(far.jumpCounter, 16);
  int32_t frames = 0;
  while (far.jumpCounter > 0) {
    far.Update();
    ++frames;
  }
  EXPECT_EQ(frames, 16);
  EXPECT_EQ(far.quarterX, 14 * 64);
  EXPECT_FALSE(far.IsMoving());
}

TEST_F(MovementTest, PursuitDrawsOneRandomNumberOnATie) {
  for (uint32_t seed : {1u, 2u, 12345u, 99u}) {
    NextRandom(2, static_cast<int32_t>(seed));
    const bool horizontalFirst = (NextRandom(0) & 1) == 0;  // r = 0 adds to |dx|
    const int32_t after = NextRandom(1);
    NextRandom(2, static_cast<int32_t>(seed));
    Game_Character c = At(5, 5, 2);
    gPlayer.x = 14;
    gPlayer.y = 14;
    c.MoveTowardPlayer();
    EXPECT_EQ(NextRandom(1), after);
    if (horizontalFirst) {
      EXPECT_EQ(c.x, 12);
      EXPECT_EQ(c.y, 10);
    } else {
      EXPECT_EQ(c.x, 10);
      EXPECT_EQ(c.y, 12);
    }
  }
}

TEST_F(MovementTest, PixelMovesCrossHalfCellsAndSnapBackAtWalls) {
  Game_Character c = At(5, 5, 2);
  c.MoveByPixels(16, 0);
  EXPECT_EQ(c.x, 11);
  EXPECT_EQ(c.offsetX, 0);
  EXPECT_EQ(c.crossedHalfCell, 1);
  Game_Character w = At(5, 5, 2);
  Wall(6, 5);
  w.offsetX = 5;
  w.quarterX += 20;
  w.MoveByPixels(3, 0);
  EXPECT_EQ(w.offsetX, 0);
  EXPECT_EQ(w.quarterX, 10 * 64);
}

TEST_F(MovementTest, OutOfTableSpeedsAndHugePixelMovesStayBounded) {
  // A speed index from a damaged save reads the last entry of the table.
  Game_Character fast = At(4, 4, 2);
  fast.moveSpeed = 99;
  fast.animationSpeed = -7;
  fast.MoveRight(1);
  EXPECT_EQ(FramesToRest(fast), 2);  // 64 quarter pixels a frame
  // A pixel move of a billion pixels on a looping map ends.
  gMap.loopHorizontal = 1;
  Game_Character c = At(4, 4, 2);
  c.MoveByPixels(1000000000, 0);
  EXPECT_EQ(c.requestedPixelsX, 1000000000);
  EXPECT_EQ(c.x, 8 + 4 * 20);
}

// Installs a forced route as the move-route command does.
void Force(Game_Character& c, std::vector<uint8_t> codes, uint8_t flags) {
  MoveRoute r;
  r.options[5] = flags;
  for (uint8_t code : codes) r.steps.push_back(MoveRouteStep{code, {}, {}});
  c.savedRoute = c.route;
  c.route = r;
  c.forcedRoute = 1;
  c.routeIndex = 0;
  c.waitFrames = 0;
  c.UpdateMoveRoute();
}

TEST_F(MovementTest, ForcedRouteEndsAtTheHandComputedFrame) {
  Game_Character c = At(4, 4, 2);
  Force(c, {2, 2, 0}, 0);  // right, right, down
  for (int frame = 1; frame <= 47; ++frame) c.Update();
  EXPECT_TRUE(c.IsMoving());
  EXPECT_EQ(c.forcedRoute, 1);
  c.Update();  // frame 48: the last step arrives and the route ends
  EXPECT_FALSE(c.IsMoving());
  EXPECT_EQ(c.x, 12);
  EXPECT_EQ(c.y, 10);
  EXPECT_EQ(c.forcedRoute, 0);
}

TEST_F(MovementTest, BlockedStepWaitsUnlessTheRouteSkips) {
  Wall(4, 5);
  Game_Character waits = At(4, 4, 2);
  waits.direction = 8;
  Force(waits, {0, 2}, 0);
  for (int frame = 0; frame < 5; ++frame) waits.Update();
  EXPECT_EQ(waits.direction, 2);
  EXPECT_EQ(waits.routeIndex, 0);
  EXPECT_EQ(waits.y, 8);
  Game_Character skips = At(4, 4, 2);
  Force(skips, {0, 2}, 2);
  EXPECT_EQ(skips.routeIndex, 1);
  skips.Update();
  EXPECT_EQ(skips.x, 10);
}

TEST_F(MovementTest, RepeatingTurnRouteTurnsEveryFrame) {
  Game_Character c = At(4, 4, 2);
  c.eightDirectionChips = 0;
  c.direction = 2;
  Force(c, {22}, 1);  // turn right, repeat
  std::vector<int16_t> seen{c.direction};
  for (int frame = 0; frame < 4; ++frame) {
    c.Update();
    seen.push_back(c.direction);
  }
  EXPECT_EQ(seen, (std::vector<int16_t>{4, 8, 6, 2, 4}));
}

TEST_F(MovementTest, SettingsRoutesRunInOneFrameAndWaitsHold) {
  Game_Character c = At(4, 4, 2);
  MoveRoute r;
  r.steps = {MoveRouteStep{29, {5}, {}}, MoveRouteStep{38, {}, {}}, MoveRouteStep{47, {3}, {}},
             MoveRouteStep{2, {}, {}}};
  c.route = r;
  c.forcedRoute = 1;
  c.UpdateMoveRoute();
  EXPECT_EQ(c.moveSpeed, 5);
  EXPECT_EQ(c.passThrough, 1);
  EXPECT_EQ(c.waitFrames, 3);
  EXPECT_EQ(c.routeIndex, 3);
  for (int frame = 0; frame < 3; ++frame) c.Update();
  EXPECT_EQ(c.x, 8);
  c.Update();
  EXPECT_EQ(c.x, 10);
  // A repeating route of settings only stops after one pass a frame.
  Game_Character s = At(4, 4, 2);
  Force(s, {32, 33}, 1);
  EXPECT_EQ(s.routeIndex, 0);
}

TEST_F(MovementTest, FollowerRouteEndsWithItsOwnRouteBack) {
  Game_Character& f = gPlayer.followers[0];
  f.SetPosition(3, 3, 0);
  Force(f, {8}, 0);  // face down
  f.Update();
  EXPECT_EQ(f.forcedRoute, 0);
  EXPECT_TRUE(f.route.steps.empty());
}

// Random walkers never stand on a wall, and the occupancy index kept by
// the moves matches one built from scratch.
TEST_F(MovementTest, RandomWalkersNeverEnterWalls) {
  gGameBasicData.settings[GameBasicData::kMovementDirections] = 8;
  gMap.mapData = MakeTestMap(60, 60, {});
  std::mt19937 rng(7);
  for (int k = 0; k < 500; ++k) Wall(static_cast<int32_t>(rng() % 60), static_cast<int32_t>(rng() % 60));
  NextRandom(2, 4242);
  for (int32_t id = 0; id < 1000; ++id) {
    int32_t cx = 0, cy = 0;
    do {
      cx = static_cast<int32_t>(rng() % 60);
      cy = static_cast<int32_t>(rng() % 60);
    } while (gMap.mapData.tileLayers[0][static_cast<size_t>(cx)][static_cast<size_t>(cy)] == 1);
    EventPage page = MakeTestPage(0);
    page.moveRoute.options[0] = 2;  // random
    page.moveRoute.options[3] = 0;  // no pause
    page.graphicName = "walker.png";
    gMap.events.emplace_back(1, MakeTestEvent(id, "w", cx, cy, {page}));
  }
  for (int frame = 0; frame < 10000; ++frame) {
    for (Game_Event& e : gMap.events) e.Update();
    if (frame % 1000 == 999) {
      for (const Game_Event& e : gMap.events) {
        ASSERT_TRUE(gMap.CanPassTile(e.x, e.y, 0, 0, e.moveUnit, false)) << e.id << " at " << e.x << "," << e.y;
      }
      const EventOccupancy kept = gMap.occupancy;
      gMap.InvalidateOccupancy();
      gMap.AnyEventAround(0, 0, [](size_t) { return false; });
      ASSERT_EQ(kept.head, gMap.occupancy.head);
      ASSERT_EQ(kept.next, gMap.occupancy.next);
    }
  }
}

// A map file can give an event a negative id (a damaged or hand-made one):
// its steps keep the occupancy index current like any other event's, so
// the cell it entered blocks a step into it.
TEST_F(MovementTest, AnEventOfAnyIdBlocksTheCellItSteppedInto) {
  for (int32_t id : {3, -1, -9}) {
    gMap.events.clear();
    gMap.events.emplace_back(1, MakeTestEvent(id, "e", 6, 5, {MakeTestPage(0)}));
    gMap.InvalidateOccupancy();  // the list refilled in place
    Game_Event& e = gMap.events.back();
    e.passThrough = 0;
    e.moveUnit = 2;
    e.SetGraphic("npc.png");
    Game_Character c = At(5, 5, 2);
    EXPECT_FALSE(c.IsPassable(c.x, c.y, 6)) << id;  // builds the index
    e.MoveDown(1);
    ASSERT_EQ(e.y, 12) << id;
    // From the cell it left, one step down is into it.
    Game_Character above = At(6, 5, 2);
    EXPECT_FALSE(above.IsPassable(above.x, above.y, 2)) << id;
    const EventOccupancy kept = gMap.occupancy;
    gMap.InvalidateOccupancy();
    gMap.AnyEventAround(0, 0, [](size_t) { return false; });
    EXPECT_EQ(kept.head, gMap.occupancy.head) << id;
  }
}

// The events filed around a half cell, at the map's edges and wrapped round
// them as well as inside, are those a scan of the whole list finds: column
// by column, row by row, each cell's events in list order; an early stop
// reports the first.
TEST_F(MovementTest, EventsAroundAHalfCellMatchAScanOfTheList) {
  gMap.mapData = MakeTestMap(7, 5, {});  // 14 x 10 half cells
  constexpr int32_t kColumns = 14, kRows = 10;
  std::mt19937 rng(11);
  for (int32_t id = 0; id < 90; ++id) {
    gMap.events.emplace_back(1, MakeTestEvent(id, "e", 0, 0, {MakeTestPage(0)}));
    // Some stand outside the map (filed where they wrap to), many share cells.
    gMap.events.back().x = static_cast<int32_t>(rng() % 20) - 3;
    gMap.events.back().y = static_cast<int32_t>(rng() % 14) - 2;
  }
  gMap.InvalidateOccupancy();
  auto wrap = [](int32_t v, int32_t n) { return ((v % n) + n) % n; };
  for (int32_t x = -3; x <= kColumns + 2; ++x) {
    for (int32_t y = -3; y <= kRows + 2; ++y) {
      std::vector<size_t> expected;
      for (int32_t dx = -1; dx <= 1; ++dx) {
        for (int32_t dy = -1; dy <= 1; ++dy) {
          for (size_t i = 0; i < gMap.events.size(); ++i) {
            const Game_Event& e = gMap.events[i];
            if (wrap(e.x, kColumns) == wrap(x + dx, kColumns) && wrap(e.y, kRows) == wrap(y + dy, kRows)) {
              expected.push_back(i);
            }
          }
        }
      }
      std::vector<size_t> seen;
      EXPECT_FALSE(gMap.AnyEventAround(x, y, [&](size_t i) {
        seen.push_back(i);
        return false;
      }));
      EXPECT_EQ(seen, expected) << x << "," << y;
      size_t first = SIZE_MAX;
      EXPECT_EQ(gMap.AnyEventAround(x, y,
                                    [&](size_t i) {
                                      first = i;
                                      return true;
                                    }),
                !expected.empty());
      if (!expected.empty()) {
        EXPECT_EQ(first, expected.front()) << x << "," << y;
      }
    }
  }
}

// IsPassable among many map events, on maps of several sizes and loop
// settings, against a scan of the whole event list: every position in and
// around the map and some far beyond it, every direction value, for
// characters of both move units, short and tall, party members or not,
// invisible or passing through. Events stand inside and outside the map,
// share cells, are tall, invisible or pass through, one has the
// character's id, and some move between rounds (refiled one by one).
// Between rounds the map changes one way or another as well: tiles
// written (a few, or more than a layer's journal keeps), a chip flag, a
// layer replaced, the layer array or the event array swapped for an
// edited copy, events added or removed, loop flags, the header shrunk,
// a copy of the map restored over edits.
TEST_F(MovementTest, PassabilityAmongEventsMatchesAScanOfEveryEvent) {
  struct MapCase {
    int32_t width, height;
    uint8_t loopH, loopV;
    int32_t events;
  };
  const MapCase maps[] = {{1, 1, 1, 1, 6},  {2, 1, 0, 1, 8},   {3, 2, 1, 0, 12},  {7, 5, 0, 0, 60},
                          {7, 5, 1, 1, 60}, {12, 9, 1, 0, 90}, {12, 9, 0, 1, 40}, {33, 3, 1, 1, 70}};
  std::mt19937 rng(23);
  auto pick = [&rng](int32_t lo, int32_t hi) { return lo + static_cast<int32_t>(rng() % uint32_t(hi - lo + 1)); };
  int64_t open = 0, blockedByEvent = 0, compared = 0;
  int32_t mapIndex = 0;
  for (const MapCase& m : maps) {
    ++mapIndex;
    gMap.mapData = MakeTestMap(m.width, m.height, {});
    gMap.loopHorizontal = m.loopH;
    gMap.loopVertical = m.loopV;
    gMap.SetChipFlag(33, kChipWall);
    gMap.SetChipFlag(34, kChipQuarterMode | kChipBlockLeft);
    for (int32_t cx = 0; cx < m.width; ++cx) {
      for (int32_t cy = 0; cy < m.height; ++cy) {
        const int32_t roll = pick(0, 9);
        if (roll >= 8) gMap.mapData.tileLayers[0].Set(size_t(cx), size_t(cy), roll - 7);  // chip 33 or 34
      }
    }
    const int32_t columns = 2 * m.width, rows = 2 * m.height;
    gMap.events.clear();
    for (int32_t id = 0; id < m.events; ++id) {
      gMap.events.emplace_back(1, MakeTestEvent(id, "e", 0, 0, {MakeTestPage(0)}));
      Game_Event& e = gMap.events.back();
      e.x = pick(-3, columns + 2);
      e.y = pick(-3, rows + 2);
      e.graphicName = pick(0, 4) == 0 ? "" : "CharaChip/npc.png";
      e.tall = static_cast<uint8_t>(pick(0, 2) == 0);
      e.passThrough = static_cast<uint8_t>(pick(0, 7) == 0);
    }
    gMap.InvalidateOccupancy();
    // A cell value of chip 32 (open), 33 (a wall), 34 (a quarter) or none.
    auto tile = [&] {
      const int32_t k = pick(0, 3);
      return k == 3 ? kEmptyTileValue : k;
    };
    auto writeTiles = [&](std::vector<TileLayer>& layers, int32_t writes) {
      for (int32_t i = 0; i < writes; ++i) {
        TileLayer& layer = layers[static_cast<size_t>(pick(0, 2))];
        layer.Set(size_t(pick(0, m.width - 1)), size_t(pick(0, m.height - 1)), tile());
      }
    };
    auto newEvent = [&](int32_t id) {
      gMap.events.emplace_back(1, MakeTestEvent(id, "e", 0, 0, {MakeTestPage(0)}));
      gMap.events.back().x = pick(-3, columns + 2);
      gMap.events.back().y = pick(-3, rows + 2);
    };
    const std::function<void()> changes[] = {
        [&] { writeTiles(gMap.mapData.tileLayers, pick(1, 4)); },
        [&] { writeTiles(gMap.mapData.tileLayers, 70 + m.width * m.height); },
        [&] {
          gMap.SetChipFlag(33, gMap.ChipFlagsOf(33) == 0 ? kChipWall : 0);
          gMap.SetChipFlag(34, kChipQuarterMode | (kChipBlockLeft << pick(0, 3)));
        },
        [&] {
          TileLayer fresh(size_t(m.width), size_t(m.height), kEmptyTileValue);
          for (size_t at = 0; at < fresh.CellCount(); ++at) fresh.SetAt(at, tile());
          gMap.mapData.tileLayers[size_t(pick(0, 2))] = std::move(fresh);
        },
        [&] {
          std::vector<TileLayer> edited = gMap.mapData.tileLayers;
          writeTiles(edited, 1 + m.width * m.height);
          gMap.mapData.tileLayers.swap(edited);
        },
        [&] {
          std::vector<Game_Event> edited = gMap.events;
          for (Game_Event& e : edited) e.y = pick(-3, rows + 2);
          gMap.events.swap(edited);
        },
        [&] {
          newEvent(m.events);
          newEvent(m.events + 1);
          gMap.events.erase(gMap.events.begin() + pick(0, 4));
        },
        [&] {
          gMap.loopHorizontal ^= 1;
          gMap.loopVertical = static_cast<uint8_t>(pick(0, 1));
          writeTiles(gMap.mapData.tileLayers, 1);
        },
        [&] {
          // The layers stay as large as they were.
          if (m.width > 1) gMap.mapData.header.width = m.width - 1;
          if (m.height > 1) gMap.mapData.header.height = m.height - 1;
        },
        [&] {
          const Game_Map kept = gMap;
          writeTiles(gMap.mapData.tileLayers, pick(1, 4));
          gMap.SetChipFlag(33, 0);
          gMap = kept;
        },
    };
    constexpr int32_t kChanges = static_cast<int32_t>(std::size(changes));
    for (int32_t round = 0; round < 6; ++round) {
      if (round > 0) changes[(round - 1 + 5 * mapIndex) % kChanges]();
      // Some events move; each is refiled as movement refiles it.
      for (size_t i = 0; i < gMap.events.size(); i += static_cast<size_t>(pick(1, 4))) {
        gMap.events[i].x = pick(-3, columns + 2);
        gMap.events[i].y = pick(-3, rows + 2);
        gMap.NoteEventMoved(i);
      }
      Game_Character c;
      c.id = round == 2 ? 3 : 100;
      c.moveUnit = pick(1, 2);
      c.tall = static_cast<uint8_t>(round % 2);
      c.isPlayer = static_cast<uint8_t>(round == 3);
      c.isFollower = static_cast<uint8_t>(round == 4);
      c.passThrough = static_cast<uint8_t>(round == 5 && m.width == 7);
      c.graphicName = round == 1 ? "" : "CharaChip/hero.png";
      gPlayer.x = pick(-1, columns);
      gPlayer.y = pick(-1, rows);
      gPlayer.tall = static_cast<uint8_t>(pick(0, 1));
      gPlayer.passThrough = static_cast<uint8_t>(round == 4);
      std::vector<int32_t> xs, ys;
      for (int32_t x = -3; x <= columns + 2; ++x) xs.push_back(x);
      for (int32_t y = -3; y <= rows + 2; ++y) ys.push_back(y);
      for (int32_t far : {-5 * columns - 1, 7 * columns + 2}) xs.push_back(far);
      for (int32_t far : {-5 * rows - 1, 7 * rows + 2}) ys.push_back(far);
      // The directions IsPassable's short path takes first: a change its
      // cache check missed is not then hidden by the general path, which
      // brings the caches up to date.
      for (int32_t d : {2, 4, 6, 8, 0, 1, 3, 5, 7, 9, 10}) {
        for (int32_t x : xs) {
          for (int32_t y : ys) {
            const bool expected = IsPassableByScan(c, x, y, d);
            ASSERT_EQ(c.IsPassable(x, y, d), expected)
                << m.width << "x" << m.height << " loop " << int(m.loopH) << int(m.loopV) << " round " << round
                << " at " << x << "," << y << " direction " << d;
            ++compared;
            if (expected) {
              ++open;
            } else if (c.passThrough == 0) {
              // Blocked although the tiles let the step through.
              const int32_t tx = x + StepDeltaX(d, c.moveUnit), ty = y + StepDeltaY(d, c.moveUnit);
              if (PassTileChipByChip(gMap, x, y, d, c.moveUnit, c.tall != 0) &&
                  PassTileChipByChip(gMap, tx, ty, 10 - d, c.moveUnit, c.tall != 0)) {
                ++blockedByEvent;
              }
            }
          }
        }
      }
    }
  }
  // Both answers, and blocking by events, occur often enough to matter.
  EXPECT_GT(open, compared / 10);
  EXPECT_GT(blockedByEvent, compared / 20);
}

}  // namespace
