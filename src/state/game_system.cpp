/*
 * Builds and refreshes the saved system state. The constructor starts the main interpreter as the
 * main one and then calls Reset, which derives font sizes, cursor positions, the frame-skip mode
 * and the choice margins from the screen, cell size, settings and data version. UpdateTimers
 * advances the tone, flash and filter countdowns once per frame.
 */
#include "state/game_system.h"

#include <algorithm>
#include <new>

#include "data/game_data/game_basic_data.h"
#include "platform/platform.h"
#include "state/shell_values.h"

Game_System::Game_System() {
  mainInterpreter.Start(1);
  Reset();
}

std::array<uint8_t, Game_System::kKeyInputPermissionCount> Game_System::AllPermitted() {
  std::array<uint8_t, kKeyInputPermissionCount> all;
  all.fill(1);
  return all;
}

void Game_System::Reset() {
  // A pixel scale of 0 or below counts as 1, so the divisions below never divide by zero.
  const int32_t scale = gPixelScale > 0 ? gPixelScale : 1;
  const int32_t logicalWidth = gScreenWidth / scale;
  // Example: width 1280 at scale 2 gives 640 logical pixels, so the base font is 22 and the ruby
  // font 10.
  baseFontSize = logicalWidth >= 800 ? 28 : logicalWidth >= 640 ? 22 : 12;
  rubyFontSize = logicalWidth >= 640 ? 10 : 5;

  frameCounter = 0;
  bgmVolumePercent = bgsVolumePercent = seVolumePercent = 100;
  characterDrawOption = 0;
  drawRate = 1.0f;

  const double tile = gTileSize;
  textWaitCursorX = static_cast<int16_t>(static_cast<int32_t>(tile * 10));
  // The casts truncate: a 32-pixel tile gives 4.3 * 32 = 137.6, stored as 137.
  textWaitCursorY = static_cast<int16_t>(static_cast<int32_t>(tile * 4.3));
  stringInputX = static_cast<int16_t>(static_cast<int32_t>(tile * 4.7));
  stringInputY = static_cast<int16_t>(static_cast<int32_t>(tile * 12.5));

  // The frame-skip mode: this state takes the setting as it stands; the
  // setting and the live state's mode are then clamped to 0..2, and the live
  // state's draw rate follows the mode.
  frameSkipLevel = gFrameSkipSetting;
  gFrameSkipSetting = std::clamp(gFrameSkipSetting, 0, 2);
  gGameSystem.frameSkipLevel = gFrameSkipSetting;
  static constexpr float kDrawRates[3] = {1.0f, 0.5f, 0.25f};
  gGameSystem.drawRate = kDrawRates[gFrameSkipSetting];

  nextPictureNearest = 0;
  fontThickness = 5;
  smoothZoom = 0;
  diagonalSpeedXPercent = diagonalSpeedYPercent = 100;
  filterLayers = {};
  filtersOn = 0;

  if (gDataVersion >= 230) {
    // This is integer division: scale 2 gives 7, and any scale above 14 gives 0.
    choiceMarginX = choiceMarginY = 14 / scale;
  } else {
    choiceMarginX = choiceMarginY = -999;
  }
  messageLanguage = -1;
  textOption.clear();
  fontFaceRequests.assign(kFontSlotCount, std::string());
  fontSlotValues.assign(kFontSlotCount, 0);

  keyInputPermissions.fill(1);
  padStandardMapping = 1;
}

void Game_System::UpdateTimers() {
  if (toneRemaining >= 0) {
    if (toneDuration <= 0) {
      // A transition without length: straight to the target, then done.
      toneCurrent = toneTarget;
      toneRemaining = -1;
    } else {
      for (size_t i = 0; i < 3; ++i) {
        const int32_t target = toneTarget[i];
        const int32_t start = toneStart[i];
        // This interpolates linearly. Example: start -100, target 0, remaining 10 of 20 gives -50.
        // The clamp to 0 below keeps one frame at exactly the target before -1 ends the
        // transition.
        toneCurrent[i] = static_cast<int16_t>(target + toneRemaining * (start - target) / toneDuration);
      }
      if (toneRemaining > 0) {
        toneRemaining = static_cast<int16_t>(std::max(0, toneRemaining - gFrameSpeed));
      } else {
        toneRemaining = -1;
      }
    }
  }

  if (flashRemaining > 0) {
    if (flashDuration <= 0) {
      // A flash without length is over at once (its alpha would divide by it).
      flashRemaining = 0;
    } else {
      // With a frame speed above 1 this can go below 0; the check above stops at any value of 0 or
      // less.
      flashRemaining = static_cast<int16_t>(flashRemaining - gFrameSpeed);
    }
  }

  if (filtersOn == 1) {
    for (ScreenFilterLayer& layer : filterLayers) {
      layer.hsbCountdown = std::max(0, layer.hsbCountdown - 1);
      layer.blurCountdown = std::max(0, layer.blurCountdown - 1);
    }
  }

  // A flag set after this call stays set only until the next frame's call.
  screenshotTaken = 0;
  mapScreenshotTaken = 0;
}
