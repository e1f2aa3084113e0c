// The character the user steers, with five followers walking behind it.
// The live player is gPlayer; saved game states hold copies.
#pragma once

#include <cstdint>
#include <vector>

#include "world/game_character.h"

struct Game_Player : Game_Character {
  static constexpr int32_t kFollowerCount = 5;

  uint8_t movedThisFrame = 0;
  uint8_t formationMode = 0;
  int32_t formationDirection = 0;
  std::vector<Game_Character> followers;  // ids -3 .. -7

  // Id -2, isPlayer, slideOnBlock, the shadow from Game_System, no route
  // steps, five pass-through followers.
  Game_Player();
  // The field defaults only, for the live global before start-up builds it.
  explicit Game_Player(StaticInitTag tag) : Game_Character(tag) { isPlayer = 1; }
};

extern Game_Player gPlayer;

// Replaces gPlayer with a newly constructed player (every start of a game,
// and tests).
void RebuildPlayer();
