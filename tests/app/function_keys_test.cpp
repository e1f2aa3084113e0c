// The function keys: the information-line toggle, the reset to the title,
// and screenshots with their names, pixels and failures.
#include "app/function_keys.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "app/debug_window.h"
#include "app/program_globals.h"
#include "app/window_switch.h"
#include "data/game_data/game_basic_data.h"
#include "input/input_state.h"
#include "platform/backends/backend.h"
#include "platform/images/image_codec.h"
#include "platform/platform.h"
#include "platform/render/renderer.h"
#include "platform/render/surface.h"
#include "presentation/game_pictures.h"
#include "presentation/picture_draw.h"
#include "presentation/picture_range.h"
#include "state/system_variables.h"
#include "state/variables_fixture.h"
#include "support/temp_folder.h"
#include "support/virtual_display.h"

namespace {

// Runs each function key through HandleFunctionKeys on the headless back end, over the game folder
// and reports that VariablesTest provides. SetUp saves and TearDown restores the settings,
// clipboard switches and window state that the tests change, so each test starts with every key
// allowed at a 640 x 480 window.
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
    // Every basic-data setting becomes 1, so each function key is allowed until a test clears its
    // own entry, such as kAllowF8 or kAllowF12.
    gGameBasicData.settings.assign(GameBasicData::kSettingCount, 1);
    gF12Reset = 1;
    gTitleInfoMode = 0;
    gWindowModeFlag = 1;
    savedF2_ = gSelectedTextToClipBoardF2;
    savedClipBoardUse_ = gClipBoardUse;
    PlatformSetWindowMessageHook(MainWindowHook);
    // The usable desktop of 1920 x 1040 decides which window scales fit: for 640 x 480, scale 2
    // needs 1280 x 960 and fits, while scale 3 needs 1920 x 1440 and does not.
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
    // The hook is removed before the devices are reset, so the reset does not reach the game's
    // window handler.
    PlatformSetWindowMessageHook(nullptr);
    PlatformHeadlessResetDevices();
    VariablesTest::TearDown();
  }
  // Builds a time_t from local calendar fields, as the screenshot names are made from local time;
  // tm_isdst of -1 lets mktime settle daylight saving itself. For example, 2024, 2, 29 becomes
  // tm_year 124 and tm_mon 1.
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

// Each pair is the information-line mode before and after one F8: 0 and 1 swap, -11 goes to 0 and
// -10 goes to -1.
TEST_F(FunctionKeysTest, F8AlternatesTheInformationLine) {
  const struct { int32_t before, after; } cases[] = {{0, 1}, {1, 0}, {-11, 0}, {-10, -1}};
  for (const auto& c : cases) {
    gTitleInfoMode = c.before;
    gInput.f8Pressed = 1;
    HandleFunctionKeys();
    EXPECT_EQ(gTitleInfoMode, c.after) << c.before;
  }
  // f8Pressed is still set from the loop, so only the cleared permission keeps the mode at 0.
  gGameBasicData.settings[GameBasicData::kAllowF8] = 0;
  gTitleInfoMode = 0;
  HandleFunctionKeys();
  EXPECT_EQ(gTitleInfoMode, 0);
}

// F12 resets only when both gF12Reset and the basic data's kAllowF12 allow it. The reset sends the
// main state to the title (0), asks for a reload, records reset reason 1 and sets system variable
// 120 to 1.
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

// Each F4 press moves through scale 2, scale 2 maximised, scale 1 and then scale 2 again. Scale 3
// is never offered because it does not fit the usable desktop.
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
  // In full screen (gWindowModeFlag 0), F4 only sets the scale to 1 and leaves the window not
  // maximised.
  gWindowModeFlag = 0;
  HandleFunctionKeys();
  EXPECT_DOUBLE_EQ(PlatformGetWindowScale(), 1.0);
  EXPECT_EQ(gWindowMaximized, 0);
}

// F11 maximises a window and, pressed again, leaves the maximised state at scale 1 rather than at
// the scale 2 it had before. From full screen it returns to an ordinary window that is not
// maximised.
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

// A window on the virtual X server, as its window manager has it.
struct ManagedWindow {
  bool found = false;
  bool fullScreen = false;                      // it carries the manager's full-screen state
  int32_t x = 0, y = 0, width = 0, height = 0;  // the inside, on the screen
  // Gives one string to compare and to print on failure, for example "480x360 at 40,30, full
  // screen".
  std::string Text() const {
    return std::to_string(width) + "x" + std::to_string(height) + " at " + std::to_string(x) + "," + std::to_string(y) +
           (fullScreen ? ", full screen" : "");
  }
};

