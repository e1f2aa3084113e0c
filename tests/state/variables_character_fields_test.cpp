/*
 * Checks how variable numbers reach character fields: 91000xx numbers reach a map event found by
 * its id (9100070 is event 7), 918xxxx numbers reach a party member chosen by the tens digit (0 is
 * the player), and the last digit picks the field. CharacterFieldsTest runs the store over the
 * fixture's fake world, so writes show up as fields, refresh counts and pixel moves.
 * LiveWorldFieldsTest installs the live hooks over a rebuilt player and map instead.
 */
#include <gtest/gtest.h>

#include "state/game_variables.h"
#include "state/variables_fixture.h"
#include "world/game_map.h"
#include "world/game_player.h"
#include "world/variables_world.h"

namespace {

using Field = CharacterIntField;

class CharacterFieldsTest : public VariablesTest {
 protected:
  void SetUp() override {
    VariablesTest::SetUp();
    // Ids 3 and 7 sit at list places 0 and 1, so a variable for event 7 reaches index 1 only if
    // the store looks events up by id.
    world().events.resize(2);
    world().events[0].id = 3;
    world().events[1].id = 7;
    world().party.resize(6);  // the player and five followers
  }
  FakeCharacter& event7() { return world().events[1]; }
};

TEST_F(CharacterFieldsTest, ReadsFieldDigits) {
  FakeCharacter& e = event7();
  e[Field::PreciseX] = -3;
  e[Field::PreciseY] = 9;
  e[Field::Height] = 12;
  e[Field::ShadowNumber] = 255;
  e[Field::Direction] = 4;
  e[Field::PixelOffsetX] = 5;
  e[Field::PixelOffsetY] = -6;
  // Digits 0 and 1 read the precise coordinates halved and digits 2 and 3 read them whole; for
  // digit 1, 9 / 2 gives 4. Digit 9 reads 0 here.
  const std::pair<int32_t, int32_t> rows[] = {
      {9100070, -1},  // -3 / 2 rounds toward zero
      {9100071, 4},  {9100072, -3}, {9100073, 9},  {9100074, 12}, {9100075, 255},
      {9100076, 4},  {9100077, 5},  {9100078, -6}, {9100079, 0},
  };
  for (const auto& [id, expected] : rows) EXPECT_EQ(GetVariable(id), expected) << id;
}

TEST_F(CharacterFieldsTest, WritesPositionsAndPixelMoves) {
  // Writing digit 0 stores twice the value, so 4 becomes a precise x of 8, while digit 3 stores 11
  // as given.
  SetVariable(9100070, 4);
  SetVariable(9100073, 11);
  EXPECT_EQ(event7()[Field::PreciseX], 8);
  EXPECT_EQ(event7()[Field::PreciseY], 11);
  // Pixel offsets move the character by the difference.
  event7()[Field::PixelOffsetX] = 3;
  SetVariable(9100077, 10);
  SetVariable(9100078, -2);
  // The move in x is 10 - 3 = 7, measured from the offset already there; y starts at 0, so its
  // move equals the value written.
  EXPECT_EQ(event7().movedX, 7);
  EXPECT_EQ(event7().movedY, -2);
  EXPECT_EQ(event7()[Field::PixelOffsetX], 3);  // not a plain store
}

TEST_F(CharacterFieldsTest, DirectionRules) {
  struct Row {
    int32_t value;
    bool eight;
    int32_t mapEvent;
    int32_t partyMember;
  };
  const Row rows[] = {
      {5, false, 2, 2}, {7, false, 2, 8}, {9, false, 2, 8},  {1, false, 2, 2}, {3, false, 2, 2}, {12, true, 9, 9},
      {5, true, 2, 2},  {-4, true, 1, 1}, {-4, false, 2, 2}, {6, false, 6, 6}, {7, true, 7, 7},
  };
  // Rows run in order on the same two characters, so a row's expected direction can follow from
  // what the previous row left. With four directions, 7 leaves the map event at 2 but turns the
  // party member to 8.
  for (const Row& row : rows) {
    event7()[Field::EightDirections] = row.eight;
    world().party[2][Field::EightDirections] = row.eight;
    SetVariable(9100076, row.value);
    // 9180026 is party member 2's direction digit.
    SetVariable(9180026, row.value);
    EXPECT_EQ(event7()[Field::Direction], row.mapEvent) << row.value << " eight " << row.eight;
    EXPECT_EQ(world().party[2][Field::Direction], row.partyMember) << row.value << " eight " << row.eight;
  }
  // Map events have their page refreshed before each direction write.
  EXPECT_EQ(event7().refreshes, static_cast<int32_t>(std::size(rows)));
  EXPECT_EQ(world().party[2].refreshes, 0);
}

TEST_F(CharacterFieldsTest, ShadowNumbersOfThePartyAreKeptInTheSystemState) {
  // The field keeps only the low byte (0x34), while the system state keeps the whole 0x1234;
  // member 3 below is follower slot 2.
  SetVariable(9180005, 0x1234);
  EXPECT_EQ(world().party[0][Field::ShadowNumber], 0x34);
  EXPECT_EQ(gGameSystem.playerShadowNumber, 0x1234);
  SetVariable(9180035, 300);
  EXPECT_EQ(world().party[3][Field::ShadowNumber], 300 & 0xFF);
  EXPECT_EQ(gGameSystem.followerShadowNumbers[2], 300);
  // A saved state with a shorter list is not written past its end.
  gGameSystem.followerShadowNumbers.resize(2);
  // Member 5 is follower slot 4, past the end of the two-entry list, yet its field is still set.
  SetVariable(9180055, 4);
  EXPECT_EQ(world().party[5][Field::ShadowNumber], 4);
  EXPECT_EQ(gGameSystem.followerShadowNumbers.size(), 2u);
  // A map event: refreshed first, no system copy.
  SetVariable(9100075, 9);
  EXPECT_EQ(event7()[Field::ShadowNumber], 9);
  EXPECT_EQ(event7().refreshes, 1);
}

TEST_F(CharacterFieldsTest, MissingCharactersReadAndWriteNothing) {
  world().party.resize(3);  // two followers
  // Only members 0 to 2 exist, so member 3 reads -1; member 2's unset x reads 0, and the absent
  // event 5 reads 0.
  EXPECT_EQ(GetVariable(9180030), -1);
  EXPECT_EQ(GetVariable(9180020), 0);
  EXPECT_EQ(GetVariable(9100050), 0);  // no event 5
  SetVariable(9180030, 5);
  SetVariable(9100054, 5);
  for (const FakeCharacter& c : world().party) EXPECT_EQ(c[Field::PreciseX], 0);
  // Writes to missing characters are dropped without any error report.
  EXPECT_TRUE(TakeReports().empty());
}

}  // namespace

