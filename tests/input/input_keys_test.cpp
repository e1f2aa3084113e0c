// Key slots with their swap and range checks, key names, and the key
// scanning of the key-input commands.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "app/program_globals.h"
#include "catalogue/message_catalogue.h"
#include "input/input_state.h"
#include "state/game_system.h"
#include "state/variables_fixture.h"

namespace {

// Sets the message language to 1 for each test and restores the saved value afterwards. gTestPlay
// is put back to 0 because the cases switch it on.
class InputKeysTest : public VariablesTest {
 protected:
  void SetUp() override {
    VariablesTest::SetUp();
    language_ = gMessageLanguage.load();
    gMessageLanguage = 1;
    gInput = InputState{};
  }
  void TearDown() override {
    gMessageLanguage = language_;
    gTestPlay = 0;
    gInput = InputState{};
    VariablesTest::TearDown();
  }
  // Slots 0, 1 and 2 are confirm, cancel and sub. After RebuildGameSystem they hold keys 144, 145
  // and 146 and pad bits 0x10, 0x20 and 0x40.
  static std::array<int32_t, 3> Keys() {
    return {gGameSystem.confirmKeyCode, gGameSystem.cancelKeyCode, gGameSystem.subKeyCode};
  }
  static std::array<int32_t, 3> PadBits() {
    return {gGameSystem.confirmPadBits, gGameSystem.cancelPadBits, gGameSystem.subPadBits};
  }
  int32_t language_ = 1;
};

// Assigning a code that another slot already holds swaps the two, so 145 into confirm moves 144 to
// cancel. Pad code 302 stores bit 0x20 and 316 stores 0x10 << 15, while 318 and 319 store the bits
// of 307 and 310. Keyboard codes 0 and 356 and pad codes 300 and 321 are refused and leave every
// slot as it was. A slot of 3 changes nothing and makes no report.
TEST_F(InputKeysTest, AssignmentsSwapAndRefuseCodesOutOfRange) {
  struct Case {
    const char* name;
    int32_t code, slot;
    bool keyboard;
    std::array<int32_t, 3> keys;
    std::array<int32_t, 3> pads;
    const char* report;  // the report in test play, "" none
  };
  const char* kKeyboardReport = "ERROR:キー設定(キーボード)で範囲外(100～355外)の値を与えました";
  const char* kPadReport = "ERROR:キー設定(パッド)で範囲外(301～314外)の値を与えました";
  const std::vector<Case> cases = {
      {"a key in use swaps", 145, 0, true, {145, 144, 146}, {0x10, 0x20, 0x40}, ""},
      {"a free key", 355, 2, true, {144, 145, 355}, {0x10, 0x20, 0x40}, ""},
      {"keyboard 0", 0, 0, true, {144, 145, 146}, {0x10, 0x20, 0x40}, kKeyboardReport},
      {"keyboard 356", 356, 0, true, {144, 145, 146}, {0x10, 0x20, 0x40}, kKeyboardReport},
      {"a button in use swaps", 302, 0, false, {144, 145, 146}, {0x20, 0x10, 0x40}, ""},
      {"318 is the bit of 307", 318, 2, false, {144, 145, 146}, {0x10, 0x20, 0x400}, ""},
      {"319 is the bit of 310", 319, 1, false, {144, 145, 146}, {0x10, 0x2000, 0x40}, ""},
      {"316 stores a bit beyond the buttons", 316, 0, false, {144, 145, 146}, {0x10 << 15, 0x20, 0x40}, ""},
      {"320", 320, 0, false, {144, 145, 146}, {0x10 << 18, 0x20, 0x40}, ""},
      {"pad 300", 300, 0, false, {144, 145, 146}, {0x10, 0x20, 0x40}, kPadReport},
      {"pad 321", 321, 0, false, {144, 145, 146}, {0x10, 0x20, 0x40}, kPadReport},
      {"a slot out of range changes nothing", 150, 3, true, {144, 145, 146}, {0x10, 0x20, 0x40}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case runs with test play off and then on, starting from a rebuilt default state each
    // time.
    for (int32_t testPlay : {0, 1}) {
      RebuildGameSystem();
      gTestPlay = testPlay;
      SetKeyAssignment(c.code, c.slot, c.keyboard);
      EXPECT_EQ(Keys(), c.keys);
      EXPECT_EQ(PadBits(), c.pads);
      const std::vector<ReportTexts> reports = TakeReports();
      // A refused code reports once, and only in test play.
      if (testPlay == 0 || std::string(c.report).empty()) {
        EXPECT_TRUE(reports.empty());
      } else {
        ASSERT_EQ(reports.size(), 1u);
        EXPECT_EQ(reports[0], (ReportTexts{GetMessageText(c.report), "", ""}));
      }
    }
  }
}

TEST_F(InputKeysTest, SlotsReadBackAsCodesAndNames) {
  // Assignments made through a passed Game_System change only that object.
  Game_System other;
  SetKeyAssignment(318, 2, false, &other);
  SetKeyAssignment(316, 0, false, &other);
  SetKeyAssignment(315, 1, false, &other);
  // 318 stored the bit of 307, so it reads back as 307. The bit stored for 316 lies past the
  // buttons, so it reads 0, and slots -1 and 3 also read 0.
  EXPECT_EQ(GetKeyAssignment(2, false, &other), 307);
  EXPECT_EQ(GetKeyAssignment(0, false, &other), 0);
  EXPECT_EQ(GetKeyAssignment(1, false, &other), 315);
  EXPECT_EQ(GetKeyAssignment(1, true, &other), 145);
  EXPECT_EQ(GetKeyAssignment(-1, true, &other), 0);
  EXPECT_EQ(GetKeyAssignment(3, false, &other), 0);
  EXPECT_EQ(gGameSystem.subPadBits, 0x40) << "the live state is left alone";

  // KeyAssignmentName is called here without a state, so the built assignments are copied into the
  // live state first.
  gGameSystem = other;
  EXPECT_EQ(KeyAssignmentName(2, false), "Button 7");
  EXPECT_EQ(KeyAssignmentName(0, false), "");
  EXPECT_EQ(KeyAssignmentName(1, false), "Button 15");
  // Keyboard slot 1 still holds 145, which is named X here, while KeyDisplayName(145) gives @.
  EXPECT_EQ(KeyAssignmentName(1, true), "X");
  EXPECT_EQ(KeyAssignmentName(7, true), "");
}

TEST_F(InputKeysTest, KeyDisplayNames) {
  const std::vector<std::pair<int32_t, std::string>> names = {
      {1, "ESC"},         {2, "1"},     {5, "4"},
      {10, "9"},          {11, "0"},    {14, "BS"},
      {16, "Q"},          {25, "P"},    {28, "Enter"},
      {29, "Left Ctrl"},  {30, "A"},    {38, "L"},
      {39, ";"},          {43, "\\"},   {44, "Z"},
      {50, "M"},          {51, ","},    {57, "SPACE"},
      {59, "F1"},         {68, "F10"},  {83, "Num ."},
      {87, "F11"},        {125, "\\"},  {144, "^"},
      {145, "@"},         {146, ":"},   {157, "Right Ctrl"},
      {184, "Right Alt"}, {200, "↑"},   {203, "←"},
      {208, "↓"},         {211, "DEL"}, {0, "???"},
      {13, "???"},        {84, "???"},  {210, "???"},
      {212, "???"},       {255, "???"}, {-1, "???"},
      {100000, "???"},
  };
  for (const auto& [code, name] : names) EXPECT_EQ(KeyDisplayName(code), name) << code;
}

// A full scan returns 100 plus the lowest held key index, so key 30 gives 130, and it passes over
// keys 1, 14, 28, 42, 54, 57, 58, 112 and 147. With newOnly, keys also set in prevKeys and the key
// in *last are passed over, and *last went from 30 to 0 when 31 was found. With remember, the
// found key is stored in *last. A code from 100 upward tests only its own key, even one that full
// scans skip, and leaves *last alone.
TEST_F(InputKeysTest, KeyboardScanningPassesOverOldKeys) {
  struct Case {
    const char* name;
    std::vector<size_t> held, heldBefore;
    bool remember, newOnly;
    int32_t lastBefore, code;
    int32_t result, lastAfter;
  };
  const std::vector<Case> cases = {
      {"a key held for long", {30}, {30}, false, false, 7, -1, 130, 7},
      {"the first key upward", {45, 30}, {}, false, false, 0, -1, 130, 0},
      {"skipped keys", {1, 14, 28, 42, 54, 57, 58, 112, 147}, {}, false, false, 0, -1, 0, 0},
      {"new only: an old key", {30}, {30}, false, true, 0, -1, 0, 0},
      {"new only: the key returned last", {30, 31}, {}, false, true, 30, -1, 131, 0},
      {"remember: records the key", {31}, {}, true, false, 30, -1, 131, 31},
      {"remember clears first", {30}, {}, true, false, 30, -1, 130, 30},
      {"a code tests one key", {57}, {57}, false, false, 9, 157, 157, 9},
      {"a code whose key is up", {30}, {}, false, true, 9, 157, 0, 9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    gInput = InputState{};
    for (size_t k : c.held) gInput.keys[k] = 1;
    for (size_t k : c.heldBefore) gInput.prevKeys[k] = 1;
    int32_t last = c.lastBefore;
    EXPECT_EQ(ScanKeyboardKey(c.remember, c.newOnly, &last, c.code), c.result);
    EXPECT_EQ(last, c.lastAfter);
  }
  // A null last-key pointer is accepted. Key 30 is still set from the final case above, so the
  // scan finds it.
  EXPECT_EQ(ScanKeyboardKey(true, true, nullptr, -1), 130) << "no last-key field to keep";
}

// Pad code 301 plus k stands for bit 0x10 << k, so the lowest of 0x20 and 0x80 gives 302 and
// 0x40000 gives 315. Bit 0x100000 lies past button 15 and is not reported. While waiting, a lowest
// held button equal to *last returns 0 and keeps *last. Every other case that does not remember
// leaves *last at 0. Codes 300 and 316 read 0.
TEST_F(InputKeysTest, PadScanningReturnsTheLowestButton) {
  struct Case {
    const char* name;
    int32_t buttons;
    bool remember, waiting;
    int32_t lastBefore, code;
    int32_t result, lastAfter;
  };
  const std::vector<Case> cases = {
      {"the lowest of two", 0x20 | 0x80, false, false, 5, 0, 302, 0},
      {"the lowest equals the last", 0x20 | 0x80, false, true, 302, 0, 0, 302},
      {"remember", 0x40000, true, true, 0, 0, 315, 315},
      {"none held", 0, false, true, 302, 0, 0, 0},
      {"bits beyond button 15", 0x100000, false, true, 302, 0, 0, 0},
      {"one button by code", 0x40, false, true, 0, 303, 303, 0},
      {"one button, the last", 0x40, false, true, 303, 303, 0, 303},
      {"one button up", 0x20, false, true, 303, 303, 0, 0},
      {"code 300", 0x10, false, true, 303, 300, 0, 0},
      {"code 316", 0x10, false, true, 303, 316, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Every case sets padButtons itself, so nothing carries over from the previous case.
    gInput.padButtons = c.buttons;
    int32_t last = c.lastBefore;
    EXPECT_EQ(ScanPadButton(c.remember, c.waiting, &last, c.code), c.result);
    EXPECT_EQ(last, c.lastAfter);
  }
}

}  // namespace