// Runs a shell command through popen and collects all of its standard output in 4096-byte reads.
// If popen fails, the result is an empty string.
std::string CommandOutput(const std::string& command) {
  std::string out;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[4096];
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
    pclose(pipe);
  }
  return out;
}

// Parses the number after each xwininfo label with atoi, which skips the spaces after the label.
// found is true only when all four labels are present, and the && chain stops at the first missing
// one. The window counts as full screen when xprop lists the full-screen atom in _NET_WM_STATE.
ManagedWindow ReadManagedWindow(const std::string& title) {
  ManagedWindow w;
  // The title is put inside single quotes for the shell, so a title must not contain a single
  // quote.
  const std::string info = CommandOutput("xwininfo -name '" + title + "' 2>/dev/null");
  const auto field = [&](const char* name, int32_t& out) {
    const size_t at = info.find(name);
    if (at == std::string::npos) return false;
    out = std::atoi(info.c_str() + at + std::strlen(name));
    return true;
  };
  w.found = field("Absolute upper-left X:", w.x) && field("Absolute upper-left Y:", w.y) && field("Width:", w.width) &&
            field("Height:", w.height);
  w.fullScreen =
      CommandOutput("xprop -name '" + title + "' _NET_WM_STATE 2>/dev/null").find("_NET_WM_STATE_FULLSCREEN") !=
      std::string::npos;
  return w;
}

