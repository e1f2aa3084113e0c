// A fixture for the save system's tests: the variable store's fixture plus a
// game title, a variable Database with its .project file, a fixed clock for
// the writer's seeds, a fresh save cache, replay log, map and player. The
// shell's error sink, as the tests' main installs it, writes the pending
// saves before a report that asks for it.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "catalogue/message_catalogue.h"
#include "data/game_data/game_basic_data.h"
#include "input/replay_log.h"
#include "platform/window/window.h"
#include "state/random_source.h"
#include "state/variables_fixture.h"
#include "support/writers/database_writer.h"
#include "world/game_map.h"
#include "world/game_player.h"
#include "world/save_cache.h"
#include "world/save_file.h"
#include "world/save_variables.h"
#include "world/saving.h"

class SaveFilesTest : public VariablesTest {
 protected:
  void SetUp() override {
    VariablesTest::SetUp();
    savedTitle_ = gGameBasicData.Title();
    if (gGameBasicData.strings.empty()) gGameBasicData.strings.resize(1);
    gGameBasicData.strings[GameBasicData::kTitle] = "Quest";
    SetSaveClockSource([] { return int64_t{1700000000}; });
    SetSaveFreeSpaceSource(nullptr);
    NextRandom(2, 777);
    ResetSaveCache();
    ResetReplayLog();
    ReleaseInterpretersReplacedByLoad();  // what earlier live loads kept for the frame's end
    RebuildMap();
    RebuildPlayer();
    FillType(gVariableDatabase, 0, {1000, 2000}, 2);
    DbTestType made = MakeDbTestType("T0", {1000, 2000}, 2);
    folder_.Write("Data/BasicData/CDataBase.project", BuildDatabaseProject({made.definition}));
    WriteGameDatabases();
    language_ = gMessageLanguage;
    gMessageLanguage = 1;  // the reports are checked by their English texts
    PlatformSetMouseVisible(1);
  }

  void TearDown() override {
    SetSaveClockSource(nullptr);
    SetSaveFreeSpaceSource(nullptr);
    ReleaseInterpretersReplacedByLoad();
    ResetSaveCache();
    ResetReplayLog();
    RebuildMap();
    RebuildPlayer();
    gGameBasicData.strings[GameBasicData::kTitle] = savedTitle_;
    gMessageLanguage = language_;
    VariablesTest::TearDown();
  }

  // Writes the three live Databases as the game's files, which a live load
  // reads again (the variable Database's .dat only).
  void WriteGameDatabases() {
    const std::pair<const Database*, const char*> files[] = {
        {&gSystemDatabase, "Data/BasicData/SysDataBase"},
        {&gUserDatabase, "Data/BasicData/DataBase"},
    };
    for (const auto& [db, base] : files) {
      folder_.Write(std::string(base) + ".dat", BuildDatabaseDat(db->typeData));
      folder_.Write(std::string(base) + ".project", BuildDatabaseProject(db->types));
    }
    // The variable Database's definitions stay those SetUp wrote.
    folder_.Write("Data/BasicData/CDataBase.dat", BuildDatabaseDat(gVariableDatabase.typeData));
  }

  std::vector<uint8_t> Bytes(const std::string& relative) const { return folder_.Read(relative); }

  std::string savedTitle_;
  int32_t language_ = 1;
};
