// The save-data commands run through real interpreters: saving and loading
// by slot and by name, the single-variable reads and writes of save files,
// the refusals, and what a live load leaves of the interpreters that ran it.
// Code 141 serves as a probe: every run of it adds one error report.
#include "interpreter/commands/save_data.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/game_scene.h"
#include "input/input_state.h"
#include "input/replay_log.h"
#include "interpreter/interpreter_run.h"
#include "state/game_interpreter.h"
#include "state/game_system.h"
#include "state/shell_values.h"
#include "support/command_builder.h"
#include "world/save_fixture.h"

namespace {

// Command codes: 220 saves, loads or restarts a replay by the mode in its first integer, 221 reads
// one value from a save and 222 writes one.
constexpr int32_t kSaveLoad = 220;
constexpr int32_t kReadSave = 221;
constexpr int32_t kWriteSave = 222;
constexpr int32_t kProbe = 141;
// Numeric variable IDs; the 3000001 and 3000002 below name string variables.
constexpr int32_t kVar3 = 2000003;
constexpr int32_t kVar4 = 2000004;
constexpr int32_t kVar5 = 2000005;
constexpr int32_t kStr1 = 3000001;
constexpr int32_t kStr2 = 3000002;

// Each test starts with no load abort and no reload pending. TearDown also frees any interpreters
// a live load kept, which stay held until ReleaseInterpretersReplacedByLoad.
class SaveDataCommandTest : public SaveFilesTest {
 protected:
  void SetUp() override {
    SaveFilesTest::SetUp();
    gLoadAbort = 0;
    gGameRunState.reloadPending = 0;
  }

  void TearDown() override {
    ReleaseInterpretersReplacedByLoad();
    gLoadAbort = 0;
    gReplayPlaying = 0;
    gGameRunState.reloadPending = 0;
    SaveFilesTest::TearDown();
  }

  // One frame of the main interpreter running `list` from its start.
  void RunInMain(const CommandBuilder& commands) {
    // The list lives in the fixture because the interpreter only points into it.
    list_ = commands.Build();
    gGameSystem.mainInterpreter.BeginCommands(&list_);
    gGameRunState.frameCommandCount = 0;
    RunInterpreterFrame(gGameSystem.mainInterpreter);
  }

  // One frame of a plain interpreter (parallel when asked) running `list`.
  void RunIn(Game_Interpreter& in, const CommandBuilder& commands) {
    list_ = commands.Build();
    in.BeginCommands(&list_);
    gGameRunState.frameCommandCount = 0;
    RunInterpreterFrame(in);
  }

  // A new run of the game: fresh live state and an empty save cache.
  void StartAfresh() {
    // Resetting the cache as well drops whatever it held from before the fresh start.
    RebuildGameVariables();
    RebuildGameSystem();
    ResetSaveCache();
  }

