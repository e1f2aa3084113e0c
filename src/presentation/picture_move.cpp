// Moving a picture to new targets over time, by one position or by its four
// corners. A move keeps the image, the anchor and the source.
#include "presentation/game_picture.h"
#include "presentation/picture_detail.h"
#include "presentation/picture_values.h"
#include "state/shell_values.h"

using namespace picture_detail;

namespace {

// Edges of a drawn box, held as doubles but filled by DrawnRectangle with truncated whole numbers.
struct Rect {
  double left = 0.0, top = 0.0, right = 0.0, bottom = 0.0;
};

// The top-left corner of a picture at (px, py) with its anchor and zoom.
void TopLeft(double px, double py, int32_t anchor, int32_t w, int32_t h, double zx, double zy, double* left,
             double* top) {
  // The anchor offset is taken at the cell's natural size and then scaled by the zoom percent: an
  // offset.x of 32 at zoom 50 puts the left edge 16 pixels left of px.
  PictureAnchorOffsetF offset = AnchorOffsetExact(anchor, w, h);
  *left = px - offset.x * zx / 100.0;
  *top = py - offset.y * zy / 100.0;
}

// The rectangle a plain picture is drawn in now, edges truncated.
Rect DrawnRectangle(const Game_Picture& p) {
  double left = 0.0, top = 0.0;
  double zx = p.zoomX, zy = p.zoomY;
  TopLeft(p.targetX, p.targetY, p.anchor, p.cellWidth, p.cellHeight, p.zoomX, p.zoomY, &left, &top);
  // While a move runs, moveFramesLeft is not -1. Each end then gets its own top-left from its own
  // anchor, cell size and zoom, and the two are blended by the frames left out of moveFrames.
  if (p.moveFramesLeft != -1) {
    double startLeft = 0.0, startTop = 0.0;
    TopLeft(p.startX, p.startY, p.startAnchor, p.previousCellWidth, p.previousCellHeight, p.startZoomX, p.startZoomY,
            &startLeft, &startTop);
    left = Interpolate(left, startLeft, p.moveFramesLeft, p.moveFrames);
    top = Interpolate(top, startTop, p.moveFramesLeft, p.moveFrames);
    zx = Interpolate(p.zoomX, p.startZoomX, p.moveFramesLeft, p.moveFrames);
    zy = Interpolate(p.zoomY, p.startZoomY, p.moveFramesLeft, p.moveFrames);
  }
  // The width uses the blended zoom but always the current cellWidth, even mid-move.
  double right = left + p.cellWidth * zx / 100.0;
  double bottom = top + p.cellHeight * zy / 100.0;
  // At pixel scale 1 only the right and bottom edges gain half a pixel before truncation, so a
  // positive 40.6 becomes 41 rather than 40.
  if (gPixelScale == 1) {
    right += 0.5;
    bottom += 0.5;
  }
  return {double(TruncToInt32(left)), double(TruncToInt32(top)), double(TruncToInt32(right)),
          double(TruncToInt32(bottom))};
}

// Both counters get the same value, so a time of 0 leaves moveFramesLeft at 0, not -1.
void SetTime(Game_Picture& p, int32_t time) {
  p.moveFramesLeft = time;
  p.moveFrames = time;
}

}  // namespace

// Absolute corner placement moves the truncated mean of the start corners onto (x, y), keeping the
// shape. With a start mean of (100, 50) and x = 120, every corner gains 20. Relative placement
// adds (x, y) to each start corner.
void Game_Picture::SetTargetPlace(int32_t x, int32_t y, uint8_t relative) {
  if (cornerMode == 0) {
    targetX = x + (relative != 0 ? startX : 0.0);
    targetY = y + (relative != 0 ? startY : 0.0);
  } else {
    double sumX = 0.0, sumY = 0.0;
    for (size_t i = 0; i < 4; ++i) {
      sumX += startCornerX[i];
      sumY += startCornerY[i];
    }
    int32_t mx = TruncToInt32(sumX / 4.0), my = TruncToInt32(sumY / 4.0);
    for (size_t i = 0; i < 4; ++i) {
      cornerX[i] = startCornerX[i] + (relative != 0 ? x : x - mx);
      cornerY[i] = startCornerY[i] + (relative != 0 ? y : y - my);
    }
  }
}

