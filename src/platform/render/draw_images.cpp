// Image drawing operations: whole, part, stretched, rotated, quad and tiled.
#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/render/graphics.h"
#include "platform/render/renderer.h"

namespace {

// Resolves a handle to its view by pointing into the image record rather than copying it; nullptr
// for an unknown handle or for a record whose view is not valid, and every draw call turns that
// into -1 or no drawing.
const SurfaceView* ImageView(int32_t image) {
  ImageRecord* record = FindImage(image);
  if (!record || !record->view.Valid()) return nullptr;
  return &record->view;
}

// The view PlatformDeriveImage would give the part, in `out`; nullptr where
// it would fail (or give an image ImageView refuses).
const SurfaceView* PartView(const PlatformImagePart& part, SurfaceView& out) {
  // The bounds check widens to 64 bits so that x + width cannot overflow int32. Example: a parent
  // 100 wide with part x 90 and width 20 gives 110 > 100, so nullptr. The parent's own x, y are
  // added because the parent may itself be a view into a larger store. The result points at the
  // caller's `out`, which must outlive the draw; each caller declares it just before the call.
  const ImageRecord* parent = FindImage(part.image);
  if (!parent || part.width <= 0 || part.height <= 0 || part.x < 0 || part.y < 0) return nullptr;
  const SurfaceView& p = parent->view;
  if (int64_t{part.x} + part.width > p.width || int64_t{part.y} + part.height > p.height) return nullptr;
  out.store = p.store;
  out.x = p.x + part.x;
  out.y = p.y + part.y;
  out.width = part.width;
  out.height = part.height;
  return out.Valid() ? &out : nullptr;
}

// Stretch (x1, y1)-(x2, y2) as an affine map of the whole view.
AffineMap StretchMap(const SurfaceView& v, double x1, double y1, double x2, double y2) {
  // Source (0, 0) lands on (x1, y1) and source (width, height) on (x2, y2). Example: a view 32
  // wide drawn from x1 10 to x2 74 gives ux 2; from 74 to 10 it gives ux -2, which mirrors the
  // image.
  AffineMap m;
  m.ox = x1;
  m.oy = y1;
  m.ux = (x2 - x1) / v.width;
  m.uy = 0;
  m.vx = 0;
  m.vy = (y2 - y1) / v.height;
  return m;
}

// Scaled by (sx, sy), mirrored as asked, turned by `angle` about the image
// point (cx, cy) of the shown (mirrored) image, which lands on (x, y):
// dest = (x, y) + R * S * (q - c), q the point in the shown image.
AffineMap RotateMap(const SurfaceView& v, double x, double y, double cx, double cy, double sx, double sy, double angle,
                    bool reverseX, bool reverseY) {
  // (ux, uy) is where one source step along x goes and (vx, vy) one step along y: the rotation's
  // columns times the scale, negated for a mirrored axis. Example: angle 0, no mirroring, scale 1,
  // centre (16, 16) and (x, y) = (100, 100) give ox = oy = 84, so source (16, 16) lands on (100,
  // 100).
  const double c = std::cos(angle), s = std::sin(angle);
  const double fx = reverseX ? -1.0 : 1.0, fy = reverseY ? -1.0 : 1.0;
  AffineMap m;
  m.ux = c * sx * fx;
  m.uy = s * sx * fx;
  m.vx = -s * sy * fy;
  m.vy = c * sy * fy;
  // Source (0, 0) is the shown point q0.
  const double qx = (reverseX ? v.width : 0) - cx, qy = (reverseY ? v.height : 0) - cy;
  // The origin is (x, y) plus the turned and scaled offset of q0 from the centre. Mirroring enters
  // only through q0, because source x = 0 is shown at v.width when reverseX is set.
  m.ox = x + c * sx * qx - s * sy * qy;
  m.oy = y + s * sx * qx + c * sy * qy;
  return m;
}

// Whether a turned draw certainly covers no pixel of the current target, so
// that it can be left out before its map is worked out. Turning keeps
// distances, so every corner of the view lies within the distance of the
// scaled corner farthest from the turning point (cx, cy) of (x, y), whatever
// the angle and the mirroring. Anything not finite or far beyond any screen
// is drawn as ever.
bool TurnedDrawMissesTarget(const SurfaceView& v, double x, double y, double cx, double cy, double sx, double sy) {
  // With no known target size it answers false, so the draw goes ahead. Example: a 64 x 64 view,
  // centre (32, 32) and scale 1 give across = down = 32 and reach about 45.25, so x = -50 gives
  // -4.75, which is below -2, and the draw is skipped. Squaring removes the sign of a negative
  // scale. A NaN makes the finite test fail, so the answer is false.
  int32_t width = 0, height = 0;
  if (!CurrentTargetSize(&width, &height)) return false;
  const double across = sx * std::max(std::fabs(cx), std::fabs(v.width - cx));
  const double down = sy * std::max(std::fabs(cy), std::fabs(v.height - cy));
  const double reach = std::sqrt(across * across + down * down);
  constexpr double kFar = 1e9, kMargin = 2.0;
  if (!(reach < kFar && std::fabs(x) < kFar && std::fabs(y) < kFar)) return false;
  return x + reach < -kMargin || y + reach < -kMargin || x - reach > width + kMargin || y - reach > height + kMargin;
}

}  // namespace

