// The party command's graphic operations and settings, and the scroll
// command's amounts, centring on the player and locks.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "interpreter/commands/command_families.h"
#include "state/game_interpreter.h"
#include "state/game_system.h"
#include "state/shell_values.h"
#include "state/variables_fixture.h"
#include "support/command_builder.h"
#include "support/shell_values_guard.h"
#include "world/game_map.h"
#include "world/game_player.h"

namespace {

using Party = std::array<std::string, 6>;

// Keeps copies of the map and player for TearDown and rebuilds the player, so each test starts
// from a rebuilt player.
class PartyScrollTest : public VariablesTest {
 protected:
  void SetUp() override {
    VariablesTest::SetUp();
    savedMap_ = gMap;
    savedPlayer_ = gPlayer;
    RebuildPlayer();
  }
  void TearDown() override {
    gMap = savedMap_;
    gPlayer = savedPlayer_;
    VariablesTest::TearDown();
  }
  // Index 0 is the player's graphic and 1..5 the five followers', the order PartyNow reads back.
  void SetParty(const Party& names) {
    gPlayer.SetGraphic(names[0]);
    for (size_t i = 0; i < 5; ++i) gPlayer.followers[i].SetGraphic(names[i + 1]);
  }
  Party PartyNow() {
    Party names{gPlayer.graphicName};
    for (size_t i = 0; i < 5; ++i) names[i + 1] = gPlayer.followers[i].graphicName;
    return names;
  }
  // Runs the party command directly; each call is expected to finish, even when it only reports an
  // error.
  void Party270(std::vector<int32_t> args, std::vector<std::string> strings = {}) {
    command_ = MakeCommand(270, std::move(args), std::move(strings));
    in_.currentCommand = &command_;
    EXPECT_EQ(RunPartyOperation(in_), CommandResult::Done);
  }
  void Scroll281(std::vector<int32_t> args) {
    command_ = MakeCommand(281, std::move(args));
    in_.currentCommand = &command_;
    EXPECT_EQ(RunScrollCommand(in_), CommandResult::Done);
  }

