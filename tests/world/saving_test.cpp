/*
 * Tests the save layer in the fixture's temporary game folder. SaveGame writes a slot file.
 * LoadSaveFile either reads it as a snapshot into gSaveCache or, with its third argument true, as
 * a live load that replaces the running game. ReadSaveVariable and WriteSaveVariable work on
 * single values through cached snapshots, and writes are held in gSaveCache.pending until
 * FlushPendingSaves. ResetSaveCache between steps makes the next read go to the file rather than a
 * cached snapshot. Globals a test changes, such as gTestPlay or reloadPending, are put back by
 * hand at its end.
 */
#include "world/saving.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "app/program_globals.h"
#include "app/run_game.h"
#include "app/title_bar.h"
#include "catalogue/message_catalogue.h"
#include "data/game_data/common_event.h"
#include "platform/platform.h"
#include "platform/render/graphics.h"
#include "platform/window/devices.h"
#include "save_fixture.h"
#include "state/run_state.h"
#include "support/child_process.h"
#include "support/writers/common_event_writer.h"
#include "support/writers/save_file_writer.h"

namespace {

namespace fs = std::filesystem;

class SavingTest : public SaveFilesTest {
 protected:
  // Counts every entry, files and subfolders alike, so a leftover temporary file or a second
  // letter-case copy shows up in the count.
  size_t FilesIn(const std::string& relative) const {
    size_t count = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder_.path() / relative)) ++count;
    return count;
  }
};

TEST_F(SavingTest, SlotPathsAndLetterCaseVariantsNameOneFile) {
  // Slot numbers are padded to at least two digits: 3 gives "03", 123 stays "123", -1 gives "-01";
  // slot 0 takes the name as the whole file path.
  EXPECT_EQ(SaveFilePath(3, "Save/SaveData"), folder_.Utf8() + "Save/SaveData03.sav");
  EXPECT_EQ(SaveFilePath(123, "Save/SaveData"), folder_.Utf8() + "Save/SaveData123.sav");
  EXPECT_EQ(SaveFilePath(-1, "Save/SaveData"), folder_.Utf8() + "Save/SaveData-01.sav");
  EXPECT_EQ(SaveFilePath(0, "Save/x.dat"), folder_.Utf8() + "Save/x.dat");

  SetVariable(2000001, 11);
  ASSERT_TRUE(SaveGame(3, "Save/SaveData"));
  EXPECT_TRUE(folder_.Exists("Save/SaveData03.sav"));
  ResetSaveCache();
  // Folder and base name are spelt in other letter cases, yet the file written at 265 is found.
  EXPECT_TRUE(LoadSaveFile(gSaveCache, 3, false, false, "SAVE/savedata"));
  EXPECT_EQ(ReadSaveVariable(3, 2000001, "save/SAVEDATA"), 11);
  SetVariable(2000001, 12);
  ASSERT_TRUE(SaveGame(3, "save/SAVEDATA"));
  // Saving through the lower-case spelling overwrote the same file, and the one cached snapshot
  // shows both spellings share a cache key.
  EXPECT_EQ(FilesIn("Save"), 1u);
  EXPECT_EQ(gSaveCache.snapshots.size(), 1u);
  ResetSaveCache();
  EXPECT_EQ(ReadSaveVariable(3, 2000001, "Save/SaveData"), 12);
  // A Windows separator names the same file: the cached snapshot read
  // through the other spelling is the one just saved, not a stale copy.
  SetVariable(2000001, 13);
  ASSERT_TRUE(SaveGame(3, "Save\\SaveData"));
  EXPECT_EQ(gSaveCache.snapshots.size(), 1u);
  EXPECT_EQ(ReadSaveVariable(3, 2000001, "Save/SaveData"), 13);
  EXPECT_EQ(FilesIn("Save"), 1u);
}

TEST_F(SavingTest, SlotZeroNamesLeavingTheGameFolderAreRefused) {
  for (int32_t testPlay : {0, 1}) {
    // "a..b.sav" is refused too, though ".." sits inside a name rather than standing as a folder.
    for (const char* name : {"../x.sav", "C:/x.sav", "a..b.sav"}) {
      SCOPED_TRACE(std::string(name) + " test play " + std::to_string(testPlay));
      gTestPlay = testPlay;
      EXPECT_FALSE(SaveGame(0, name));
      // A refusal is reported only in test play: 0 reports when gTestPlay is 0, 1 when it is 1.
      EXPECT_EQ(TakeReports().size(), static_cast<size_t>(testPlay));
    }
  }
  EXPECT_FALSE(fs::exists(folder_.path().parent_path() / "x.sav"));
}