// Draws the whole view at the integer position, unmirrored, through the direct (unfiltered) path.
int32_t PlatformDrawImage(int32_t x, int32_t y, int32_t image, int32_t transparent) {
  const SurfaceView* v = ImageView(image);
  if (!v) return -1;
  DrawImageDirect(*v, x, y, 0, 0, v->width, v->height, transparent != 0, false);
  return 0;
}

// The memo is direct-mapped: a handle uses slot handle mod 1024, and a new handle in that slot
// evicts the old one. The memo lives only for one call, so a view found here is not kept across
// calls. Draws go to DrawImagesDirect in chunks of at most 512, kept in a stack array. An entry
// with a dead handle goes through with a null view.
void PlatformDrawImages(const PlatformImageDraw* draws, size_t count, int32_t transparent) {
  // Handles resolved once per batch: runs of tiles name few images many times.
  constexpr size_t kMemo = 1024;
  struct Memo {
    int32_t handle = 0;
    const SurfaceView* view = nullptr;
  };
  Memo memo[kMemo];
  constexpr size_t kChunk = 512;
  DirectDraw chunk[kChunk];
  for (size_t done = 0; done < count;) {
    const size_t n = std::min(kChunk, count - done);
    for (size_t i = 0; i < n; ++i) {
      const PlatformImageDraw& d = draws[done + i];
      // The cast to uint32_t keeps the slot index non-negative for negative handles such as -1.
      Memo& m = memo[static_cast<uint32_t>(d.image) % kMemo];
      // Empty slots hold handle 0 and a null view. The `m.handle == 0` test forces a lookup there,
      // so an empty slot is never taken as a cached result.
      if (m.handle != d.image || m.handle == 0) {
        m.handle = d.image;
        m.view = ImageView(d.image);
      }
      chunk[i] = DirectDraw{m.view, d.x, d.y};
    }
    DrawImagesDirect(chunk, static_cast<int32_t>(n), transparent != 0);
    done += n;
  }
}

// Only a non-positive size is refused here. The source position goes to DrawImageDirect as given,
// with reverseX as the mirroring flag.
int32_t PlatformDrawImagePart(int32_t x, int32_t y, int32_t srcX, int32_t srcY, int32_t width, int32_t height,
                              int32_t image, int32_t transparent, int32_t reverseX) {
  const SurfaceView* v = ImageView(image);
  if (!v || width <= 0 || height <= 0) return -1;
  DrawImageDirect(*v, x, y, srcX, srcY, width, height, transparent != 0, reverseX != 0);
  return 0;
}

