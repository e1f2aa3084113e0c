// InstallShellServices is the one way in: after it, every interface a lower
// floor calls up through reaches the real code, whatever was installed (or
// not) before.
#include "app/shell_services.h"

#include <gtest/gtest.h>

#include <vector>

#include "data/error_report.h"
#include "data/game_data/event_command.h"
#include "data/game_shutdown.h"
#include "download/download.h"
#include "input/input_state.h"
#include "platform/backends/backend.h"
#include "platform/data_files.h"
#include "presentation/font_cache.h"
#include "presentation/picture_world.h"
#include "sound/sound_manager.h"
#include "state/game_interpreter.h"
#include "state/game_system.h"
#include "state/game_variables.h"
#include "state/run_state.h"
#include "state/service_values.h"
#include "state/shell_values.h"
#include "state/variables_world_seam.h"
#include "support/command_builder.h"
#include "support/event_runner_stub.h"
#include "world/event_runner.h"
#include "world/game_map.h"
#include "world/save_cache.h"
#include "world/save_fixture.h"
#include "world/save_variables.h"

namespace {

constexpr int32_t kSys = 9000000;

class ShellServicesTest : public SaveFilesTest {
 protected:
  void SetUp() override {
    SaveFilesTest::SetUp();
    // What a program has before its start-up: nothing installed.
    InstallErrorSink(nullptr);
    InstallProgramExit(nullptr);
    InstallGameFileSource(nullptr);
    InstallPictureMapSource(nullptr);
    InstallDownloadService(nullptr);
    InstallInputService(nullptr);
    InstallSoundService(nullptr);
    InstallScreenService(nullptr);
    InstallFontService(nullptr);
    InstallVariablesWorld(nullptr);
    InstallEventRunner(nullptr);
    InstallShellServices();
  }
  void TearDown() override {
    InstallShellServices();
    SaveFilesTest::TearDown();
  }
};

TEST_F(ShellServicesTest, TheMapRunsItsEventsThroughTheInterpreter) {
  std::vector<EventCommand> list = CommandBuilder().Add(121, {2000001, 7, 0, 0}).Build();
  Game_Interpreter in;
  in.BeginCommands(&list);
  gGameRunState.frameCommandCount = 0;
  {
    // A test's own runner takes the updates while it lives and puts the
    // interpreter back when it goes.
    EventRunnerStub stub;
    int32_t updates = 0;
    stub.update = [&updates](Game_Interpreter&) { ++updates; };
    UpdateInterpreter(in);
    EXPECT_EQ(updates, 1);
    EXPECT_EQ(GetVariable(2000001), 0);
  }
  UpdateInterpreter(in);
  EXPECT_EQ(GetVariable(2000001), 7);
}

TEST_F(ShellServicesTest, AReportWritesThePendingSavesFirst) {
  WriteSaveVariable(1, 2000005, 7, "Save/SaveData");
  ASSERT_FALSE(gSaveCache.pending.empty());
  ReportError(1, "report", "", "");
  EXPECT_TRUE(gSaveCache.pending.empty());
  EXPECT_FALSE(Bytes("Save/SaveData01.sav").empty());
  EXPECT_EQ(TakeReports().size(), 1u);
}

TEST_F(ShellServicesTest, TheStoreSeesTheLiveMapAndTheServices) {
  // The map: its id for the map's self variables.
  gMap.mapId = 6;
  EXPECT_EQ(InstalledVariablesWorld().CurrentMapId(), 6);
  EXPECT_EQ(CurrentPictureMapView().mapId, 6);
  // The download's progress.
  const auto progress = gDownloadProgress;
  gDownloadProgress[2] = 1234;
  EXPECT_EQ(GetVariable(kSys + 45), 1234);
  gDownloadProgress = progress;
  // The mouse pointer.
  const int32_t mouseX = gInput.mouseX;
  SetVariable(kSys + 71, 37);
  EXPECT_EQ(gInput.mouseX, 37);
  EXPECT_EQ(GetVariable(kSys + 71), 37);
  gInput.mouseX = mouseX;
  // The BGS tempo.
  RebuildSoundManager();
  SetVariable(kSys + 98, 120);
  EXPECT_EQ(gSound.bgsTempo, 120);
  EXPECT_EQ(GetVariable(kSys + 98), 120);
  RebuildSoundManager();
  // The font cache.
  gGameSystem.fontThickness = 1;
  gFontCache.createdCount = 7;
  SetVariable(kSys + 125, 6);
  EXPECT_EQ(gFontCache.createdCount, 0);
  // The window's screen mode (full screen).
  SetVariable(kSys + 138, 2);
  EXPECT_EQ(gWindowModeFlag, 0);
  PlatformHeadlessResetDevices();
}

}  // namespace