TEST_F(SavingTest, ReplayPlaybackSavesNothingAndReportsSuccess) {
  // While a replay plays, SaveGame reports success but writes no file.
  gReplayPlaying = 1;
  EXPECT_TRUE(SaveGame(1, "Save/SaveData"));
  EXPECT_FALSE(folder_.Exists("Save/SaveData01.sav"));
}

// A failed load marks the path in knownMissing; a later save of that slot clears the mark, so the
// load then succeeds.
TEST_F(SavingTest, KnownMissingIsRememberedUntilSaved) {
  EXPECT_FALSE(LoadSaveFile(gSaveCache, 1, false, false, "Save/SaveData"));
  const std::string key = SaveCacheKey(SaveFilePath(1, "Save/SaveData"));
  EXPECT_TRUE(gSaveCache.knownMissing[key]);
  EXPECT_FALSE(LoadSaveFile(gSaveCache, -1, false, false, "Save/SaveData"));
  ASSERT_TRUE(SaveGame(1, "Save/SaveData"));
  EXPECT_FALSE(gSaveCache.knownMissing[key]);
  EXPECT_TRUE(LoadSaveFile(gSaveCache, 1, false, false, "Save/SaveData"));
}

// A write to a slot with no file creates an empty file at once and holds the values in a pending
// snapshot that reads already see. The flush then writes a whole save: values never written read
// 0, and the live game's variable stays 0.
TEST_F(SavingTest, SingleVariableWriteToAMissingSlotIsHeldThenFlushedAsAWholeSave) {
  WriteSaveVariable(1, 2000005, 7, "Save/SaveData");
  WriteSaveStringVariable(1, 3000002, "kept", "Save/SaveData");
  ASSERT_TRUE(folder_.Exists("Save/SaveData01.sav"));
  EXPECT_TRUE(Bytes("Save/SaveData01.sav").empty()) << "created empty at once";
  EXPECT_EQ(ReadSaveVariable(1, 2000005, "Save/SaveData"), 7);
  EXPECT_TRUE(FlushPendingSaves());
  EXPECT_TRUE(gSaveCache.pending.empty());
  ResetSaveCache();
  EXPECT_EQ(ReadSaveVariable(1, 2000005, "Save/SaveData"), 7);
  EXPECT_EQ(ReadSaveVariable(1, 2000006, "Save/SaveData"), 0);
  EXPECT_EQ(ReadSaveStringVariable(1, 3000002, "Save/SaveData"), "kept");
  EXPECT_EQ(GetVariable(2000005), 0) << "the live game is not touched";
}

TEST_F(SavingTest, EventRelativeIdsAndNegativeSlotsAreRefused) {
  ASSERT_TRUE(SaveGame(1, "Save/SaveData"));
  const std::vector<uint8_t> before = Bytes("Save/SaveData01.sav");
  // These ids are ignored on writes and read as 0, so the file stays byte-identical, as checked at
  // 343.
  for (int32_t id : {1100005, 1600003}) {
    SCOPED_TRACE(id);
    WriteSaveVariable(1, id, 9, "Save/SaveData");
    EXPECT_EQ(ReadSaveVariable(1, id, "Save/SaveData"), 0);
  }
  // A negative slot queues nothing; a number read gives 0 and a string read gives the catalogue
  // error text.
  WriteSaveVariable(-1, 2000001, 9, "Save/SaveData");
  EXPECT_TRUE(gSaveCache.pending.empty());
  EXPECT_EQ(ReadSaveVariable(-1, 2000001, "Save/SaveData"), 0);
  EXPECT_EQ(ReadSaveStringVariable(-1, 3000000, "Save/SaveData"),
            GetMessageText("ERROR -1番目以下のデータを読みに行っています"));
  EXPECT_EQ(ReadSaveStringVariable(1, 1600003, "Save/SaveData"), "");
  FlushPendingSaves();
  EXPECT_EQ(Bytes("Save/SaveData01.sav"), before);
}

// Clear drops the snapshot of slot 4 but keeps slot 2, which has a pending write, so the flush
// still writes 33 into slot 2.
TEST_F(SavingTest, ClearKeepsPendingSnapshotsSoTheFlushWritesThem) {
  ASSERT_TRUE(SaveGame(2, "Save/SaveData"));
  ASSERT_TRUE(SaveGame(4, "Save/SaveData"));
  WriteSaveVariable(2, 2000003, 33, "Save/SaveData");
  gSaveCache.Clear();
  EXPECT_EQ(gSaveCache.snapshots.size(), 1u);
  FlushPendingSaves();
  ResetSaveCache();
  EXPECT_EQ(ReadSaveVariable(2, 2000003, "Save/SaveData"), 33);
  EXPECT_EQ(ReadSaveVariable(2, 9000024, "Save/SaveData"), 1);
}