namespace {

// An exact-size target takes the direct, unfiltered path. Example: a 32 x 16 image into (10,
// 10)-(42, 26) is a plain copy. Into (42, 10)-(10, 26) the width is -32, so it goes through
// StretchMap with ux -1 and draws mirrored. A zero width or height draws nothing but still returns
// 0.
int32_t DrawStretched(int32_t x1, int32_t y1, int32_t x2, int32_t y2, const SurfaceView* v, int32_t transparent) {
  if (!v) return -1;
  if (x2 - x1 == v->width && y2 - y1 == v->height) {
    DrawImageDirect(*v, x1, y1, 0, 0, v->width, v->height, transparent != 0, false);
    return 0;
  }
  if (x1 == x2 || y1 == y2) return 0;
  DrawTexturedImage(*v, StretchMap(*v, x1, y1, x2, y2), transparent != 0);
  return 0;
}

// The cull runs before the map is built, so a draw lying wholly off the target skips the
// trigonometry as well as the drawing.
int32_t DrawRotatedFast(float x, float y, float centreX, float centreY, float scaleX, float scaleY, float angle,
                        const SurfaceView* v, int32_t transparent, int32_t reverseX, int32_t reverseY) {
  if (!v) return -1;
  if (TurnedDrawMissesTarget(*v, x, y, centreX, centreY, scaleX, scaleY)) return 0;
  DrawTexturedImage(*v, RotateMap(*v, x, y, centreX, centreY, scaleX, scaleY, angle, reverseX, reverseY),
                    transparent != 0);
  return 0;
}

// Both the cull and the map turn about the view's own centre. Example: a 64 x 32 view turns about
// (32, 16), with one scale for both axes.
int32_t DrawRotatedF(float x, float y, double scale, double angle, const SurfaceView* v, int32_t transparent,
                     int32_t reverseX, int32_t reverseY) {
  if (!v) return -1;
  if (TurnedDrawMissesTarget(*v, x, y, v->width / 2.0, v->height / 2.0, scale, scale)) return 0;
  DrawTexturedImage(*v, RotateMap(*v, x, y, v->width / 2.0, v->height / 2.0, scale, scale, angle, reverseX, reverseY),
                    transparent != 0);
  return 0;
}

}  // namespace

int32_t PlatformDrawImageStretched(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t image, int32_t transparent) {
  return DrawStretched(x1, y1, x2, y2, ImageView(image), transparent);
}

int32_t PlatformDrawImageStretched(int32_t x1, int32_t y1, int32_t x2, int32_t y2, const PlatformImagePart& part,
                                   int32_t transparent) {
  // `view` is storage for PartView's result. It stays alive until DrawStretched returns, because
  // both are used within one statement.
  SurfaceView view;
  return DrawStretched(x1, y1, x2, y2, PartView(part, view), transparent);
}

// Unlike the integer form, there is no exact-size shortcut here: every draw goes through the
// textured path, and so through the draw filter.
int32_t PlatformDrawImageStretchedF(float x1, float y1, float x2, float y2, int32_t image, int32_t transparent) {
  const SurfaceView* v = ImageView(image);
  if (!v) return -1;
  if (x1 == x2 || y1 == y2) return 0;
  DrawTexturedImage(*v, StretchMap(*v, x1, y1, x2, y2), transparent != 0);
  return 0;
}

int32_t PlatformDrawImageRotated(int32_t x, int32_t y, int32_t centreX, int32_t centreY, double scaleX, double scaleY,
                                 double angle, int32_t image, int32_t transparent, int32_t reverseX, int32_t reverseY) {
  const SurfaceView* v = ImageView(image);
  if (!v) return -1;
  // The integer centre and position widen to double before the cull and the map, so this takes the
  // same route as the float forms.
  if (TurnedDrawMissesTarget(*v, x, y, centreX, centreY, scaleX, scaleY)) return 0;
  DrawTexturedImage(*v, RotateMap(*v, x, y, centreX, centreY, scaleX, scaleY, angle, reverseX, reverseY),
                    transparent != 0);
  return 0;
}

int32_t PlatformDrawImageRotatedFast(float x, float y, float centreX, float centreY, float scaleX, float scaleY,
                                     float angle, int32_t image, int32_t transparent, int32_t reverseX,
                                     int32_t reverseY) {
  return DrawRotatedFast(x, y, centreX, centreY, scaleX, scaleY, angle, ImageView(image), transparent, reverseX,
                         reverseY);
}

int32_t PlatformDrawImageRotatedFast(float x, float y, float centreX, float centreY, float scaleX, float scaleY,
                                     float angle, const PlatformImagePart& part, int32_t transparent, int32_t reverseX,
                                     int32_t reverseY) {
  SurfaceView view;
  return DrawRotatedFast(x, y, centreX, centreY, scaleX, scaleY, angle, PartView(part, view), transparent, reverseX,
                         reverseY);
}

int32_t PlatformDrawImageRotatedF(float x, float y, double scale, double angle, int32_t image, int32_t transparent,
                                  int32_t reverseX, int32_t reverseY) {
  return DrawRotatedF(x, y, scale, angle, ImageView(image), transparent, reverseX, reverseY);
}

int32_t PlatformDrawImageRotatedF(float x, float y, double scale, double angle, const PlatformImagePart& part,
                                  int32_t transparent, int32_t reverseX, int32_t reverseY) {
  SurfaceView view;
  return DrawRotatedF(x, y, scale, angle, PartView(part, view), transparent, reverseX, reverseY);
}