  std::vector<EventCommand> list_;
};

// Saving and loading -------------------------------------------------------

TEST_F(SaveDataCommandTest, SlotFiveIsWrittenAndLoadedByAFreshRun) {
  SetVariable(kVar5, 55);
  SetStringVariable(kStr1, nullptr, "hero");
  // Mode 0 writes slot 5 as Save/SaveData05.sav, with the number in two digits.
  RunInMain(CommandBuilder().Add(kSaveLoad, {0, 5}));
  ASSERT_TRUE(folder_.Exists("Save/SaveData05.sav"));
  EXPECT_EQ(gLoadAbort, 0);
  EXPECT_TRUE(TakeReports().empty());

  // A fresh run has kVar5 at 0, so 55 after the load can only come from the file.
  StartAfresh();
  EXPECT_EQ(GetVariable(kVar5), 0);
  // Mode 1 loads. The values return, the slot becomes the current save, both gLoadAbort and
  // reloadPending are set, a transition starts, and the main interpreter is left idle so the probe
  // does not run.
  RunInMain(CommandBuilder().Add(kSaveLoad, {1, 5}).Add(kProbe));
  EXPECT_EQ(GetVariable(kVar5), 55);
  EXPECT_EQ(GetStringVariable(kStr1), "hero");
  EXPECT_EQ(gGameSystem.currentSaveNumber, 5);
  EXPECT_EQ(gLoadAbort, 1);
  EXPECT_EQ(gGameRunState.reloadPending, 1);
  EXPECT_EQ(gGameRunState.transitionRunning, 1) << "the old screen fades into the loaded game";
  EXPECT_TRUE(gGameSystem.mainInterpreter.IsIdle());
  EXPECT_TRUE(TakeReports().empty()) << "no command after the load runs in this frame";
}

TEST_F(SaveDataCommandTest, ALiveLoadKeepsTheCalledInterpreterRunningItAliveUntilTheFrameIsOver) {
  RunInMain(CommandBuilder().Add(kSaveLoad, {0, 2}));
  StartAfresh();

  // The main interpreter runs a map event that called a common event; the
  // common event loads. Its commands are its own copy, freed with it.
  Game_Interpreter& main = gGameSystem.mainInterpreter;
  main.mapEvent = 4;
  list_ = CommandBuilder().Add(kProbe).Build();
  main.BeginCommands(&list_);
  // The child runs the load and then a probe; its list is its own commandCopy.
  Game_Interpreter* child = main.PushChild(true);
  ASSERT_NE(child, nullptr);
  child->commonEvent = 7;
  child->commandCopy = CommandBuilder().Add(kSaveLoad, {1, 2}).Add(kProbe).Build();
  child->BeginCommands(&child->commandCopy);
  gGameRunState.frameCommandCount = 0;
  RunInterpreterFrame(main);

  EXPECT_EQ(gLoadAbort, 1);
  EXPECT_TRUE(TakeReports().empty()) << "neither the child nor its caller went on";
  EXPECT_TRUE(main.IsIdle());
  // The load empties the main interpreter's children and clears mapEvent to -1, but it keeps the
  // one child in the replaced list instead of freeing it.
  EXPECT_TRUE(main.childInterpreters.empty());
  EXPECT_EQ(main.mapEvent, -1);
  EXPECT_EQ(InterpretersReplacedByLoad(), 1u);
  // The child that ran the command is intact until the release (under the
  // address sanitizer a freed child fails here).
  EXPECT_EQ(child->commonEvent, 7);
  EXPECT_EQ(child->commandList, &child->commandCopy);
  EXPECT_EQ(child->currentCommand, &child->commandCopy[0]);

  // Other interpreters of the same frame stop at once.
  Game_Interpreter parallel;
  parallel.isParallel = 1;
  RunIn(parallel, CommandBuilder().Add(kProbe));
  EXPECT_TRUE(TakeReports().empty());

  // Only here is the child freed; the child pointer must not be used after this.
  ReleaseInterpretersReplacedByLoad();
  EXPECT_EQ(InterpretersReplacedByLoad(), 0u);
}

TEST_F(SaveDataCommandTest, ALoadFromAParallelEventIsRefused) {
  SetVariable(kVar5, 1);
  RunInMain(CommandBuilder().Add(kSaveLoad, {0, 1}));
  SetVariable(kVar5, 2);

  Game_Interpreter parallel;
  parallel.isParallel = 1;
  // A parallel interpreter asking to load gets one report and no load: kVar5 stays 2 and neither
  // flag is set.
  RunIn(parallel, CommandBuilder().Add(kSaveLoad, {1, 1}));
  std::vector<ReportTexts> reports = TakeReports();
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0][0],
            "[Error] Due to the risk of crashes, cannot load save data within a parallel execution event!");
  EXPECT_EQ(GetVariable(kVar5), 2);
  EXPECT_EQ(gLoadAbort, 0);
  EXPECT_EQ(gGameRunState.reloadPending, 0);

  // A child called from a parallel event is parallel as well.
  Game_Interpreter* child = parallel.PushChild(true);
  ASSERT_NE(child, nullptr);
  child->commandCopy = CommandBuilder().Add(kSaveLoad, {1, 1}).Build();
  child->BeginCommands(&child->commandCopy);
  RunInterpreterFrame(parallel);
  EXPECT_EQ(TakeReports().size(), 1u);
  EXPECT_EQ(GetVariable(kVar5), 2);
}

