/*
 * Tests the system variables at 9000000 plus a row number, through the global GetVariable and
 * SetVariable and through a Snapshot's own store. It covers clamps and conversions, unused and
 * read-only rows, values read from live globals, which rows a snapshot keeps for itself, a store
 * with no system, keyboard and pad keys, the font cache, the data-version gate on choice margins,
 * the clock, the random state, sound and window rows, and the fog, scroll and player position. The
 * fixture has one party member and rebuilds the sound manager before and after each test, so the
 * sound rows start from new state every time.
 */
#include "state/system_variables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>

#include "app/program_globals.h"
#include "catalogue/message_catalogue.h"
#include "data/game_data/game_basic_data.h"
#include "platform/backends/backend.h"
#include "platform/window/window.h"
#include "presentation/font_cache.h"
#include "sound/sound_manager.h"
#include "state/game_variables.h"
#include "state/random_source.h"
#include "state/shell_values.h"
#include "state/variables_fixture.h"

namespace {

constexpr int32_t kSys = 9000000;

class SystemVariablesTest : public VariablesTest {
 protected:
  void SetUp() override {
    VariablesTest::SetUp();
    world().party.resize(1);
    RebuildSoundManager();  // the sound rows start from a new sound manager
  }
  void TearDown() override {
    RebuildSoundManager();
    VariablesTest::TearDown();
  }
  // A store of a snapshot with its own system state.
  struct Snapshot {
    Game_System system;
    Game_Variables variables;
    // Points the store at its own Game_System, so rows that are not live rows read and write the
    // snapshot's state and not gGameSystem.
    Snapshot() { variables.system = &system; }
  };
};

// Writes and the values read back, with their clamps and conversions.
TEST_F(SystemVariablesTest, RowsClampAndConvert) {
  // Some -1 defaults follow the tile size, as row 2 shows, so both scales are fixed first.
  gTileSize = 32;
  gPixelScale = 2;
  struct Row {
    int32_t n;
    int32_t written;
    int32_t read;
  };
  // Rows repeat on purpose: each check reads the last write. For example, row 22 takes 300 as 3
  // and -1 as 0, row 131 clamps -200000 to -99999, and row 120 turns 5 into 2 and -3 into 0.
  const Row rows[] = {
      {0, 12, 12},          {1, -1, 16},    {1, 40, 40},         {2, -1, 304}, {3, -1, 320},
      {4, -1, 85},          {4, 7, 7},      {5, 70000, 4464},    {6, -1, -1},  {14, 257, 1},
      {15, 0, 1},           {16, -9, 1},    {15, 30, 30},        {22, 300, 3}, {22, -1, 0},
      {23, -4, 0},          {36, 65537, 1}, {37, 3, 3},          {42, 9, 3},   {59, 1, 1},
      {65, 128, 128},       {87, 4, 4},     {91, -2, -2},        {100, -5, 0}, {101, 250, 250},
      {102, 50, 50},        {120, 5, 2},    {122, 300, 1},       {123, -1, 0}, {125, 0, 1},
      {125, 11, 10},        {127, 2, 1},    {129, 20000, 10000}, {130, -1, 0}, {131, -200000, -99999},
      {132, 200000, 99999}, {134, 5, 1},    {135, -5, 0},        {146, 2, 1},  {146, -1, 0},
      {120, -3, 0},         {120, 1, 1},
  };
  for (const Row& row : rows) {
    SetVariable(kSys + row.n, row.written);
    EXPECT_EQ(GetVariable(kSys + row.n), row.read) << "row " << row.n << " written " << row.written;
  }
  EXPECT_EQ(gGameSystem.messageBoxY, 304);  // 32 x 9.5
}

// Rows 200, 147 and 34 read -1, and rows 113 and 143 read 0.
TEST_F(SystemVariablesTest, UnusedAndReadOnlyRows) {
  EXPECT_EQ(GetVariable(kSys + 200), -1);
  EXPECT_EQ(GetVariable(kSys + 147), -1);
  EXPECT_EQ(GetVariable(kSys + 34), -1);
  EXPECT_EQ(GetVariable(kSys + 113), 0);
  EXPECT_EQ(GetVariable(kSys + 143), 0);
  gGameSystem.loadCheck = 1;
  gGameSystem.programFps = 59;
  // These writes are dropped, so rows 24 and 31 still show loadCheck and programFps, and row 34
  // stays -1.
  for (int32_t n : {24, 31, 34, 113, 200}) SetVariable(kSys + n, 77);
  EXPECT_EQ(GetVariable(kSys + 24), 1);
  EXPECT_EQ(GetVariable(kSys + 31), 59);
  EXPECT_EQ(GetVariable(kSys + 34), -1);
}

TEST_F(SystemVariablesTest, LiveValuesAndShellValues) {
  const std::deque<int16_t> savedShortValues = gGameBasicData.shortValues;
  // A 320 x 240 game draws at twice its size.
  gScreenWidth = 640;
  gScreenHeight = 480;
  gPixelScale = 2;
  // Grown so the screen-size indices exist. The earlier values are put back at the end of the
  // test.
  gGameBasicData.shortValues.resize(22);
  gGameBasicData.shortValues[GameBasicData::kScreenWidth] = 320;
  gGameBasicData.shortValues[GameBasicData::kScreenHeight] = 240;
  gTestPlay = 1;
  gSoftModeFlag = 1;
  gResetReason = 2;
  gGameRunState.messageWindowValue = 1;
  gGameRunState.choiceWindowValue = 2;
  gGameRunState.frameCommandCount = 345;
  gGameRunState.downloadValue = 8;
  gGameRunState.systemValues = {4, 5};
  gProgramVersion = 310;
  const std::pair<int32_t, int32_t> rows[] = {
      {12, 1},    {13, 0},    {20, 2},    {51, 8},  {69, 4}, {70, 5},  {84, 0},  {108, 345},
      {115, 310}, {116, 320}, {117, 240}, {119, 2}, {85, 1}, {112, 1}, {120, 2}, {111, 1},
  };
  // Rows 116 and 117 give the game's 320 x 240 and not the drawn 640 x 480. Row 84 is 0 for that
  // size.
  for (const auto& [n, expected] : rows) EXPECT_EQ(GetVariable(kSys + n), expected) << n;
  // The size class follows the game's screen size, not the drawing size.
  const struct {
    int16_t width, height;
    int32_t sizeClass;
  } sizes[] = {{640, 480, 1}, {800, 600, 2}, {1024, 768, -1}, {320, 480, -1}};
  // Only 640 x 480 and 800 x 600 have a size class, 1 and 2; any other pair, even 320 x 480, gives
  // -1.
  for (const auto& size : sizes) {
    gGameBasicData.shortValues[GameBasicData::kScreenWidth] = size.width;
    gGameBasicData.shortValues[GameBasicData::kScreenHeight] = size.height;
    EXPECT_EQ(GetVariable(kSys + 84), size.sizeClass) << size.width << " x " << size.height;
  }
  gGameBasicData.shortValues = savedShortValues;
  gSoftModeFlag = 0;
  EXPECT_EQ(GetVariable(kSys + 85), 0);
  // Static, so the pointer stays valid. A main interpreter with a command list makes row 13 read 1
  // in place of 0.
  static const std::vector<EventCommand> commands(1);
  gGameSystem.mainInterpreter.commandList = &commands;
  EXPECT_EQ(GetVariable(kSys + 13), 1);
  gGameSystem.mainInterpreter.commandList = nullptr;
}

TEST_F(SystemVariablesTest, SnapshotStoresUseTheirOwnSystemExceptLiveRows) {
  Snapshot snap;
  snap.system.faceNumber = 5;
  gGameSystem.faceNumber = 1;
  gGameSystem.textShadow = 1;
  snap.system.textShadow = 0;
  // Row 0 reads the snapshot's face number 5, but row 21, a live row, reads gGameSystem's text
  // shadow 1.
  EXPECT_EQ(snap.variables.GetVariable(kSys + 0), 5);
  EXPECT_EQ(snap.variables.GetVariable(kSys + 21), 1);
  snap.variables.SetVariable(kSys + 0, 9);
  EXPECT_EQ(gGameSystem.faceNumber, 1);
  EXPECT_EQ(snap.system.faceNumber, 9);
  // Frame skip: the snapshot keeps the unclamped level, the live state the
  // clamped one with its draw rate.
  snap.variables.SetVariable(kSys + 33, 7);
  // A snapshot write to row 33 also reaches the live state: the snapshot keeps 7, while the live
  // level is clamped to 2 with a draw rate of 0.25.
  EXPECT_EQ(snap.system.frameSkipLevel, 7);
  EXPECT_EQ(gGameSystem.frameSkipLevel, 2);
  EXPECT_EQ(gGameSystem.drawRate, 0.25f);
  // A live write of 1 sets the level, the frame-skip setting and a draw rate of 0.5.
  SetVariable(kSys + 33, 1);
  EXPECT_EQ(gGameSystem.frameSkipLevel, 1);
  EXPECT_EQ(gFrameSkipSetting, 1);
  EXPECT_EQ(gGameSystem.drawRate, 0.5f);
  // The volume correction is re-applied to the playing sound only on the live store.
  RebuildSoundManager();
  gBgsBaseVolume = 50;
  // A snapshot write to row 100 leaves the playing sound untouched, so the BGM fade keeps its
  // start value of -1.
  snap.variables.SetVariable(kSys + 100, 80);
  EXPECT_EQ(gSound.bgmFade, -1);
  // The live write sets the BGS volume to 70 percent of the base 50, which is 35, with a fade of
  // length 1.
  SetVariable(kSys + 101, 70);
  EXPECT_EQ(gSound.bgsVolume, 35);  // 70 % of the entry's 50
  EXPECT_EQ(gSound.bgsFade, 0);
  EXPECT_EQ(gSound.bgsFadeLength, 1);
}

TEST_F(SystemVariablesTest, AStoreWithoutSystemReadsZero) {
  Game_Variables store{StaticInitTag{}};
  store.system = nullptr;
  // With no system, every row reads 0, even row 200, which reads -1 through the live store.
  EXPECT_EQ(GetSystemVariable(store, 0), 0);
  EXPECT_EQ(GetSystemVariable(store, 200), 0);
  // The keyboard keys fall back to the live state.
  const int32_t confirm = gGameSystem.confirmKeyCode;
  // The key rows still act on gGameSystem, so writing the confirm code to the cancel row swaps the
  // two keys there.
  SetSystemVariable(store, 53, confirm);
  EXPECT_EQ(gGameSystem.cancelKeyCode, confirm);
}

TEST_F(SystemVariablesTest, KeyboardKeysSwapAndRefuseCodesOutOfRange) {
  gGameSystem.confirmKeyCode = 144;
  gGameSystem.cancelKeyCode = 145;
  gGameSystem.subKeyCode = 146;
  SetVariable(kSys + 53, 144);  // the confirm key's code: the two swap
  EXPECT_EQ(gGameSystem.cancelKeyCode, 144);
  EXPECT_EQ(gGameSystem.confirmKeyCode, 145);
  SetVariable(kSys + 54, 200);
  EXPECT_EQ(gGameSystem.subKeyCode, 200);
  // Both codes are outside 100 to 355, so both writes are refused and the sub key keeps 200.
  SetVariable(kSys + 54, 356);
  SetVariable(kSys + 53, 99);
  EXPECT_EQ(gGameSystem.subKeyCode, 200);
  EXPECT_TRUE(TakeReports().empty());  // only test play reports
  // The same refused write made during test play gives exactly one report.
  gTestPlay = 1;
  SetVariable(kSys + 54, 356);
  gTestPlay = 0;
  std::vector<ReportTexts> reports = TakeReports();
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0],
            (ReportTexts{GetMessageText("ERROR:キー設定(キーボード)で範囲外(100～355外)の値を与えました"), "", ""}));
  // 52 assigns through the key configuration; pad codes read from 301.
  SetVariable(kSys + 52, 150);
  EXPECT_EQ(GetVariable(kSys + 52), 150);
  // Pad codes map to bits: 303 sets the cancel bits to 0x40 and reads back as 303, and bits of
  // 0x100 read as 305.
  SetVariable(kSys + 56, 303);
  EXPECT_EQ(gGameSystem.cancelPadBits, 0x40);
  EXPECT_EQ(GetVariable(kSys + 56), 303);
  gGameSystem.subPadBits = 0x100;
  EXPECT_EQ(GetVariable(kSys + 57), 305);
}