bool PlatformRotatedFastMissesTarget(float x, float y, float centreX, float centreY, float scaleX, float scaleY,
                                     int32_t image) {
  // A dead handle counts as a miss, which matches the draw call: it draws nothing for that handle
  // either.
  const SurfaceView* v = ImageView(image);
  return !v || TurnedDrawMissesTarget(*v, x, y, centreX, centreY, scaleX, scaleY);
}

bool PlatformRotatedFastMissesTarget(float x, float y, float centreX, float centreY, float scaleX, float scaleY,
                                     const PlatformImagePart& part) {
  SurfaceView view;
  const SurfaceView* v = PartView(part, view);
  return !v || TurnedDrawMissesTarget(*v, x, y, centreX, centreY, scaleX, scaleY);
}

bool PlatformRotatedFMissesTarget(float x, float y, double scale, int32_t image) {
  const SurfaceView* v = ImageView(image);
  return !v || TurnedDrawMissesTarget(*v, x, y, v->width / 2.0, v->height / 2.0, scale, scale);
}

bool PlatformRotatedFMissesTarget(float x, float y, double scale, const PlatformImagePart& part) {
  SurfaceView view;
  const SurfaceView* v = PartView(part, view);
  return !v || TurnedDrawMissesTarget(*v, x, y, v->width / 2.0, v->height / 2.0, scale, scale);
}

namespace {

// A turned draw's arguments with the current target and settings.
PlatformRotatedDraw Held(double x, double y, double centreX, double centreY, double scaleX, double scaleY, double angle,
                         bool imageCentre, int32_t image, int32_t transparent, int32_t reverseX, int32_t reverseY) {
  // Copies the blend, brightness, filter, mask flag and target as they are now, so that
  // PlatformDrawImagesRotated can replay them later whatever the renderer's settings are then. The
  // image is held by handle, and its view is looked up only at draw time.
  const auto& r = Renderer();
  PlatformRotatedDraw d;
  d.x = x;
  d.y = y;
  d.centreX = centreX;
  d.centreY = centreY;
  d.scaleX = scaleX;
  d.scaleY = scaleY;
  d.angle = angle;
  d.imageCentre = imageCentre;
  d.image = image;
  d.transparent = transparent;
  d.reverseX = reverseX;
  d.reverseY = reverseY;
  d.target = r.target;
  d.blendMode = r.blendMode;
  d.blendParam = r.blendParam;
  d.brightR = r.brightR;
  d.brightG = r.brightG;
  d.brightB = r.brightB;
  d.filter = r.filter;
  d.maskEnabled = r.maskEnabled ? 1 : 0;
  return d;
}

}  // namespace

PlatformRotatedDraw PlatformHoldImageRotatedFast(float x, float y, float centreX, float centreY, float scaleX,
                                                 float scaleY, float angle, int32_t image, int32_t transparent,
                                                 int32_t reverseX, int32_t reverseY) {
  return Held(x, y, centreX, centreY, scaleX, scaleY, angle, false, image, transparent, reverseX, reverseY);
}

PlatformRotatedDraw PlatformHoldImageRotatedF(float x, float y, double scale, double angle, int32_t image,
                                              int32_t transparent, int32_t reverseX, int32_t reverseY) {
  // The centre is left at 0, 0 and imageCentre is set, so the centre is taken from the image's
  // size when the draw is finally made.
  return Held(x, y, 0, 0, scale, scale, angle, true, image, transparent, reverseX, reverseY);
}

