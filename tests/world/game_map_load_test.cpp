/*
 * Tests loading maps into the global map. Each case writes the town map and a map-settings table
 * into a temporary game folder, then calls LoadMap, ReloadTileLayers, PlayMapSounds or
 * ReloadGameData and checks the globals that result. SetUp points the game folder at that folder,
 * clears the common events and rebuilds the map and player before installing the settings rows, so
 * no state carries over from an earlier test. The event runner stub appends each trigger check and
 * each common-event preparation to gCalls, which lets a test assert which runners were built and
 * in what order. Message boxes are caught so that failure reports can be counted.
 */
#include <gtest/gtest.h>

#include "app/game_scene.h"
#include "app/program_globals.h"
#include "catalogue/message_catalogue.h"
#include "data/database/database.h"
#include "data/files/game_paths.h"
#include "data/game_data/common_event.h"
#include "data/game_data/game_basic_data.h"
#include "data/text/char_codes.h"
#include "platform/backends/backend.h"
#include "platform/platform.h"
#include "sound/sound_manager.h"
#include "state/game_system.h"
#include "state/run_state.h"
#include "support/command_builder.h"
#include "support/event_runner_stub.h"
#include "support/message_box_catcher.h"
#include "support/passability_reference.h"
#include "support/shell_values_guard.h"
#include "support/sound_game.h"
#include "support/world_game.h"
#include "support/writers/common_event_writer.h"
#include "support/writers/sound_files.h"
#include "support/writers/tileset_writer.h"
#include "world/game_map.h"
#include "world/game_player.h"
#include "world/reload_game_data.h"

namespace {

// Shared log of runner callbacks: SetUp clears it, and tests compare whole sequences, so an extra
// or missing call fails the test.
std::vector<std::string> gCalls;

void Record(const std::string& call) { gCalls.push_back(call); }

// The town: 30 x 20 cells, tileset 1, five events (two named "Gate").
MapData TownMap() {
  std::vector<MapEvent> events;
  // Ids 0 and 2 share the name "Gate", so the name index shows which duplicate wins; LoadsTheMap
  // expects the later id, 2.
  const char* names[] = {"Gate", "Shop", "Gate", "Inn", "Well"};
  for (int32_t id = 0; id < 5; ++id) {
    // Event id places it at cell (3 id, 2 id + 1); after loading, its coordinates come out
    // doubled, so id 2 at cell (6, 5) is expected at x 12, y 10.
    events.push_back(MakeTestEvent(id, names[id], 3 * id, 2 * id + 1, {MakeTestPage(0)}));
  }
  MapData map = MakeTestMap(30, 20, events, 1);
  // Tile 7 at cell (4, 5) of layer 0 is the one cell the passability and tag checks look at,
  // through doubled coordinates such as (8, 10).
  map.tileLayers[0].Set(4, 5, 7);
  return map;
}

class GameMapLoadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetGameFolder(folder_.Utf8());
    SetDataFolderName("Data/");
    gTextEncoding = 1;
    gMessageLanguage = 0;
    gEditStamp = 13000;
    gCommonEvents.clear();
    RebuildMap();
    RebuildPlayer();
    // Running state 1 lets a failed read be seen when LoadMap or ReloadTileLayers turns it into
    // -1.
    gGameRunState.mainState = 1;
    gGameRunState.panoramaReloadPending = 0;
    // Panorama number -1 before each test, so PanoramaSettings sees only what a load writes.
    gGameSystem.panoramaNumber = -1;
    gGameSystem.panoramaFile.clear();
    gCalls.clear();
    // The stub callbacks only record, so trigger checks and preparation show up as strings such as
    // "trigger 3" or "prepare 2".
    runner_.checkTrigger = [](CommonEventRunner& r) { Record("trigger " + std::to_string(r.commonEvent)); };
    runner_.commonEventsLoaded = [] { Record("prepare " + std::to_string(gCommonEvents.size())); };

