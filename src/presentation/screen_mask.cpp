// The screen mask's state, its recorded steps and their replay.
#include "presentation/screen_mask.h"

#include <algorithm>

#include "catalogue/message_catalogue.h"
#include "data/error_report.h"
#include "data/files/game_paths.h"
#include "platform/platform.h"
#include "platform/render/graphics.h"
#include "state/shell_values.h"

ScreenMask gScreenMask;

bool MaskScreenExists() { return gScreenMask.created == 1; }

void ScreenMask::Create() {
  PlatformCreateMaskScreen();
  created = 1;
}

// Each name is loaded once. A failed load (-1) is kept as well, so the error is reported once and
// later calls return -1 without loading again.
int32_t ScreenMask::MaskHandle(const std::string& name) {
  auto it = masks.find(name);
  if (it != masks.end()) return it->second.get();
  const int32_t handle = PlatformLoadMask(gDataFolder + name);
  masks[name].reset(handle);
  if (handle == -1) {
    ReportError(1, GetMessageText("■LoadGraphic error:以下のファイルが見つかりません"), name,
                GetMessageText("ファイル読み込みエラー　※このままプレイを続行すると強制終了の恐れがあります"));
  }
  return handle;
}

void ScreenMask::Load(int32_t x, int32_t y, int32_t mode, int32_t centred, const std::string& name) {
  if (created != 1) {
    Create();
    // The first use makes the layer and starts the record with a fill step of value 0.
    RecordEntry(-1, -1, -1, 0, "");
  }
  const int32_t mask = MaskHandle(name);
  // Game pixels become screen pixels, and centring then subtracts half the mask size; for example,
  // x 100 at scale 2 with a 64-wide mask gives 168.
  x *= gPixelScale;
  y *= gPixelScale;
  if (centred == 1) {
    int32_t w = 0, h = 0;
    PlatformGetMaskSize(mask, &w, &h);
    x -= w / 2;
    y -= h / 2;
  }
  // x is kept above the fill marker, so a recorded draw step can never be read as a fill step by
  // Rebuild.
  x = std::max(x, ScreenMaskFillStep + 1);
  if (mode != 0 && mode != 1) return;
  PlatformDrawMask(x, y, mask, mode);
  RecordEntry(1, x, y, mode, name);
}

void ScreenMask::RecordEntry(int32_t kind, int32_t x, int32_t y, int32_t mode, const std::string& name) {
  if (recording != 1) return;
  if (kind == -1) {
    steps.clear();
    stepNames.clear();
    steps.push_back({ScreenMaskFillStep, -1, mode});
    stepNames.emplace_back();
  } else if (kind == 1) {
    steps.push_back({x, y, mode});
    stepNames.push_back(name);
  }
}

void ScreenMask::Fill(int32_t value) {
  if (created != 1) {
    Create();
    RecordEntry(-1, -1, -1, 0, "");
  }
  PlatformFillMaskScreen(value);
  // Each fill starts the record again, since a fill covers every earlier step.
  RecordEntry(-1, -1, -1, value, "");
}

void ScreenMask::Rebuild() {
  // Recording is off during the replay, so neither the replayed steps nor the layer's creation are
  // recorded again. Mask handles are reloaded by name because the cache was just emptied.
  recording = 0;
  masks.clear();
  PlatformDeleteMaskScreen();
  created = 0;
  Create();
  for (size_t i = 0; i < steps.size(); ++i) {
    const auto& step = steps[i];
    if (step[0] == ScreenMaskFillStep) {
      PlatformFillMaskScreen(step[2]);
      continue;
    }
    if (step[2] != 0 && step[2] != 1) continue;
    PlatformDrawMask(step[0], step[1], MaskHandle(stepNames[i]), step[2]);
  }
  recording = 1;
}

void ClearScreenMasks() {
  gScreenMask.masks.clear();
  if (gScreenMask.created == 1) {
    PlatformFillMaskScreen(0);
    gScreenMask.RecordEntry(-1, -1, -1, 0, "");
  }
}

void ResetScreenMask() {
  if (gScreenMask.created == 1) PlatformDeleteMaskScreen();
  gScreenMask = ScreenMask();
}
