/*
 * Builds a snapshot with an empty picture list and its variables pointed at its own system state.
 */
#include "world/game_state.h"

Game_State::Game_State() {
  pictures.Clear(false);
  PointVariablesAtOwnSystem();
  SetSavedFlag(0);
}

void Game_State::ResetParts() {
  map = Game_Map();
  variables = Game_Variables();
  player = Game_Player();
  system = Game_System();
  variableDatabase = Database();
  pictures.Clear(false);
  PointVariablesAtOwnSystem();
}