  EventCommand command_;
  Game_Interpreter in_;
  Game_Map savedMap_;
  Game_Player savedPlayer_{StaticInitTag{}};
};

TEST_F(PartyScrollTest, GraphicOperationsMoveTheNamesAsTheyShould) {
  const Party start{"p", "a", "b", "c", "d", "e"};
  const struct {
    const char* name;
    Party before;
    std::vector<int32_t> args;
    std::string graphic;
    Party after;
  } cases[] = {
      {"remove member 3", start, {0, 3}, "", {"p", "a", "", "c", "d", "e"}},
      {"insert at 1 shifts the player back", start, {1, 1}, "n", {"n", "p", "a", "b", "c", "d"}},
      {"insert at 6 replaces the last", start, {1, 6}, "n", {"p", "a", "b", "c", "d", "n"}},
      {"replace member 2", start, {2, 2}, "n", {"p", "n", "b", "c", "d", "e"}},
      {"remove by graphic", {"x", "a", "x", "c", "", "x"}, {3, 0}, "x", {"", "a", "", "c", "", ""}},
      {"close the gaps", {"", "a", "", "", "b", ""}, {4 | (0 << 4), 0}, "", {"a", "b", "", "", "", ""}},
      {"clear all", start, {4 | (1 << 4), 0}, "", {"", "", "", "", "", ""}},
      {"doubled backslashes become one",
       start,
       {2, 1},
       "a\\\\b\x01\x02\x01"
       "c",
       {"a\\b\\c", "a", "b", "c", "d", "e"}},
  };
  // The first integer picks the operation and the second the member, counting from 1 for the
  // player. Removing member 3 empties index 2, and inserting at 1 pushes everyone back and drops
  // the last name. Operation 4 takes a sub-operation from bits 4 up: 0 closes gaps and 1 clears
  // all. Doubled backslashes and the three-byte code in a name each become one backslash.
  for (const auto& c : cases) {
    SetParty(c.before);
    Party270(c.args, {c.graphic});
    EXPECT_EQ(PartyNow(), c.after) << c.name;
  }
  EXPECT_TRUE(TakeReports().empty());
}

TEST_F(PartyScrollTest, MemberNumbersOutsideTheRangeAreReported) {
  SetParty({"p", "a", "b", "c", "d", "e"});
  // Members 0 and 7 lie outside 1..6; each adds one report and changes nothing.
  Party270({2, 0}, {"n"});
  Party270({1, 7}, {"n"});
  EXPECT_EQ(PartyNow(), (Party{"p", "a", "b", "c", "d", "e"}));
  EXPECT_EQ(TakeReports().size(), 2u);
}

TEST_F(PartyScrollTest, SettingsSaveRestoreOpacityAndShadows) {
  gGameSystem.playerShadowNumber = 0x103;
  SetParty({"p", "a", "", "", "", ""});
  // Sub-operation 7 saves the six names and 1 clears them. With the saved list cut to one name, 8
  // restores only the player's and leaves the rest empty.
  Party270({4 | (7 << 4), 0});
  EXPECT_EQ(gGameSystem.partyGraphicNames, (std::vector<std::string>{"p", "a", "", "", "", ""}));
  Party270({4 | (1 << 4), 0});
  gGameSystem.partyGraphicNames.resize(1);
  Party270({4 | (8 << 4), 0});
  EXPECT_EQ(PartyNow(), (Party{"p", "", "", "", "", ""}));
  // Sub-operations 5 and 6 set opacities: 0 on follower 4, 255 on the player.
  Party270({4 | (5 << 4), 0});
  EXPECT_EQ(gPlayer.followers[4].opacity, 0);
  Party270({4 | (6 << 4), 0});
  EXPECT_EQ(gPlayer.opacity, 255);
  Party270({4 | (10 << 4), 0});
  EXPECT_EQ(gGameSystem.partyLineUp, 0);
  for (const Game_Character& f : gPlayer.followers) EXPECT_EQ(f.characterBytes[0], 3);
}

TEST_F(PartyScrollTest, FollowersGatherAndSwitchBetweenPathAndSameStep) {
  gPlayer.x = 10;
  gPlayer.y = 12;
  gPlayer.quarterX = 1234;
  gPlayer.followers[3].x = 2;
  gPlayer.stepHistory.assign(3, 6);
  // Sub-operation 2 puts every follower on the player's cell and quarter position. It also refills
  // the step history with 100 zeros, dropping the three steps before.
  Party270({4 | (2 << 4), 0});
  for (const Game_Character& f : gPlayer.followers) {
    EXPECT_EQ(f.x, 10);
    EXPECT_EQ(f.y, 12);
    EXPECT_EQ(f.quarterX, 1234);
  }
  EXPECT_EQ(gPlayer.stepHistory, std::vector<int32_t>(100, 0));

  gPlayer.formationDirection = 6;
  // Sub-operations 3 and 4 switch formationMode to 1 and to 0; both clear formationDirection.
  Party270({4 | (3 << 4), 0});
  EXPECT_EQ(gPlayer.formationMode, 1);
  EXPECT_EQ(gPlayer.formationDirection, 0);
  gPlayer.formationDirection = 4;
  Party270({4 | (4 << 4), 0});
  EXPECT_EQ(gPlayer.formationMode, 0);
  EXPECT_EQ(gPlayer.formationDirection, 0);
}

TEST_F(PartyScrollTest, ScrollAmountsInCellsOrPixels) {
  gTileSize = 32;
  // In cells the amount is scaled by tile size and 4: 3 cells at 32 give 3 * 32 * 4 = 384.
  Scroll281({0x100, 3, 0});
  EXPECT_EQ(gMap.scrollRemainingX, 384);
  EXPECT_EQ(in_.scrollWait, 1);
  // In pixels it is scaled by 4 only: 3 gives 12, and -2 gives 8 with direction 8 for the negative
  // sign.
  Scroll281({0x200, 3, -2});
  EXPECT_EQ(gMap.scrollRemainingX, 12);
  EXPECT_EQ(gMap.scrollRemainingY, 8);
  EXPECT_EQ(gMap.scrollDirectionY, 8);
  EXPECT_EQ(in_.scrollWait, 0);
  // The single-integer forms 2 and 3 set and clear the scroll lock.
  Scroll281({2});
  EXPECT_EQ(gGameSystem.scrollLock, 1);
  Scroll281({3});
  EXPECT_EQ(gGameSystem.scrollLock, 0);
}

// Back to the player: the target is kept inside the map on a non-looping
// axis, and a map smaller than 20 x 15 cells gives 0, never a negative.
TEST_F(PartyScrollTest, ScrollBackToThePlayerClampsOnSmallMaps) {
  gTileSize = 16;
  const struct {
    int32_t width, height;
    uint8_t loopX;
    int32_t playerX, playerY;
    int32_t scrollX, scrollY;
    int32_t expectedX, expectedY;  // target positions
  } cases[] = {
      {20, 15, 0, 20, 14, 0, 0, 0, 0},
      {10, 8, 0, 18, 14, 0, 0, 0, 0},
      {10, 8, 0, 18, 14, 400, 0, 0, 0},
      {60, 40, 0, 100, 60, 0, 0, 2 * (101 * 16 - 640), 2 * (61 * 16 - 480)},
      {60, 40, 0, 119, 79, 0, 0, 40 * 64, 25 * 64},
      {60, 40, 0, 118, 78, 0, 0, 40 * 64 - 32, 25 * 64 - 32},
      {10, 8, 1, 0, 0, 0, 0, 2 * (16 - 640), 0},
  };
  // The expected targets follow 2 * ((x + 1) * 16 - 640), and 480 for y, kept within 0 and (size -
  // 20) * 64. For 60 by 40 with the player at x 100 this gives 2 * (1616 - 640) = 1952. At 119 it
  // gives 2560, exactly 40 * 64. A looping axis keeps 2 * (16 - 640) = -1248. A 10 by 8 map gives
  // 0 even from scroll 400.
  for (const auto& c : cases) {
    gMap.mapData.header.width = c.width;
    gMap.mapData.header.height = c.height;
    gMap.loopHorizontal = c.loopX;
    gMap.loopVertical = 0;
    gMap.scrollX = c.scrollX;
    gMap.scrollY = c.scrollY;
    gPlayer.x = c.playerX;
    gPlayer.y = c.playerY;
    Scroll281({1, 0, 0});
    // The remaining amounts carry no sign, so directions 6 and 2 add and the others subtract.
    // Adding the result to the starting scroll gives the target.
    const int32_t dx = gMap.scrollDirectionX == 6 ? gMap.scrollRemainingX : -gMap.scrollRemainingX;
    const int32_t dy = gMap.scrollDirectionY == 2 ? gMap.scrollRemainingY : -gMap.scrollRemainingY;
    EXPECT_EQ(c.scrollX + dx, c.expectedX) << c.width << "x" << c.height << " at " << c.playerX;
    EXPECT_EQ(c.scrollY + dy, c.expectedY) << c.width << "x" << c.height << " at " << c.playerX;
  }
}

}  // namespace
