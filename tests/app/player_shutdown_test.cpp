// The player program ends in order (Game.ini written, exit status 0) when it
// is asked to from outside: SIGTERM or SIGINT under either back end, and the
// X server going away under the window back end. A quit signal during the
// start ends the start at that step instead: status 1, nothing written.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "support/build_paths.h"
#include "support/command_builder.h"
#include "support/temp_folder.h"
#include "support/virtual_display.h"
#include "support/world_game.h"
#include "support/writers/sound_files.h"
#include "support/writers/test_game_writer.h"

namespace {

using Clock = std::chrono::steady_clock;

// The player in a process of its own, its standard output and error in the
// file `log`; killed when the test is done with it.
class PlayerProcess {
 public:
  PlayerProcess(const std::vector<std::string>& arguments, const std::string& backend, const std::string& display,
                const std::string& log) {
    // Everything the child needs is made before the fork: it only execs.
    std::vector<std::string> environment;
    for (char** e = environ; *e; ++e) {
      const std::string entry = *e;
      bool replaced = false;
      for (const char* name :
           {"VARN_BACKEND=", "VARN_FRAMES=", "VARN_INPUT_SCRIPT=", "DISPLAY=", "SDL_AUDIODRIVER=", "ASAN_OPTIONS="})
        replaced = replaced || entry.rfind(name, 0) == 0;
      if (!replaced) environment.push_back(entry);
    }
    // Under the sanitizers the display libraries' own allocations are not
    // this test's matter: leak checking would turn an orderly exit into a
    // failing one.
    const char* asan = std::getenv("ASAN_OPTIONS");
    environment.push_back(std::string("ASAN_OPTIONS=") + (asan ? asan : "") + ":detect_leaks=0");
    environment.push_back("VARN_BACKEND=" + backend);
    environment.push_back("SDL_AUDIODRIVER=dummy");
    if (!display.empty()) environment.push_back("DISPLAY=" + display);
    std::vector<char*> envp;
    for (std::string& entry : environment) envp.push_back(entry.data());
    envp.push_back(nullptr);
    std::vector<std::string> words{PlayerProgramPath()};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    pid_ = ::fork();
    if (pid_ != 0) return;
    // A process group of its own, as a terminal gives a program it starts:
    // a signal to the group reaches the player and the processes it made.
    ::setpgid(0, 0);
    const int out = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (out >= 0) {
      ::dup2(out, 1);
      ::dup2(out, 2);
    }
    ::execve(argv[0], argv.data(), envp.data());
    ::_exit(127);
  }
  ~PlayerProcess() {
    if (pid_ > 0 && !ended_) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  pid_t Pid() const { return pid_; }
  bool Running() {
    Poll();
    return !ended_;
  }
  // Waits up to `seconds` for the program to end; true when it did.
  bool WaitForEnd(double seconds) {
    const auto deadline = Clock::now() + std::chrono::duration<double>(seconds);
    while (Running() && Clock::now() < deadline) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    return ended_;
  }
  bool ExitedWith(int status) const { return ended_ && WIFEXITED(wait_) && WEXITSTATUS(wait_) == status; }

 private:
  void Poll() {
    if (pid_ > 0 && !ended_ && ::waitpid(pid_, &wait_, WNOHANG) == pid_) ended_ = true;
  }
  pid_t pid_ = -1;
  bool ended_ = false;
  int wait_ = 0;
};

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string ReadFile(const TempFolder& folder, const std::string& name) { return ReadFile(folder.Utf8() + name); }

// Start-up writes Game.ini with the start flag cleared as its last step
// before the game runs; it is removed then, so that only the shutdown can
// write it again.
bool WaitUntilStartedThenRemoveGameIni(PlayerProcess& player, const TempFolder& folder) {
  const auto deadline = Clock::now() + std::chrono::seconds(30);
  while (Clock::now() < deadline && player.Running()) {
    if (folder.Exists("Game.ini") && ReadFile(folder, "Game.ini").find("Start=0") != std::string::npos) {
      std::this_thread::sleep_for(std::chrono::milliseconds(500));
      std::filesystem::remove(folder.path() / "Game.ini");
      return player.Running();
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

void ExpectOrderlyEnd(PlayerProcess& player, const TempFolder& folder) {
  const bool ended = player.WaitForEnd(10.0);
  const std::string log = folder.Exists("player.log") ? ReadFile(folder, "player.log") : "";
  ASSERT_TRUE(ended) << "the player still runs\n" << log;
  EXPECT_TRUE(player.ExitedWith(0)) << log;
  ASSERT_TRUE(folder.Exists("Game.ini")) << log;
  EXPECT_NE(ReadFile(folder, "Game.ini").find("Start=0"), std::string::npos);
}

// Starts the player on a game that runs until it is stopped (the window back
// end under an X server of its own), lets `stop` act once it runs, and
// expects the orderly end.
void StopAndExpectOrderlyEnd(const std::string& backend,
                             const std::function<void(pid_t player, VirtualDisplay* display)>& stop) {
  std::optional<VirtualDisplay> display;
  if (backend == "sdl") {
    display.emplace(VirtualDisplay::Private{});
    if (!display->Ready()) GTEST_SKIP() << "no Xvfb";
  }
  TempFolder folder;
  WriteGameFiles(folder.Utf8(), BuildTestGameFiles(MakeTestGame()));
  PlayerProcess player({folder.Utf8()}, backend, display ? display->Name() : "", folder.Utf8() + "player.log");
  ASSERT_TRUE(WaitUntilStartedThenRemoveGameIni(player, folder)) << ReadFile(folder, "player.log");
  stop(player.Pid(), display ? &*display : nullptr);
  ExpectOrderlyEnd(player, folder);
}

TEST(PlayerShutdown, AQuitSignalEndsThePlayerInOrderUnderEitherBackEnd) {
  for (const char* backend : {"headless", "sdl"}) {
    for (const int signal : {SIGTERM, SIGINT}) {
      SCOPED_TRACE(std::string(backend) + " " + std::to_string(signal));
      StopAndExpectOrderlyEnd(backend, [signal](pid_t player, VirtualDisplay*) { ::kill(player, signal); });
    }
  }
}

// Xlib's own answer to a lost connection ended the process from inside the
// event pump, and its teardown then waited for ever on the dead connection.
TEST(PlayerShutdown, TheXServerGoingAwayEndsTheWindowPlayerInOrder) {
  StopAndExpectOrderlyEnd("sdl", [](pid_t, VirtualDisplay* display) { display->Stop(); });
}

// Whether a window titled exactly `title` is on `display` (SDL's own
// message box sets no class, which xdotool's search needs).
bool WindowShown(const VirtualDisplay& display, const std::string& title) {
  const std::string command = "xwininfo -display " + display.Name() + " -root -tree | grep -qF '\"" + title + "\": ('";
  return std::system(command.c_str()) == 0;
}

// A game whose first event shows a message box of its own (in test play,
// the debug-text command's "MessageBox:" form) and then waits. With `music`
// the map plays a looping BGM, and the box comes half a second into it.
TestGame MakeGameThatShowsABox(bool music) {
  TestGame game = MakeTestGame();
  CommandBuilder commands;
  commands.Add(121, {2000000, 1, 0, 0});  // V0 = 1: runs once
  if (music) {
    PlayBgmOnTheStartMap(game, "BGM/theme.ogg", VorbisFile(ToneSamples(44100, 44100, 440.0), 44100, {"LOOPSTART=0"}));
    commands.Add(180, {30});  // wait 30 frames
  }
  CommonEvent starter;
  starter.name = "Starter";
  starter.condition = (2 << 4) | 1;  // auto-start while V0 == 0
  starter.conditionVariable = 2000000;
  starter.conditionValue = 0;
  starter.commands = commands.Add(106, {}, {"MessageBox:Waiting for a click"}).Add(0).Commands();
  game.commonEvents.push_back(starter);
  return game;
}

// How many processes of process group `group` still run (not counting the
// ended ones that nobody has collected yet).
int LiveProcessesOfGroup(pid_t group) {
  int live = 0;
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    const std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    const std::string stat = ReadFile(entry.path().string() + "/stat");
    const size_t close = stat.rfind(')');
    char state = 0;
    int parent = 0, processGroup = 0;
    if (close != std::string::npos &&
        std::sscanf(stat.c_str() + close + 1, " %c %d %d", &state, &parent, &processGroup) == 3 &&
        processGroup == group && state != 'Z')
      ++live;
  }
  return live;
}

// Waits up to 30 s for the window titled `title`; true once it is up.
bool WaitForWindow(PlayerProcess& player, const VirtualDisplay& display, const std::string& title) {
  const auto deadline = Clock::now() + std::chrono::seconds(30);
  while (player.Running() && Clock::now() < deadline) {
    if (WindowShown(display, title)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

// A message box waits for a click that a script cannot give: its line is on
// standard error while it waits, and Ctrl-C or kill ends the player the way
// they end it at any other time (a failed start writes nothing; a running
// game writes Game.ini).
TEST(PlayerShutdown, AQuitSignalEndsThePlayerWhileAMessageBoxWaits) {
  VirtualDisplay display(VirtualDisplay::Private{});
  if (!display.Ready()) GTEST_SKIP() << "no Xvfb";
  if (std::system("which xwininfo > /dev/null 2>&1") != 0) GTEST_SKIP() << "no xwininfo to find the box";
  enum class Game { None, Box, BoxWithMusic };
  const struct {
    const char* name;
    Game game;
    const char* caption;
    const char* line;  // the box's line, without the prefix; %s the game word
    int signal;
    int status;
  } cases[] = {
      {"a game that is not there", Game::None, "Error!",
       "Error!: The following game folder or archive could not be found, abort startup. %s", SIGINT, 1},
      {"a box while the game runs", Game::Box, "Message", "Message: Waiting for a click", SIGTERM, 0},
      {"a box while music plays", Game::BoxWithMusic, "Message", "Message: Waiting for a click", SIGINT, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const bool game = c.game != Game::None;
    TempFolder folder, logs;
    if (game) WriteGameFiles(folder.Utf8(), BuildTestGameFiles(MakeGameThatShowsABox(c.game == Game::BoxWithMusic)));
    const std::string word = game ? folder.Utf8() : folder.Utf8() + "NoSuchGame";
    const std::string log = logs.Utf8() + "player.log";
    // The debug-text command's box is a test-play tool.
    const std::vector<std::string> arguments =
        game ? std::vector<std::string>{word, "Test_Of_Main"} : std::vector<std::string>{word};
    PlayerProcess player(arguments, "sdl", display.Name(), log);
    const bool shown = WaitForWindow(player, display, c.caption);
    ASSERT_TRUE(shown) << "no box\n" << ReadFile(log);
    std::string line = "varn-player: " + std::string(c.line) + "\n";
    if (const size_t at = line.find("%s"); at != std::string::npos) line.replace(at, 2, word);
    EXPECT_NE(ReadFile(log).find(line), std::string::npos) << ReadFile(log);

    ::kill(player.Pid(), c.signal);
    ASSERT_TRUE(player.WaitForEnd(10.0)) << "the player still waits\n" << ReadFile(log);
    EXPECT_TRUE(player.ExitedWith(c.status)) << ReadFile(log);
    EXPECT_FALSE(WindowShown(display, c.caption)) << "the box outlived the player";
    if (game) {
      ASSERT_TRUE(folder.Exists("Game.ini"));
      EXPECT_NE(ReadFile(folder, "Game.ini").find("Start=0"), std::string::npos);
    } else {
      EXPECT_TRUE(std::filesystem::is_empty(folder.path()));
    }
  }
}

// Start-up goes no further than the step a quit signal came in, whichever
// process gets it: the player (kill), or its process group with the box's
// own process (Ctrl-C in a terminal). Here the step is the basic data's box
// for a game whose Data folder is empty. Start-up used to go on after that
// box closed: it wrote Game.ini, opened the window and waited in the
// database's box for a second Ctrl-C.
TEST(PlayerShutdown, AQuitSignalAtAStartUpBoxEndsTheStartThere) {
  VirtualDisplay display(VirtualDisplay::Private{});
  if (!display.Ready()) GTEST_SKIP() << "no Xvfb";
  if (std::system("which xwininfo > /dev/null 2>&1") != 0) GTEST_SKIP() << "no xwininfo to find the box";
  for (const bool toGroup : {false, true}) {
    SCOPED_TRACE(toGroup ? "to the process group" : "to the player");
    TempFolder folder, logs;
    std::filesystem::create_directory(folder.path() / "Data");
    const std::string log = logs.Utf8() + "player.log";
    PlayerProcess player({folder.Utf8()}, "sdl", display.Name(), log);
    const bool shown = WaitForWindow(player, display, "Read Error");
    ASSERT_TRUE(shown) << "no box\n" << ReadFile(log);

    ::kill(toGroup ? -player.Pid() : player.Pid(), SIGINT);
    ASSERT_TRUE(player.WaitForEnd(10.0)) << "the player still runs\n" << ReadFile(log);
    EXPECT_TRUE(player.ExitedWith(1)) << ReadFile(log);
    EXPECT_FALSE(WindowShown(display, "Read Error")) << "a box outlived the player";
    // One box, the one the signal came at.
    const std::string said = ReadFile(log);
    EXPECT_EQ(said.find("varn-player: Read Error: Cannot locate basic info data Game.dat."), 0u) << said;
    EXPECT_EQ(said.find("varn-player: ", 1), std::string::npos) << said;
    // A failed start: the folder as it was found, only its empty Data folder.
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder.path()))
      names.push_back(std::filesystem::relative(entry.path(), folder.path()).string());
    EXPECT_EQ(names, std::vector<std::string>{"Data"});
  }
}

// A player ended outright (SIGKILL, which it cannot answer) takes its box
// with it: no process of its group is left, and the box is gone from the
// screen.
TEST(PlayerShutdown, ABoxEndsWithAPlayerKilledOutright) {
  VirtualDisplay display(VirtualDisplay::Private{});
  if (!display.Ready()) GTEST_SKIP() << "no Xvfb";
  if (std::system("which xwininfo > /dev/null 2>&1") != 0) GTEST_SKIP() << "no xwininfo to find the box";
  TempFolder folder, logs;
  WriteGameFiles(folder.Utf8(), BuildTestGameFiles(MakeGameThatShowsABox(false)));
  const std::string log = logs.Utf8() + "player.log";
  PlayerProcess player({folder.Utf8(), "Test_Of_Main"}, "sdl", display.Name(), log);
  ASSERT_TRUE(WaitForWindow(player, display, "Message")) << "no box\n" << ReadFile(log);
  const pid_t group = player.Pid();
  ::kill(player.Pid(), SIGKILL);
  ASSERT_TRUE(player.WaitForEnd(10.0));
  const auto deadline = Clock::now() + std::chrono::seconds(10);
  while (LiveProcessesOfGroup(group) > 0 && Clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(LiveProcessesOfGroup(group), 0) << "a process of the player's outlived it";
  EXPECT_FALSE(WindowShown(display, "Message")) << "the box outlived the player";
}

}  // namespace
