// A fixture for the save system's tests: the variable store's fixture plus a
// game title, a variable Database with its .project file, a fixed clock for
// the writer's seeds, a fresh save cache, replay log, map and player, and
// the pending-save flusher installed.
#pragma once

#include <string>
#include <vector>

#include "data/error_report.h"
#include "catalogue/message_catalogue.h"
#include "data/game_basic_data.h"
#include "platform/window.h"
#include "state/live_load_seams.h"
#include "state/random_source.h"
#include "state/replay_log.h"
#include "state/save_cache.h"
#include "state/save_file.h"
#include "state/save_variables.h"
#include "state/saving.h"
#include "support/database_writer.h"
#include "variables_fixture.h"
#include "world/game_map.h"
#include "world/game_player.h"

class SaveFilesTest : public VariablesTest {
 protected:
  void SetUp() override {
    VariablesTest::SetUp();
    savedTitle_ = gGameBasicData.strings.empty() ? std::string() : gGameBasicData.strings[0];
    if (gGameBasicData.strings.empty()) gGameBasicData.strings.resize(1);
    gGameBasicData.strings[0] = "Quest";
    SetSaveClockSource([] { return int64_t{1700000000}; });
    SetSaveFreeSpaceSource(nullptr);
    NextRandom(2, 777);
    ResetSaveCache();
    ResetReplayLog();
    ResetLiveLoadSeams();
    RebuildMap();
    RebuildPlayer();
    FillType(gVariableDatabase, 0, {1000, 2000}, 2);
    DbTestType made = MakeDbTestType("T0", {1000, 2000}, 2);
    folder_.Write("Data/BasicData/CDataBase.project", BuildDatabaseProject({made.definition}));
    language_ = gMessageLanguage;
    gMessageLanguage = 1;  // the reports are checked by their English texts
    InstallPendingSavesFlusher();
    PlatformSetMouseVisible(1);
  }

  void TearDown() override {
    SetPendingSavesFlusher(nullptr);
    SetSaveClockSource(nullptr);
    SetSaveFreeSpaceSource(nullptr);
    ResetLiveLoadSeams();
    ResetSaveCache();
    ResetReplayLog();
    RebuildMap();
    RebuildPlayer();
    gGameBasicData.strings[0] = savedTitle_;
    gMessageLanguage = language_;
    VariablesTest::TearDown();
  }

  std::vector<uint8_t> Bytes(const std::string& relative) const { return folder_.Read(relative); }

  std::string savedTitle_;
  int32_t language_ = 1;
};