TEST_F(SavingTest, FullDiskOrUnwritableTargetKeepsTheOldSave) {
  SetVariable(2000001, 1);
  ASSERT_TRUE(SaveGame(1, "Save/SaveData"));
  const std::vector<uint8_t> before = Bytes("Save/SaveData01.sav");
  TakeReports();
  SetVariable(2000001, 2);
  // A free-space source reporting 100 bytes makes the save fail before the old file is touched;
  // the report names "space".
  SetSaveFreeSpaceSource([](const std::string&) { return int64_t{100}; });
  EXPECT_FALSE(SaveGame(1, "Save/SaveData"));
  EXPECT_EQ(Bytes("Save/SaveData01.sav"), before);
  auto reports = TakeReports();
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_NE(reports[0][0].find("space"), std::string::npos) << reports[0][0];

  SetSaveFreeSpaceSource(nullptr);
  // A folder in place of the slot 5 file makes the write fail with a "permission" report; the two
  // entries in Save are SaveData01.sav and that folder.
  fs::create_directories(folder_.path() / "Save/SaveData05.sav");
  EXPECT_FALSE(SaveGame(5, "Save/SaveData"));
  reports = TakeReports();
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_NE(reports[0][0].find("permission"), std::string::npos) << reports[0][0];
  EXPECT_EQ(FilesIn("Save"), 2u) << "no temporary file is left behind";
}

TEST_F(SavingTest, AFlushAskedForDuringAWriteWaitsUntilTheWriteIsOver) {
  WriteSaveVariable(2, 2000003, 44, "Save/SaveData");
  // Static, so the capture-less lambda below can count its calls; it is reset because the static
  // outlives the test.
  static int32_t calls;
  calls = 0;
  // The first write meets a full disk; its report asks for a flush while
  // the buffer is in use.
  SetSaveFreeSpaceSource([](const std::string&) { return ++calls == 1 ? int64_t{0} : INT64_MAX; });
  EXPECT_FALSE(SaveGame(1, "Save/SaveData"));
  // The pending write of slot 2 has been flushed after the failed save ended, and 44 is on disk.
  EXPECT_TRUE(gSaveCache.pending.empty());
  ResetSaveCache();
  EXPECT_EQ(ReadSaveVariable(2, 2000003, "Save/SaveData"), 44);
}

TEST_F(SavingTest, SnapshotReadsLeaveTheLiveGameAndLiveLoadsReplaceIt) {
  gGameSystem.messageLanguage = 1;
  gGameSystem.mouseVisible = 0;
  SetVariable(2000005, 7);
  ASSERT_TRUE(SaveGame(1, "Save/SaveData"));
  // Kept so the global language can be restored at the end.
  int32_t language = gMessageLanguage;
  gMessageLanguage = 0;
  SetVariable(2000005, 9);
  ResetSaveCache();
  // A snapshot read, with the third argument false, leaves language, pointer visibility and
  // variables as they are in the live game.
  ASSERT_TRUE(LoadSaveFile(gSaveCache, 1, false, false, "Save/SaveData"));
  EXPECT_EQ(gMessageLanguage, 0);
  EXPECT_EQ(PlatformGetMouseVisible(), 1) << "a snapshot read leaves the pointer";
  EXPECT_EQ(GetVariable(2000005), 9);

  gGameRunState.reloadPending = 0;
  // A live load applies the saved language, pointer visibility and variable, sets the current save
  // number and reloadPending, and empties the snapshot cache.
  ASSERT_TRUE(LoadSaveFile(gSaveCache, 1, true, false, "Save/SaveData"));
  EXPECT_EQ(gMessageLanguage, 1);
  EXPECT_EQ(PlatformGetMouseVisible(), 0) << "a live load applies the saved pointer visibility";
  EXPECT_EQ(GetVariable(2000005), 7);
  EXPECT_EQ(gGameSystem.currentSaveNumber, 1);
  EXPECT_EQ(gGameRunState.reloadPending, 1);
  EXPECT_TRUE(gSaveCache.snapshots.empty());
  gMessageLanguage = language;
  gGameRunState.reloadPending = 0;
}