// Runs frames of the window until the window manager shows `done`, or about
// three seconds have passed.
template <class Done>
ManagedWindow FramesUntil(const std::string& title, Done done) {
  ManagedWindow w;
  for (int i = 0; i < 150; ++i) {
    PlatformProcessMessages();
    PlatformFlipScreen();
    w = ReadManagedWindow(title);
    if (w.found && done(w)) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return w;
}

// F11, and F4 past the largest scale that fits, take the desktop's full
// screen: the window manager gives the window its full-screen state (so
// panels step back), and the way back returns the window to its size and
// place.
TEST_F(FunctionKeysTest, FullScreenIsTheWindowManagersFullScreenAndGivesThePlaceBack) {
  // The test is skipped when no X display, window manager or xwininfo is available, because it
  // reads the real window from the window manager.
  VirtualDisplay& display = SharedVirtualDisplay();
  if (!display.Ready()) GTEST_SKIP() << "no display and no Xvfb";
  if (!display.HasWindowManager()) GTEST_SKIP() << "no window manager on " << display.Name();
  if (std::system("which xwininfo > /dev/null 2>&1") != 0) GTEST_SKIP() << "no xwininfo to read the window";
  const std::string title = "varn full screen test";
  // A real SDL window of 160 x 120 at scale 1 is opened under a unique title, which the xwininfo
  // and xprop lookups use to find it.
  PlatformSelectBackend("sdl");
  PlatformSetWindowMessageHook(MainWindowHook);
  gScreenWidth = 160;
  gScreenHeight = 120;
  PlatformSetScreenMode(gScreenWidth, gScreenHeight);
  PlatformSetWindowScale(1.0);
  PlatformSetWindowed(1);
  PlatformSetWindowTitleUtf8(title);
  ASSERT_EQ(PlatformInit(), 0);
  int32_t screen[4] = {0, 0, 0, 0};
  PlatformGetDisplayRect(0, screen);
  // screen holds left, top, right and bottom, so full screen means exactly that rectangle together
  // with the manager's full-screen state.
  const auto isFullScreen = [&](const ManagedWindow& w) {
    return w.fullScreen && w.x == screen[0] && w.y == screen[1] && w.width == screen[2] - screen[0] &&
           w.height == screen[3] - screen[1];
  };
  // The window is moved once the window manager has placed it.
  FramesUntil(title, [](const ManagedWindow&) { return true; });
  PlatformSetWindowPosition(40, 30);
  const ManagedWindow placed =
      FramesUntil(title, [](const ManagedWindow& w) { return w.x > 40 && w.y > 30 && w.width == 160; });
  // Focus can only be checked when xdotool could focus the window, and the focus checks further
  // down apply only in that case.
  const bool focused = std::system(("xdotool search --name '" + title + "' windowfocus --sync").c_str()) == 0;
  const auto hasFocus = [&] { return CommandOutput("xdotool getwindowfocus getwindowname 2>&1") == title + "\n"; };

  // f11Pressed stays set, so the second HandleFunctionKeys call switches back from full screen.
  gInput.f11Pressed = 1;
  HandleFunctionKeys();
  const ManagedWindow full = FramesUntil(title, isFullScreen);
  const bool focusedInFullScreen = hasFocus();
  HandleFunctionKeys();
  const ManagedWindow back = FramesUntil(title, [&](const ManagedWindow& w) {
    return !w.fullScreen && w.x == placed.x && w.y == placed.y && w.width == placed.width;
  });
  const bool focusedBack = hasFocus();
  gInput.f11Pressed = 0;

  // F4: scale 2, scale 3, then full screen (scale 4 does not fit 640 x 480),
  // then back to scale 1 where the window stood.
  gInput.f4Pressed = 1;
  HandleFunctionKeys();
  HandleFunctionKeys();
  const ManagedWindow atScale3 = FramesUntil(title, [](const ManagedWindow& w) { return w.width == 480; });
  HandleFunctionKeys();
  const ManagedWindow f4Full = FramesUntil(title, isFullScreen);
  // The maximised flag is read while full screen is on, before the next F4 press resets it.
  const int32_t maximisedAfterF4 = gWindowMaximized;
  HandleFunctionKeys();
  const ManagedWindow f4Back = FramesUntil(title, [&](const ManagedWindow& w) {
    return !w.fullScreen && w.x == atScale3.x && w.y == atScale3.y && w.width == 160;
  });
  // The headless back end is selected again before any ASSERT can leave the test, so a failed
  // check does not leave SDL selected for later tests.
  PlatformSelectBackend("headless");

  ASSERT_TRUE(placed.found) << "the window is not on the screen";
  EXPECT_FALSE(placed.fullScreen);
  EXPECT_EQ(placed.height, 120);
  EXPECT_TRUE(isFullScreen(full)) << full.Text();
  EXPECT_FALSE(back.fullScreen);
  EXPECT_EQ(back.Text(), placed.Text()) << "F11 twice gives the window its size and place back";
  if (focused) {
    EXPECT_TRUE(focusedInFullScreen) << "the keys still reach the window in full screen";
    EXPECT_TRUE(focusedBack) << "the keys still reach the window after full screen";
  }
  // Only the size of the scale-3 window is fixed at 480 x 360; its place is taken from what the
  // window manager reported.
  const ManagedWindow scale3{true, false, atScale3.x, atScale3.y, 480, 360};
  EXPECT_EQ(atScale3.Text(), scale3.Text());
  EXPECT_TRUE(isFullScreen(f4Full)) << f4Full.Text();
  EXPECT_EQ(maximisedAfterF4, 1) << "the game sees its maximised window";
  const ManagedWindow scale1{true, false, atScale3.x, atScale3.y, 160, 120};
  EXPECT_EQ(f4Back.Text(), scale1.Text()) << "F4 from full screen: scale 1 where the window stood";
}

// The values passed to SwitchScreenMode mean: 1 maximises; 2 switches to full screen; 0 returns to
// a window. With 0, a maximised window or full screen goes back to scale 1, while a plain window
// keeps its scale.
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

// choiceWindowValue 1 picks the second line of the choice text. The copy needs both
// gSelectedTextToClipBoardF2 and gClipBoardUse, and the first two presses show that either one
// alone copies nothing.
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
  // Angle 900 is the quarter turn: the cases for it treat the picture as turned 90 degrees.
  for (const int32_t angle : {0, 900}) {
    SCOPED_TRACE(angle);
    PictureShowArgs args;
    args.x = 100;
    args.y = 100;
    args.angle = angle;
    ShowStringPictures(1, 1, "Copy me", args);
    // Drawing the layer fills in the picture's drawn box and opacity, which the mouse-over test
    // reads.
    DrawPictureLayer(0);
    const Game_Picture& p = gPictures[0];
    ASSERT_GE(p.drawnOpacity, 1);
    const int32_t left = static_cast<int32_t>(p.drawLeft), right = static_cast<int32_t>(p.drawRight);
    const int32_t top = static_cast<int32_t>(p.drawTop), bottom = static_cast<int32_t>(p.drawBottom);
    const int32_t halfW = (right - left) / 2, halfH = (bottom - top) / 2;
    // The width must exceed the height by enough that points inside the turned shape fall outside
    // the unturned box, and the other way round.
    ASSERT_GE(halfW - halfH, 4) << "the text is wider than tall";
    const int32_t cx = (left + right) / 2, cy = (top + bottom) / 2;
    // At angle 0 the right and bottom edges count, so the corner (right, bottom) is over the
    // picture and one pixel further right is not. Turned, the shape is halfH wide and halfW tall.
    // With a box 100 x 20 (halfW 50, halfH 10), the point cy + 30 lies inside the turned shape,
    // while left + 1 lies 49 pixels from the centre, past its half width of 10.
    const struct {
      int32_t x, y;
      bool over;
    } cases[2][3] = {
        {{right, bottom, true}, {right + 1, bottom, false}, {cx, cy + halfH + 2, false}},
        // Turned a quarter: as tall as it was wide.
        {{cx, cy + halfH + (halfW - halfH) / 2, true}, {left + 1, cy, false}, {cx, cy, true}},
    };
    for (const auto& c : cases[angle == 0 ? 0 : 1]) {
      // The clipboard is emptied before each press, so an empty result means nothing was copied.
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

// tm_mon counts from 0, so 8 is the ninth month and gives "0928" in the pattern
// ScreenShot_YYYY_MMDD_HH_MM_SS.png.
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

// Two boxes give the back buffer known colours. Two shots taken in the same second show that the
// second one gets "_2" instead of replacing the first.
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
      // Only the low 24 bits, the colour, are compared, on every seventh row and fifth column.
      ASSERT_EQ(saved.At(x, y) & 0xFFFFFFu, shown.At(x, y) & 0xFFFFFFu) << x << "," << y;
    }
  }
  // A successful shot leaves nothing in the error reports.
  EXPECT_TRUE(TakeReports().empty());
}

