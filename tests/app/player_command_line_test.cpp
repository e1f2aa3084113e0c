// The player program as a user starts it from a shell: "--help", words it
// does not know, a game that is not there, no display, no audio device.
// Each run is the real program in a process of its own, started in a
// folder of its own, which must stay empty when the start fails.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "support/build_paths.h"
#include "support/child_process.h"
#include "support/temp_folder.h"
#include "support/test_game_writer.h"
#include "support/virtual_display.h"

namespace {

// The environment of every run: the display libraries' own allocations
// are not this test's matter under the sanitizers.
std::vector<std::string> Environment(std::vector<std::string> changes) {
  const char* asan = std::getenv("ASAN_OPTIONS");
  changes.push_back(std::string("ASAN_OPTIONS=") + (asan ? asan : "") + ":detect_leaks=0");
  return changes;
}

ProgramRun RunPlayer(const std::vector<std::string>& arguments, const std::vector<std::string>& environment,
               const TempFolder& folder) {
  return RunProgramFile(PlayerProgramPath(), arguments, Environment(environment), folder.Utf8());
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

bool FolderIsEmpty(const TempFolder& folder) { return std::filesystem::is_empty(folder.path()); }

TEST(PlayerCommandLine, HelpPrintsTheUsageAndEnds) {
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"--help"}, {"-h"}, {"Test_Of_Main", "--help", "NoSuchGame"}}) {
    SCOPED_TRACE(arguments[0]);
    TempFolder folder;
    const ProgramRun run = RunPlayer(arguments, {"VARN_BACKEND=headless"}, folder);
    ASSERT_TRUE(run.exited) << run.errors;
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.output.rfind("Usage: varn-player", 0), 0u) << run.output;
    for (const char* name : {"VARN_BACKEND", "VARN_FRAMES", "VARN_AUDIO_OUT", "VARN_SOUNDFONT", "VARN_INPUT_SCRIPT",
                             "VARN_LOG"})
      EXPECT_NE(run.output.find(name), std::string::npos) << name;
    EXPECT_EQ(run.errors, "");
    EXPECT_TRUE(FolderIsEmpty(folder));
  }
}

TEST(PlayerCommandLine, AnUnknownOptionIsReportedWithTheUsage) {
  const struct {
    std::vector<std::string> arguments;
    const char* named;
  } cases[] = {{{"--fullscreen"}, "'--fullscreen'"}, {{"Game", "-x"}, "'-x'"}, {{"-f"}, "-f"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.named);
    TempFolder folder;
    const ProgramRun run = RunPlayer(c.arguments, {"VARN_BACKEND=headless"}, folder);
    ASSERT_TRUE(run.exited) << run.errors;
    EXPECT_EQ(run.status, 2);
    const std::vector<std::string> lines = Lines(run.errors);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0].rfind("varn-player: ", 0), 0u) << lines[0];
    EXPECT_NE(lines[0].find(c.named), std::string::npos) << lines[0];
    EXPECT_NE(run.errors.find("Usage: varn-player"), std::string::npos) << run.errors;
    EXPECT_EQ(run.output, "");
    EXPECT_TRUE(FolderIsEmpty(folder));
  }
}

TEST(PlayerCommandLine, AGameThatIsNotThereIsNamedAndNothingIsWritten) {
  for (const char* word : {"NoSuchGame", "../no/such/game", "NoSuchGame/Data.varn"}) {
    SCOPED_TRACE(word);
    TempFolder folder;
    const ProgramRun run = RunPlayer({word}, {"VARN_BACKEND=headless"}, folder);
    ASSERT_TRUE(run.exited) << run.errors;
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.errors.find(word), std::string::npos) << run.errors;
    EXPECT_TRUE(FolderIsEmpty(folder));
  }
}

// Without a display the window back end says in one line how to run
// without a window and ends, before anything is written.
TEST(PlayerCommandLine, NoDisplayEndsTheStartWithOneLine) {
  const struct {
    const char* name;
    std::vector<std::string> environment;
  } cases[] = {
      {"no display named", {"DISPLAY", "WAYLAND_DISPLAY", "VARN_BACKEND", "SDL_VIDEODRIVER"}},
      {"a display that is not there", {"DISPLAY=:4093", "WAYLAND_DISPLAY", "VARN_BACKEND", "SDL_VIDEODRIVER"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder folder;
    WriteGameFiles(folder.Utf8() + "Game/", BuildTestGameFiles(MakeTestGame()));
    const ProgramRun run = RunPlayer({"Game"}, c.environment, folder);
    ASSERT_TRUE(run.exited) << "the player still ran\n" << run.errors;
    EXPECT_EQ(run.status, 1);
    const std::vector<std::string> lines = Lines(run.errors);
    ASSERT_EQ(lines.size(), 1u) << run.errors;
    EXPECT_EQ(lines[0].rfind("varn-player: ", 0), 0u) << lines[0];
    EXPECT_NE(lines[0].find("VARN_BACKEND=headless"), std::string::npos) << lines[0];
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "Game/Game.ini"));
  }
}

// Where no message box can be shown, a failed start's message reaches
// standard error and the player ends without waiting for an answer.
TEST(PlayerCommandLine, AStartFailureWithoutADisplayIsAlineOnStandardError) {
  TempFolder folder;
  std::filesystem::create_directories(folder.path() / "Game");
  const ProgramRun run =
      RunPlayer({"Game"}, {"DISPLAY", "WAYLAND_DISPLAY", "VARN_BACKEND", "SDL_VIDEODRIVER"}, folder);
  ASSERT_TRUE(run.exited) << "the player waited\n" << run.errors;
  EXPECT_EQ(run.status, 1);
  const std::vector<std::string> lines = Lines(run.errors);
  ASSERT_EQ(lines.size(), 1u) << run.errors;
  EXPECT_NE(lines[0].find(folder.Utf8() + "Game/Data/"), std::string::npos) << lines[0];
  EXPECT_TRUE(std::filesystem::is_empty(folder.path() / "Game"));
}

// Without an audio device the game plays on, and the user reads why once,
// without the sound library's own lines.
TEST(PlayerCommandLine, NoAudioDeviceIsSaidOnceAndTheGamePlaysOn) {
  VirtualDisplay display(VirtualDisplay::Private{});
  if (!display.Ready()) GTEST_SKIP() << "no Xvfb";
  TempFolder folder;
  // An English game: start-up speaks the language the game's basic data chose.
  TestGame game = MakeTestGame();
  game.gameDat.settings[20] = 1;
  WriteGameFiles(folder.Utf8() + "Game/", BuildTestGameFiles(game));
  // ALSA asked for a device that does not exist fails on any machine.
  const ProgramRun run = RunPlayer({"Game"},
                             {"DISPLAY=" + display.Name(), "WAYLAND_DISPLAY", "VARN_BACKEND", "SDL_VIDEODRIVER",
                              "SDL_AUDIODRIVER=alsa", "AUDIODEV=varn_no_such_device", "VARN_FRAMES=20"},
                             folder);
  ASSERT_TRUE(run.exited) << run.errors;
  EXPECT_EQ(run.status, 0) << run.errors;
  const std::vector<std::string> lines = Lines(run.errors);
  ASSERT_EQ(lines.size(), 1u) << run.errors;
  EXPECT_EQ(lines[0].rfind("varn-player: ", 0), 0u) << lines[0];
  EXPECT_NE(lines[0].find("without sound"), std::string::npos) << lines[0];
  EXPECT_TRUE(std::filesystem::exists(folder.path() / "Game/Game.ini"));
}

}  // namespace