TEST_F(SaveDataCommandTest, AFailedLoadLeavesTheInterpretersRunning) {
  // Slot 9 was never saved, so the load fails, no abort is set and the probe after it runs.
  RunInMain(CommandBuilder().Add(kSaveLoad, {1, 9}).Add(kProbe));
  EXPECT_EQ(gLoadAbort, 0);
  EXPECT_EQ(TakeReports().size(), 1u) << "the next command ran";
  EXPECT_EQ(InterpretersReplacedByLoad(), 0u);
}

TEST_F(SaveDataCommandTest, ReplayRestartReadsTheSaveAsASnapshot) {
  SetVariable(kVar5, 3);
  RunInMain(CommandBuilder().Add(kSaveLoad, {0, 1}));
  SetVariable(kVar5, 4);
  // Mode 2 starts replay playback from slot 1 and sets mainState to 0 and the load abort. It
  // leaves kVar5 at 4.
  RunInMain(CommandBuilder().Add(kSaveLoad, {2, 1}).Add(kProbe));
  EXPECT_EQ(gReplayPlaying, 1);
  EXPECT_EQ(gGameRunState.mainState, 0);
  EXPECT_EQ(gLoadAbort, 1);
  EXPECT_EQ(GetVariable(kVar5), 4) << "the live game is left to the restart";
  EXPECT_TRUE(TakeReports().empty());
}

TEST_F(SaveDataCommandTest, OtherModesDoNothing) {
  // Modes 3 and -1 neither save nor load, so not even the Save folder is made.
  RunInMain(CommandBuilder().Add(kSaveLoad, {3, 1}).Add(kSaveLoad, {-1, 1}));
  EXPECT_FALSE(folder_.Exists("Save"));
  EXPECT_EQ(gLoadAbort, 0);
}

TEST_F(SaveDataCommandTest, TheSaveCarriesTheInputPermissionsInTheirSavedOrder) {
  ResetInputState();
  gInput.actionAllowed[kInputConfirm] = 0;
  gInput.playerAllowed[kInputDown] = 0;
  gInput.actionAllowed[kInputUp] = 0;
  gInput.keyAllowed[5] = 0;
  gInput.padAllowed = 0;
  RunInMain(CommandBuilder().Add(kSaveLoad, {0, 1}));
  ResetSaveCache();
  // With the third argument false the file is only read into the cache, and its snapshot is
  // inspected directly.
  ASSERT_TRUE(LoadSaveFile(gSaveCache, 1, false, false, "Save/SaveData"));
  const Game_State& snapshot = gSaveCache.SnapshotFor(SaveCacheKey(SaveFilePath(1, "Save/SaveData")));
  const auto& saved = snapshot.system.keyInputPermissions;
  // Positions checked in the saved permission bytes, each with the value it must hold after the
  // changes above.
  const std::vector<std::pair<size_t, uint8_t>> bytes = {{0, 0},  {1, 1},  {2, 1},  {6, 1},   {7, 0},  {12, 0},
                                                         {13, 1}, {14, 1}, {19, 0}, {270, 1}, {271, 0}};
  for (const auto& [at, value] : bytes) EXPECT_EQ(saved[at], value) << "byte " << at;

  // A live load brings the action and keyboard permissions back; the mouse
  // and the pad keep theirs.
  ResetInputState();
  gInput.mouseAllowed = 0;
  ResetSaveCache();
  // With true the load is live and puts the permissions back into gInput.
  ASSERT_TRUE(LoadSaveFile(gSaveCache, 1, true, false, "Save/SaveData"));
  EXPECT_EQ(gInput.actionAllowed[kInputConfirm], 0);
  EXPECT_EQ(gInput.playerAllowed[kInputConfirm], 1);
  EXPECT_EQ(gInput.playerAllowed[kInputDown], 0);
  EXPECT_EQ(gInput.actionAllowed[kInputUp], 0);
  EXPECT_EQ(gInput.keyAllowed[5], 0);
  EXPECT_EQ(gInput.keyAllowed[6], 1);
  EXPECT_EQ(gInput.mouseAllowed, 0);
  EXPECT_EQ(gInput.padAllowed, 1);
  // Input state is global, so it is reset and later tests start from the defaults.
  ResetInputState();
}

