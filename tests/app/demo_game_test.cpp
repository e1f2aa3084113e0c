// The demo game that tools/play plays, played as a newcomer plays it, in a
// child process: golden frames of the title card, the greeting with its
// choice, a talk with a townsperson, the inn behind the door, and the guest
// book that saves and loads. The demo names the DejaVu face, like the other
// golden images with text.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/run_game.h"
#include "platform/backend.h"
#include "platform/golden_compare.h"
#include "platform/image_codec.h"
#include "support/build_paths.h"
#include "support/child_process.h"
#include "support/input_scripts.h"
#include "support/temp_folder.h"

namespace {

struct Shot {
  int32_t frame;
  std::string golden;
};

// Plays the demo from a fresh copy for `frames` frames with the script's
// keys, writing the shots into the folder; returns the child's run.
ChildRun PlayDemo(const TempFolder& folder, const std::string& keys, const std::vector<Shot>& shots,
                  int32_t frames) {
  std::filesystem::copy(std::filesystem::path(DemoGameDir()) / "Data", folder.path() / "Data", std::filesystem::copy_options::recursive);
  std::string script = keys;
  for (const Shot& shot : shots) {
    script += std::to_string(shot.frame) + " shot " + (folder.path() / (shot.golden + ".png")).string() + "\n";
  }
  return RunInChild([&](std::string&) {
    ::alarm(120);
    ::setenv("VARN_FRAMES", std::to_string(frames).c_str(), 1);
    ::setenv("LC_ALL", "C.UTF-8", 1);
    PlatformHeadlessClearMessageBoxes();
    PlatformHeadlessLoadInputScript(ShiftInputScript(script, PlatformHeadlessPresentCount()));
    return RunProgram({folder.Utf8()});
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

TEST(DemoGame, TheTitleCardTheGreetingATalkAndTheInnLookAsPinned) {
  TempFolder folder;
  const std::vector<Shot> shots = {
      {100, "demo_title"},     // the title card and its string picture, faded in
      {300, "demo_greeting"},  // the message window picture with the choice beside it
      {760, "demo_talk"},      // Mira, her face in the window; the town scrolled west
      {1140, "demo_inn"},      // the second map, behind the door
  };
  const ChildRun run = PlayDemo(folder, std::string(kToMira) + kIntoTheInn, shots, 1160);
  ASSERT_TRUE(run.exited) << run.errors;
  EXPECT_EQ(run.status, 0) << run.errors;
  EXPECT_FALSE(folder.Exists("Game_ErrorLog.txt"));
  ExpectGoldenShots(folder, shots);
}

TEST(DemoGame, PipTurnsToTalkAndHisCoinIsAnIconInTheText) {
  TempFolder folder;
  // Down from the square into Pip's way round it.
  const std::string keys = "300 tap SPACE\n400 tap SPACE\n440 key+ LEFT\n470 key- LEFT\n480 key+ DOWN\n600 key- DOWN\n"
                           "610 tap SPACE\n";
  const std::vector<Shot> shots = {{680, "demo_icon"}};
  const ChildRun run = PlayDemo(folder, keys, shots, 700);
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

}  // namespace
