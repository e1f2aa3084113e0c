// The drawing-side operations of Game_System: colour tone, screen filters,
// screenshots.
#include <algorithm>

#include "platform/platform.h"
#include "platform/render/graphics.h"
#include "state/game_system.h"
#include "state/shell_values.h"

// Returns false only when all three tone channels are positive. Otherwise each non-positive
// channel becomes 255 plus the tone and each positive one stays 255, so the tone (-55, 10, 0)
// gives (200, 255, 255).
bool ColorToneBrightness(const std::array<int16_t, 3>& tone, int32_t rgb[3]) {
  if (tone[0] > 0 && tone[1] > 0 && tone[2] > 0) return false;
  for (size_t i = 0; i < 3; ++i) rgb[i] = tone[i] <= 0 ? 255 + tone[i] : 255;
  return true;
}

// Returns false only when all three channels are zero or below. Otherwise each channel is clamped
// to 0..255, so (300, -20, 40) gives (255, 0, 40). A tone with mixed signs passes both this test
// and ColorToneBrightness.
bool ColorToneAddColor(const std::array<int16_t, 3>& tone, int32_t rgb[3]) {
  if (tone[0] <= 0 && tone[1] <= 0 && tone[2] <= 0) return false;
  for (size_t i = 0; i < 3; ++i) rgb[i] = std::clamp<int32_t>(tone[i], 0, 255);
  return true;
}

bool ScreenFilterDrawnHsb(const ScreenFilterLayer& layer, int32_t hsb[3]) {
  const int32_t values[3] = {layer.hue, layer.saturation, layer.brightness};
  const int32_t starts[3] = {layer.startHue, layer.startSaturation, layer.startBrightness};
  // With countdown equal to length the target values are drawn as they are, but only for hue type
  // 1, or when the countdown is at or below zero and some value is non-zero.
  if (layer.hsbCountdown == layer.hsbLength) {
    const bool anyValue = values[0] != 0 || values[1] != 0 || values[2] != 0;
    if (layer.hueType != 1 && !(layer.hsbCountdown <= 0 && anyValue)) return false;
    for (size_t i = 0; i < 3; ++i) hsb[i] = values[i];
    return true;
  }
  // During a transition each channel moves from its start toward its target: start 100, target 0,
  // countdown 5 and length 10 give 0 + 100 x 5 / 10 = 50. A length of zero or below leaves the
  // delta undivided.
  for (size_t i = 0; i < 3; ++i) {
    const int32_t delta = (starts[i] - values[i]) * layer.hsbCountdown;
    hsb[i] = values[i] + (layer.hsbLength <= 0 ? delta : delta / layer.hsbLength);
  }
  return true;
}

bool ScreenFilterBlur(const ScreenFilterLayer& layer, int32_t* parameter, int32_t* width) {
  const int32_t strength = layer.blur;
  // In the steady state blur is drawn only when the countdown is at or below zero and the strength
  // is non-zero. The parameter is strength x 100, and the width is 8 below strength 9, else 16.
  if (layer.blurCountdown == layer.blurLength) {
    if (layer.blurCountdown > 0 || strength == 0) return false;
    *parameter = strength * 100;
    *width = strength < 9 ? 8 : 16;
    return true;
  }
  // A length of zero or below counts as 1, so the division never divides by zero.
  const int32_t length = layer.blurLength <= 0 ? 1 : layer.blurLength;
  // Strength 4, start 12, countdown 3 and length 6 give 400 + 8 x 3 x 100 / 6 = 800, so the width
  // is 8. The cap keeps the parameter at 1600 or below.
  const int32_t value = strength * 100 + (layer.startBlur - strength) * layer.blurCountdown * 100 / length;
  *parameter = std::min(value, 1600);
  *width = *parameter <= 800 ? 8 : 16;
  return true;
}

void Game_System::ApplyColorTone(bool additivePass, bool reset, int32_t* outRgb) {
  // A reset only restores full draw brightness and draws nothing.
  if (reset) {
    PlatformSetDrawBrightness(255, 255, 255);
    return;
  }
  int32_t rgb[3];
  // The additive pass fills the whole screen with the tone's positive channels at full brightness.
  // The other pass dims drawing by the negative channels and leaves outRgb untouched when all
  // channels are positive.
  if (additivePass) {
    PlatformSetBlendMode(2, 255);
    PlatformSetDrawBrightness(255, 255, 255);
    if (ColorToneAddColor(toneCurrent, rgb))
      PlatformDrawBox(0, 0, gScreenWidth, gScreenHeight, PlatformGetColorCode(rgb[0], rgb[1], rgb[2]), 1);
    return;
  }
  if (!ColorToneBrightness(toneCurrent, rgb)) return;
  PlatformSetDrawBrightness(rgb[0], rgb[1], rgb[2]);
  if (outRgb != nullptr) std::copy(rgb, rgb + 3, outRgb);
}