    // The town map uses tileset 1; in that tileset chip 39 has flags 0x0F and tag 4, which make
    // tile 7 a wall with tag 4.
    gMap.tileSets = {MakeTestTileSet(40, "MapChip/first.png"), MakeTestTileSet(50, "MapChip/town.png")};
    gMap.tileSets[1].chipFlags[39] = 0x0F;
    gMap.tileSets[1].chipTags[39] = 4;
    WriteTestMap(folder_, "MapData/Town.mps", TownMap());
    // Row 0 is empty until a test names a file for it; row 1 points at the town file. Tests edit
    // these fields and call InstallMapSettings again for the change to take effect.
    rows_ = {MapSettingsRow{}, MapSettingsRow{"MapData/Town.mps", 5, -3, 1, -1, "", "rain.ogg", ""}};
    InstallMapSettings(rows_);
  }
  void TearDown() override {
    // Sound state, the spare-row markers and both databases are reset, because the sound and
    // reload tests change them.
    RebuildSoundManager();
    gSoundSpareStart = {-11, -11, -11};
    gSoundSpareCursor = {0, 0, 0};
    gCommonEvents.clear();
    gSystemDatabase = Database();
    gUserDatabase = Database();
    gGameRunState.mainState = 0;
    RebuildMap();
  }

  // Catches message boxes, so a failure shows up as a box to count rather than a dialog.
  MessageBoxCatcher boxes_;
  EventRunnerStub runner_;
  TempFolder folder_;
  ShellValuesGuard shell_;
  std::vector<MapSettingsRow> rows_;
};

TEST_F(GameMapLoadTest, LoadsTheMapWithItsTilesetAndEvents) {
  // Zoom, shake, the frame counter, a scroll in progress and a refresh request are all set first,
  // so the test shows what LoadMap resets and what it keeps.
  gMap.zoomCurrent = 150;
  gMap.shakeOffsetX = 30;
  gMap.frameCounter = 99;
  gMap.scrollX = 400;
  gMap.StartScroll(100, 100, 3);
  gMap.refreshEventsRequest = 1;
  gMap.LoadMap(1);
  EXPECT_EQ(gGameRunState.mainState, 1);
  EXPECT_EQ(gMap.mapId, 1);
  EXPECT_EQ(gMap.Width(), 30);
  EXPECT_EQ(gMap.Height(), 20);
  ASSERT_EQ(gMap.events.size(), 5u);
  for (int32_t i = 0; i < 5; ++i) {
    const Game_Event& ev = gMap.events[static_cast<size_t>(i)];
    EXPECT_EQ(ev.id, i);
    EXPECT_EQ(ev.mapId, 1);
    EXPECT_EQ(ev.x, 6 * i);
    EXPECT_EQ(ev.y, 4 * i + 2);
  }
  // "Gate" maps to 2, the later of its two events.
  EXPECT_EQ(gMap.eventNameIndex, (std::map<std::string, int32_t>{{"Gate", 2}, {"Inn", 3}, {"Shop", 1}, {"Well", 4}}));
  EXPECT_EQ(gMap.baseTileImage, "MapChip/town.png");
  // Autotile slot i names auto(i + 1).png: slot 0 is auto1.png and slot 30 is auto31.png.
  EXPECT_EQ(gMap.autotileImages[0], "MapChip/auto1.png");
  EXPECT_EQ(gMap.autotileImages[30], "MapChip/auto31.png");
  // The chip flags in use and the loaded copy both come from tileset 1, the header's tileset.
  EXPECT_EQ(gMap.ChipFlags(), gMap.tileSets[1].chipFlags);
  EXPECT_EQ(gMap.chipFlagsLoaded, gMap.tileSets[1].chipFlags);
  EXPECT_EQ(gMap.chipTags, gMap.tileSets[1].chipTags);
  EXPECT_FALSE(gMap.IsCellPassable(8, 10));  // tile 7 is chip 39, a wall
  EXPECT_EQ(gMap.TileTagAt(8, 9), 4);
  EXPECT_EQ(gMap.loopHorizontal, 1);
  EXPECT_EQ(gMap.loopVertical, 0);
  // The view starts at the top left, with no scroll request.
  EXPECT_EQ(gMap.scrollX, 0);
  EXPECT_EQ(gMap.scrollRemainingX, 0);
  // The scroll steps go back to 4 in both axes, whatever StartScroll set.
  EXPECT_EQ(gMap.scrollStepX, 4);
  EXPECT_EQ(gMap.scrollStepY, 4);
  EXPECT_EQ(gMap.refreshEventsRequest, 0);
  // Zoom, shake and the frame counter stay.
  EXPECT_EQ(gMap.zoomCurrent, 150);
  EXPECT_EQ(gMap.shakeOffsetX, 30);
  EXPECT_EQ(gMap.frameCounter, 99);
  // Music is the caller's business.
  EXPECT_TRUE(gCalls.empty());

  // A tileset number outside the list gives the default tileset.
  MapData other = TownMap();
  // Tileset 9 is past the two tilesets in the list, so the default TileSet's chip flags apply and
  // there is no base image.
  other.header.tileSet = 9;
  WriteTestMap(folder_, "MapData/Town.mps", other);
  gMap.LoadMap(1);
  EXPECT_EQ(gMap.ChipFlags(), TileSet().chipFlags);
  EXPECT_EQ(gMap.baseTileImage, "");
}