// File names ---------------------------------------------------------------

TEST_F(SaveDataCommandTest, AStringOperandNamesTheFileAsItIs) {
  SetVariable(kVar5, 8);
  SetStringVariable(kStr1, nullptr, "MySaves\\\\Slot.dat");
  // A string-variable operand is a file name. The doubled backslash becomes one folder separator,
  // and no .sav suffix is added.
  RunInMain(CommandBuilder().Add(kSaveLoad, {0, kStr1}));
  EXPECT_TRUE(folder_.Exists("MySaves/Slot.dat"));
  EXPECT_FALSE(folder_.Exists("MySaves/Slot.dat.sav"));
  EXPECT_TRUE(TakeReports().empty());

  StartAfresh();
  // Reading with other letter case and the three-byte backslash code still finds the file, giving
  // the 8 saved for kVar5.
  SetStringVariable(kStr1, nullptr, std::string("mysaves\x01\x02\x01slot.DAT"));
  RunInMain(CommandBuilder().Add(kReadSave, {kVar4, kStr1, kVar5}));
  EXPECT_EQ(GetVariable(kVar4), 8);
}

TEST_F(SaveDataCommandTest, NamesLeavingTheGameFolderAreRefusedByEveryCommand) {
  SetStringVariable(kStr1, nullptr, "../Outside.sav");
  SetVariable(kVar4, 5);
  const struct {
    int32_t code;
    std::vector<int32_t> args;
  } commands[] = {
      {kSaveLoad, {0, kStr1}},
      {kSaveLoad, {1, kStr1}},
      {kReadSave, {kVar4, kStr1, kVar5}},
      {kWriteSave, {9, kStr1, kVar5}},
  };
  // Every command gives the same two-line report, the message and the name, and does nothing else.
  for (const auto& command : commands) {
    SCOPED_TRACE(command.code);
    RunInMain(CommandBuilder().Add(command.code, command.args));
    std::vector<ReportTexts> reports = TakeReports();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0][0], "Error: No file output/reading outside the game folder. ([./] also cannot be used)");
    EXPECT_EQ(reports[0][1], "../Outside.sav");
  }
  EXPECT_EQ(GetVariable(kVar4), 5) << "nothing was read";
  // Nothing is written beside the game folder, and no write is left queued in the cache.
  EXPECT_FALSE(std::filesystem::exists(folder_.path().parent_path() / "Outside.sav"));
  EXPECT_TRUE(gSaveCache.pending.empty());
}

TEST(SaveDataNameTest, BackslashCodesAndRunsBecomeOneBackslash) {
  const struct {
    std::string in;
    std::string out;
  } cases[] = {
      {"Save/SaveData", "Save/SaveData"},
      {"a\\b", "a\\b"},
      {"a\\\\b", "a\\b"},
      {"a\\\\\\\\\\b", "a\\b"},
      {std::string("a\x01\x02\x01"
                   "b"),
       "a\\b"},
      {std::string("a\x01\x02\x01\x01\x02\x01\\b"), "a\\b"},
      {std::string("\x01\x02\x02x"), std::string("\x01\x02\x02x")},
      {"", ""},
  };
  // Any run of backslashes collapses to one, and the three-byte code counts as a backslash and
  // merges with its neighbours. A different byte sequence stays as it is, and the empty name stays
  // empty.
  for (const auto& c : cases) EXPECT_EQ(NormaliseSaveDataName(c.in), c.out) << c.in;
}

// Single variables ---------------------------------------------------------