void Game_Picture::Move(int32_t x, int32_t y, int32_t pattern, int32_t opacity, int32_t blend, int32_t time,
                        int32_t zoomX, int32_t zoomY, int32_t angle, int32_t colour, int32_t delay, uint8_t relative) {
  // A positive delay only queues the call, with relative stored as 0 or 1, and returns. Nothing on
  // the picture changes now.
  if (delay >= 1) {
    QueueCommand(delay, kQueueMove,
                 {x, y, pattern, opacity, blend, time, zoomX, zoomY, angle, colour, relative != 0 ? 1 : 0}, "", 1);
    return;
  }
  // The frames left after this frame's step. Anything below zero becomes -1, which the code reads
  // as no move running.
  int32_t r = moveFramesLeft - gFrameSpeed;
  if (r < 0) r = -1;
  moveFramesLeft = r;
  int32_t t = moveFrames;
  // With at most one frame left, the old move counts as finished and its targets become the new
  // start values.
  if (r < 1) {
    startX = targetX;
    startY = targetY;
    startPattern = this->pattern;
    startOpacity = this->opacity;
    startBlendMode = blendMode;
    startZoomX = this->zoomX;
    startZoomY = this->zoomY;
    startAngle = this->angle;
    startToneRed = toneRed;
    startToneGreen = toneGreen;
    startToneBlue = toneBlue;
    if (cornerMode != 0) {
      startCornerX = cornerX;
      startCornerY = cornerY;
    }
  } else {
    // Mid-move, each start becomes the value reached now, so the new move continues from where the
    // picture is. t is the old duration, read before SetTime replaces it.
    if (cornerMode == 0) {
      startX = TruncToInt32(Interpolate(targetX, startX, r, t));
      startY = TruncToInt32(Interpolate(targetY, startY, r, t));
      startAngle = InterpolateInt(this->angle, startAngle, r, t);
      startOpacity = InterpolateInt(this->opacity, startOpacity, r, t);
    } else {
      for (size_t i = 0; i < 4; ++i) {
        startCornerX[i] = TruncToInt32(Interpolate(cornerX[i], startCornerX[i], r, t));
        startCornerY[i] = TruncToInt32(Interpolate(cornerY[i], startCornerY[i], r, t));
      }
      startAngle = TruncToInt32(Interpolate(this->angle, startAngle, r, t));
    }
    startZoomX = Interpolate(this->zoomX, startZoomX, r, t);
    startZoomY = Interpolate(this->zoomY, startZoomY, r, t);
    startToneRed = InterpolateInt(toneRed, startToneRed, r, t);
    startToneGreen = InterpolateInt(toneGreen, startToneGreen, r, t);
    startToneBlue = InterpolateInt(toneBlue, startToneBlue, r, t);
  }
  startAnchor = anchor;
  // SetTargetPlace reads startX/startY or startCornerX/Y, so it must run after those are refreshed
  // above.
  SetTargetPlace(x, y, relative);
  SetProperties(*this, pattern, opacity, zoomX, zoomY, angle, blend, colour, true);
  // A string picture's cell size is remeasured from its text block after the new properties are
  // applied.
  if (isStringPicture != 0) textBlock.Measure(&cellWidth, &cellHeight);
  // If an image pattern does not fit, the call returns before SetTime. The counters then keep the
  // stepped values set above.
  if (isStringPicture == 0 && isShapePicture == 0 && !PatternFits(*this)) return;
  SetTime(*this, time);
}

void Game_Picture::MoveExtended(const std::array<int32_t, 8>& corners, int32_t pattern, int32_t opacity, int32_t blend,
                                int32_t time, int32_t zoomX, int32_t zoomY, int32_t angle, int32_t colour,
                                int32_t delay, uint8_t relative) {
  if (delay >= 1) {
    std::vector<int32_t> values(corners.begin(), corners.end());
    // The delayed form packs the eight corner values first, then the nine settings, 17 values in
    // all.
    values.insert(values.end(), {pattern, opacity, blend, time, zoomX, zoomY, angle, colour, relative != 0 ? 1 : 0});
    QueueCommand(delay, kQueueMoveExtended, std::move(values), "", 1);
    return;
  }
  // String and shape pictures are not placed by corners. They move as a point to the first corner
  // through Move, which acts at once because delay is below 1 here.
  if (isStringPicture != 0 || isShapePicture != 0) {
    Move(corners[0], corners[1], pattern, opacity, blend, time, zoomX, zoomY, angle, colour, delay, relative);
    return;
  }
  // A plain picture entering corner placement takes its currently drawn box as corners in the
  // order top-left, top-right, bottom-left, bottom-right. That box is also stored as the draw box.
  if (cornerMode == 0) {
    Rect rect = DrawnRectangle(*this);
    drawLeft = rect.left;
    drawRight = rect.right;
    drawTop = rect.top;
    drawBottom = rect.bottom;
    cornerX = {rect.left, rect.right, rect.left, rect.right};
    cornerY = {rect.top, rect.top, rect.bottom, rect.bottom};
  }
  int32_t r = moveFramesLeft - gFrameSpeed;
  moveFramesLeft = r < 0 ? -1 : r;
  int32_t t = moveFrames;
  if (r < 1) {
    startCornerX = cornerX;
    startCornerY = cornerY;
    startPattern = this->pattern;
    startOpacity = this->opacity;
    startZoomX = this->zoomX;
    startZoomY = this->zoomY;
    startBlendMode = blendMode;
    startAngle = this->angle;
    startToneRed = toneRed;
    startToneGreen = toneGreen;
    startToneBlue = toneBlue;
  } else {
    for (size_t i = 0; i < 4; ++i) {
      startCornerX[i] = TruncToInt32(Interpolate(cornerX[i], startCornerX[i], r, t));
      startCornerY[i] = TruncToInt32(Interpolate(cornerY[i], startCornerY[i], r, t));
    }
    startZoomX = Interpolate(this->zoomX, startZoomX, r, t);
    startZoomY = Interpolate(this->zoomY, startZoomY, r, t);
    startAngle = TruncToInt32(Interpolate(this->angle, startAngle, r, t));
    startToneRed = InterpolateInt(toneRed, startToneRed, r, t);
    startToneGreen = InterpolateInt(toneGreen, startToneGreen, r, t);
    startToneBlue = InterpolateInt(toneBlue, startToneBlue, r, t);
  }
  startAnchor = anchor;
  // Corner i reads corners[2i] and corners[2i+1]. Relative placement adds the corner's freshly set
  // start value.
  for (size_t i = 0; i < 4; ++i) {
    cornerX[i] = corners[2 * i] + (relative != 0 ? startCornerX[i] : 0.0);
    cornerY[i] = corners[2 * i + 1] + (relative != 0 ? startCornerY[i] : 0.0);
  }
  SetProperties(*this, pattern, opacity, zoomX, zoomY, angle, blend, colour, true);
  if (!PatternFits(*this)) return;
  SetTime(*this, time);
  // Corner placement turns on only after the pattern check passes. On failure the corners are
  // already rewritten, but cornerMode is left as it was.
  cornerMode = 1;
}