// The first two names are symbolic links out of the folder and the third is taken by a file whose
// name differs only in letter case. The shot must therefore land on "_4" and leave the links,
// their targets and that file untouched.
TEST_F(FunctionKeysTest, AScreenshotNeverWritesThroughWhatIsUnderItsName) {
  // Links planted under the shot's next names, leading out of the game
  // folder: to a file that does not exist yet, and to one that does.
  TempFolder outside;
  outside.Write("kept.png", "kept");
  std::filesystem::create_symlink(outside.path() / "planted.png", folder_.path() / "ScreenShot_2024_0305_10_20_30.png");
  std::filesystem::create_symlink(outside.path() / "kept.png", folder_.path() / "ScreenShot_2024_0305_10_20_30_2.png");
  // A file under the next name in another letter case is that name too.
  folder_.Write("screenshot_2024_0305_10_20_30_3.PNG", "mine");
  const std::string shot = TakeScreenshot(LocalTime(2024, 3, 5, 10, 20, 30));
  EXPECT_EQ(shot, folder_.Utf8() + "ScreenShot_2024_0305_10_20_30_4.png");
  EXPECT_FALSE(outside.Exists("planted.png"));
  EXPECT_EQ(outside.Read("kept.png"), std::vector<uint8_t>({'k', 'e', 'p', 't'}));
  EXPECT_EQ(folder_.Read("screenshot_2024_0305_10_20_30_3.PNG"), std::vector<uint8_t>({'m', 'i', 'n', 'e'}));
  EXPECT_TRUE(std::filesystem::is_symlink(folder_.path() / "ScreenShot_2024_0305_10_20_30.png"));
  EXPECT_TRUE(std::filesystem::is_symlink(folder_.path() / "ScreenShot_2024_0305_10_20_30_2.png"));
  const std::vector<uint8_t> bytes = folder_.Read("ScreenShot_2024_0305_10_20_30_4.png");
  PixelStore saved;
  std::string error;
  EXPECT_TRUE(DecodePng(bytes.data(), bytes.size(), saved, error)) << error;
  // No temporary file is left.
  for (const auto& entry : std::filesystem::directory_iterator(folder_.path())) {
    EXPECT_EQ(entry.path().filename().string().find(".writing"), std::string::npos) << entry.path();
  }
  EXPECT_TRUE(TakeReports().empty());
}

// The base name and every name from _2 to _100 are already directories. TakeScreenshot returns an
// empty path and files exactly one report that names the base file.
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
