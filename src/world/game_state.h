// The whole-game state: everything a save file holds, gathered in one
// object. The running game does not live in one; its parts are the separate
// live globals (gMap, gGameSystem, gGameVariables, gPlayer, the picture
// list, gVariableDatabase, gReplayLog). Game_State objects are the save
// cache's snapshots, one per save file.
//
// Invariant: `variables.system` points at this object's own `system`.
// Copies and moves carry the pointer over unchanged (it still names the
// source's system state), so whoever stores or replaces a snapshot calls
// PointVariablesAtOwnSystem afterwards.
#pragma once

#include "data/database/database.h"
#include "input/replay_log.h"
#include "presentation/game_pictures.h"
#include "state/game_system.h"
#include "state/game_variables.h"
#include "world/game_map.h"
#include "world/game_player.h"

struct Game_State {
  Game_Map map;
  Game_System system;
  Game_Variables variables;
  Game_Player player;
  Game_Pictures pictures;
  Database variableDatabase;
  ReplayLog replayLog;

  // Every part new (the replay log with a seed entry of the current random
  // state), the variables pointed at this system state, the saved flag 0.
  Game_State();
  Game_State(const Game_State&) = default;
  Game_State& operator=(const Game_State&) = default;
  Game_State(Game_State&&) = default;
  Game_State& operator=(Game_State&&) = default;

  void PointVariablesAtOwnSystem() { variables.system = &system; }
  // The saved flag that system variable 9,000,024 reads.
  int32_t SavedFlag() const { return system.loadCheck; }
  void SetSavedFlag(int32_t value) { system.loadCheck = value; }
  // Replaces map, variables, player, system state and variable Database by
  // new ones and empties the picture list; the replay log stays.
  void ResetParts();
};
