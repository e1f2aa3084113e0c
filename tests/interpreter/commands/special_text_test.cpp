// The special text command: the map image settings, file copies and folders
// inside the game folder only, the screen saved as JPEG, and the restart
// (seen by the command it would start, in a child process).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "app/program_globals.h"
#include "data/game_shutdown.h"
#include "interpreter/commands/command_families.h"
#include "platform/images/image_codec.h"
#include "platform/open_file.h"
#include "platform/platform.h"
#include "state/game_interpreter.h"
#include "state/game_system.h"
#include "state/run_state.h"
#include "state/variables_fixture.h"
#include "support/child_process.h"
#include "support/command_builder.h"

namespace {

class SpecialTextTest : public VariablesTest {
 protected:
  void TearDown() override {
    in_ = Game_Interpreter();
    VariablesTest::TearDown();
  }
  CommandResult Run(int32_t sub, const std::string& text) {
    list_ = CommandBuilder().Add(10001, {sub}, {text}).Build();
    in_.BeginCommands(&list_);
    in_.currentCommand = &list_[0];
    return RunSpecialTextCommand(in_);
  }
  std::string Read(const std::string& name) {
    const std::vector<uint8_t> bytes = folder_.Read(name);
    return std::string(bytes.begin(), bytes.end());
  }

  std::vector<EventCommand> list_;
  Game_Interpreter in_;
};

TEST_F(SpecialTextTest, MapImageSettings) {
  Game_System& s = gGameSystem;
  EXPECT_EQ(Run(20, "MapChip/glow.png=>1,4,-8/3,5"), CommandResult::Done);
  ASSERT_EQ(s.tileImageNames.size(), 3u);  // setting 1 lands in slot 2
  EXPECT_EQ(s.tileImageNames[2], "MapChip/glow.png");
  EXPECT_EQ(s.tileImageOffsetsX[2], 4);
  EXPECT_EQ(s.tileImageOffsetsY[2], -8);
  EXPECT_EQ(s.tileImagePatternCounts[2], 3);
  EXPECT_EQ(s.tileImagePatternFrames[2], 5);
  EXPECT_EQ(gGameRunState.mapRedraw, 1);

  struct Case {
    const char* text;
    size_t size;    // the name list's size afterwards
    int32_t count;  // the pattern count of slot 5
    size_t reports;
  };
  const Case cases[] = {
      {"a.png=>4,0,0/0,-2", 6, 1, 0},          // counts of 0 or less are 1
      {"b.png=>0,1,1/1,1", 6, 1, 0},           // setting 0: nothing stored
      {"c.png=4,0,0/2,2", 6, 1, 1},            // no "=>": reported
      {"d.png=>2000000000,0,0/2,2", 6, 1, 1},  // past the last setting: reported, nothing grows
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Run(20, c.text);
    EXPECT_EQ(s.tileImageNames.size(), c.size);
    EXPECT_EQ(s.tileImagePatternCounts[5], c.count);
    EXPECT_EQ(TakeReports().size(), c.reports);
  }
  gGameRunState.mapRedraw = 0;
  Run(20, "RESET");
  EXPECT_TRUE(s.tileImageNames.empty());
  EXPECT_TRUE(s.tileImagePatternFrames.empty());
  EXPECT_EQ(gGameRunState.mapRedraw, 0);
  // Other sub-commands do nothing.
  for (int32_t sub : {15, 19, 13, 21}) EXPECT_EQ(Run(sub, "x"), CommandResult::Done);
}

TEST_F(SpecialTextTest, CopiesAndFoldersStayInsideTheGameFolder) {
  folder_.Write("save/a.txt", std::string("new"));
  folder_.Write("save/b.txt", std::string("old"));
  Run(18, "save\\a.txt>>save\\b.txt");
  EXPECT_EQ(Read("save/b.txt"), "new");  // an existing target is replaced
  EXPECT_FALSE(folder_.Exists("save/b.txt.copying"));
  EXPECT_TRUE(TakeReports().empty());

  for (const char* text : {"save/a.txt>save/c.txt", "save/none.txt>>save/c.txt", "save/a.txt>>../c.txt",
                           "/etc/passwd>>save/c.txt", "save/a.txt>>save/nofolder/c.txt"}) {
    SCOPED_TRACE(text);
    Run(18, text);
    EXPECT_EQ(TakeReports().size(), 1u);
    EXPECT_FALSE(folder_.Exists("save/c.txt"));
  }
  EXPECT_EQ(Read("save/a.txt"), "new");

  Run(16, "made\\inner");
  EXPECT_TRUE(std::filesystem::is_directory(folder_.path() / "made" / "inner"));
  Run(16, "../outside");
  EXPECT_EQ(TakeReports().size(), 1u);
  EXPECT_FALSE(std::filesystem::exists(folder_.path().parent_path() / "outside"));
}

// A link planted under the copy's old temporary name is never followed:
// the copy goes through a new temporary file of its own and leaves none.
TEST_F(SpecialTextTest, ACopyFollowsNoLinkBesideItsTarget) {
  TempFolder outside;
  outside.Write("precious.txt", std::string("precious"));
  folder_.Write("save/a.txt", std::string("new"));
  std::filesystem::create_symlink(outside.path() / "precious.txt", folder_.path() / "save/b.txt.copying");
  Run(18, "save\\a.txt>>save\\b.txt");
  EXPECT_EQ(Read("save/b.txt"), "new");
  const std::vector<uint8_t> precious = outside.Read("precious.txt");
  EXPECT_EQ(std::string(precious.begin(), precious.end()), "precious");
  EXPECT_TRUE(TakeReports().empty());
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder_.path() / "save"))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"a.txt", "b.txt", "b.txt.copying"}));
}