TEST_F(SavingTest, ALiveLoadReadsTheUserAndSystemDatabasesAgainAndTheVariableDatabaseFromTheSave) {
  PutDbTestType(gUserDatabase, 0, {1000}, 2);
  PutDbTestType(gSystemDatabase, 0, {1000}, 2);
  WriteGameDatabases();
  gVariableDatabase.SetNumber(0, 1, 0, 55);
  ASSERT_TRUE(SaveGame(1, "Save/SaveData"));
  // Values changed after the save: the user and system databases are read again from the game's
  // files, while the variable database takes the saved 55 over 66.
  gUserDatabase.SetNumber(0, 1, 0, 999);
  gSystemDatabase.SetNumber(0, 1, 0, 998);
  gVariableDatabase.SetNumber(0, 1, 0, 66);
  ASSERT_TRUE(LoadSaveFile(gSaveCache, 1, true, false, "Save/SaveData"));
  EXPECT_EQ(gUserDatabase.GetNumber(0, 1, 0), 100);  // as the game's file has it
  EXPECT_EQ(gSystemDatabase.GetNumber(0, 1, 0), 100);
  EXPECT_EQ(gVariableDatabase.GetNumber(0, 1, 0), 55);  // as saved
  gGameRunState.reloadPending = 0;
}

TEST_F(SavingTest, ALiveLoadRemakesTheScreenImagesDropsTheReservationAndLeavesNoImageBehind) {
  ASSERT_TRUE(SaveGame(1, "Save/SaveData"));
  size_t imagesAfterFirstLoad = 0;
  // Three rounds: each makes three loose images plus two screenshot images before a live load.
  // Afterwards only two image handles remain, the same count each round, so nothing leaks from one
  // load to the next.
  for (int32_t load = 0; load < 3; ++load) {
    SCOPED_TRACE(load);
    gGameRunState.reservedCommonEvent = 5;
    for (int32_t i = 0; i < 3; ++i) PlatformMakeImage(8, 8);
    gGameSystem.screenshotImage.reset(PlatformMakeImage(8, 8));
    gGameSystem.mapScreenshotImage.reset(PlatformMakeImage(8, 8));
    ASSERT_TRUE(LoadSaveFile(gSaveCache, 1, true, false, "Save/SaveData"));
    // The live load drops the reserved common event, setting it to -1.
    EXPECT_EQ(gGameRunState.reservedCommonEvent, -1);
    int32_t width = 0;
    int32_t height = 0;
    EXPECT_EQ(PlatformGetImageSize(gGameRunState.transitionGraph.get(), &width, &height), 0);
    EXPECT_EQ(width, gScreenWidth);
    EXPECT_EQ(PlatformGetImageSize(gGameRunState.frozenScreen.get(), &width, &height), 0);
    const size_t images = static_cast<size_t>(PlatformGetImageHandleCount());
    if (load == 0) imagesAfterFirstLoad = images;
    EXPECT_EQ(images, imagesAfterFirstLoad);
  }
  EXPECT_EQ(imagesAfterFirstLoad, 2u);  // the two screen images
  gGameRunState.reloadPending = 0;
}

TEST_F(SavingTest, ALiveLoadInTestPlayReadsTheCommonEventsAgain) {
  const int32_t editStamp = gEditStamp;
  gEditStamp = 0;  // no edit-stamp check against the common event file
  std::vector<CommonEvent> events(2);
  events[0].name = "Start";
  events[1].name = "Battle";
  folder_.Write("Data/BasicData/CommonEvent.dat", BuildCommonEventDat(events));
  ASSERT_TRUE(SaveGame(1, "Save/SaveData"));
  // Outside test play the imported index is kept as set; in test play it is emptied and the name
  // index is rebuilt from the CommonEvent.dat written above, so "Gone" disappears.
  for (int32_t testPlay : {0, 1}) {
    SCOPED_TRACE(testPlay);
    gTestPlay = testPlay;
    gImportedCommonEventIndex = {{"Extra.common", 4}};
    gCommonEventNameIndex = {{"Gone", 3}};
    ASSERT_TRUE(LoadSaveFile(gSaveCache, 1, true, false, "Save/SaveData"));
    if (testPlay == 0) {
      EXPECT_EQ(gImportedCommonEventIndex.size(), 1u);
      continue;
    }
    EXPECT_TRUE(gImportedCommonEventIndex.empty());  // an imported file is imported again
    EXPECT_EQ(gCommonEventNameIndex, (std::map<std::string, int32_t>{{"Battle", 1}, {"Start", 0}}));
  }
  gImportedCommonEventIndex.clear();
  gCommonEventNameIndex.clear();
  gEditStamp = editStamp;
  gGameRunState.reloadPending = 0;
}