void Game_System::CreateFilterScreen() {
  // Made once; later calls keep the existing target.
  if (!filterScreen) filterScreen.reset(PlatformMakeDrawTarget(gScreenWidth, gScreenHeight, 0));
}

void Game_System::ApplyScreenFilter(int32_t layer) {
  // Layer 0 sends later drawing into the filter screen while filters are on, making that screen
  // when it is missing, and into the back buffer otherwise.
  if (layer == 0) {
    if (filtersOn != 0) CreateFilterScreen();
    PlatformSetDrawTarget(filtersOn != 0 && filterScreen ? filterScreen.get() : kPlatformBackBuffer);
    return;
  }
  // Layers 1 and 2 use filterLayers[0] and [1]. They act only when filtersOn is exactly 1 and the
  // screen exists, so they must follow a layer 0 call.
  if ((layer != 1 && layer != 2) || filtersOn != 1 || !filterScreen) return;
  const ScreenFilterLayer& f = filterLayers[static_cast<size_t>(layer - 1)];
  int32_t hsb[3];
  if (ScreenFilterDrawnHsb(f, hsb)) PlatformFilterImage(filterScreen.get(), 5, f.hueType, hsb[0], hsb[1], hsb[2]);
  int32_t parameter = 0, width = 0;
  if (ScreenFilterBlur(f, &parameter, &width)) PlatformFilterImage(filterScreen.get(), 1, width, parameter);
  // Layer 2 ends the pass: it copies the filtered screen onto the back buffer with blend mode 0,
  // then restores the caller's blend mode.
  if (layer == 2) {
    PlatformSetDrawTarget(kPlatformBackBuffer);
    int32_t mode = 0, blend = 255;
    PlatformGetBlendMode(&mode, &blend);
    PlatformSetBlendMode(0, 255);
    PlatformDrawImage(0, 0, filterScreen.get(), 0);
    PlatformSetBlendMode(mode, blend);
  }
}

namespace {

// Captures the drawing area into the kept image (made when missing) and
// makes a new graph of it in place of the old one.
void CaptureKeptScreenshot(KeptHandle& image, KeptHandle& graph) {
  if (!image) image.reset(PlatformMakeSoftImage(gScreenWidth, gScreenHeight));
  PlatformCaptureScreenToSoftImage(0, 0, gScreenWidth, gScreenHeight, image.get());
  // The old graph is dropped before a new one is made from the freshly captured pixels.
  graph.reset();
  graph.reset(PlatformCreateImageFromSoftImage(image.get()));
}

void RemakeGraph(const KeptHandle& image, KeptHandle& graph) {
  // With no kept image the graph is left as it is.
  if (!image) return;
  graph.reset();
  graph.reset(PlatformCreateImageFromSoftImage(image.get()));
}

}  // namespace

// Kinds 1 (map) and 2 capture only when no graph exists yet, or when a retake is requested (flag
// 1) and nothing has been taken since. A capture returns 1, and any other case returns 0. Kind 99
// rebuilds both graphs from their kept images.
int32_t Game_System::TakeScreenshot(int32_t kind) {
  if (kind == 1) {
    if (mapScreenshotGraph && !(retakeMapScreenshot == 1 && mapScreenshotTaken == 0)) return 0;
    CaptureKeptScreenshot(mapScreenshotImage, mapScreenshotGraph);
    // After a capture, later calls return 0 until the retake flag is 1 and the taken flag is 0
    // again.
    retakeMapScreenshot = 0;
    mapScreenshotTaken = 1;
    return 1;
  }
  if (kind == 2) {
    if (screenshotGraph && !(retakeScreenshot == 1 && screenshotTaken == 0)) return 0;
    CaptureKeptScreenshot(screenshotImage, screenshotGraph);
    retakeScreenshot = 0;
    screenshotTaken = 1;
    return 1;
  }
  if (kind == 99) {
    RemakeGraph(mapScreenshotImage, mapScreenshotGraph);
    RemakeGraph(screenshotImage, screenshotGraph);
  }
  return 0;
}
