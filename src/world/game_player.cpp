#include "world/game_player.h"

#include "state/game_system.h"

Game_Player gPlayer{StaticInitTag{}};

Game_Player::Game_Player() {
  id = -2;
  graphicName.clear();
  isPlayer = 1;
  slideOnBlock = 1;
  characterBytes.assign(1, static_cast<uint8_t>(gGameSystem.playerShadowNumber & 0xFF));
  loadedShadow = -1;
  stepsChanged = 0;
  stepHistory.clear();
  pixelTrackX.clear();
  pixelTrackY.clear();
  route.steps.clear();
  followers.resize(kFollowerCount);
  for (int32_t i = 0; i < kFollowerCount; ++i) {
    Game_Character& follower = followers[static_cast<size_t>(i)];
    follower.passThrough = 1;
    follower.isFollower = 1;
    follower.id = -3 - i;
  }
}

void RebuildPlayer() { gPlayer = Game_Player(); }