TEST_F(SavingTest, ALiveLoadOfASaveWithoutTheVariableDatabaseShutsTheGameDown) {
  gVariableDatabase = Database();
  gVariableDatabase.kind = 1;
  ASSERT_TRUE(SaveGame(1, "Save/SaveData"));
  // Run in a child process, because this load ends the program by throwing ProgramEnd; 99 would
  // mean the load returned instead.
  const ChildRun run = RunInChild([](std::string&) {
    gGameIniRead = 1;  // as after a start-up, which reads Game.ini
    gGameStarted = 1;  // a load while the game runs
    try {
      LoadSaveFile(gSaveCache, 1, true, false, "Save/SaveData");
    } catch (const ProgramEnd& end) {
      return end.exitCode;
    }
    return 99;
  });
  ASSERT_TRUE(run.exited);
  EXPECT_EQ(run.status, 1);                 // the player ended the game for an error
  // The settings file exists afterwards, so the shutdown path ran.
  EXPECT_TRUE(folder_.Exists("Game.ini"));  // the orderly shutdown writes the settings
}

// Outside test play F8 shows the information line in the title; a live load
// asks for the normal title again.
TEST_F(SavingTest, ALiveLoadBringsTheNormalTitleBack) {
  ASSERT_TRUE(SaveGame(1, "Save/SaveData"));
  // gTestPlay is set to 0 for this test and restored at the end.
  const int32_t testPlay = gTestPlay;
  gTestPlay = 0;
  ResetTitleBar();
  gTitleInfoMode = kTitleBarInfoLine;  // as F8 leaves it
  UpdateTitleBar();
  ASSERT_EQ(Devices().title.find('['), 0u) << Devices().title;  // "[Drawing FPS..."
  ASSERT_TRUE(LoadSaveFile(gSaveCache, 1, true, false, "Save/SaveData"));
  UpdateTitleBar();
  EXPECT_EQ(gTitleInfoMode, kTitleBarNormal);
  // The expected title is built from the same inputs the normal title takes, so the test does not
  // depend on the game's title text.
  EXPECT_EQ(Devices().title, NormalTitleText(gGameBasicData.Title(), gGameBasicData.TitleAddition(), gSoftModeFlag >= 1,
                                             gGameRunState.cursorClipEnabled == 1, gGameRunState.cursorClip == 1));
  ResetTitleBar();
  // Leaves the title in rebuild mode for the tests that follow.
  gTitleInfoMode = kTitleBarRebuildNormal;
  gTestPlay = testPlay;
  gGameRunState.reloadPending = 0;
}

// The damaged file fails the live load: the live variable stays 9, the file is renamed with
// ".broken", and one report is made.
TEST_F(SavingTest, ALiveLoadOfADamagedFileLeavesTheLiveGameAlone) {
  SetVariable(2000005, 7);
  ASSERT_TRUE(SaveGame(1, "Save/SaveData"));
  std::vector<uint8_t> plain = UnscrambledSave(Bytes("Save/SaveData01.sav"));
  plain[plain.size() - 2] ^= 0x40;  // the replay flag: still parses, the sum fails
  folder_.Write("Save/SaveData01.sav", ResealedSave(plain, false, 0));
  SetVariable(2000005, 9);
  ResetSaveCache();
  EXPECT_FALSE(LoadSaveFile(gSaveCache, 1, true, false, "Save/SaveData"));
  EXPECT_EQ(GetVariable(2000005), 9);
  EXPECT_TRUE(folder_.Exists("Save/SaveData01.sav.broken"));
  EXPECT_EQ(TakeReports().size(), 1u);
}

TEST_F(SavingTest, ReplayRestartStartsPlaybackFromTheSnapshotLog) {
  ASSERT_TRUE(SaveGame(1, "Save/SaveData"));
  const std::string key = SaveCacheKey(SaveFilePath(1, "Save/SaveData"));
  // Only the cached snapshot's log is changed, so the playback log matching it shows a restart
  // reads from the snapshot, not from the file.
  gSaveCache.SnapshotFor(key).replayLog.codes = {250, 3};
  gSaveCache.SnapshotFor(key).replayLog.values = {5, 1};
  gGameRunState.mainState = 1;
  ASSERT_TRUE(LoadSaveFile(gSaveCache, 1, false, true, "Save/SaveData"));
  // The restart resets mainState to 0 and starts playback with the snapshot's codes.
  EXPECT_EQ(gGameRunState.mainState, 0);
  EXPECT_EQ(gReplayPlaying, 1);
  EXPECT_EQ(gReplayLog.codes, (std::vector<uint8_t>{250, 3}));
}

}  // namespace
