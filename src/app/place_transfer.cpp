// The place transfer (Game_Scene::PerformTransfer): loads the target map
// when it differs from the current one, places the player, centres the view
// on it, brings the map up to date and, after a map change, rebuilds the
// scene's drawing records.
#include <algorithm>
#include <cstdint>

#include "app/frame_steps.h"
#include "app/game_scene.h"
#include "presentation/graphic_cache.h"
#include "sound/sound_manager.h"
#include "state/game_system.h"
#include "state/main_state.h"
#include "state/run_state.h"
#include "state/shell_values.h"
#include "world/game_map.h"
#include "world/game_player.h"

namespace {

// The view's top-left on one axis, in quarter pixels: the player's centre
// minus half a screen (and the scroll-follow offset), clamped to the map
// unless the axis loops. Computed in 64 bits: a cell far outside the map
// must not wrap around into a wrong scroll.
int32_t ScrollFor(int32_t precise, int32_t screen, int32_t followOffset, int32_t mapCells, bool loops) {
  const int64_t t = gTileSize;
  const int64_t target = (2 * int64_t{precise} + 2) * t - 2 * (int64_t{screen} + 2 * int64_t{followOffset});
  if (loops) return static_cast<int32_t>(std::clamp<int64_t>(target, INT32_MIN, INT32_MAX));
  const int64_t upper = std::max<int64_t>(0, (int64_t{mapCells} * t - screen) * 4);
  return static_cast<int32_t>(std::clamp<int64_t>(target, 0, upper));
}

}  // namespace

void Game_Scene::PerformTransfer() {
  NoteFrameStep("Game_Scene::PerformTransfer");
  bool mapChanged = false;
  gGameRunState.transferPending = 0;
  const auto target = gGameRunState.transferTarget;
  if (gMap.mapId != target[0]) {
    NoteFrameStep("ReleaseSoundCache(0)");
    ReleaseSoundCache(false);
    gMap.LoadMap(target[0]);
    if (gGameRunState.mainState == kMainQuit) return;
    mapChanged = true;
    gMap.PlayMapSounds();
  }

  gPlayer.SetPosition(target[1], target[2], 1);

  const int32_t scale = std::max(gPixelScale, 1);
  gMap.scrollX = ScrollFor(target[1], gScreenWidth / scale, gGameSystem.playerCenterOffsetX, gMap.Width(),
                           gMap.loopHorizontal != 0);
  gMap.scrollY = ScrollFor(target[2], gScreenHeight / scale, gGameSystem.playerCenterOffsetY, gMap.Height(),
                           gMap.loopVertical != 0);

  if (gPlayer.walkAnimation || gPlayer.stepAnimation) gPlayer.pattern = gPlayer.basePattern;
  gPlayer.stopCounter = 0;
  gPlayer.animationTimer = 0.0;
  gPlayer.loadedShadow = -1;
  gMap.refreshEventsRequest = 1;

  NoteFrameStep("Game_Map::Update");
  gMap.Update();

  if (mapChanged) {
    NoteFrameStep("ReleaseGraphicCache");
    ReleaseGraphicCache();
    Reset();
  }
  NoteFrameStep("Game_Player::GatherFollowers");
  gPlayer.GatherFollowers();
}