TEST_F(SpecialTextTest, TheSavedScreenDecodesAtTheScreenSize) {
  PlatformSetScreenMode(64, 48);
  gScreenWidth = 64;
  gScreenHeight = 48;
  PlatformSetDrawTarget(kPlatformBackBuffer);
  PlatformClearDrawTargetAll();
  PlatformDrawBox(0, 0, 32, 48, PlatformGetColorCode(255, 0, 0), 1);
  Run(17, "shot.jpg");
  ASSERT_TRUE(folder_.Exists("shot.jpg"));
  const std::vector<uint8_t> bytes = folder_.Read("shot.jpg");
  PixelStore image;
  std::string error;
  ASSERT_TRUE(DecodeJpeg(bytes.data(), bytes.size(), image, error)) << error;
  EXPECT_EQ(image.width, 64);
  EXPECT_EQ(image.height, 48);
  EXPECT_GT(image.Row(24)[8] & 0xFF, 200u);  // red on the left
  // A path outside the game folder is refused; nothing is written.
  Run(17, "../shot.jpg");
  EXPECT_EQ(TakeReports().size(), 1u);
  EXPECT_FALSE(std::filesystem::exists(folder_.path().parent_path() / "shot.jpg"));
}

std::vector<std::string> gStarted;

TEST_F(SpecialTextTest, RestartStartsTheProgramAgainWithItsArguments) {
  const ChildRun run = RunInChild([](std::string& report) {
    gCommandArguments = {"/games/quest", "Test_Of_Main", "-f", "Data2"};
    PlatformSetProgramStarter([](const std::vector<std::string>& command) {
      gStarted = command;
      return 0;
    });
    try {
      RestartGame();
    } catch (const ProgramEnd& end) {
      for (const std::string& word : gStarted) report += word + "\n";
      return end.exitCode;
    }
    return 99;
  });
  ASSERT_TRUE(run.exited) << run.errors;
  EXPECT_EQ(run.status, 0);
  const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
  EXPECT_EQ(run.report, self + "\n/games/quest\nTest_Of_Main\n-f\nData2\n");
}

}  // namespace
