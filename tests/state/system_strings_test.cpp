/*
 * Tests the system string variables at 9900000 plus a row number. It covers reads of live texts
 * from the game system, the run state and the party; gamepad names; the key names of the confirm,
 * cancel and sub slots; writes that store only in writable rows; and path clean-up on party
 * graphic writes. The fixture's party has three members, and only members 0 and 2 have graphics.
 */
#include <gtest/gtest.h>

#include "catalogue/message_catalogue.h"
#include "data/files/game_paths.h"
#include "platform/window/devices.h"
#include "state/game_variables.h"
#include "state/system_variables.h"
#include "state/variables_fixture.h"

namespace {

constexpr int32_t kStr = 9900000;

class SystemStringsTest : public VariablesTest {
 protected:
  void SetUp() override {
    VariablesTest::SetUp();
    world().party.resize(3);
    world().party[0].graphic = "hero.png";
    world().party[2].graphic = "two.png";
  }
};

// Rows 10 and 12 give the graphics of party members 0 and 2, and row 13 is empty because member 3
// does not exist. Row 49 reads choice text 9, and unset or unused rows such as 40, 0, 71 and 99999
// give an empty string.
TEST_F(SystemStringsTest, ReadsLiveTexts) {
  gGameSystem.messagePrefix = "<";
  gGameSystem.fogFile = "Fog/a.png";
  gGameSystem.currentBgsFile = "BGS/rain.ogg";
  gGameRunState.messageTextCopy = "hello";
  gGameRunState.choiceTexts[9] = "tenth";
  gGameRunState.lastErrorText = "oops";
  const std::pair<int32_t, std::string> rows[] = {
      {10, "hero.png"},
      {12, "two.png"},
      {13, ""},
      {25, "hello"},
      {26, "<"},
      {31, "Fog/a.png"},
      {34, "BGS/rain.ogg"},
      {49, "tenth"},
      {40, ""},
      {52, gDataFolderName},
      {54, "oops"},
      {0, ""},
      {71, ""},
      {99999, ""},
  };
  for (const auto& [n, expected] : rows) EXPECT_EQ(GetStringVariable(kStr + n), expected) << n;
}

TEST_F(SystemStringsTest, PadKindNames) {
  const std::pair<int32_t, std::string> rows[] = {
      {-1, ""}, {0, "UNKNOWN"}, {4, "PS_DUAL_SHOCK_4"}, {9, "SWITCH_HORI_PAD"}, {10, "?????"},
  };
  for (const auto& [type, expected] : rows) {
    PadDevice& pad = Devices().pads[0];
    pad = PadDevice{};
    pad.connected = type >= 0;
    pad.type = type;
    pad.name = "Pad One";
    EXPECT_EQ(GetStringVariable(kStr + 71), expected) << type;
    EXPECT_EQ(GetStringVariable(kStr + 70), type < 0 ? "" : "Pad One") << type;
  }
  Devices().pads[0] = PadDevice{};
}

TEST_F(SystemStringsTest, KeyNamesOfTheSlots) {
  const int32_t language = gMessageLanguage;
  gMessageLanguage = 1;  // the pad buttons' names are looked for in English
  gGameSystem.confirmKeyCode = 144;
  gGameSystem.cancelKeyCode = 100 + 57;
  gGameSystem.subKeyCode = 100 + 200;
  gGameSystem.confirmPadBits = 0x10;
  gGameSystem.cancelPadBits = 0x40000;
  gGameSystem.subPadBits = 0x10 << 15;
  // Rows 1 to 3 name the keyboard codes of the three slots and rows 4 to 6 name the pad bits. The
  // sub slot's pad bits match no button name, so row 6 is empty.
  const std::pair<int32_t, std::string> rows[] = {
      {1, "Z"}, {2, "SPACE"}, {3, "↑"}, {4, "Button 1"}, {5, "Button 15"}, {6, ""},
  };
  for (const auto& [n, expected] : rows) EXPECT_EQ(GetStringVariable(kStr + n), expected) << n;
  gMessageLanguage = language;
}

// Rows 27, 30 and 31 store their text. Rows 25 and 33 drop the write without a report, so the
// message copy and the BGM file stay empty.
TEST_F(SystemStringsTest, WritesStoreWhereAllowed) {
  SetStringVariable(kStr + 27, nullptr, ">");
  SetStringVariable(kStr + 30, nullptr, "Pano/b.png");
  SetStringVariable(kStr + 31, nullptr, "Fog/c.png");
  SetStringVariable(kStr + 25, nullptr, "ignored");
  SetStringVariable(kStr + 33, nullptr, "ignored");
  EXPECT_EQ(gGameSystem.messageSuffix, ">");
  EXPECT_EQ(gGameSystem.panoramaFile, "Pano/b.png");
  EXPECT_EQ(gGameRunState.panoramaReloadPending, 1);
  EXPECT_EQ(gGameRunState.fogReloadPending, 1);
  EXPECT_EQ(gGameRunState.messageTextCopy, "");
  EXPECT_EQ(gGameSystem.currentBgmFile, "");
  EXPECT_TRUE(TakeReports().empty());
  EXPECT_EQ(SetSystemString(26, "x"), "");
}

TEST_F(SystemStringsTest, GraphicSetTurnsBackslashCodesIntoSlashes) {
  // Each run of marker bytes becomes a slash, and runs next to each other collapse into one, so
  // the path ends up with single slashes.
  SetStringVariable(kStr + 10, nullptr, std::string("Chara\x01\x02\x01Sub\x01\x02\x01\x01\x02\x01hero.png"));
  EXPECT_EQ(world().party[0].graphic, "Chara/Sub/hero.png");
  EXPECT_EQ(gGameRunState.characterGraphicsDirty, 1);
  // A doubled slash written directly also collapses to one.
  SetStringVariable(kStr + 12, nullptr, "a//b.png");
  EXPECT_EQ(world().party[2].graphic, "a/b.png");
  // Follower 3 does not exist.
  SetStringVariable(kStr + 13, nullptr, "c.png");
  EXPECT_EQ(world().party.size(), 3u);
}

}  // namespace