void PlatformDrawImagesRotated(const PlatformRotatedDraw* draws, size_t count) {
  // The renderer's target is switched to each run's target while that run is handled, because
  // TurnedDrawMissesTarget reads the current target's size. The caller's target is put back at the
  // end. Targets A, B, A form three runs, so the order of draws is kept.
  auto& r = Renderer();
  const int32_t keepTarget = r.target;
  std::vector<TexturedDraw> run;
  // Runs of draws on one target go together.
  for (size_t i = 0; i < count;) {
    const int32_t target = draws[i].target;
    r.target = target;
    run.clear();
    for (; i < count && draws[i].target == target; ++i) {
      const PlatformRotatedDraw& d = draws[i];
      const SurfaceView* v = ImageView(d.image);
      if (!v) continue;
      const double cx = d.imageCentre ? v->width / 2.0 : d.centreX, cy = d.imageCentre ? v->height / 2.0 : d.centreY;
      if (TurnedDrawMissesTarget(*v, d.x, d.y, cx, cy, d.scaleX, d.scaleY)) continue;
      TexturedDraw t;
      // Each draw carries its own held state in t.state, so a run mixes blend settings freely and
      // the renderer's current blend and brightness are not used.
      t.source = *v;
      t.map = RotateMap(*v, d.x, d.y, cx, cy, d.scaleX, d.scaleY, d.angle, d.reverseX, d.reverseY);
      t.transparent = d.transparent != 0;
      t.state.blendMode = d.blendMode;
      t.state.blendParam = d.blendParam;
      t.state.brightR = d.brightR;
      t.state.brightG = d.brightG;
      t.state.brightB = d.brightB;
      t.state.filter = d.filter;
      t.state.maskEnabled = d.maskEnabled != 0;
      run.push_back(std::move(t));
    }
    DrawTexturedImages(run.data(), static_cast<int32_t>(run.size()));
  }
  r.target = keepTarget;
}

namespace {

// Each half is mapped affinely, so only its three corners are placed exactly. For a quad that is
// not a parallelogram, the texture bends along the diagonal from top-left to bottom-right.
int32_t DrawQuad(float x0, float y0, float x1, float y1, float x2, float y2, float x3, float y3, const SurfaceView* v,
                 int32_t transparent) {
  if (!v) return -1;
  const double w = v->width, h = v->height;
  // Triangle top-left, top-right, bottom-right: source (0,0), (w,0), (w,h).
  {
    AffineMap m;
    m.ox = x0;
    m.oy = y0;
    // u runs along the top edge from x0 to x1, and v down the right edge from x1 to x2. Source (w,
    // h) therefore reaches x0 + (x1 - x0) + (x2 - x1) = x2.
    m.ux = (x1 - x0) / w;
    m.uy = (y1 - y0) / w;
    m.vx = (x2 - x1) / h;
    m.vy = (y2 - y1) / h;
    double px[3] = {x0, x1, x2}, py[3] = {y0, y1, y2};
    DrawTexturedPolygon(*v, m, px, py, 3, transparent != 0);
  }
  // Triangle top-left, bottom-right, bottom-left: source (0,0), (w,h), (0,h).
  {
    AffineMap m;
    m.ox = x0;
    m.oy = y0;
    // u runs along the bottom edge from x3 to x2, and v down the left edge from x0 to x3. Source
    // (0, h) lands on x3, and (w, h) on x3 + (x2 - x3) = x2.
    m.ux = (x2 - x3) / w;
    m.uy = (y2 - y3) / w;
    m.vx = (x3 - x0) / h;
    m.vy = (y3 - y0) / h;
    double px[3] = {x0, x2, x3}, py[3] = {y0, y2, y3};
    DrawTexturedPolygon(*v, m, px, py, 3, transparent != 0);
  }
  return 0;
}

}  // namespace

int32_t PlatformDrawImageQuadF(float x0, float y0, float x1, float y1, float x2, float y2, float x3, float y3,
                               int32_t image, int32_t transparent) {
  return DrawQuad(x0, y0, x1, y1, x2, y2, x3, y3, ImageView(image), transparent);
}

int32_t PlatformDrawImageQuadF(float x0, float y0, float x1, float y1, float x2, float y2, float x3, float y3,
                               const PlatformImagePart& part, int32_t transparent) {
  SurfaceView view;
  return DrawQuad(x0, y0, x1, y1, x2, y2, x3, y3, PartView(part, view), transparent);
}

