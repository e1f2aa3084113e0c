// The map scene of a frame: panorama, the lowest pictures, the tiles below
// the characters, the pictures of the negative layers, then characters and
// the middle tile rows interleaved in row order, the top tiles and the fog.
#include <array>

#include "app/frame_steps.h"
#include "app/game_scene.h"
#include "platform/render/graphics.h"
#include "presentation/picture_draw.h"
#include "presentation/screen_mask.h"
#include "state/game_system.h"
#include "state/run_state.h"
#include "state/shell_values.h"
#include "world/character_sprite.h"
#include "world/game_map.h"
#include "world/game_player.h"

namespace {

void ToneBrightness() {
  int32_t rgb[3];
  if (ColorToneBrightness(gGameSystem.toneCurrent, rgb)) PlatformSetDrawBrightness(rgb[0], rgb[1], rgb[2]);
}

// The map row the scene's ordering counts from: the scroll in pixels within
// one map height.
int32_t PixelOffset() {
  const int32_t mapPixels = gMap.Height() * gTileSize;
  if (mapPixels <= 0) return 0;
  int32_t offset = (gMap.scrollY / 4) % mapPixels;
  if (gGameSystem.tileDrawMode == 0) {
    if (offset < 0) offset += mapPixels;
  } else if (gGameSystem.tileDrawMode == 1) {
    const double limit = (gMap.Height() - static_cast<double>(gScreenHeight) / gTileSize) * gTileSize;
    while (offset > limit) offset -= mapPixels;
  }
  return offset;
}

}  // namespace

void Game_Scene::DrawMap() {
  NoteFrameStep("Game_Scene::DrawMap");
  ToneBrightness();
  panorama.Draw();
  NoteFrameStep("DrawPictureLayer(-2)");
  DrawPictureLayer(-2);
  const bool mask = MaskScreenExists();
  if (mask) PlatformSetMaskEnabled(0);
  ToneBrightness();
  const bool smooth = gGameSystem.smoothZoom == 1;
  PlatformSetDrawFilter(smooth ? 2 : 0);
  gGameRunState.tileDrawCursor[0] = -99999;
  mapRenderer.DrawTiles(0, -1);
  PlatformSetDrawFilter(gScreenSmoothing);
  NoteFrameStep("DrawPictureLayer(-1)");
  DrawPictureLayer(-1);
  PlatformSetDrawFilter(smooth ? 1 : 0);
  ToneBrightness();
  drawOrder.Build();
  int32_t rgb[3] = {255, 255, 255};
  gGameSystem.ApplyColorTone(false, false, rgb);
  const int32_t pixelOffset = PixelOffset();
  BeginCharacterDrawPass();
  for (;;) {
    PlatformSetDrawBrightness(rgb[0], rgb[1], rgb[2]);
    const int32_t code = drawOrder.Next(pixelOffset);
    if (code >= 0) {
      if (static_cast<size_t>(code) < eventSprites.size()) eventSprites[static_cast<size_t>(code)].Draw();
    } else if (code == DrawOrder::kPlayer) {
      playerSprite.Draw();
    } else if (code <= -11 && code >= -19) {
      const size_t index = static_cast<size_t>(-11 - code);
      if (index < followerSprites.size()) followerSprites[index].Draw();
    } else if (code <= -20) {
      mapRenderer.DrawTiles(1, -1000 - code);
    } else if (code == DrawOrder::kEnd) {
      mapRenderer.DrawTiles(2, -1);
      fog.Draw();
      return;
    }
  }
}