TEST_F(SaveDataCommandTest, AWriteIsReadBackInTheSameFrameAndReachesTheFileAtTheFlush) {
  SetVariable(kVar5, 1);
  RunInMain(CommandBuilder().Add(kSaveLoad, {0, 2}));
  const std::vector<uint8_t> before = Bytes("Save/SaveData02.sav");

  SetVariable(kVar3, 42);
  SetStringVariable(kStr1, nullptr, "written");
  SetVariable(kVar4, kVar5);  // the save's variable ID, read through args[4] bit 0
  // Bit 0 of args[3] makes the save's variable ID come from kVar4, that is kVar5. The
  // three-integer string forms name kStr2 directly.
  RunInMain(CommandBuilder()
                .Add(kWriteSave, {kVar3, 2, kVar4, 1})
                .Add(kWriteSave, {kStr1, 2, kStr2})
                .Add(kReadSave, {2000006, 2, kVar4, 1})
                .Add(kReadSave, {3000003, 2, kStr2}));
  // Reads in the same frame see the queued writes before any file changes.
  EXPECT_EQ(GetVariable(2000006), 42);
  EXPECT_EQ(GetStringVariable(3000003), "written");
  EXPECT_EQ(GetVariable(kVar5), 1) << "the live game is untouched";
  EXPECT_EQ(Bytes("Save/SaveData02.sav"), before) << "the file changes at the flush";

  // FlushPendingSaves writes the queue out, and the cache is reset so the reads below come from
  // the file.
  EXPECT_TRUE(FlushPendingSaves());
  ResetSaveCache();
  EXPECT_EQ(ReadSaveVariable(2, kVar5, "Save/SaveData"), 42);
  EXPECT_EQ(ReadSaveStringVariable(2, kStr2, "Save/SaveData"), "written");
}

TEST_F(SaveDataCommandTest, WithoutTheOperandBitTheSaveIdIsTakenLiterally) {
  RunInMain(CommandBuilder().Add(kSaveLoad, {0, 2}));
  SetVariable(kVar4, kVar5);
  // With bit 0 clear, kVar4 itself is the save's variable ID, so 77 lands there and kVar5 stays 0.
  RunInMain(CommandBuilder().Add(kWriteSave, {77, 2, kVar4, 0}).Add(kWriteSave, {66, 2, kVar3}));
  EXPECT_EQ(ReadSaveVariable(2, kVar4, "Save/SaveData"), 77);
  EXPECT_EQ(ReadSaveVariable(2, kVar5, "Save/SaveData"), 0);
  EXPECT_EQ(ReadSaveVariable(2, kVar3, "Save/SaveData"), 66);
}

TEST_F(SaveDataCommandTest, ALoadFlushesTheWritesOfTheSameFrameFirst) {
  SetVariable(kVar5, 1);
  RunInMain(CommandBuilder().Add(kSaveLoad, {0, 3}));
  StartAfresh();
  // The write to slot 3 is still queued when the load runs. The loaded kVar5 is 9, not the 1
  // saved, so the queue is flushed before the load reads the file.
  RunInMain(CommandBuilder().Add(kWriteSave, {9, 3, kVar5}).Add(kSaveLoad, {1, 3}));
  EXPECT_EQ(gLoadAbort, 1);
  EXPECT_EQ(GetVariable(kVar5), 9);
  EXPECT_TRUE(gSaveCache.pending.empty());
}

TEST_F(SaveDataCommandTest, ReadsOfMissingSavesGiveZeroOrEmpty) {
  SetVariable(kVar4, 5);
  SetStringVariable(kStr2, nullptr, "old");
  // Slot 7 does not exist: the reads overwrite 5 and "old" with 0 and the empty string, and create
  // no file.
  RunInMain(CommandBuilder().Add(kReadSave, {kVar4, 7, kVar5}).Add(kReadSave, {kStr2, 7, kStr1}));
  EXPECT_EQ(GetVariable(kVar4), 0);
  EXPECT_EQ(GetStringVariable(kStr2), "");
  EXPECT_FALSE(folder_.Exists("Save/SaveData07.sav"));
}

}  // namespace
