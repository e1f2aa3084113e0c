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
#include "support/virtual_display.h"
#include "support/writers/test_game_writer.h"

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
    for (const char* name :
         {"VARN_BACKEND", "VARN_FRAMES", "VARN_AUDIO_OUT", "VARN_SOUNDFONT", "VARN_INPUT_SCRIPT", "VARN_LOG"})
      EXPECT_NE(run.output.find(name), std::string::npos) << name;
    EXPECT_EQ(run.errors, "");
    EXPECT_TRUE(FolderIsEmpty(folder));
  }
}

TEST(PlayerCommandLine, VersionPrintsTheVersionAndEnds) {
  TempFolder folder;
  const ProgramRun run = RunPlayer({"--version"}, {"VARN_BACKEND=headless"}, folder);
  ASSERT_TRUE(run.exited) << run.errors;
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.output, "varn-player 1.00 (plays games made with versions up to 3.99 of the authoring tool)\n");
  EXPECT_EQ(run.errors, "");
  EXPECT_TRUE(FolderIsEmpty(folder));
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

// A setting the README lists, with a value it cannot take, ends the start
// before anything is read or written, in one line that names it.
TEST(PlayerCommandLine, ASettingThatCannotTakeItsValueEndsTheStart) {
  TempFolder folder;
  WriteGameFiles(folder.Utf8() + "Game/", BuildTestGameFiles(MakeTestGame()));
  const std::string missing = folder.Utf8() + "missing/file";
  const struct {
    std::string setting;
    std::string line;
  } cases[] = {
      {"VARN_BACKEND=bogus", "VARN_BACKEND=bogus: not a back end (headless, or sdl for a window)"},
      {"VARN_FRAMES=abc", "VARN_FRAMES=abc: not a number of frames (a whole number from 1)"},
      {"VARN_LOG=yes", "VARN_LOG=yes: neither 1 (the log on standard error) nor 0"},
      {"VARN_SOUNDFONT=" + missing, "VARN_SOUNDFONT=" + missing + ": cannot be read (No such file or directory)"},
      {"VARN_INPUT_SCRIPT=" + missing, "VARN_INPUT_SCRIPT=" + missing + ": cannot be read (No such file or directory)"},
      {"VARN_AUDIO_OUT=" + missing, "VARN_AUDIO_OUT=" + missing + ": cannot be written (No such file or directory)"},
      {"VARN_AUDIO_OUT=" + folder.Utf8(), "VARN_AUDIO_OUT=" + folder.Utf8() + ": cannot be written (Is a directory)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.setting);
    // Headless unless the case names the back end; a frame limit that ends
    // the run if the setting were taken.
    std::vector<std::string> environment = {"VARN_BACKEND=headless", "VARN_FRAMES=5", "DISPLAY", "WAYLAND_DISPLAY"};
    environment.push_back(c.setting);
    const ProgramRun run = RunProgramFile(PlayerProgramPath(), {"Game"}, Environment(environment), folder.Utf8(), 20.0);
    ASSERT_TRUE(run.exited) << "the player still ran\n" << run.errors;
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.errors, "varn-player: " + c.line + "\n");
    EXPECT_EQ(run.output, "");
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "Game/Game.ini"));
  }
}

// The WAV file of a headless run that cannot be written whole (here: the
// file grows past the size the process may write) is said once, with the
// system's reason, and the run, which goes on to its end, ends non-zero.
TEST(PlayerCommandLine, ASoundFileThatCannotBeWrittenWholeEndsTheRunNonZero) {
  TempFolder folder;
  WriteGameFiles(folder.Utf8() + "Game/", BuildTestGameFiles(MakeTestGame()));
  const std::string wav = folder.Utf8() + "out.wav";
  // 64 blocks of 512 bytes: the file reaches them within a dozen frames.
  const ProgramRun run =
      RunProgramFile("/bin/sh", {"-c", "trap '' XFSZ; ulimit -f 64; exec \"$0\" \"$@\"", PlayerProgramPath(), "Game"},
                     Environment({"VARN_BACKEND=headless", "VARN_FRAMES=60", "VARN_AUDIO_OUT=" + wav}), folder.Utf8());
  ASSERT_TRUE(run.exited) << run.errors;
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.errors, "varn-player: VARN_AUDIO_OUT=" + wav + ": cannot be written (File too large)\n");
  EXPECT_TRUE(std::filesystem::exists(folder.path() / "Game/Game.ini"));
}

// What the player itself writes on the terminal (its log, the input
// script's complaints, a message box) starts with its name, once a line,
// and keeps single spaces between words.
TEST(PlayerCommandLine, ThePlayersOwnLinesShareOnePrefix) {
  TempFolder folder;
  TestGame game = MakeTestGame();
  WriteGameFiles(folder.Utf8() + "Game/", BuildTestGameFiles(game));
  folder.Write("script.txt", "0 jump\n1 shot " + folder.Utf8() + "no/such/folder/shot.png\n");
  const ProgramRun run = RunPlayer(
      {"Game", "Test_Of_Main"},
      {"VARN_BACKEND=headless", "VARN_FRAMES=3", "VARN_LOG=1", "VARN_INPUT_SCRIPT=" + folder.Utf8() + "script.txt"},
      folder);
  ASSERT_TRUE(run.exited) << run.errors;
  EXPECT_EQ(run.status, 0) << run.errors;
  const std::vector<std::string> lines = Lines(run.errors);
  for (const std::string& line : lines) {
    EXPECT_EQ(line.rfind("varn-player: ", 0), 0u) << line;
    EXPECT_EQ(line.find("varn-player: ", 1), std::string::npos) << line;
    EXPECT_EQ(line.find("  "), std::string::npos) << line;
    EXPECT_NE(line.back(), ' ') << line;
  }
  const std::vector<std::string> wanted = {"varn-player: Main Initializing System",
                                           "varn-player: input script: cannot read line 1: 0 jump",
                                           "varn-player: input script: cannot write " + folder.Utf8() +
                                               "no/such/folder/shot.png (No such file or directory)"};
  for (const std::string& line : wanted)
    EXPECT_NE(std::find(lines.begin(), lines.end(), line), lines.end()) << line << "\n" << run.errors;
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
  const ProgramRun run = RunPlayer({"Game"}, {"DISPLAY", "WAYLAND_DISPLAY", "VARN_BACKEND", "SDL_VIDEODRIVER"}, folder);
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
