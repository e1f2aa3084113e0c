/*
 * Implements a text block's restart, its per-frame reveal, measuring and line-metric recording,
 * plus font-size quantizing and colour-table lookup. Restart copies pendingText into text and
 * previousText, empties the line metrics and resets the reveal state. Measure runs a Draw pass
 * with drawing off, during which RecordLineMetrics grows the per-line vectors, then takes the
 * widest line and the lowest line bottom from them.
 */
#include "presentation/text_block.h"

#include <algorithm>

#include "data/database/database.h"
#include "data/game_data/game_basic_data.h"
#include "platform/render/graphics.h"
#include "platform/text/fonts.h"
#include "state/game_system.h"
#include "state/shell_values.h"

// The ruby size is read from the game system here and read again at each Restart.
TextBlock::TextBlock() : rubyFontSize(gGameSystem.rubyFontSize) {
  PlatformSetDefaultFontType(34);
  PlatformSetDefaultFontThickness(5);
}

void TextBlock::Restart() {
  previousText = pendingText;
  lineWidths.clear();
  lineTops.clear();
  lineHeights.clear();
  maxLineWidth = 0;
  maxLinePenX = 0;
  // Showing at once sets the count far above any text position, and the previous count is left as
  // it was.
  if (showAtOnce != 0) {
    shownCount = 1000000.0;
  } else {
    shownCount = 0.0;
    previousShownCount = 0.0;
  }
  text = pendingText;
  pausePos = 0;
  pauseFrames = 0;
  keyWaitPos = 0;
  codeBytes = 0;
  keyWaitStop = 0;
  autoClose = 0;
  // Finding this code at offset k caps the speed at (k + 1) x 30 / gFrameSpeed, so the first frame
  // reveals at most k + 1 units. For example, k 9 at frame speed 1 gives a cap of 300, and the
  // speed never drops below 1.
  const size_t speedCode = text.find(std::string("\x01\x06\x0C", 3));
  if (speedCode != std::string::npos) {
    const double cap = static_cast<double>(speedCode + 1) * 30.0 / std::max(1, gFrameSpeed);
    speed = std::max(1.0, std::min(speed, cap));
  }
  rubyFontSize = gGameSystem.rubyFontSize;
}

void TextBlock::AdvanceReveal() {
  constexpr double kMaxShownCount = 50000000.0;
  previousShownCount = shownCount;
  if (keyWaitStop == 0 && pauseFrames <= 0) {
    shownCount = std::min(kMaxShownCount, shownCount + gFrameSpeed * speed / 30.0);
  }
  if (pauseFrames >= 1) pauseFrames -= gFrameSpeed;
}

void TextBlock::Measure(int32_t* width, int32_t* height) {
  Draw(0, 0.0, 1.0, 1.0);
  int32_t w = 0;
  int32_t h = 0;
  for (size_t i = 0; i < lineWidths.size(); ++i) {
    w = std::max(w, lineWidths[i]);
    const int32_t top = i < lineTops.size() ? lineTops[i] : 0;
    const int32_t tall = i < lineHeights.size() ? lineHeights[i] : 0;
    h = std::max(h, top + tall);
  }
  if (width) *width = w;
  if (height) *height = h;
}

void TextBlock::RecordLineMetrics(int32_t height) {
  const size_t need = static_cast<size_t>(std::max(0, line)) + 1;
  for (std::vector<int32_t>* list : {&lineWidths, &lineTops, &lineHeights, &linePenX})
    if (list->size() < need) list->resize(need, 0);
  const size_t at = need - 1;
  // Pen positions are in layout units, and x 2 / sizeMul turns them into game pixels; for example,
  // penX 96 at sizeMul 4 gives 48. A line's recorded width only grows, and its pen x is kept from
  // the widest point.
  const int32_t w = penX * 2 / std::max(1, sizeMul);
  if (lineWidths[at] < w) {
    lineWidths[at] = w;
    linePenX[at] = penX;
    maxLineWidth = std::max(maxLineWidth, w);
    maxLinePenX = std::max(maxLinePenX, penX);
  }
  lineTops[at] = penY * 2 / std::max(1, sizeMul);
  lineHeights[at] = height;
}

int32_t QuantizeFontSize(int32_t size) {
  const int32_t v = gDataVersion;
  // Below pixel scale 2 the size is clamped to 7..128 before data version 220, or kept at 4 or
  // more from then on, and some sizes snap to a neighbour. At larger scales sizes snap differently
  // and are capped at 128 / gPixelScale, which is 64 at scale 2.
  if (gPixelScale < 2) {
    if (v < 220) {
      size = std::max(std::min(size, 128), 7);
    } else {
      size = std::max(size, 4);
    }
    switch (size) {
      case 8: size = 7; break;
      case 10:
      case 11: size = 9; break;
      case 13: size = 12; break;
      case 18: size = 17; break;
      case 22: size = 21; break;
      case 26: size = 25; break;
      default: break;
    }
    return std::min(size, 128);
  }
  if (v < 220) size = std::min(size, 80);
  size = std::max(size, 2);
  switch (size) {
    case 4: size = 3; break;
    case 5: size = 6; break;
    case 9: size = 8; break;
    case 11: size = 10; break;
    case 13: size = 12; break;
    default: break;
  }
  return std::min(size, 128 / gPixelScale);
}

uint32_t GetTextColor(const std::vector<uint32_t>& colourTable, int32_t index) {
  if (index < 0 || static_cast<size_t>(index) >= colourTable.size()) return PlatformGetColorCode(0, 0, 0);
  return colourTable[static_cast<size_t>(index)];
}