TEST_F(SystemVariablesTest, FontThicknessClearsTheCacheOnlyWhenItChanges) {
  gGameSystem.fontThickness = 1;
  gFontCache.createdCount = 7;
  // Row 125 takes 0 as 1, which equals the current thickness, so the cache count is kept.
  SetVariable(kSys + 125, 0);
  EXPECT_EQ(gFontCache.createdCount, 7);
  // 6 changes the thickness, which clears the cache and zeroes its count.
  SetVariable(kSys + 125, 6);
  EXPECT_EQ(gFontCache.createdCount, 0);
}

TEST_F(SystemVariablesTest, ChoiceMarginsNeedDataVersion230) {
  gGameSystem.choiceMarginX = 4;
  gDataVersion = 229;
  // Below data version 230, the write to row 26 is dropped and the margin stays 4.
  SetVariable(kSys + 26, 9);
  EXPECT_EQ(GetVariable(kSys + 26), 4);
  gDataVersion = 230;
  SetVariable(kSys + 26, 9);
  EXPECT_EQ(GetVariable(kSys + 26), 9);
}

TEST_F(SystemVariablesTest, ClockFollowsTheUtcFlagAndOffset) {
  SetVariable(kSys + 75, 1);
  SetVariable(kSys + 83, 3600);
  // Row 75 turns on UTC and row 83 adds 3600 seconds, so the expected hour comes from gmtime_r of
  // the current time plus 3600.
  std::time_t now = std::time(nullptr) + 3600;
  std::tm utc{};
  gmtime_r(&now, &utc);
  int32_t hour = GetVariable(kSys + 80);
  // A second boundary may pass between the two readings.
  EXPECT_TRUE(hour == utc.tm_hour || hour == (utc.tm_hour + 1) % 24) << hour;
  EXPECT_EQ(GetVariable(kSys + 77), utc.tm_year + 1900);
  EXPECT_EQ(GetVariable(kSys + 75), 1);
  EXPECT_EQ(GetVariable(kSys + 83), 3600);
  int32_t month = GetVariable(kSys + 78);
  EXPECT_GE(month, 1);
  EXPECT_LE(month, 12);
}

