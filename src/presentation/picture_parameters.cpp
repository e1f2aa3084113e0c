// The value one parameter of a picture has at this moment: its place, size,
// pattern, opacity, angle and zoom at this point of a running move, whether
// the mouse is over it as drawn, whether it is shown, whether a string
// picture shows its whole text, the corners of a free-transform picture and
// the position and length of a movie.
#include "presentation/picture_parameters.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "data/game_data/game_basic_data.h"
#include "input/input_state.h"
#include "platform/movies/movies.h"
#include "presentation/game_picture.h"
#include "presentation/picture_render.h"
#include "presentation/picture_values.h"
#include "presentation/picture_world.h"
#include "state/shell_values.h"

namespace {

// Ends of a movie read as fully played when a stopped movie is this close.
constexpr int32_t MovieEndSnapMs = 24;
// An angle sum above this puts the mouse inside a polygon.
constexpr double PictureHitAngleSum = 6.233185307;

struct Point {
  double x = 0.0, y = 0.0;
};

// The sum of the angles the edges of a polygon subtend at the mouse.
double AngleSum(const Point* corners, size_t n, double mx, double my) {
  // For a convex polygon the angles sum to 2π (about 6.2832) when the mouse is inside, and less
  // when it is outside. The threshold sits just below 2π.
  double sum = 0.0;
  for (size_t i = 0; i < n; ++i) {
    const Point a{corners[i].x - mx, corners[i].y - my};
    const Point b{corners[(i + 1) % n].x - mx, corners[(i + 1) % n].y - my};
    // Lengths are truncated to whole pixels, so a corner within a pixel of the mouse has length 0.
    const double la = static_cast<double>(TruncToInt32(std::sqrt(a.x * a.x + a.y * a.y)));
    const double lb = static_cast<double>(TruncToInt32(std::sqrt(b.x * b.x + b.y * b.y)));
    double cosine = (a.x * b.x + a.y * b.y) / (la * lb);
    // A zero length with a zero dot product gives NaN. The whole sum is then NaN, and that
    // compares false against the hit threshold.
    if (std::isnan(cosine)) return std::numeric_limits<double>::quiet_NaN();
    // Truncated lengths can push the cosine past ±1, and a zero length with a nonzero dot gives
    // ±infinity. Both are clamped before acos.
    cosine = std::clamp(cosine, -1.0, 1.0);
    sum += std::acos(cosine);
  }
  return sum;
}

bool MouseOver(Game_Picture& p) {
  // An erased picture never counts as under the mouse.
  if (p.erased != 0) return false;
  PictureDrawState state;
  // The draw state is recomputed with draw false so the stored draw box and corners are current.
  // If the picture is not ready, the values from its last computation are used.
  if (p.notReady == 0) ComputePictureDrawState(p, state, false);
  const double mx = gInput.mouseX, my = gInput.mouseY;
  // With no move running, moveFramesLeft is -1. Clamping to 0 and the duration to at least 1 gives
  // the target value with no division by zero.
  const int32_t left = std::max(0, p.moveFramesLeft), dur = std::max(1, p.moveFrames);
  const int32_t a = InterpolateInt(p.angle, p.startAngle, left, dur);
  const int32_t e = EasedInt(p.extraAngle, p.startExtraAngle, p.extraAngleFramesLeft, p.extraAngleDuration);
  // Angles are in tenths of a degree: 1800 maps to π, so 900 is a quarter turn.
  const double theta = a * kGamePi / 1800.0 + e * kGamePi / 1800.0;
  // An axis-aligned box test serves older data, shapes, and unrotated plain pictures.
  const bool box =
      gDataVersion < PictureRotationDataVersion || p.isShapePicture != 0 || (p.cornerMode == 0 && theta == 0.0);
  if (box) {
    if (p.cornerMode == 0) {
      return std::min(p.drawLeft, p.drawRight) <= mx && mx <= std::max(p.drawLeft, p.drawRight) &&
             std::min(p.drawTop, p.drawBottom) <= my && my <= std::max(p.drawTop, p.drawBottom);
    }
    // For corners, the test uses the corners' bounding box. The starting extremes are sentinels
    // that the first corner replaces.
    int32_t minX = 999999, maxX = -999999, minY = 999999, maxY = -999999;
    for (size_t i = 0; i < 4; ++i) {
      minX = TruncToInt32(std::min<double>(minX, p.drawCornerX[i]));
      maxX = TruncToInt32(std::max<double>(maxX, p.drawCornerX[i]));
      minY = TruncToInt32(std::min<double>(minY, p.drawCornerY[i]));
      maxY = TruncToInt32(std::max<double>(maxY, p.drawCornerY[i]));
    }
    return minX <= mx && mx <= maxX && minY <= my && my <= maxY;
  }
  if (p.cornerMode != 0) {
    // drawCornerX holds corners 0, 2, 1, 3; drawCornerY 0, 1, 2, 3.
    const Point c0{p.drawCornerX[0], p.drawCornerY[0]}, c1{p.drawCornerX[2], p.drawCornerY[1]};
    const Point c2{p.drawCornerX[1], p.drawCornerY[2]}, c3{p.drawCornerX[3], p.drawCornerY[3]};
    // The drawn X values are stored in corner order 0, 2, 1, 3 and are read back accordingly. c0,
    // c1, c3, c2 walk the quad's outline. The four triangles split it along both diagonals, so a
    // hit is found whichever diagonal lies inside, even for a concave quad.
    const Point cycle[4] = {c0, c1, c3, c2};
    const int triangles[4][3] = {{0, 2, 3}, {0, 1, 2}, {1, 2, 3}, {3, 0, 1}};
    for (const auto& t : triangles) {
      const Point tri[3] = {cycle[t[0]], cycle[t[1]], cycle[t[2]]};
      if (AngleSum(tri, 3, mx, my) > PictureHitAngleSum) return true;
    }
    return false;
  }
  // A rotated plain box is turned by theta about its truncated centre, then tested by angle sum.
  const double cx = TruncToInt32((p.drawLeft + p.drawRight) * 0.5);
  const double cy = TruncToInt32((p.drawTop + p.drawBottom) * 0.5);
  const double c = std::cos(theta), s = std::sin(theta);
  const Point box4[4] = {
      {p.drawLeft, p.drawTop}, {p.drawRight, p.drawTop}, {p.drawRight, p.drawBottom}, {p.drawLeft, p.drawBottom}};
  Point turned[4];
  for (size_t i = 0; i < 4; ++i) {
    const double hx = box4[i].x - cx, hy = box4[i].y - cy;
    turned[i] = {cx + hx * c - hy * s, cy + hx * s + hy * c};
  }
  return AngleSum(turned, 4, mx, my) > PictureHitAngleSum;
}

int32_t MovieLength(int32_t image) {
  int64_t frameTime = PlatformGetMovieFrameTime(image);
  // A frame time below 1 becomes 1, and a negative frame count becomes 0. For example, 300 frames
  // times 33367 gives 10010100, divided by 1000 gives 10010.
  frameTime = frameTime >= 1 ? static_cast<int64_t>(static_cast<uint32_t>(frameTime)) : 1;
  const int64_t frames = std::max(0, PlatformGetMovieTotalFrames(image));
  // The product in 64 bits: a movie longer than 35.8 minutes keeps its length.
  return static_cast<int32_t>(std::clamp<int64_t>(frames * frameTime / 1000, 0, INT32_MAX));
}

}  // namespace

