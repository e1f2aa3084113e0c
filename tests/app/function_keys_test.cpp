// The function keys: the information-line toggle, the reset to the title,
// and screenshots with their names, pixels and failures.
#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "app/debug_window.h"
#include "app/function_keys.h"
#include "app/window_switch.h"
#include "app/program_globals.h"
#include "data/game_basic_data.h"
#include "platform/backend.h"
#include "platform/image_codec.h"
#include "platform/platform.h"
#include "platform/renderer.h"
#include "platform/surface.h"
#include "input/input_state.h"
#include "presentation/game_pictures.h"
#include "presentation/picture_draw.h"
#include "presentation/picture_range.h"
#include "state/system_variables.h"
#include "state/variables_fixture.h"

namespace {

class FunctionKeysTest : public VariablesTest {
 protected:
  void SetUp() override {
    VariablesTest::SetUp();
    PlatformHeadlessResetDevices();
    PlatformIsCloseRequested(1);
    PlatformSetScreenMode(640, 480);
    PlatformSetDrawTarget(kPlatformBackBuffer);
    PlatformClearDrawTarget(nullptr);
    gInput = InputState();
    savedSettings_ = gGameBasicData.settings;
    gGameBasicData.settings.assign(GameBasicData::kSettingCount, 1);
    gF12Reset = 1;
    gTitleInfoMode = 0;
    gWindowModeFlag = 1;
    savedF2_ = gSelectedTextToClipBoardF2;
    savedClipBoardUse_ = gClipBoardUse;
    PlatformSetWindowMessageHook(MainWindowHook);
    PlatformHeadlessSetDesktop(1920, 1080, 1920, 1040);
  }
  void TearDown() override {
    gInput = InputState();
    gGameBasicData.settings = savedSettings_;
    gTitleInfoMode = -10;
    gWindowModeFlag = 1;
    gWindowMaximized = 0;
    gTestPlay = 0;
    gSelectedTextToClipBoardF2 = savedF2_;
    gClipBoardUse = savedClipBoardUse_;
    gGameRunState.choiceText.clear();
    gGameRunState.choiceWindowValue = -1;
    ResetWindowSwitch();
    PlatformSetWindowMessageHook(nullptr);
    PlatformHeadlessResetDevices();
    VariablesTest::TearDown();
  }
  static std::time_t LocalTime(int year, int month, int day, int hour, int minute, int second) {
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    t.tm_isdst = -1;
    return std::mktime(&t);
  }