TEST_F(SystemVariablesTest, RandomStateReadsAndSets) {
  SetRandomTickSource([] { return uint32_t{777}; });
  SetVariable(kSys + 110, 123456);
  EXPECT_EQ(GetVariable(kSys + 110), 123456);
  SetVariable(kSys + 110, 0);
  // Writing 0 does not store 0. The state is taken from the tick source, here 777, while nonzero
  // writes are stored as given.
  EXPECT_EQ(GetVariable(kSys + 110), 777);
  SetRandomTickSource(nullptr);
  ResetRandomSource();
}

TEST_F(SystemVariablesTest, SoundDownloadAndWindowRowsReachTheirSubsystems) {
  PlatformHeadlessSetDesktop(1920, 1080, 1920, 1080);
  PlatformSetWindowScale(1.5);
  // A window scale of 1.5 reads back as 150.
  EXPECT_EQ(GetVariable(kSys + 137), 150);
  SetVariable(kSys + 95, 80);
  SetVariable(kSys + 98, 120);
  SetVariable(kSys + 48, 1);
  SetVariable(kSys + 48, -1);
  // The cap is worked from the desktop height: 1080 x 100 / 480 = 225.
  SetVariable(kSys + 137, 1000);  // at most what fits: 1080 x 100 / 480
  EXPECT_EQ(GetVariable(kSys + 137), 225);
  // The writes to row 48 record no seam calls.
  EXPECT_TRUE(seams().calls.empty());
  // Row 95 sets the playing BGM volume scaled by bgmVolumePercent and also stores 80 in
  // bgmPlay[0]. Row 98 sets the BGS tempo.
  EXPECT_EQ(gSound.bgmVolume, 80 * gGameSystem.bgmVolumePercent / 100);
  EXPECT_EQ(gSound.bgmFade, 3);  // the sound update fades to it
  EXPECT_EQ(gSound.bgsTempo, 120);
  EXPECT_EQ(GetVariable(kSys + 95), 80);
  EXPECT_EQ(gGameSystem.bgmPlay[0], 80);
  EXPECT_EQ(GetVariable(kSys + 98), 120);
  SetVariable(kSys + 137, 10);  // at least 25
  EXPECT_EQ(GetVariable(kSys + 137), 25);
  PlatformSetWindowScale(1.0);
  // 2 in full screen, else 0.
  gWindowModeFlag = 0;
  EXPECT_EQ(GetVariable(kSys + 138), 2);
  gWindowModeFlag = 1;
  EXPECT_EQ(GetVariable(kSys + 138), 0);
  // Maximized reads 1 and takes the place of the windowed 0.
  gWindowMaximized = 1;
  EXPECT_EQ(GetVariable(kSys + 138), 1);
  gWindowMaximized = 0;
  PlatformHeadlessResetDevices();
}

