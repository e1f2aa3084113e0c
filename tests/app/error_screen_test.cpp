// The error reporter's box over the screen, its wait for the player and the
// texts it leaves behind (log with location, debug text, last error text).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/frame_steps.h"
#include "app/program_globals.h"
#include "catalogue/message_catalogue.h"
#include "data/error_report.h"
#include "data/files/game_paths.h"
#include "input/input_state.h"
#include "platform/backends/backend.h"
#include "platform/backends/input_script.h"
#include "platform/platform.h"
#include "platform/render/surface.h"
#include "state/game_interpreter.h"
#include "state/run_state.h"
#include "support/shell_values_guard.h"
#include "support/temp_folder.h"

namespace {

std::vector<std::string> gSteps;

class ErrorScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    language_ = gMessageLanguage.load();
    gMessageLanguage = 1;
    SetGameFolder(folder_.Utf8());
    PlatformHeadlessResetDevices();
    PlatformIsCloseRequested(1);
    PlatformSetScreenMode(640, 480);
    PlatformSetDrawTarget(kPlatformBackBuffer);
    PlatformClearDrawTarget(nullptr);
    gGameRunState = Game_RunState();
    gGameRunState.mainState = 1;
    gDebugText.clear();
    gSteps.clear();
    SetFrameStepObserver([](const char* step) { gSteps.emplace_back(step); });
  }
  void TearDown() override {
    SetFrameStepObserver(nullptr);
    PlatformHeadlessResetDevices();
    PlatformIsCloseRequested(1);
    gGameRunState = Game_RunState();
    PublishEventLocation({});
    gDebugText.clear();
    SetGameFolder("");
    gMessageLanguage = language_;
  }
  // Loads a script whose frame numbers count from the next frame shown.
  void Script(const std::string& lines) {
    const int32_t next = PlatformHeadlessPresentCount() + 1;
    std::string shifted;
    for (const auto& e : ParseInputScript(lines, nullptr)) {
      shifted += std::to_string(e.frame + next) + " " + e.kind;
      for (const auto& a : e.args) shifted += " " + a;
      shifted += "\n";
    }
    ASSERT_TRUE(PlatformHeadlessLoadInputScript(shifted));
  }
  // Applies what the script holds for the frame shown now.
  void PlayNow() {
    PlatformFlipScreen();
    PlatformProcessMessages();
  }
  std::string Log() const {
    auto bytes = folder_.Read("Game_ErrorLog.txt");
    return {bytes.begin(), bytes.end()};
  }
  int32_t CountFunctionKeyRuns() const {
    int32_t n = 0;
    for (const auto& s : gSteps) n += s == "HandleFunctionKeys";
    return n;
  }
  // Whether the row band holds a light text pixel left of x = 630.
  static bool WhiteInRows(const PixelStore& frame, int32_t top, int32_t bottom) {
    for (int32_t y = top; y <= bottom; ++y) {
      for (int32_t x = 0; x < 630; ++x) {
        const uint32_t p = frame.At(x, y);
        if (PixelR(p) > 200 && PixelG(p) > 200 && PixelB(p) > 200) return true;
      }
    }
    return false;
  }

  int32_t language_ = 0;
  TempFolder folder_;
  ShellValuesGuard shell_;
};

TEST_F(ErrorScreenTest, ReportWithLocationWritesFourLogLinesAndItsTexts) {
  Game_Interpreter caller;
  caller.mapEvent = 4;
  caller.line = 8;
  Game_Interpreter* called = caller.PushChild(true);
  called->mapEvent = 4;
  called->commonEvent = 21;
  called->line = 2;
  gGameRunState.currentInterpreter = called;
  PublishEventLocation({4, 21, 2});

  ReportError(1, "Picture 3 not found", ErrorLocationText(), "");
  const std::string location = "Process mark:[MapEv 4 CommonEv 21 Line 2]        <=[ Ev4  line7 ]";
  EXPECT_EQ(Log(), "Picture 3 not found\r\r\n" + location + "\r\r\n\r\r\n--------------------\r\r\n");
  EXPECT_EQ(gGameRunState.lastErrorText, "Picture 3 not found\n" + location + "\n");
  EXPECT_EQ(gDebugText, "Picture 3 not found\r\n" + location + "\r\n -->[MapEv4/Common21/2line]\r\n");
  EXPECT_EQ(gGameRunState.mainState, 1);
  gGameRunState.currentInterpreter = nullptr;
}