int32_t GetPictureParameter(Game_Picture& p, int32_t kind) {
  const int32_t left = std::max(0, p.moveFramesLeft), dur = std::max(1, p.moveFrames);
  // Blends from target toward start by the share of frames left: target 100, start 40, with 5 of
  // 10 frames left, gives 70. With no move running, left is 0 and the result is the target.
  auto now = [&](double t, double s) { return t + (s - t) * left / dur; };
  const PictureMapView view = p.scrollLinked != 0 ? CurrentPictureMapView() : PictureMapView();
  const int32_t scrollX = view.scrollX / 4, scrollY = view.scrollY / 4;
  auto corner = [&](bool y, size_t i) {
    return y ? TruncToInt32(now(p.cornerY[i], p.startCornerY[i]) - scrollY)
             : TruncToInt32(now(p.cornerX[i], p.startCornerX[i]) - scrollX);
  };
  auto position = [&](bool y) {
    if (p.cornerMode == 0) {
      return y ? TruncToInt32(now(p.targetY, p.startY) - scrollY + p.effectOffsetY)
               : TruncToInt32(now(p.targetX, p.startX) - scrollX + p.effectOffsetX);
    }
    // In corner placement the position is the mean of the four current corners. The sum is
    // truncated at each step, integer-divided by 4, then the effect offset is added and the scroll
    // subtracted.
    int32_t sum = 0;
    for (size_t i = 0; i < 4; ++i) {
      sum = y ? TruncToInt32(sum + now(p.cornerY[i], p.startCornerY[i]))
              : TruncToInt32(sum + now(p.cornerX[i], p.startCornerX[i]));
    }
    return y ? sum / 4 + p.effectOffsetY - scrollY : sum / 4 + p.effectOffsetX - scrollX;
  };
  switch (kind) {
    case 0: return position(false);
    case 1: return position(true);
    // Shapes report divisions scaled by zoom. Other pictures report the cell size without zoom.
    case 2: return p.isShapePicture != 0 ? TruncToInt32(p.divisionsX * p.zoomX / 100.0) : p.cellWidth;
    case 3: return p.isShapePicture != 0 ? TruncToInt32(p.divisionsY * p.zoomY / 100.0) : p.cellHeight;
    case 4: return p.pattern;
    case 5: return InterpolateInt(p.opacity, p.startOpacity, left, dur);
    case 6: return InterpolateInt(p.angle, p.startAngle, left, dur);
    case 7: {
      const double zx = now(p.zoomX, p.startZoomX);
      // A single zoom value: the X zoom unless it is exactly 100, in which case the Y zoom. So X
      // 100 with Y 150 gives 150.
      return zx == 100.0 ? TruncToInt32(now(p.zoomY, p.startZoomY)) : TruncToInt32(zx);
    }
    case 8: return MouseOver(p) ? 1 : 0;
    case 9:
      if (p.erased != 0) return 0;
      // A fading-out picture counts as shown only while its move still has frames left.
      if (p.fadingOut != 0) return p.moveFramesLeft > 0 ? 1 : 0;
      return 1;
    case 10: {
      if (p.isStringPicture == 0) return -1;
      const TextBlock& t = p.textBlock;
      // The truncated shown count plus the code bytes, less this frame's step of gFrameSpeed ×
      // speed / 30, plus one, is compared with the text's byte size.
      const double revealed =
          static_cast<double>(TruncToInt32(t.shownCount) + t.codeBytes) - gFrameSpeed * t.speed / 30.0 + 1.0;
      return revealed >= static_cast<double>(t.text.size()) ? 1 : 0;
    }
    case 11: return TruncToInt32(now(p.zoomX, p.startZoomX));
    case 12: return TruncToInt32(now(p.zoomY, p.startZoomY));
    case 13:
    case 14:
    case 15:
    case 16:
    case 17:
    case 18:
    case 19:
    case 20:
      if (p.cornerMode == 0) return -1;
      // Kinds 13 to 20 alternate x and y over corners 0 to 3: 13 is corner 0's x, 14 its y, and so
      // on up to 20, corner 3's y.
      return corner((kind - 13) % 2 == 1, static_cast<size_t>((kind - 13) / 2));
    case 21:
    case 22: {
      const int32_t length = MovieLength(p.image);
      if (kind == 22) return length;
      const int32_t position = PlatformTellMovie(p.image);
      if (p.moviePlaying != 0 || length <= 0) return position;
      // A stopped movie within 24 of its end reports the full length. With length 10010 and
      // position 9990 the gap is 20, so the result is 10010. The subtraction is done in 64 bits.
      return int64_t{length} - position <= MovieEndSnapMs ? length : position;
    }
    default: return -1;
  }
}
