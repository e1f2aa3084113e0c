/*
 * Puts the shared game globals into a fixed text-drawing setup in order: screen mode, then run
 * state, system and variables rebuilt, basic data filled, and fonts reset last.
 */
#include "support/text_game.h"

#include <string>

#include "data/game_data/game_basic_data.h"
#include "platform/platform.h"
#include "presentation/font_cache.h"
#include "state/game_system.h"
#include "state/game_variables.h"
#include "state/run_state.h"
#include "support/font_state.h"

void InstallTextGame() {
  PlatformSetScreenMode(640, 480);
  ResetRunState();  // no game running: reports stay silent
  RebuildGameSystem();
  RebuildGameVariables();
  // The settings are sized first so that the indexed writes below stay in range.
  gGameBasicData.settings.assign(GameBasicData::kSettingCount, 0);
  gGameBasicData.settings[GameBasicData::kTileSize] = 32;
  gGameBasicData.settings[GameBasicData::kLineSpacing] = 6;
  gGameBasicData.strings.assign(10, "");
  ResetFontState();
}
