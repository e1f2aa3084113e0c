// The screen mask: a screen-sized layer of bytes built from mask images
// (combined by AND or OR) and fills, through which pictures, characters and
// the map's tiles may be drawn. Every step that changed the layer is
// recorded so that the layer can be rebuilt after the graphics were reloaded.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/owned_handle.h"

// A recorded step whose x is this is a fill step {x, -1, fill value}.
constexpr int32_t ScreenMaskFillStep = -9999;

struct ScreenMask {
  int32_t created = 0;                        // 1 once the mask layer exists
  std::map<std::string, OwnedHandle> masks;   // file name -> mask handle (-1 failed, kept)
  std::vector<std::array<int32_t, 3>> steps;  // {x, y, mode} or {-9999, -1, fill}
  std::vector<std::string> stepNames;
  int32_t recording = 1;

  // Combines the mask image `name` (under the data folder) into the layer at
  // (x, y) in game pixels (its centre there when `centred` is 1): mode 0 by
  // AND, 1 by OR; other modes draw and record nothing. Makes the layer on
  // first use.
  void Load(int32_t x, int32_t y, int32_t mode, int32_t centred, const std::string& name);
  // Kind 1 appends a step; kind -1 starts the record anew with a fill step.
  void RecordEntry(int32_t kind, int32_t x, int32_t y, int32_t mode, const std::string& name);
  // Fills the whole layer with 0 (nothing shows) or 1 (all shows), making
  // it first when it does not exist, and records the fill.
  void Fill(int32_t value);
  // Makes the layer again and replays the record without recording it twice.
  void Rebuild();

 private:
  void Create();
  int32_t MaskHandle(const std::string& name);
};

extern ScreenMask gScreenMask;

// The mask layer exists: masking applies to what uses it.
bool MaskScreenExists();
// Releases every mask image and clears the layer (when it exists) to 0.
void ClearScreenMasks();
// No layer, no steps, no images (start-up and tests).
void ResetScreenMask();
