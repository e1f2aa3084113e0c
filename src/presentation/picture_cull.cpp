// Render's short way out for plain image pictures that draw nothing this
// frame (most often: far off the screen). Such a picture is placed with
// only the arithmetic whose results its record keeps, the same steps as the
// full state's (StateBuilder) with the parts for other placements and for
// the folded-in effects left out, and is tested before any drawing state is
// built. A turned image is tested against a reach at least the platform's,
// so that what this leaves out the platform would leave out too.
//
// A picture standing still keeps what its cull found (PictureCullMemo) with
// every input the cull read: the record's block of cull inputs, the game
// settings (through their stamp), its cell count and, for a turned image
// tested against the target, the cell's image, the images' change count and
// the target's size. While all are equal the cull would find the same
// again, so it only writes back what it wrote then. A moving, fading or
// shifting picture keeps nothing and is worked out anew every frame.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <iterator>

#include "data/game_data/game_basic_data.h"
#include "platform/render/graphics.h"
#include "presentation/game_picture.h"
#include "presentation/picture_cull_memo.h"
#include "presentation/picture_geometry.h"
#include "presentation/picture_kept_cull.h"
#include "presentation/picture_render.h"
#include "presentation/picture_values.h"
#include "state/shell_values.h"

namespace {

// What a cull worked out in full read besides the record and the settings:
// whether the cull took the picture at all, and whether the turned image's
// test against the target ran, on which cell.
struct Found {
  bool eligible = false;
  bool tested = false;
  int32_t cellIndex = 0;
};

// Cell sizes asked of the platform, kept while no image has gone or changed
// size since: reading a size through the handle table takes its lock, once
// for every turned picture of every frame otherwise. Pictures are drawn on
// one thread.
struct SizeMemo {
  int32_t image = 0;
  int32_t width = 0, height = 0;
  uint64_t changes = ~uint64_t{0};
};
constexpr size_t kSizeMemo = 256;
SizeMemo gSizes[kSizeMemo];

// False when `image` is not a live image.
bool ImageSize(int32_t image, int32_t* width, int32_t* height) {
  const uint64_t changes = PlatformImageChangeCount();
  SizeMemo& m = gSizes[static_cast<uint32_t>(image) % kSizeMemo];
  if (m.image != image || m.changes != changes) {
    int32_t w = 0, h = 0;
    if (PlatformGetImageSize(image, &w, &h) != 0) return false;
    m = SizeMemo{image, w, h, changes};
  }
  *width = m.width;
  *height = m.height;
  return true;
}

// True only when the platform's test of the turned draw this picture would
// make (PlatformRotatedFastMissesTarget, or PlatformRotatedFMissesTarget for
// older game data) finds it wholly off the current target. That test turns
// a scaled w x h image about its turning point and lets through what lies
// within the reach of its farthest corner, plus a margin. The same reach is
// worked out here in doubles from the values the draw's float arguments are
// made of; the margin is wider by more than their rounding.
bool TurnedSurelyMisses(const Game_Picture& p, int32_t cell, int32_t cx, int32_t cy, double zx, double zy, int32_t r,
                        int32_t d) {
  int32_t w = 0, h = 0;
  if (p.cutEnabled == 1) {
    // A part of the cell is drawn: its size, when the part can be drawn.
    w = p.cutWidth;
    h = p.cutHeight;
    if (w <= 0 || h <= 0) return false;
  } else if (!ImageSize(cell, &w, &h) || w <= 0 || h <= 0) {
    return true;  // no image: the platform draws nothing
  }
  int32_t targetW = 0, targetH = 0;
  if (!PlatformGetDrawTargetSize(&targetW, &targetH)) return false;
  const int32_t scale = gPixelScale;
  double sx, sy, turnX, turnY;
  if (gDataVersion >= PictureRotationDataVersion) {
    sx = zx * 0.01 * scale;
    sy = zy * 0.01 * scale;
    turnX = p.cellWidth / 2;
    turnY = p.cellHeight / 2;
  } else {
    // One scale for both axes, about the image's own centre.
    const double zT = p.zoomX != 100.0 ? p.zoomX : p.zoomY;
    const double zS = p.startZoomX != 100.0 ? p.startZoomX : p.startZoomY;
    sx = sy = (zT + (zS - zT) * r / d) * 0.01 * scale;
    turnX = w / 2.0;
    turnY = h / 2.0;
  }
  const double across = sx * std::max(std::fabs(turnX), std::fabs(w - turnX));
  const double down = sy * std::max(std::fabs(turnY), std::fabs(h - turnY));
  const double reach = std::sqrt(across * across + down * down);
  const double x = static_cast<double>(cx) * scale, y = static_cast<double>(cy) * scale;
  // Within these the float arguments are off by a pixel or two at most.
  constexpr double kNear = 1e7, kMargin = 2.0 + 8.0;
  if (!(reach < kNear && std::fabs(x) < kNear && std::fabs(y) < kNear)) return false;
  return x + reach < -kMargin || y + reach < -kMargin || x - reach > targetW + kMargin || y - reach > targetH + kMargin;
}

// The turned image's part of CullPictureEarly: the box centre, the unturned
// box the record keeps, and the platform's test.
[[gnu::noinline]] bool CullTurned(Game_Picture& p, int32_t r, int32_t d, int32_t pattern, bool shown, int32_t offX,
                                  int32_t offY, double zx, double zy, double wT, double hT, int32_t xT, int32_t yT,
                                  Found* found) {
  const double wS = p.previousCellWidth * p.startZoomX / 100.0, hS = p.previousCellHeight * p.startZoomY / 100.0;
  const int32_t xS = TruncToInt32(p.startX), yS = TruncToInt32(p.startY);
  const bool oldPivots = gDataVersion < PictureRotationDataVersion;
  double cxT, cyT, cxS, cyS;
  PictureSideCentre(xT, yT, p.anchor, wT, hT, oldPivots, &cxT, &cyT);
  PictureSideCentre(xS, yS, p.startAnchor, wS, hS, oldPivots, &cxS, &cyS);
  int32_t cx = TruncToInt32(PictureLerp(cxT, cxS, r, d)) + offX;
  int32_t cy = TruncToInt32(PictureLerp(cyT, cyS, r, d)) + offY;
  double ox, oy;
  PictureAnchorOffsetOf(p.anchor, wT, hT, &ox, &oy);
  const double leftT = xT - ox, topT = yT - oy;
  PictureAnchorOffsetOf(p.startAnchor, wS, hS, &ox, &oy);
  const double left = PictureLerp(leftT, xS - ox, r, d) + offX;
  const double top = PictureLerp(topT, yS - oy, r, d) + offY;
  p.drawLeft = left;
  p.drawTop = top;
  p.drawRight = left + p.cellWidth * zx / 100;
  p.drawBottom = top + p.cellHeight * zy / 100;
  if (!shown) return true;
  if (gSoftModeFlag == 1) {
    cx = std::clamp(cx, -20000, 20000);
    cy = std::clamp(cy, -16000, 16000);
  }
  found->tested = true;
  found->cellIndex = pattern - 1;
  if (!TurnedSurelyMisses(p, p.cells[static_cast<size_t>(pattern - 1)], cx, cy, zx, zy, r, d)) return false;
  LeavePictureUndrawn(
      p, p.fadingOut != 0 ? PictureFadedOpacity(p.opacity, r, d) : PictureOpacityNow(p.opacity, p.startOpacity, r, d));
  return true;
}

// The cull worked out in full.
bool CullAnew(Game_Picture& p, Found* found) {
  if ((p.isStringPicture | p.isShapePicture | p.cornerMode | p.scrollLinked | p.extraAngleOpacityActive |
       p.pivotActive | p.extraZoomActive) != 0)
    return false;
  if (p.shakeSwingsLeft >= 1 || (p.zoomPulsePeriod != 0 && p.zoomPulseCounter >= 0) || p.pointZoomPercent != 100 ||
      p.startPointZoomPercent != 100)
    return false;
  found->eligible = true;

  PinPictureMove(p);
  const int32_t r = std::max(0, p.moveFramesLeft), d = p.moveFrames;
  int32_t pattern = p.animStepFrames > 0 ? p.animPattern : p.pattern;
  if (static_cast<uint32_t>(pattern) >= p.cells.size()) pattern = static_cast<int32_t>(p.cells.size());
  const bool shown = pattern > 0 && InterpolateInt(p.opacity, p.startOpacity, r, d) > 0;
  const int32_t offX = EasedInt(p.shiftX, p.startShiftX, p.shiftFramesLeft, p.shiftDuration);
  const int32_t offY = EasedInt(p.shiftY, p.startShiftY, p.shiftFramesLeft, p.shiftDuration);
  const double zx = PictureLerp(p.zoomX, p.startZoomX, r, d), zy = PictureLerp(p.zoomY, p.startZoomY, r, d);
  const double wT = p.cellWidth * p.zoomX / 100.0, hT = p.cellHeight * p.zoomY / 100.0;
  const int32_t xT = TruncToInt32(p.targetX), yT = TruncToInt32(p.targetY);

  if (p.angle == p.startAngle && (p.angle == 0 || p.angle % 3600 == 0)) {
    double ox, oy;
    PictureAnchorOffsetOf(p.anchor, wT, hT, &ox, &oy);
    int32_t left = xT - TruncToInt32(ox), top = yT - TruncToInt32(oy);
    if (r != 0) {
      // Moving: from the start side's box (standing still it is not read).
      const double wS = p.previousCellWidth * p.startZoomX / 100.0, hS = p.previousCellHeight * p.startZoomY / 100.0;
      PictureAnchorOffsetOf(p.startAnchor, wS, hS, &ox, &oy);
      left = InterpolateInt(left, TruncToInt32(p.startX) - TruncToInt32(ox), r, d);
      top = InterpolateInt(top, TruncToInt32(p.startY) - TruncToInt32(oy), r, d);
    }
    int32_t right = TruncToInt32(left + p.cellWidth * zx / 100);
    int32_t bottom = TruncToInt32(top + p.cellHeight * zy / 100);
    left += offX;
    right += offX;
    top += offY;
    bottom += offY;
    p.drawLeft = left;
    p.drawTop = top;
    p.drawRight = right;
    p.drawBottom = bottom;
    if (!shown) return true;
    if (gSoftModeFlag == 1) {
      left = std::clamp(left, -20000, 20000);
      right = std::clamp(right, -20000, 20000);
      top = std::clamp(top, -16000, 16000);
      bottom = std::clamp(bottom, -16000, 16000);
    }
    const int32_t scale = std::max(1, gPixelScale);
    return std::min(left, right) > gScreenWidth / scale || std::min(top, bottom) > gScreenHeight / scale ||
           std::max(left, right) < 0 || std::max(top, bottom) < -10;
  }

  return CullTurned(p, r, d, pattern, shown, offX, offY, zx, zy, wT, hT, xT, yT, found);
}

// The game settings the cull reads, as last noted.
struct Settings {
  int32_t dataVersion, pixelScale, softMode, screenWidth, screenHeight;
};
Settings gSeen{};

// Keeps what the cull found for a picture standing still. `changes` is the
// images' change count read before the cull, so that an image changed
// while it ran cannot pass for one it saw.
void KeepFinding(Game_Picture& p, bool culled, const Found& found, uint64_t changes) {
  PictureCullMemo& m = p.cullMemo;
  m.state = PictureCullMemo::kNone;
  if (!found.eligible || p.moveFramesLeft > 0 || p.shiftFramesLeft != 0 || p.fadingOut != 0) return;
  m.turnedTest = found.tested ? 1 : 0;
  if (found.tested) {
    if (!PlatformGetDrawTargetSize(&m.targetWidth, &m.targetHeight)) return;
    m.imageChanges = changes;
    m.cellIndex = found.cellIndex;
    m.cellImage = p.cells[static_cast<size_t>(found.cellIndex)];
  }
  std::memcpy(m.fields, reinterpret_cast<const uint8_t*>(&p) + kPictureCullBlockAt, kPictureCullBlockSize);
  m.settings = gPictureCullSettingsStamp;
  m.cellCount = p.cells.size();
  m.box[0] = p.drawLeft;
  m.box[1] = p.drawTop;
  m.box[2] = p.drawRight;
  m.box[3] = p.drawBottom;
  m.leftUndrawn = culled && found.tested ? 1 : 0;
  m.drawnOpacity = p.drawnOpacity;
  m.state = culled ? PictureCullMemo::kCulled : PictureCullMemo::kDrawn;
}

}  // namespace

uint64_t gPictureCullSettingsStamp = 1;
bool gPictureCullPass = false;

void NotePictureCullSettings() {
  const Settings now{gDataVersion, gPixelScale, gSoftModeFlag, gScreenWidth, gScreenHeight};
  if (std::memcmp(&now, &gSeen, sizeof now) != 0) {
    gSeen = now;
    ++gPictureCullSettingsStamp;
  }
}

void BeginPictureCullPass() {
  NotePictureCullSettings();
  gPictureCullPass = true;
}

void EndPictureCullPass() { gPictureCullPass = false; }

bool CullPictureAnew(Game_Picture& p) {
  if (!gPictureCullPass) NotePictureCullSettings();
  const uint64_t changes = PlatformImageChangeCount();
  Found found;
  const bool culled = CullAnew(p, &found);
  KeepFinding(p, culled, found, changes);
  return culled;
}
