#include "world/reload_game_data.h"

#include "data/common_event.h"
#include "data/database.h"
#include "data/database_indexes.h"
#include "data/tileset.h"
#include "state/game_system.h"
#include "state/run_state.h"
#include "world/game_map.h"
#include "state/sound_manager.h"
#include "world/world_seams.h"

namespace {

void Call(void (*step)()) {
  if (step) step();
}

}  // namespace

void ReloadGameData() {
  const int32_t keptScrollX = gMap.scrollX;
  const int32_t keptScrollY = gMap.scrollY;
  const ReloadSeams& seams = GetReloadSeams();

  Call(seams.ClearImportedCommonEventIndex);
  Call(seams.ClearCommonEventNameIndex);
  if (gCommonEvents.empty()) {
    gCommonEvents.emplace_back();
    gCommonEvents.back().id = 0;
  }
  if (!LoadCommonEvents("BasicData/CommonEvent.dat")) {
    gGameRunState.mainState = -1;
    return;
  }
  Call(seams.ClearCommonEventNameIndex);
  Call(seams.RebuildCommonEventNameIndex);

  gGameSystem.panoramaNumber = -1;
  LoadDatabases(true);
  BuildDatabaseNameIndexes();
  Call(seams.OptimizeCommonEvents);
  LoadTileSets(gMap.tileSets);
  gSound.Reset();

  gMap.commonEventRunners.clear();
  gGameSystem.mainInterpreter.Start(1);

  for (Database* db : {&gSystemDatabase, &gUserDatabase, &gVariableDatabase}) {
    db->systemDb = &gSystemDatabase;
    db->userDb = &gUserDatabase;
    db->variableDb = &gVariableDatabase;
  }

  gMap.LoadMap(gMap.mapId);
  gMap.PlayMapSounds();
  gMap.scrollX = keptScrollX;
  gMap.scrollY = keptScrollY;
}