  std::deque<uint8_t> savedSettings_;
  int32_t savedF2_ = 0;
  int32_t savedClipBoardUse_ = 0;
};

TEST_F(FunctionKeysTest, F8AlternatesTheInformationLine) {
  const struct {
    int32_t before, after;
  } cases[] = {{0, 1}, {1, 0}, {-11, 0}, {-10, -1}};
  for (const auto& c : cases) {
    gTitleInfoMode = c.before;
    gInput.f8Pressed = 1;
    HandleFunctionKeys();
    EXPECT_EQ(gTitleInfoMode, c.after) << c.before;
  }
  gGameBasicData.settings[GameBasicData::kAllowF8] = 0;
  gTitleInfoMode = 0;
  HandleFunctionKeys();
  EXPECT_EQ(gTitleInfoMode, 0);
}

TEST_F(FunctionKeysTest, F12ReturnsToTheTitleWhenAllowed) {
  gInput.f12Pressed = 1;
  gF12Reset = 0;
  HandleFunctionKeys();
  EXPECT_EQ(gGameRunState.mainState, 1);
  gF12Reset = 1;
  gGameBasicData.settings[GameBasicData::kAllowF12] = 0;
  HandleFunctionKeys();
  EXPECT_EQ(gGameRunState.mainState, 1);
  gGameBasicData.settings[GameBasicData::kAllowF12] = 1;
  HandleFunctionKeys();
  EXPECT_EQ(gGameRunState.mainState, 0);
  EXPECT_EQ(gGameRunState.reloadPending, 1);
  EXPECT_EQ(gResetReason, 1);
  EXPECT_EQ(GetSystemVariable(gGameVariables, 120), 1);
}

TEST_F(FunctionKeysTest, F4StepsThroughTheScalesThatFitThenMaximises) {
  // 640 x 480 on a usable 1920 x 1040: scale 2 fits, scale 3 does not.
  const struct {
    int32_t maximised;
    double scale;
  } steps[] = {{0, 2.0}, {1, 2.0}, {0, 1.0}, {0, 2.0}};
  for (const auto& step : steps) {
    gInput.f4Pressed = 1;
    HandleFunctionKeys();
    EXPECT_EQ(gWindowMaximized, step.maximised);
    EXPECT_EQ(PlatformIsWindowMaximized(), step.maximised);
    EXPECT_DOUBLE_EQ(PlatformGetWindowScale(), step.scale);
  }
  // Not allowed by the basic data: nothing changes.
  gGameBasicData.settings[GameBasicData::kAllowF4] = 0;
  HandleFunctionKeys();
  EXPECT_DOUBLE_EQ(PlatformGetWindowScale(), 2.0);
  // Full screen: scale 1 and nothing else.
  gGameBasicData.settings[GameBasicData::kAllowF4] = 1;
  gWindowModeFlag = 0;
  HandleFunctionKeys();
  EXPECT_DOUBLE_EQ(PlatformGetWindowScale(), 1.0);
  EXPECT_EQ(gWindowMaximized, 0);
}

TEST_F(FunctionKeysTest, F11SwitchesBetweenWindowMaximisedAndBackFromFullScreen) {
  PlatformSetWindowScale(2.0);
  gInput.f11Pressed = 1;
  HandleFunctionKeys();
  EXPECT_EQ(gWindowMaximized, 1);
  EXPECT_EQ(gWindowModeFlag, 1);
  HandleFunctionKeys();
  EXPECT_EQ(gWindowMaximized, 0);
  EXPECT_DOUBLE_EQ(PlatformGetWindowScale(), 1.0);
  gWindowModeFlag = 0;
  PlatformSetWindowed(0);
  HandleFunctionKeys();
  EXPECT_EQ(gWindowModeFlag, 1);
  EXPECT_EQ(PlatformIsWindowed(), 1);
  EXPECT_EQ(gWindowMaximized, 0);

  // Test play: Shift+F11 switches even without the basic data's permission.
  gTestPlay = 1;
  gGameBasicData.settings[GameBasicData::kAllowF11] = 0;
  gInput.shiftHeld = 1;
  HandleFunctionKeys();
  EXPECT_EQ(gWindowMaximized, 1);
}

TEST_F(FunctionKeysTest, ScreenModeVariableSwitchesTheWindow) {
  SwitchScreenMode(1);
  EXPECT_EQ(gWindowMaximized, 1);
  PlatformSetWindowScale(3.0);
  SwitchScreenMode(0);  // from maximised: scale 1
  EXPECT_EQ(gWindowMaximized, 0);
  EXPECT_DOUBLE_EQ(PlatformGetWindowScale(), 1.0);
  PlatformSetWindowScale(2.0);
  SwitchScreenMode(0);  // a window keeps its scale
  EXPECT_DOUBLE_EQ(PlatformGetWindowScale(), 2.0);
  SwitchScreenMode(2);
  EXPECT_EQ(gWindowModeFlag, 0);
  EXPECT_EQ(PlatformIsWindowed(), 0);
  SwitchScreenMode(0);
  EXPECT_EQ(gWindowModeFlag, 1);
  EXPECT_EQ(PlatformIsWindowed(), 1);
  EXPECT_DOUBLE_EQ(PlatformGetWindowScale(), 1.0);
}

TEST_F(FunctionKeysTest, F2CopiesTheHighlightedChoiceWhenAllowed) {
  gGameRunState.choiceText = "Yes\nNo\x01\x02\x01way\nMaybe";
  gGameRunState.choiceWindowValue = 1;
  PlatformSetClipboardText("");
  gSelectedTextToClipBoardF2 = 0;
  gClipBoardUse = 0;
  gInput.f2Pressed = 1;
  HandleFunctionKeys();
  EXPECT_EQ(PlatformGetClipboardText(), "");
  gSelectedTextToClipBoardF2 = 1;
  HandleFunctionKeys();
  EXPECT_EQ(PlatformGetClipboardText(), "");  // the clipboard setting is off
  gClipBoardUse = 1;
  HandleFunctionKeys();
  EXPECT_EQ(PlatformGetClipboardText(), "No\\way");
}

// Without a highlighted choice F2 copies the text of the string picture under
// the mouse, found by the pictures' own mouse-over test: the drawn box with
// its right and bottom edges, or a turned picture's turned shape.
TEST_F(FunctionKeysTest, F2CopiesTheStringPictureTheMouseIsOver) {
  gSelectedTextToClipBoardF2 = 1;
  gClipBoardUse = 1;
  gPictures.Clear(true);
  for (const int32_t angle : {0, 900}) {
    SCOPED_TRACE(angle);
    PictureShowArgs args;
    args.x = 100;
    args.y = 100;
    args.angle = angle;
    ShowStringPictures(1, 1, "Copy me", args);
    DrawPictureLayer(0);
    const Game_Picture& p = gPictures[0];
    ASSERT_GE(p.drawnOpacity, 1);
    const int32_t left = static_cast<int32_t>(p.drawLeft), right = static_cast<int32_t>(p.drawRight);
    const int32_t top = static_cast<int32_t>(p.drawTop), bottom = static_cast<int32_t>(p.drawBottom);
    const int32_t halfW = (right - left) / 2, halfH = (bottom - top) / 2;
    ASSERT_GE(halfW - halfH, 4) << "the text is wider than tall";
    const int32_t cx = (left + right) / 2, cy = (top + bottom) / 2;
    const struct {
      int32_t x, y;
      bool over;
    } cases[2][3] = {
        {{right, bottom, true}, {right + 1, bottom, false}, {cx, cy + halfH + 2, false}},
        // Turned a quarter: as tall as it was wide.
        {{cx, cy + halfH + (halfW - halfH) / 2, true}, {left + 1, cy, false}, {cx, cy, true}},
    };
    for (const auto& c : cases[angle == 0 ? 0 : 1]) {
      PlatformSetClipboardText("");
      gInput.mouseX = c.x;
      gInput.mouseY = c.y;
      gInput.f2Pressed = 1;
      HandleFunctionKeys();
      EXPECT_EQ(PlatformGetClipboardText(), c.over ? "Copy me" : "") << c.x << "," << c.y;
    }
  }
  gPictures.Clear(true);
}

TEST_F(FunctionKeysTest, ScreenshotNamesComeFromTheLocalTime) {
  std::tm t{};
  t.tm_year = 2023 - 1900;
  t.tm_mon = 8;
  t.tm_mday = 28;
  t.tm_hour = 9;
  t.tm_min = 5;
  t.tm_sec = 7;
  EXPECT_EQ(ScreenshotFileName(t), "ScreenShot_2023_0928_09_05_07.png");
}

TEST_F(FunctionKeysTest, ScreenshotsHoldTheBackBufferAndNeverOverwriteEachOther) {
  PlatformDrawBox(10, 20, 200, 100, PlatformGetColorCode(200, 30, 60), 1);
  PlatformDrawBox(300, 300, 640, 480, PlatformGetColorCode(10, 220, 90), 1);
  const PixelStore shown = *BackBuffer();
  const std::time_t now = LocalTime(2024, 2, 29, 23, 59, 58);
  const std::string first = TakeScreenshot(now);
  const std::string second = TakeScreenshot(now);
  EXPECT_EQ(first, folder_.Utf8() + "ScreenShot_2024_0229_23_59_58.png");
  EXPECT_EQ(second, folder_.Utf8() + "ScreenShot_2024_0229_23_59_58_2.png");
  EXPECT_EQ(gTitleInfoMode, -10);  // the title is rebuilt after the confirmation
  const std::vector<uint8_t> bytes = folder_.Read("ScreenShot_2024_0229_23_59_58.png");
  PixelStore saved;
  std::string error;
  ASSERT_TRUE(DecodePng(bytes.data(), bytes.size(), saved, error)) << error;
  ASSERT_EQ(saved.width, 640);
  ASSERT_EQ(saved.height, 480);
  for (int32_t y = 0; y < 480; y += 7) {
    for (int32_t x = 0; x < 640; x += 5) {
      ASSERT_EQ(saved.At(x, y) & 0xFFFFFFu, shown.At(x, y) & 0xFFFFFFu) << x << "," << y;
    }
  }
  EXPECT_TRUE(TakeReports().empty());
}

TEST_F(FunctionKeysTest, AFailedScreenshotIsReportedNotAnnounced) {
  // Every name the shot could take is a folder already.
  std::filesystem::create_directory(folder_.path() / "ScreenShot_2024_0102_03_04_05.png");
  for (int n = 2; n <= 100; ++n) {
    std::filesystem::create_directory(folder_.path() / ("ScreenShot_2024_0102_03_04_05_" + std::to_string(n) + ".png"));
  }
  EXPECT_EQ(TakeScreenshot(LocalTime(2024, 1, 2, 3, 4, 5)), "");
  const auto reports = TakeReports();
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_NE(reports[0][0].find("ScreenShot_2024_0102_03_04_05.png"), std::string::npos);
}

}  // namespace
