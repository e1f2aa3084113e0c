// One frame update: the order of the per-frame work for both data versions,
// the frames that end early, the drawing choices and the reload branch.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/frame_fixture.h"
#include "app/program_globals.h"
#include "data/database/database.h"
#include "data/files/game_paths.h"
#include "data/game_data/game_basic_data.h"
#include "sound/sound_manager.h"
#include "support/temp_folder.h"
#include "support/writers/common_event_writer.h"
#include "support/writers/database_writer.h"

namespace {

using Steps = std::vector<std::string>;

// What the frame draws after the updates, in order.
// (A fresh game has no map screenshot yet: the first drawing takes one and
// the pictures showing it take it up.)
const Steps kDrawing = {"FlushPendingSaves",        "Game_Scene::DrawMap",     "DrawPictureLayer(-2)",
                        "DrawPictureLayer(-1)",     "ReloadPictureImageFile",  "DrawPictureLayer(0)",
                        "Game_MessageWindow::Draw", "Game_ChoiceWindow::Draw", "DrawPictureLayer(1)",
                        "DrawTransition",           "DrawStringInput",         "UpdateTitleBar"};

// A transfer within the current map, served after the player's input step.
const Steps kTransfer = {"Game_Scene::PerformTransfer", "Game_Map::Update", "Game_Player::GatherFollowers"};

// The windows, pictures, sounds, transition and timers of both orders.
const Steps kWindowsToTimers = {
    "Game_ChoiceWindow::Update", "Game_MessageWindow::Update", "UpdatePictures", "UpdateSounds",
    "TransitionCountdown",       "Game_System::UpdateTimers"};

Steps Join(std::initializer_list<Steps> parts) {
  Steps all;
  for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

class FrameUpdateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    scene_.drawThisFrame = 1;
    RecordedSteps().clear();
  }
  void RequestTransferHere() {
    gGameRunState.transferPending = 1;
    gGameRunState.transferTarget = {gMap.mapId, 4, 6};
  }
  FrameFixture game_;
  Game_Scene scene_;
};

TEST_F(FrameUpdateTest, NewerDataScrollsTheFarViewRightAfterThePlayersMoveStep) {
  gDataVersion = 231;
  RequestTransferHere();
  scene_.UpdateFrame();
  const Steps expected = Join(
      {{"Game_Map::Update", "Game_Player::Update(0,1)", "Panorama::Scroll", "Fog::Scroll", "PollDownload",
        "Game_Interpreter::Update", "CommonEventRunners", "RunEndOfFrameInterpreterWork", "Game_Player::Update(1,0)"},
       kTransfer,
       kWindowsToTimers,
       kDrawing});
  EXPECT_EQ(FrameFixture::StepNames(), expected);
  EXPECT_EQ(scene_.drewLastFrame, 1);
}

TEST_F(FrameUpdateTest, OlderDataRunsTheInterpretersFirstAndTheFarViewLast) {
  gDataVersion = 230;
  RequestTransferHere();
  scene_.UpdateFrame();
  const Steps expected = Join({{"Game_Map::Update", "Game_Interpreter::Update", "CommonEventRunners",
                                "RunEndOfFrameInterpreterWork", "Game_Player::Update(1,1)"},
                               kTransfer,
                               kWindowsToTimers,
                               {"Panorama::Scroll", "Fog::Scroll", "PollDownload"},
                               kDrawing});
  EXPECT_EQ(FrameFixture::StepNames(), expected);
}

TEST_F(FrameUpdateTest, AFrameInWhichAGameWasLoadedStopsAfterTheInterpreters) {
  for (int16_t version : {int16_t{230}, int16_t{231}}) {
    gDataVersion = version;
    RecordedSteps().clear();
    scene_.drewLastFrame = 0;
    game_.runner.update = [](Game_Interpreter&) { gLoadAbort = 1; };
    scene_.UpdateFrame();
    const Steps names = FrameFixture::StepNames();
    ASSERT_FALSE(names.empty());
    EXPECT_EQ(names.back(), "RunEndOfFrameInterpreterWork") << "version " << version;
    EXPECT_EQ(scene_.drewLastFrame, 0);
    gLoadAbort = 0;
  }
}

TEST_F(FrameUpdateTest, TheFrozenStillReplacesOnlyTheMap) {
  gGameSystem.mapSceneLive = 0;
  gGameSystem.flashRemaining = 10;
  gGameSystem.flashDuration = 20;
  scene_.UpdateFrame();
  Steps drawn = FrameFixture::StepNames();
  drawn.erase(drawn.begin(), std::find(drawn.begin(), drawn.end(), "FlushPendingSaves"));
  EXPECT_EQ(drawn, (Steps{"FlushPendingSaves", "FrozenScreen", "ReloadPictureImageFile", "DrawPictureLayer(0)",
                          "Game_MessageWindow::Draw", "Game_ChoiceWindow::Draw", "DrawPictureLayer(1)", "Flash",
                          "DrawTransition", "DrawStringInput", "UpdateTitleBar"}));
}

