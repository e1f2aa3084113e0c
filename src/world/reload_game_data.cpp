/*
 * Reloads edited game data into the running game. Common events load first, and a failure quits
 * before anything else changes. Then come the databases, name indexes, tilesets and sound. Then
 * the runners are dropped, the main interpreter restarts, the databases relink and the current map
 * reloads. The scroll is kept across the map reload.
 */
#include "world/reload_game_data.h"

#include "data/database/database.h"
#include "data/database/database_indexes.h"
#include "data/game_data/common_event.h"
#include "data/game_data/tileset.h"
#include "sound/sound_manager.h"
#include "state/game_system.h"
#include "state/main_state.h"
#include "state/run_state.h"
#include "world/event_runner.h"
#include "world/game_map.h"

void ReloadGameData() {
  const int32_t keptScrollX = gMap.scrollX;
  const int32_t keptScrollY = gMap.scrollY;

  if (!ReloadCommonEvents()) {
    gGameRunState.QuitForError();
    return;
  }

  gGameSystem.panoramaNumber = -1;
  LoadDatabases(true);
  BuildDatabaseNameIndexes();
  PrepareLoadedCommonEvents();
  LoadTileSets(gMap.tileSets);
  gSound.Reset();

  gMap.commonEventRunners.clear();
  gGameSystem.mainInterpreter.Start(1);

  LinkDatabases();

  gMap.LoadMap(gMap.mapId);
  gMap.PlayMapSounds();
  // The scroll taken at the start is put back after LoadMap and PlayMapSounds.
  gMap.scrollX = keptScrollX;
  gMap.scrollY = keptScrollY;
}

void ReloadCommonEventsAfterLoad() {
  ReloadCommonEvents();
  PrepareLoadedCommonEvents();
}