TEST_F(ErrorScreenTest, TheBoxIsDrawnOverTheScreenAndShown) {
  const int32_t shown = PlatformHeadlessPresentCount();
  ReportError(1, "SHORT", "", "");
  ASSERT_EQ(PlatformHeadlessPresentCount(), shown + 1);
  const PixelStore frame = PlatformHeadlessLastFrame();
  // Dark green at 240 of 255 over black, from y 192 to 287, across the screen.
  const uint32_t box = frame.At(600, 250);
  EXPECT_EQ(box & 0xFF, 0u);
  EXPECT_NEAR(static_cast<int32_t>((box >> 8) & 0xFF), 47, 1);
  EXPECT_EQ((box >> 16) & 0xFF, 0u);
  EXPECT_EQ(frame.At(600, 191) & 0x00FFFFFFu, 0u);
  EXPECT_EQ(frame.At(600, 288) & 0x00FFFFFFu, 0u);
  EXPECT_TRUE(WhiteInRows(frame, 200, 212));
  EXPECT_FALSE(WhiteInRows(frame, 215, 222));
}

TEST_F(ErrorScreenTest, AWideFirstLineIsDrawnOnTwoLinesAndAWideThirdLineOnOne) {
  std::string wide;
  while (wide.size() < 200) wide += "WIDE MESSAGE ";
  ReportError(1, wide, "", wide);
  const PixelStore frame = PlatformHeadlessLastFrame();
  EXPECT_TRUE(WhiteInRows(frame, 215, 222));  // the second half, 10 pixels lower
  EXPECT_TRUE(WhiteInRows(frame, 260, 270));
  EXPECT_FALSE(WhiteInRows(frame, 273, 284));  // no second line for the third text
}

TEST_F(ErrorScreenTest, TheScriptEndsTheWait) {
  struct Case {
    const char* name;
    std::string before;  // held before the report
    std::string during;  // arrives with the box
    int32_t waitedMs;    // virtual time the wait took
    int32_t functionKeyRuns;
  };
  const std::vector<Case> cases = {
      {"no input", "", "", 0, 0},
      {"confirm pressed", "", "0 key+ ENTER\n", 0, 0},
      {"confirm held", "0 key+ Z\n", "", 160, 0},
      {"mouse held", "0 button+ left\n", "", 160, 0},
      {"F12 held", "", "0 key+ F12\n", 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PlatformHeadlessResetDevices();
    gInput = InputState{};
    gSteps.clear();
    if (!c.before.empty()) {
      Script(c.before);
      PlayNow();
      // The last frame before the report saw the held key.
      gInput.Update();
    }
    Script(c.during);
    const int32_t start = PlatformGetTimeMs();
    ReportError(1, "a", "b", "c");
    const int32_t waited = PlatformGetTimeMs() - start;
    EXPECT_GE(waited, c.waitedMs);
    EXPECT_LT(waited, c.waitedMs + 16);
    EXPECT_EQ(CountFunctionKeyRuns(), c.functionKeyRuns);
    // F12 acts from the box as from the game: back to the title.
    EXPECT_EQ(gGameRunState.mainState, c.functionKeyRuns == 1 ? 0 : 1);
    gGameRunState.mainState = 1;
  }
}

TEST_F(ErrorScreenTest, ClosingTheWindowDuringTheReportEndsTheGame) {
  Script("0 close\n");
  ReportError(1, "a", "", "");
  EXPECT_EQ(gGameRunState.mainState, -1);
  EXPECT_EQ(gGameRunState.frameCommandCount, 5000000);
  // The report was logged; the next one is dropped.
  ReportError(1, "b", "", "");
  EXPECT_EQ(Log(), "a\r\r\n\r\r\n\r\r\n--------------------\r\r\n");
}

}  // namespace