TEST_F(FrameUpdateTest, OnlyChosenFramesWithoutASkipRequestAreDrawn) {
  struct Case {
    uint8_t chosen;
    uint8_t skipRequest;
    uint8_t drawn;
  };
  for (const Case& c : {Case{1, 0, 1}, Case{0, 0, 0}, Case{1, 1, 0}}) {
    scene_.drawThisFrame = c.chosen;
    gDrawSkipRequest = c.skipRequest;
    scene_.drewLastFrame = 1;
    scene_.drawRateSum = 3.0f;
    scene_.UpdateFrame();
    EXPECT_EQ(scene_.drewLastFrame, c.drawn);
    // A drawn frame starts the draw-rate sum afresh.
    EXPECT_EQ(scene_.drawRateSum, c.drawn ? 0.0f : 3.0f);
  }
  gDrawSkipRequest = 0;
}

TEST_F(FrameUpdateTest, TheFrameCounterWrapsAndTheDrawScrollTruncatesTowardZero) {
  gGameSystem.frameCounter = 9999998;
  gMap.scrollX = -7;
  gMap.scrollY = 13;
  scene_.UpdateFrame();
  EXPECT_EQ(gGameSystem.frameCounter, 9999999);
  scene_.UpdateFrame();
  EXPECT_EQ(gGameSystem.frameCounter, 0);
  EXPECT_EQ(scene_.mapRenderer.originX, -1);
  EXPECT_EQ(scene_.mapRenderer.originY, 3);
}

TEST_F(FrameUpdateTest, IdleRunnersArePointedAtTheirCommonEventAgain) {
  gCommonEvents.clear();
  ResizeCommonEvents(3);
  gMap.commonEventRunners.resize(2);
  gMap.commonEventRunners[0].commonEvent = 2;
  gMap.commonEventRunners[0].interpreters.emplace_back();
  gMap.commonEventRunners[1].commonEvent = 1;  // holds no interpreter: not run
  static std::vector<int32_t> ran;
  ran.clear();
  game_.runner.update = [](Game_Interpreter& in) { ran.push_back(in.commonEvent); };
  scene_.UpdateFrame();
  const Game_Interpreter& runner = gMap.commonEventRunners[0].interpreters.front();
  EXPECT_EQ(runner.commandList, &gCommonEvents[2].commands);
  EXPECT_EQ(runner.mapId, gMap.mapId);
  EXPECT_EQ(runner.mapEvent, -1);
  EXPECT_EQ(ran, (std::vector<int32_t>{-1, 2}));  // the main interpreter, then the runner
  gMap.commonEventRunners.clear();
  gCommonEvents.clear();
}

// After a load: sounds played by file name come back through the first
// spare row of their System Database type.
TEST_F(FrameUpdateTest, AReloadPlaysTheLoadedSoundsAgain) {
  // With music switched off in Game.ini the current ids still follow the
  // requests, which shows what was played.
  const int32_t savedSetting = gSEandBGM;
  gSEandBGM = 0;
  // The missing file is reported into the error log of this folder.
  const std::string savedFolder = gGameFolder;
  const std::string savedDataFolder = gDataFolder;
  TempFolder folder;
  SetGameFolder(folder.Utf8());
  // The reload reads the game's common events again.
  folder.Write("Data/BasicData/CommonEvent.dat", BuildCommonEventDat(std::vector<CommonEvent>(1)));
  gSystemDatabase = Database();
  gSystemDatabase.kind = 2;
  SplitDbTestTypes({MakeDbTestType("Map", {1000}, 1), MakeDbTestType("BGM", {2000, 1000, 1001, 1002}, 15),
                    MakeDbTestType("BGS", {2000, 1000, 1001, 1002}, 15)},
                   gSystemDatabase.typeData, gSystemDatabase.types);
  gSoundSpareStart = {5, 5, 5};
  gSoundSpareCursor = {0, 0, 0};
  gGameSystem.currentBgm = -3;
  gGameSystem.currentBgmFile = "BGM/field.ogg";
  gGameSystem.bgmPlay = {80, 110, 1500};
  gGameSystem.currentBgs = 3;  // a System Database sound: played by its id
  gGameRunState.reloadPending = 1;

  scene_.UpdateFrame();
  EXPECT_EQ(gGameSystem.currentBgm, 5);
  EXPECT_EQ(gGameSystem.currentBgs, 3);
  EXPECT_EQ(gSystemDatabase.GetString(1, 5, 0), "BGM/field.ogg");
  EXPECT_EQ(gSystemDatabase.GetNumber(1, 5, 1), 80);
  EXPECT_EQ(gSystemDatabase.GetNumber(1, 5, 2), 110);
  EXPECT_EQ(gSystemDatabase.GetNumber(1, 5, 3), 1500);
  EXPECT_EQ(gSoundSpareCursor[0], 1);  // the next sound by file name takes the second spare row
  EXPECT_EQ(gSoundSpareCursor[1], 0);
  EXPECT_EQ(gGameRunState.reloadPending, 0);

  // A sound by file name whose name is empty stops.
  gGameSystem.currentBgm = 9;  // a spare row
  gGameSystem.currentBgmFile.clear();
  gGameRunState.reloadPending = 1;
  scene_.UpdateFrame();
  EXPECT_EQ(gGameSystem.currentBgm, -1);

  gSEandBGM = savedSetting;
  gGameFolder = savedFolder;
  gDataFolder = savedDataFolder;
  gSoundSpareStart = {-11, -11, -11};
  gSoundSpareCursor = {0, 0, 0};
  gSystemDatabase = Database();
}

}  // namespace
