// The panorama (a far-view image behind the tiles) and the fog (an image over
// the map after the tiles and characters). Both repeat endlessly, drift by
// their own speeds (1/8 pixel per tick), follow the map scroll at
// 1/divisor of its speed, shake with the screen and zoom with the map. Which
// image is shown and its speeds live in gGameSystem: a number selecting a
// row of System Database type 13 (-1 none) or -2 with a file-name text.
#pragma once

#include <cstdint>

struct FarViewLayer {
  bool isFog = false;
  int32_t loadedNumber = -1;  // the number the record was set up for
  int32_t imageIndex = -1;    // graphic-cache entry
  int32_t imageWidth = 2;
  int32_t imageHeight = 2;
  int32_t drawOffsetX = 0;  // 1/8 pixel
  int32_t drawOffsetY = 0;
  int32_t scrollAccumX = 0;
  int32_t scrollAccumY = 0;

  explicit FarViewLayer(bool fog = false) : isFog(fog) {}

  // Sets the record up for the current number.
  void Change();
  // Takes up the file-name text (number -2).
  void LoadImage();
  // One frame of drift and parallax.
  void Scroll();
  // Draws the image over the whole screen.
  void Draw();

 private:
  int32_t& Number() const;
  void Step();
};

// The scene's panorama and fog, for the system-variable writer (null while
// no scene exists).
extern FarViewLayer* gPanorama;
extern FarViewLayer* gFog;

// FarViewLayer::Change of the scene's fog or panorama (nothing without a
// scene): what the system variables' fog and panorama numbers ask for.
void ChangeSceneFog();
void ChangeScenePanorama();
