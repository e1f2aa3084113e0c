// The debug window: placed beside the main window, showing the tail of the
// debug text, closed by its close box and toggled by F3, its save button
// writing the debug log; the main window's hook and the monitor rectangle.
#include "app/debug_window.h"

#include <gtest/gtest.h>

#include <string>

#include "app/function_keys.h"
#include "app/game_scene.h"
#include "app/program_globals.h"
#include "catalogue/message_catalogue.h"
#include "data/error_report.h"
#include "data/text/char_codes.h"
#include "input/input_state.h"
#include "platform/backends/backend.h"
#include "platform/golden_compare.h"
#include "platform/platform.h"
#include "platform/window/devices.h"
#include "state/shell_values.h"
#include "state/variables_fixture.h"

namespace {

class DebugWindowTest : public VariablesTest {
 protected:
  void SetUp() override {
    VariablesTest::SetUp();
    language_ = gMessageLanguage.load();
    gMessageLanguage = 0;
    savedEncoding_ = gTextEncoding;
    gTextEncoding = 1;
    PlatformHeadlessResetDevices();
    PlatformSetScreenMode(640, 480);
    gInput = InputState();
    gTestPlay = 1;
    savedMonitor_ = gMonitorRect;
    gMonitorRect = {0, 0, 0, 0};
  }
  void TearDown() override {
    CloseDebugWindow();
    PlatformSetWindowMessageHook(nullptr);
    gDebugText.clear();
    gDebugWindowDirty = 0;
    gWindowMaximized = 0;
    gMonitorRect = savedMonitor_;
    gInput = InputState();
    gTestPlay = 0;
    gMessageLanguage = language_;
    gTextEncoding = savedEncoding_;
    PlatformHeadlessResetDevices();
    VariablesTest::TearDown();
  }
  std::array<int32_t, 4> savedMonitor_{};
  int32_t language_ = 0;
  int32_t savedEncoding_ = 1;
};

TEST_F(DebugWindowTest, OpensBesideTheMainWindowAndKeepsOnTheMonitor) {
  // The main window 640 wide at x 100: the debug window at 742, kept 200
  // pixels inside a monitor whose right edge is 900.
  const struct {
    std::array<int32_t, 4> monitor;
    int32_t x;
  } cases[] = {{{0, 0, 1920, 1080}, 742}, {{0, 0, 900, 1080}, 700}, {{0, 0, 0, 0}, 742}};
  for (const auto& c : cases) {
    PlatformSetWindowPosition(100, 20);
    gMonitorRect = c.monitor;
    gDebugText = "old";
    OpenDebugWindow();
    EXPECT_EQ(PlatformIsToolWindowOpen(), 1);
    EXPECT_EQ(Devices().toolX, c.x);
    EXPECT_EQ(Devices().toolY, 20);
    EXPECT_EQ(gDebugWindowOpen, 1);
    EXPECT_EQ(gDebugWindowDirty, 1);
    EXPECT_TRUE(gDebugText.empty());
    CloseDebugWindow();
    EXPECT_EQ(PlatformIsToolWindowOpen(), 0);
    EXPECT_EQ(gDebugWindowOpen, 0);
  }
}

TEST_F(DebugWindowTest, ShowsTheLastTwoThousandBytesWithTheEndInView) {
  OpenDebugWindow();
  AppendDebugText(std::string(3000, 'x') + "\r\n");
  EXPECT_EQ(gDebugWindowDirty, 1);
  for (int i = 1; i <= 40; ++i) AppendDebugText("line " + std::to_string(i) + " \x01\x02\x01 ok\r\n");
  AppendDebugText("# watch=> 12 <MapEv3/12line>\r\n");
  RefreshDebugWindow();
  EXPECT_EQ(gDebugWindowDirty, 0);
  const PixelStore frame = PlatformHeadlessToolFrame();
  ASSERT_EQ(frame.width, kDebugWindowWidth);
  ASSERT_EQ(frame.height, kDebugWindowHeight);
  EXPECT_EQ(CompareWithGolden(frame, "debug_window"), "");

  // Closed, a refresh only clears the request.
  CloseDebugWindow();
  gDebugWindowDirty = 1;
  RefreshDebugWindow();
  EXPECT_EQ(gDebugWindowDirty, 0);
  EXPECT_TRUE(PlatformHeadlessToolFrame().pixels.empty());
}

TEST_F(DebugWindowTest, SpeaksTheGamesLanguage) {
  const struct {
    int32_t language;
    const char* title;
    const char* golden;  // the window's texts: the key and the save button
  } cases[] = {{0, "デバッグウィンドウ", "debug_window_japanese"}, {1, "Debug Window", "debug_window_english"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.language);
    gMessageLanguage = c.language;
    OpenDebugWindow();
    EXPECT_EQ(Devices().toolTitle, c.title);
    AppendDebugText("Hero moved\r\n");
    RefreshDebugWindow();
    EXPECT_EQ(CompareWithGolden(PlatformHeadlessToolFrame(), c.golden), "");
    CloseDebugWindow();
  }
}

TEST_F(DebugWindowTest, CloseBoxSaveButtonAndF3) {
  OpenDebugWindow();
  AppendDebugText("saved line\r\n");
  // A click beside the button does nothing; on it the log is written.
  ASSERT_TRUE(PlatformHeadlessLoadInputScript("0 toolclick 10 10\n"));
  PlatformProcessMessages();
  EXPECT_FALSE(folder_.Exists("DebugLog.txt"));
  ASSERT_TRUE(PlatformHeadlessLoadInputScript("0 toolclick 150 420\n"));
  PlatformProcessMessages();
  const auto bytes = folder_.Read("DebugLog.txt");
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "saved line\r\n");
  EXPECT_EQ(TakeReports().size(), 1u);
  ASSERT_TRUE(PlatformHeadlessLoadInputScript("0 toolclose\n"));
  PlatformProcessMessages();
  EXPECT_EQ(gDebugWindowOpen, 0);
  EXPECT_EQ(PlatformIsToolWindowOpen(), 0);

  // F3 opens and closes it in test play only.
  gInput.f3Pressed = 1;
  HandleFunctionKeys();
  EXPECT_EQ(gDebugWindowOpen, 1);
  HandleFunctionKeys();
  EXPECT_EQ(gDebugWindowOpen, 0);
  gTestPlay = 0;
  HandleFunctionKeys();
  EXPECT_EQ(gDebugWindowOpen, 0);
}

TEST_F(DebugWindowTest, TheHookFollowsMaximiseAndRestore) {
  PlatformSetWindowMessageHook(MainWindowHook);
  PlatformSendSystemCommand(kPlatformSystemMaximize);
  EXPECT_EQ(gWindowMaximized, 1);
  PlatformSendSystemCommand(kPlatformSystemRestore);
  EXPECT_EQ(gWindowMaximized, 0);

  // The monitor under the pointer is recorded only without a named display.
  PlatformHeadlessSetDesktop(1280, 1024, 1280, 1000);
  gDisplayNumber = 2;
  RecordMonitorRect();
  EXPECT_EQ(gMonitorRect, (std::array<int32_t, 4>{0, 0, 0, 0}));
  gDisplayNumber = 0;
  RecordMonitorRect();
  EXPECT_EQ(gMonitorRect, (std::array<int32_t, 4>{0, 0, 1280, 1024}));
}

}  // namespace