TEST_F(GameMapLoadTest, LoopModes) {
  struct Case {
    int32_t mode;
    uint8_t horizontal, vertical;
  };
  // Mode 1 loops horizontally, 2 vertically and 3 both; 0 and the out-of-range 4 and -1 loop in
  // neither direction.
  for (const Case& c : {Case{0, 0, 0}, Case{1, 1, 0}, Case{2, 0, 1}, Case{3, 1, 1}, Case{4, 0, 0}, Case{-1, 0, 0}}) {
    rows_[1].loop = c.mode;
    InstallMapSettings(rows_);
    gMap.LoadMap(1);
    EXPECT_EQ(gMap.loopHorizontal, c.horizontal) << c.mode;
    EXPECT_EQ(gMap.loopVertical, c.vertical) << c.mode;
  }
}

TEST_F(GameMapLoadTest, PanoramaSettings) {
  struct Case {
    const char* what;
    int32_t number;
    const char* text;
    int32_t items;
    int32_t expectNumber;
    const char* expectFile;
    int32_t speedX, speedY, parallax;
    uint8_t reload;
  };
  const Case cases[] = {
      {"by number", 12, "", 8, 12, "old.png", 1, 2, 3, 0},
      {"none", -1, "", 8, -1, "old.png", 1, 2, 3, 0},
      {"other negative numbers keep it", -5, "", 8, 99, "old.png", 1, 2, 3, 0},
      {"empty text", -3, "", 8, -1, "", 0, 0, 0, 0},
      {"one line", -3, "sky.png", 8, -2, "sky.png", 0, 0, 0, 1},
      {"four lines", -3, "sky.png\r\n 3\n-2x\n7\nextra", 8, -2, "sky.png", 3, -2, 7, 1},
      {"no file name", -3, "\n5\n6\n7", 8, -1, "", 5, 6, 7, 0},
      {"no text items", -3, "sky.png", 7, 99, "old.png", 1, 2, 3, 0},
      {"no panorama item", 12, "", 4, 99, "old.png", 1, 2, 3, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    gGameSystem.panoramaNumber = 99;
    gGameSystem.panoramaFile = "old.png";
    gGameSystem.panoramaSpeedX = 1;
    gGameSystem.panoramaSpeedY = 2;
    gGameSystem.panoramaParallax = 3;
    // The reload flag is cleared for each case, so only that case's load can set it.
    gGameRunState.panoramaReloadPending = 0;
    rows_[1].panorama = c.number;
    rows_[1].panoramaText = c.text;
    InstallMapSettings(rows_, c.items);
    gMap.LoadMap(1);
    EXPECT_EQ(gGameSystem.panoramaNumber, c.expectNumber);
    EXPECT_EQ(gGameSystem.panoramaFile, c.expectFile);
    EXPECT_EQ(gGameSystem.panoramaSpeedX, c.speedX);
    EXPECT_EQ(gGameSystem.panoramaSpeedY, c.speedY);
    EXPECT_EQ(gGameSystem.panoramaParallax, c.parallax);
    EXPECT_EQ(gGameRunState.panoramaReloadPending, c.reload);
  }
}

TEST_F(GameMapLoadTest, RunnersAreBuiltOnceForParallelCommonEvents) {
  ResizeCommonEvents(5);
  // Of conditions 0x22, 0x01, 0x13 and 0x12, only 0x01 (event 2) gets no runner, so there are
  // runners for events 1, 3 and 4, in order.
  gCommonEvents[1].condition = 0x22;
  gCommonEvents[2].condition = 0x01;
  gCommonEvents[3].condition = 0x13;
  gCommonEvents[4].condition = 0x12;
  gMap.LoadMap(1);
  ASSERT_EQ(gMap.commonEventRunners.size(), 3u);
  EXPECT_EQ(gMap.commonEventRunners[0].commonEvent, 1);
  EXPECT_EQ(gMap.commonEventRunners[2].commonEvent, 4);
  EXPECT_EQ(gCalls, (std::vector<std::string>{"trigger 1", "trigger 3", "trigger 4"}));
  gCalls.clear();
  // Loading the same map again keeps the existing runners and runs no trigger checks;
  // RefreshEvents checks each runner again in order, and Reset drops them all.
  gMap.LoadMap(1);
  EXPECT_EQ(gMap.commonEventRunners.size(), 3u);
  EXPECT_TRUE(gCalls.empty());
  gMap.RefreshEvents();
  EXPECT_EQ(gCalls, (std::vector<std::string>{"trigger 1", "trigger 3", "trigger 4"}));
  gMap.Reset();
  EXPECT_TRUE(gMap.commonEventRunners.empty());
}

TEST_F(GameMapLoadTest, AMapThatCannotBeReadEndsTheGame) {
  // The town is loaded first, so the test can show that a failed load leaves it in place.
  gMap.LoadMap(1);
  rows_[0].file = "MapData/None.mps";
  InstallMapSettings(rows_);
  gMap.LoadMap(0);
  EXPECT_EQ(gGameRunState.mainState, -1);
  EXPECT_EQ(boxes_.Take().size(), 1u);
  EXPECT_EQ(gMap.Width(), 30);  // the map in memory is untouched
  EXPECT_EQ(gMap.events.size(), 5u);

  gGameRunState.mainState = 1;
  // Content that cannot be read takes the same path through ReloadTileLayers: the game ends and
  // one box is shown.
  folder_.Write("Data/MapData/Town.mps", std::string("damaged"));
  gMap.ReloadTileLayers(1);
  EXPECT_EQ(gGameRunState.mainState, -1);
  EXPECT_EQ(boxes_.Take().size(), 1u);
}

TEST_F(GameMapLoadTest, ReloadTileLayersReplacesOnlyTheTiles) {
  gMap.LoadMap(1);
  gMap.events[2].x = 17;
  MapData changed = TownMap();
  // The file's layer 2 changes and its events are removed; after the reload the tile reads as chip
  // 1, while the live events, event 2's moved x of 17 and the stored event list are unchanged.
  changed.tileLayers[2].Set(0, 0, 200000);
  changed.events.clear();
  WriteTestMap(folder_, "MapData/Town.mps", changed);
  gMap.ReloadTileLayers(1);
  EXPECT_EQ(gMap.TileChipAt(0, 0, 2), 1);
  EXPECT_EQ(gMap.events.size(), 5u);
  EXPECT_EQ(gMap.events[2].x, 17);
  EXPECT_EQ(gMap.mapData.events.size(), 5u);

  // A file of another size brings its size along, so the queries stay inside.
  WriteTestMap(folder_, "MapData/Town.mps", MakeTestMap(4, 3, {}));
  gMap.ReloadTileLayers(1);
  EXPECT_EQ(gMap.Width(), 4);
  EXPECT_EQ(gMap.Height(), 3);
  // Queries far outside the new 4 x 3 size return 0.
  EXPECT_EQ(gMap.TileChipAt(59, 39, 0), 0);
}

TEST_F(GameMapLoadTest, LoadsAndReloadsKeepPassabilityCurrent) {
  // PassabilityMismatch returns an empty string when the map's passage data agrees with the
  // reference built from the tiles, so each load and reload below is checked against a full
  // recomputation.
  EXPECT_FALSE(gMap.CanPassTile(8, 9, 2, 0, 1, false));  // the start-up map's passage read first (no chip flags)
  gMap.LoadMap(1);
  EXPECT_FALSE(gMap.CanPassTile(8, 9, 2, 0, 1, false));  // over the wall of chip 39
  EXPECT_EQ(PassabilityMismatch(gMap), "") << "loaded";

  MapData changed = TownMap();
  // The wall cell is cleared and a row of walls is added in layer 1, so both a removal and an
  // addition have to reach the passage data.
  changed.tileLayers[0].Set(4, 5, 0);
  for (size_t x = 10; x < 20; ++x) changed.tileLayers[1].Set(x, 3, 7);
  WriteTestMap(folder_, "MapData/Town.mps", changed);
  gMap.ReloadTileLayers(1);
  EXPECT_TRUE(gMap.CanPassTile(8, 9, 2, 0, 1, false));
  EXPECT_EQ(PassabilityMismatch(gMap), "") << "reloaded";

  MapData small = MakeTestMap(6, 5, {}, 1);
  small.tileLayers[2].Set(5, 4, 7);
  WriteTestMap(folder_, "MapData/Town.mps", small);
  gMap.ReloadTileLayers(1);
  EXPECT_EQ(gMap.Width(), 6);
  EXPECT_EQ(PassabilityMismatch(gMap), "") << "reloaded at another size";
}

TEST_F(GameMapLoadTest, MapSoundsGoToTheSoundManager) {
  const int32_t savedSetting = gSEandBGM;
  // The sound setting is saved and then restored at the end, since the test changes a global.
  gSEandBGM = 3;
  folder_.Write("Data/BGM/town.wav", WaveFile16(ToneSamples(22050, 22050, 330.0), 22050));
  folder_.Write("Data/rain.ogg", VorbisFile(ToneSamples(22050, 22050, 200.0), 22050));
  std::vector<SoundRow> bgm(6);
  bgm[5] = {"BGM/town.wav", 80};
  InstallSoundTypes(bgm, {{"BGS/wind.ogg"}}, {});
  // BGS -3 before the load; afterwards it plays by file name from the first spare row, row 1 of
  // type 2 in the system database.
  gGameSystem.currentBgs = -3;
  gMap.LoadMap(1);
  gMap.PlayMapSounds();
  // BGM 5 by its id; the BGS by its file name in the first spare row.
  EXPECT_EQ(gGameSystem.currentBgm, 5);
  EXPECT_EQ(PlatformIsSoundPlaying(gSound.bgmHandle), 1);
  EXPECT_EQ(gGameSystem.currentBgs, 1);
  EXPECT_EQ(gSystemDatabase.GetString(2, 1, 0), "rain.ogg");
  EXPECT_EQ(PlatformIsSoundPlaying(gSound.bgsHandle), 1);
  // Settled at the map's volumes: they take effect at the next update.
  EXPECT_EQ(gGameSystem.bgmPlay[0], 80);
  EXPECT_EQ(gGameSystem.bgsPlay[0], 100);
  EXPECT_EQ(gSound.bgmVolume, 80);
  EXPECT_EQ(gSound.bgmFade, 0);
  EXPECT_EQ(gSound.bgmFadeLength, 1);
  EXPECT_EQ(gBgsBaseVolume, 100);

  // The same file again: nothing more is played (the cursor stays); other
  // numbers play nothing.
  const int32_t bgs = gSound.bgsHandle;
  // BGM -7 and a spare cursor of 1: if the same BGS file were played again the cursor would move
  // and the handle would change.
  rows_[1].bgm = -7;
  InstallMapSettings(rows_);
  InstallSoundTypes(bgm, {{"BGS/wind.ogg"}}, {});
  gSoundSpareCursor = {0, 1, 0};
  gMap.PlayMapSounds();
  EXPECT_EQ(gSound.bgsHandle, bgs);
  EXPECT_EQ(gSoundSpareCursor[1], 1);
  EXPECT_EQ(gGameSystem.currentBgm, 5);

  // Without the text items the by-text settings play nothing.
  InstallMapSettings(rows_, 6);
  InstallSoundTypes(bgm, {{"BGS/wind.ogg"}}, {});
  gMap.PlayMapSounds();
  EXPECT_EQ(gSound.bgsHandle, bgs);
  EXPECT_EQ(gGameSystem.bgsPlay[0], 100);
  EXPECT_TRUE(gCalls.empty());
  gSEandBGM = savedSetting;
}

TEST_F(GameMapLoadTest, ReloadGameDataTakesUpNewDataAndKeepsTheView) {
  // The game's files: both Databases, the common events, the tilesets.
  rows_[1].panorama = 4;
  // Both databases, the common events and the tilesets are written to disk, because ReloadGameData
  // reads all of them again; chip 39's tag is 6 there against 4 in memory, so the later tag check
  // shows the tilesets were reread.
  WriteDatabaseFiles(folder_, "BasicData/SysDataBase", {MakeMapSettingsType(rows_)});
  WriteDatabaseFiles(folder_, "BasicData/DataBase", {MakeDbTestType("U", {2000}, 1)});
  std::vector<CommonEvent> common(2);
  folder_.Write("Data/BasicData/CommonEvent.dat", BuildCommonEventDat(common));
  std::vector<TileSet> sets = gMap.tileSets;
  sets[1].chipTags[39] = 6;
  folder_.Write("Data/BasicData/TileSetData.dat", BuildTileSetData(sets));

  gMap.LoadMap(1);
  // Moving an event, scrolling and changing the panorama number before the reload show what the
  // reload keeps (the view) and what it rebuilds (events and panorama).
  gMap.events[0].x = 21;
  gMap.scrollX = 100;
  gMap.scrollY = 200;
  gGameSystem.panoramaNumber = 8;
  // The author changed common event 1 to run in parallel and named it.
  common[1].condition = 0x22;
  common[1].name = "Walk";
  folder_.Write("Data/BasicData/CommonEvent.dat", BuildCommonEventDat(common));
  // Stale entries in both indexes: the imported index is cleared, and the name index is rebuilt
  // from the new names.
  gImportedCommonEventIndex = {{"old.common", 5}};
  gCommonEventNameIndex = {{"Gone", 1}};
  gCalls.clear();
  ReloadGameData();

  EXPECT_EQ(gGameRunState.mainState, 1);
  EXPECT_EQ(gCalls, (std::vector<std::string>{"prepare 2", "trigger 1"}));
  EXPECT_TRUE(gImportedCommonEventIndex.empty());
  EXPECT_EQ(gCommonEventNameIndex, (std::map<std::string, int32_t>{{"Walk", 1}}));
  ASSERT_EQ(gMap.commonEventRunners.size(), 1u);
  EXPECT_EQ(gMap.scrollX, 100);
  EXPECT_EQ(gMap.scrollY, 200);
  EXPECT_EQ(gMap.events[0].x, 0);  // rebuilt from the file
  EXPECT_EQ(gGameSystem.panoramaNumber, 4);
  EXPECT_EQ(gMap.TileTagAt(8, 9), 6);
  EXPECT_EQ(gSystemDatabase.userDb, &gUserDatabase);
  EXPECT_TRUE(gGameSystem.mainInterpreter.IsIdle());
  EXPECT_EQ(gGameSystem.mainInterpreter.isMainInterpreter, 1);

  // Common events that cannot be read end the game.
  EXPECT_TRUE(boxes_.Take().empty());
  // A common-event file that cannot be read sets running state -1, and the one box shown names the
  // file.
  folder_.Write("Data/BasicData/CommonEvent.dat", std::string("broken"));
  ReloadGameData();
  EXPECT_EQ(gGameRunState.mainState, -1);
  const auto boxes = boxes_.Take();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].text.find("CommonEvent.dat"), std::string::npos) << boxes[0].text;
}

}  // namespace
