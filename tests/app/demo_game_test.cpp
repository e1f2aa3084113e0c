// The demo game that tools/play plays, played as a newcomer plays it, in a
// child process: golden frames of the title card, the greeting with its
// choice, a talk with a townsperson, the inn behind the door, and the guest
// book that saves and loads. The demo names the DejaVu face, like the other
// golden images with text.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/frame_steps.h"
#include "app/run_game.h"
#include "platform/backends/backend.h"
#include "platform/golden_compare.h"
#include "platform/images/image_codec.h"
#include "support/build_paths.h"
#include "support/child_process.h"
#include "support/input_scripts.h"
#include "support/temp_folder.h"
#include "world/game_map.h"
#include "world/game_player.h"

namespace {

struct Shot {
  int32_t frame;
  std::string golden;
};

// Plays the demo from a fresh copy for `frames` frames with the script's
// keys, writing the shots into the folder; returns the child's run. An
// observer, when given, follows the frame's steps, and `report` says what
// the child saw once the run ended.
ChildRun PlayDemo(const TempFolder& folder, const std::string& keys, const std::vector<Shot>& shots, int32_t frames,
                  FrameStepObserver observer = nullptr, const std::function<std::string()>& report = nullptr) {
  std::filesystem::copy(std::filesystem::path(DemoGameDir()) / "Data", folder.path() / "Data",
                        std::filesystem::copy_options::recursive);
  std::string script = keys;
  for (const Shot& shot : shots) {
    script += std::to_string(shot.frame) + " shot " + (folder.path() / (shot.golden + ".png")).string() + "\n";
  }
  return RunInChild([&](std::string& out) {
    ::alarm(120);
    ::setenv("VARN_FRAMES", std::to_string(frames).c_str(), 1);
    ::setenv("LC_ALL", "C.UTF-8", 1);
    PlatformHeadlessClearMessageBoxes();
    PlatformHeadlessLoadInputScript(ShiftInputScript(script, PlatformHeadlessPresentCount()));
    SetFrameStepObserver(observer);
    const int32_t status = RunProgram({folder.Utf8()});
    if (report) out = report();
    return status;
  });
}

void ExpectGoldenShots(const TempFolder& folder, const std::vector<Shot>& shots) {
  for (const Shot& shot : shots) {
    SCOPED_TRACE(shot.golden);
    const std::vector<uint8_t> bytes = folder.Read(shot.golden + ".png");
    PixelStore frame;
    std::string error;
    ASSERT_TRUE(DecodeImageFile(bytes.data(), bytes.size(), frame, error)) << error;
    EXPECT_EQ(CompareWithGolden(frame, shot.golden), "");
  }
}

// The keys that close the greeting and walk west to Mira on her road.
constexpr const char* kToMira =
    "300 tap SPACE\n"  // "Where can I rest?"
    "400 tap SPACE\n"
    "440 key+ LEFT\n"
    "700 key- LEFT\n"
    "710 tap SPACE\n";  // talk to Mira

// From Mira's talk up the path and through the inn's door.
constexpr const char* kIntoTheInn =
    "800 tap SPACE\n"
    "880 tap SPACE\n"
    "900 key+ RIGHT\n"
    "955 key- RIGHT\n"
    "980 key+ UP\n"
    "1080 key- UP\n";

// From the inn's door up and west to Ada's counter, and a word with her.
constexpr const char* kToAda =
    "1160 key+ UP\n"
    "1204 key- UP\n"
    "1212 key+ LEFT\n"
    "1284 key- LEFT\n"
    "1300 tap UP\n"
    "1315 tap SPACE\n";

TEST(DemoGame, TheTitleCardTheGreetingATalkAndTheInnLookAsPinned) {
  TempFolder folder;
  const std::vector<Shot> shots = {
      {100, "demo_title"},     // the title card and its string picture, faded in
      {300, "demo_greeting"},  // the message window picture with the choice beside it
      {760, "demo_talk"},      // Mira, her face in the window; the town scrolled west
      {1140, "demo_inn"},      // the second map, behind the door
      {1400, "demo_ada"},      // Ada across her counter, the guest book on its table
  };
  const ChildRun run = PlayDemo(folder, std::string(kToMira) + kIntoTheInn + kToAda, shots, 1410);
  ASSERT_TRUE(run.exited) << run.errors;
  EXPECT_EQ(run.status, 0) << run.errors;
  EXPECT_FALSE(folder.Exists("Game_ErrorLog.txt"));
  ExpectGoldenShots(folder, shots);
}

TEST(DemoGame, PipTurnsToTalkAndHisCoinIsAnIconInTheText) {
  TempFolder folder;
  // Out of Pip's way round the square to its north-west corner, then after
  // him as he passes, until he is caught up.
  const std::string keys =
      "300 tap SPACE\n400 tap SPACE\n440 key+ LEFT\n482 key- LEFT\n490 key+ UP\n516 key- UP\n"
      "900 key+ RIGHT\n936 key- RIGHT\n940 tap SPACE\n";
  const std::vector<Shot> shots = {{1000, "demo_icon"}};
  const ChildRun run = PlayDemo(folder, keys, shots, 1010);
  ASSERT_TRUE(run.exited) << run.errors;
  EXPECT_EQ(run.status, 0) << run.errors;
  ExpectGoldenShots(folder, shots);
}

TEST(DemoGame, TheGuestBookSavesAndLoadsWithoutAnEmptyWindowLeftBehind) {
  TempFolder folder;
  // In the inn: up and east to the guest book, write in it, step away and
  // back, and read it back.
  const std::string keys = std::string(kToMira) + kIntoTheInn +
                           "1160 key+ UP\n1210 key- UP\n"
                           "1220 key+ RIGHT\n1280 key- RIGHT\n"
                           "1300 tap UP\n1320 tap SPACE\n"
                           "1380 tap SPACE\n"  // "Write in it (save)"
                           "1440 tap SPACE\n"
                           "1460 key+ DOWN\n1470 key- DOWN\n"
                           "1500 key+ UP\n1510 key- UP\n"
                           "1530 tap SPACE\n"
                           "1590 tap DOWN\n1600 tap SPACE\n";  // "Read it back (load)"
  const std::vector<Shot> shots = {{1420, "demo_saved"}, {1680, "demo_loaded"}};
  const ChildRun run = PlayDemo(folder, keys, shots, 1700);
  ASSERT_TRUE(run.exited) << run.errors;
  EXPECT_EQ(run.status, 0) << run.errors;
  EXPECT_TRUE(folder.Exists("Save/SaveData01.sav"));
  EXPECT_FALSE(folder.Exists("Game_ErrorLog.txt"));
  ExpectGoldenShots(folder, shots);
}

// Pip runs round the square slower than the hero walks, so that a player
// who walks after him catches him up and can talk to him.
struct Strides {
  int32_t frame = 0;
  int32_t hero = 0, pip = 0;  // the longest step of a frame, quarter pixels
  int32_t heroX = 0, heroY = 0, pipX = 0, pipY = 0;
};
Strides gStrides;

const Game_Character* Pip() {
  for (const Game_Event& event : gMap.events) {
    if (event.graphicName == "CharaChip/pip.png") return &event;
  }
  return nullptr;
}

void MeasureStrides(const char* step) {
  if (std::strcmp(step, "InputState::Update") != 0) return;  // once a frame
  const Game_Character* pip = Pip();
  if (pip == nullptr) return;
  Strides& s = gStrides;
  // The first frames place everyone on the map.
  if (++s.frame > 60) {
    s.hero = std::max({s.hero, std::abs(gPlayer.quarterX - s.heroX), std::abs(gPlayer.quarterY - s.heroY)});
    s.pip = std::max({s.pip, std::abs(pip->quarterX - s.pipX), std::abs(pip->quarterY - s.pipY)});
  }
  s.heroX = gPlayer.quarterX;
  s.heroY = gPlayer.quarterY;
  s.pipX = pip->quarterX;
  s.pipY = pip->quarterY;
}

TEST(DemoGame, PipIsSlowerThanTheHero) {
  TempFolder folder;
  // The hero walks the road west to Mira while Pip runs round the square.
  const ChildRun run = PlayDemo(folder, kToMira, {}, 700, MeasureStrides,
                                [] { return std::to_string(gStrides.hero) + " " + std::to_string(gStrides.pip); });
  ASSERT_TRUE(run.exited) << run.errors;
  ASSERT_EQ(run.status, 0) << run.errors;
  int32_t hero = 0, pip = 0;
  ASSERT_EQ(std::sscanf(run.report.c_str(), "%d %d", &hero, &pip), 2) << run.report;
  ASSERT_GT(hero, 0) << "the hero never walked";
  ASSERT_GT(pip, 0) << "Pip never ran";
  EXPECT_LT(pip, hero) << "quarter pixels a frame";
}

// The far view's hills stand in the rows the town leaves open above its
// wall, where the view is seen; the rest of the picture never shows.
TEST(DemoGame, TheFarViewShowsHillsAboveTheTownWall) {
  TempFolder folder;
  // Up the road from the square to the town wall.
  const std::string keys = "300 tap SPACE\n400 tap SPACE\n440 key+ UP\n700 key- UP\n";
  const std::vector<Shot> shots = {{720, "demo_far_view"}};
  const ChildRun run = PlayDemo(folder, keys, shots, 730);
  ASSERT_TRUE(run.exited) << run.errors;
  ASSERT_EQ(run.status, 0) << run.errors;
  const std::vector<uint8_t> bytes = folder.Read("demo_far_view.png");
  PixelStore frame;
  std::string error;
  ASSERT_TRUE(DecodeImageFile(bytes.data(), bytes.size(), frame, error)) << error;
  // The three open rows above the wall: sky blue and cloud white, or hill green.
  int32_t green = 0;
  for (int32_t y = 0; y < 3 * 32; ++y) {
    for (int32_t x = 0; x < frame.width; ++x) {
      const uint32_t p = frame.At(x, y);
      const int32_t r = static_cast<int32_t>(PixelR(p)), g = static_cast<int32_t>(PixelG(p)),
                    b = static_cast<int32_t>(PixelB(p));
      if (g > r + 20 && g >= b + 10) ++green;
    }
  }
  EXPECT_GT(green, frame.width * 3 * 32 / 5) << "hill-green pixels above the wall";
  ExpectGoldenShots(folder, shots);
}

// What the README tells a newcomer about the keys, in the demo: Escape on
// the map changes nothing, Scroll Lock and Pause take screenshots as Print
// Screen does (desktops often keep Print Screen), into the game's folder,
// and closing the window ends the game in order.
TEST(DemoGame, EscapeOnTheMapDoesNothingScreenshotsLandInTheGameFolderAndClosingQuits) {
  const std::string greeting = "300 tap SPACE\n400 tap SPACE\n";
  TempFolder untouched, pressed;
  const std::vector<Shot> shot = {{520, "after_escape"}};
  ASSERT_EQ(PlayDemo(untouched, greeting, shot, 530).status, 0);
  const ChildRun run =
      PlayDemo(pressed, greeting + "480 tap ESC\n560 tap SCROLL\n620 tap PAUSE\n680 close\n", shot, 2000);
  ASSERT_TRUE(run.exited) << run.errors;
  EXPECT_EQ(run.status, 0) << run.errors;
  EXPECT_EQ(pressed.Read("after_escape.png"), untouched.Read("after_escape.png"));
  std::vector<std::string> shots;
  for (const auto& entry : std::filesystem::directory_iterator(pressed.path())) {
    const std::string name = entry.path().filename().string();
    if (name.rfind("ScreenShot_", 0) == 0) shots.push_back(name);
  }
  EXPECT_EQ(shots.size(), 2u);
  EXPECT_TRUE(pressed.Exists("Game.ini"));
}

}  // namespace