TEST_F(SystemVariablesTest, FogPanoramaScrollAndPlayerPosition) {
  // Writing the fog and panorama rows counts one change on each in the world.
  SetVariable(kSys + 61, 3);
  SetVariable(kSys + 66, 4);
  EXPECT_EQ(gGameSystem.fogNumber, 3);
  EXPECT_EQ(world().fogChanges, 1);
  EXPECT_EQ(world().panoramaChanges, 1);
  // Scroll: written only on looping axes of the live store, clamped to the map.
  gTileSize = 16;
  world().cells = {20, 15};
  world().loops = {1, 0};
  // Scroll rows count four units per pixel: 100 on the looping x axis becomes 400, and y does not
  // loop, so it stays 0.
  SetVariable(kSys + 104, 100);
  SetVariable(kSys + 105, 100);
  EXPECT_EQ(world().scroll[0], 400);
  EXPECT_EQ(world().scroll[1], 0);
  // Clamped to the map's width in those units: 20 x 16 x 4 - 1 = 1279.
  SetVariable(kSys + 104, 5000);
  EXPECT_EQ(world().scroll[0], 20 * 16 * 4 - 1);
  world().scroll[0] = 4 * 330;  // past the map width of 320 pixels
  // 330 pixels is past the 320-pixel width and reads as 330 - 320 = 10.
  EXPECT_EQ(GetVariable(kSys + 104), 10);
  Snapshot snap;
  // A snapshot write leaves the live scroll where it was.
  snap.variables.SetVariable(kSys + 104, 3);
  EXPECT_EQ(world().scroll[0], 4 * 330);
  // Between cells: the drawn position against the precise one.
  world().party[0][CharacterIntField::PreciseX] = 2;
  // With precise x 2 and a quarter position of 2 x 16 x 2, row 35 reads 0 and the moving flag
  // stays 0.
  world().playerQuarter = {2 * 16 * 2, 0};
  EXPECT_EQ(GetVariable(kSys + 35), 0);
  EXPECT_EQ(world().playerMoving, 0);
  // Four more quarter units put the player between cells: row 35 reads 1 and the read sets
  // playerMoving.
  world().playerQuarter[0] += 4;
  EXPECT_EQ(GetVariable(kSys + 35), 1);
  EXPECT_EQ(world().playerMoving, 1);
  // A pixel offset of 1 makes row 35 read 0 again.
  world().party[0][CharacterIntField::PixelOffsetX] = 1;
  EXPECT_EQ(GetVariable(kSys + 35), 0);
}

}  // namespace
