// Shapes: boxes, lines, ovals and triangles in a colour code, through the
// current blend mode, brightness and mask. A line's end points are pixel
// centres; it covers the pixels whose centres lie in the band of its
// thickness, the far end excluded.
#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "platform/render/graphics.h"
#include "platform/render/renderer.h"

namespace {

// The band is the segment pushed half the thickness out along its unit normal on each side.
// Example: (0, 0)-(10, 0) with thickness 2 gives corners at y = 1 and y = -1. A zero length, a
// non-positive thickness or a NaN draws nothing.
void FillBand(uint32_t color, double ax, double ay, double bx, double by, double thickness) {
  double dx = bx - ax, dy = by - ay;
  double len = std::hypot(dx, dy);
  if (!(len > 0) || !(thickness > 0)) return;
  double nx = -dy / len * thickness / 2, ny = dx / len * thickness / 2;
  double px[4] = {ax + nx, bx + nx, bx - nx, ax - nx};
  double py[4] = {ay + ny, by + ny, by - ny, ay - ny};
  FillPolygon(color, px, py, 4);
}

// Four segments per pixel of the larger radius, clamped to 16..720. Example: radius 2 gives 16,
// radius 100 gives 400, and radius 1000 gives 720.
int32_t OvalSegments(int32_t rx, int32_t ry) { return std::clamp(4 * std::max(rx, ry), 16, 720); }

}  // namespace

// Corners are put in order, and x2, y2 are exclusive, as FillRect(x1, y1, x2, y2) is used for the
// filled box. A zero-width or zero-height box draws nothing and returns 0.
int32_t PlatformDrawBox(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t color, int32_t fill) {
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  if (x1 == x2 || y1 == y2) return 0;
  if (fill) {
    FillRect(color, x1, y1, x2, y2);
    return 0;
  }
  // One-pixel frame; each pixel drawn once so translucent frames stay even.
  FillRect(color, x1, y1, x2, y1 + 1);
  // The bottom row is drawn only when the box is taller than one row, and the sides only over the
  // rows between. Example: a box 3 x 1 is just its top row, and a box 3 x 2 is two rows with no
  // sides.
  if (y2 - 1 > y1) FillRect(color, x1, y2 - 1, x2, y2);
  if (y2 - 1 > y1 + 1) {
    FillRect(color, x1, y1 + 1, x1 + 1, y2 - 1);
    if (x2 - 1 > x1) FillRect(color, x2 - 1, y1 + 1, x2, y2 - 1);
  }
  return 0;
}

int32_t PlatformDrawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t color, int32_t thickness) {
  if (thickness < 1) thickness = 1;
  if (x1 == x2 && y1 == y2) return 0;
  // Axis-parallel lines cover whole pixels: a box one thickness wide.
  if (y1 == y2) {
    // The extra pixel of an even thickness goes on the far side. Thickness 3 covers rows y1 - 1 to
    // y1 + 1, and thickness 4 covers rows y1 - 1 to y1 + 2.
    int32_t top = y1 - (thickness - 1) / 2;
    // The larger end is the exclusive bound, so (5, y)-(2, y) and (2, y)-(5, y) both cover columns
    // 2 to 4.
    FillRect(color, std::min(x1, x2), top, std::max(x1, x2), top + thickness);
    return 0;
  }
  if (x1 == x2) {
    int32_t left = x1 - (thickness - 1) / 2;
    FillRect(color, left, std::min(y1, y2), left + thickness, std::max(y1, y2));
    return 0;
  }
  // Adding 0.5 moves the integer end points to pixel centres, in keeping with the pixel-centre
  // rule for lines.
  FillBand(color, x1 + 0.5, y1 + 0.5, x2 + 0.5, y2 + 0.5, thickness);
  return 0;
}

int32_t PlatformDrawOval(int32_t x, int32_t y, int32_t radiusX, int32_t radiusY, uint32_t color, int32_t fill,
                         int32_t lineThickness) {
  if (radiusX <= 0 || radiusY <= 0) return 0;
  // A radius over 100000 returns -1, which bounds the coordinates.
  if (radiusX > 100000 || radiusY > 100000) return -1;
  const int32_t n = OvalSegments(radiusX, radiusY);
  std::vector<double> ox(n), oy(n);
  for (int32_t i = 0; i < n; ++i) {
    double t = 2 * std::numbers::pi * i / n;
    ox[i] = x + radiusX * std::cos(t);
    oy[i] = y + radiusY * std::sin(t);
  }
  if (fill) {
    FillPolygon(color, ox.data(), oy.data(), n);
    return 0;
  }
  const double t = std::max(1, lineThickness);
  // The inner ellipse shrinks by the thickness on each axis, floored at 0. A thickness of at least
  // the radius turns each ring quad into a wedge reaching the centre.
  const double ix = std::max(0.0, radiusX - t), iy = std::max(0.0, radiusY - t);
  for (int32_t i = 0; i < n; ++i) {
    int32_t j = (i + 1) % n;
    double a = 2 * std::numbers::pi * i / n, b = 2 * std::numbers::pi * j / n;
    double px[4] = {ox[i], ox[j], x + ix * std::cos(b), x + ix * std::cos(a)};
    double py[4] = {oy[i], oy[j], y + iy * std::sin(b), y + iy * std::sin(a)};
    FillPolygon(color, px, py, 4);
  }
  return 0;
}

int32_t PlatformDrawTriangle(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3, int32_t y3, uint32_t color,
                             int32_t fill) {
  if (fill) {
    double px[3] = {double(x1), double(x2), double(x3)};
    double py[3] = {double(y1), double(y2), double(y3)};
    FillPolygon(color, px, py, 3);
    return 0;
  }
  // The outline ignores any thickness and uses three one-pixel lines.
  PlatformDrawLine(x1, y1, x2, y2, color, 1);
  PlatformDrawLine(x2, y2, x3, y3, color, 1);
  PlatformDrawLine(x3, y3, x1, y1, color, 1);
  return 0;
}