int32_t PlatformDrawImageTiled(float x1, float y1, float x2, float y2, float originX, float originY, double scale,
                               double angle, int32_t image, int32_t transparent) {
  const SurfaceView* v = ImageView(image);
  // A scale that is not positive and finite returns -1. This also catches NaN, because `!(scale >
  // 0)` holds for it.
  if (!v || !(scale > 0) || !std::isfinite(scale)) return -1;
  // The rectangle is put in order, so reversed corners do not mirror the tiles as they do in a
  // stretched draw.
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  if (x1 == x2 || y1 == y2) return 0;
  // Tiles cover the rectangle's bounding circle in the turned frame; each
  // tile is drawn clipped to the rectangle.
  const double cx = (x1 + x2) / 2.0, cy = (y1 + y2) / 2.0;
  const double c = std::cos(angle), s = std::sin(angle);
  const double tw = v->width * scale, th = v->height * scale;
  // Example: the rectangle (0, 0)-(100, 50) has centre (50, 25) and radius hypot(100, 50) / 2,
  // about 55.9. Every turned tile that can touch the rectangle lies within that circle.
  const double radius = std::hypot(x2 - x1, y2 - y1) / 2.0;
  // Tile grid in the turned frame, anchored so that the rectangle's top-left
  // corner shows the image point (originX, originY) when unturned.
  const double ax = (x1 - cx) - originX * scale, ay = (y1 - cy) - originY * scale;
  // The index range covers -radius..radius measured from the anchor, with one extra tile on each
  // side so that floor and ceil rounding leave no gap.
  const int64_t i0 = static_cast<int64_t>(std::floor((-radius - ax) / tw)) - 1;
  const int64_t i1 = static_cast<int64_t>(std::ceil((radius - ax) / tw)) + 1;
  const int64_t j0 = static_cast<int64_t>(std::floor((-radius - ay) / th)) - 1;
  const int64_t j1 = static_cast<int64_t>(std::ceil((radius - ay) / th)) + 1;
  // More than a million grid cells returns -1 before anything is drawn, for example a tiny scale
  // over a large rectangle.
  if ((i1 - i0) * (j1 - j0) > 1'000'000) return -1;
  // Intersect each tile with the rectangle: draw the tile's parallelogram
  // clipped by scanning the rectangle with the tile's map.
  for (int64_t j = j0; j < j1; ++j) {
    for (int64_t i = i0; i < i1; ++i) {
      double lx = ax + i * tw, ly = ay + j * th;  // tile corner, turned frame
      AffineMap m;
      m.ux = c * scale;
      m.uy = s * scale;
      m.vx = -s * scale;
      m.vy = c * scale;
      // The tile's corner (lx, ly), relative to the centre, is turned by the angle and moved back
      // by the centre. The tile's source (0, 0) lands there.
      m.ox = cx + c * lx - s * ly;
      m.oy = cy + s * lx + c * ly;
      // Clip the tile's parallelogram against the rectangle (Sutherland-Hodgman).
      double px[16], py[16];
      int32_t n = 4;
      px[0] = m.ox;
      py[0] = m.oy;
      px[1] = m.ox + m.ux * v->width;
      py[1] = m.oy + m.uy * v->width;
      px[2] = px[1] + m.vx * v->height;
      py[2] = py[1] + m.vy * v->height;
      px[3] = m.ox + m.vx * v->height;
      py[3] = m.oy + m.vy * v->height;
      const double bounds[4] = {x1, y1, x2, y2};
      // Sides 0 to 3 test x >= x1, y >= y1, x <= x2 and y <= y2, so bounds[side] is the matching
      // edge. The loop stops early once the polygon is empty.
      for (int side = 0; side < 4 && n > 0; ++side) {
        double qx[16], qy[16];
        int32_t k = 0;
        auto inside = [&](double X, double Y) {
          switch (side) {
            case 0: return X >= bounds[0];
            case 1: return Y >= bounds[1];
            case 2: return X <= bounds[2];
            default: return Y <= bounds[3];
          }
        };
        // For each edge a -> b, a is kept if it is inside, and the crossing point is added if the
        // edge leaves or enters the half-plane.
        for (int32_t a = 0; a < n; ++a) {
          int32_t b = (a + 1) % n;
          bool ia = inside(px[a], py[a]), ib = inside(px[b], py[b]);
          if (ia && k < 16) {
            qx[k] = px[a];
            qy[k++] = py[a];
          }
          if (ia != ib && k < 16) {
            // Sides 0 and 2 test only x, so ia != ib means px[a] != px[b], and likewise y for
            // sides 1 and 3. The division therefore never divides by zero.
            double t;
            if (side == 0 || side == 2)
              t = (bounds[side] - px[a]) / (px[b] - px[a]);
            else
              t = (bounds[side] - py[a]) / (py[b] - py[a]);
            qx[k] = px[a] + (px[b] - px[a]) * t;
            qy[k++] = py[a] + (py[b] - py[a]) * t;
          }
        }
        n = k;
        for (int32_t a = 0; a < n; ++a) {
          px[a] = qx[a];
          py[a] = qy[a];
        }
      }
      // Fewer than three vertices means the tile misses the rectangle or touches it only along a
      // line or at a point.
      if (n >= 3) DrawTexturedPolygon(*v, m, px, py, n, transparent != 0);
    }
  }
  return 0;
}