namespace {

// The default hooks reach the live player and map.
class LiveWorldFieldsTest : public VariablesTest {
 protected:
  // The live hooks replace the fake world that VariablesTest::SetUp installed. The player and map
  // are rebuilt both here and in TearDown, so no earlier test's state is read and none is left
  // behind.
  void SetUp() override {
    VariablesTest::SetUp();
    InstallLiveWorldForVariables();
    RebuildPlayer();
    RebuildMap();
  }
  void TearDown() override {
    RebuildPlayer();
    RebuildMap();
    VariablesTest::TearDown();
  }
};

TEST_F(LiveWorldFieldsTest, PartyFieldsReadAndWriteThePlayerAndFollowers) {
  ASSERT_EQ(gPlayer.followers.size(), 5u);
  // A precise x of 9 halves to a cell x of 4.
  gPlayer.followers[1].x = 9;
  EXPECT_EQ(GetVariable(9180020), 4);  // follower 2's cell x
  EXPECT_EQ(GetVariable(9180060), -1);
  SetVariable(9180060, 3);
  // Writing a cell y of 6 stores a precise y of 12.
  SetVariable(9180001, 6);
  EXPECT_EQ(gPlayer.y, 12);
  // With no eight-direction chips, this follower turns a 7 into 8, as the four-direction party row
  // does in the fake world.
  gPlayer.followers[0].eightDirectionChips = 0;
  SetVariable(9180016, 7);  // four-direction follower
  EXPECT_EQ(gPlayer.followers[0].direction, 8);
  // Digit 9 of a party member is its graphic name, which is set and read back as a string.
  SetStringVariable(9180009, nullptr, "hero.png");
  EXPECT_EQ(gPlayer.graphicName, "hero.png");
  EXPECT_EQ(GetStringVariable(9180009), "hero.png");
  // No map is loaded: map events read 0, and map self variables have no map.
  EXPECT_EQ(gMap.mapId, -1);
  EXPECT_EQ(GetVariable(9100000), 0);
  SetVariable(1000000, 5);
  EXPECT_TRUE(gGameVariables.mapSelfVariables.empty());
}

}  // namespace
