// The rasteriser: convex polygons scanned row by row at pixel centres, the
// source sampled through the inverse of an affine map (nearest or bilinear),
// and every pixel combined by BlendPixel.
#include <algorithm>
#include <cmath>
#include <type_traits>
#include <vector>

#include "platform/render/band_pool.h"
#include "platform/render/blend.h"
#include "platform/render/render_paths.h"
#include "platform/render/renderer.h"
#include "platform/render/sampling.h"

namespace {

struct Target {
  SurfaceView view;
  bool backBuffer = false;
  const uint8_t* mask = nullptr;  // back-buffer mask, when enabled
  int32_t maskWidth = 0, maskHeight = 0;
  // The rows of the view drawn on (a band of a batch); others are left alone.
  int32_t rowBegin = 0, rowEnd = INT32_MAX;
};

Target CurrentTarget(bool maskEnabled) {
  Target t;
  t.view = CurrentTargetView(&t.backBuffer).Clipped();
  auto& r = Renderer();
  if (t.backBuffer && maskEnabled && !r.mask.empty()) {
    t.mask = r.mask.data();
    t.maskWidth = r.maskWidth;
    t.maskHeight = r.maskHeight;
  }
  return t;
}

Target CurrentTarget() { return CurrentTarget(Renderer().maskEnabled); }

BlendSetup MakeSetup(bool transparent, const Target& t, const TexturedDrawState& state) {
  BlendSetup s;
  s.mode = NormaliseBlendMode(state.blendMode);
  s.param = static_cast<uint32_t>(std::clamp(state.blendParam, 0, 255));
  s.br = static_cast<uint32_t>(std::clamp(state.brightR, 0, 255));
  s.bg = static_cast<uint32_t>(std::clamp(state.brightG, 0, 255));
  s.bb = static_cast<uint32_t>(std::clamp(state.brightB, 0, 255));
  s.brightness = s.br != 255 || s.bg != 255 || s.bb != 255;
  s.transparent = transparent;
  s.targetAlpha = t.view.store && t.view.store->hasAlpha;
  return s;
}

BlendSetup MakeSetup(bool transparent, const Target& t) { return MakeSetup(transparent, t, CurrentDrawState()); }

// Mask byte for target pixel (x, y) of the view; 255 outside the mask.
inline uint32_t MaskAt(const Target& t, int32_t x, int32_t y) {
  if (!t.mask) return 255;
  int32_t mx = t.view.x + x, my = t.view.y + y;
  if (mx < 0 || my < 0 || mx >= t.maskWidth || my >= t.maskHeight) return 0;
  return t.mask[static_cast<size_t>(my) * t.maskWidth + mx];
}

// One edge of a convex polygon, prepared for finding where rows cross it:
// the pixel centre (x, yc) lies inside the edge's half-plane when
// a * x + b(yc) >= 0, with b(yc) = orient * (ex * (yc - y0) + ey * x0).
struct PolygonEdge {
  double a, ex, ey, x0, y0, orient;
  int32_t kind;   // 1: bounds the row on the left, -1: on the right, 0: parallel to the rows
  bool openSide;  // for a parallel edge: whether b == 0 still counts as outside
  double B(double yc) const { return orient * (ex * (yc - y0) + ey * x0); }
};

void PrepareEdges(const double* px, const double* py, int32_t n, double orient, PolygonEdge* edges) {
  for (int32_t i = 0; i < n; ++i) {
    const int32_t j = i + 1 == n ? 0 : i + 1;
    PolygonEdge& e = edges[i];
    e.ex = px[j] - px[i];
    e.ey = py[j] - py[i];
    e.a = -e.ey * orient;
    e.x0 = px[i];
    e.y0 = py[i];
    e.orient = orient;
    e.kind = e.a > 0 ? 1 : e.a < 0 ? -1 : 0;
    e.openSide = e.ex * orient < 0;
  }
}

// ceil(x) for 0 <= x < 2^31, without a branch on the value.
inline int32_t CeilSmall(double x) {
  const int32_t t = static_cast<int32_t>(x);
  return t + static_cast<int32_t>(static_cast<double>(t) < x);
}

double SignedArea(const double* px, const double* py, int32_t n) {
  double s = 0;
  for (int32_t i = 0; i < n; ++i) {
    int32_t j = (i + 1) % n;
    s += px[i] * py[j] - px[j] * py[i];
  }
  return s;
}

constexpr int32_t kScanBatch = 32;

// Calls fn(y, xBegin, xEnd) for each row of target pixels covered, or
// fn(rows, begins, ends, count) for each batch of such rows. A row covers
// the half-open range of pixel columns whose centres lie inside the polygon.
template <class Fn>
void ScanPolygon(const Target& t, const double* px, const double* py, int32_t n, Fn&& fn) {
  double area = SignedArea(px, py, n);
  if (!(std::fabs(area) > 1e-12)) return;
  double orient = area > 0 ? 1.0 : -1.0;
  double minY = *std::min_element(py, py + n), maxY = *std::max_element(py, py + n);
  if (!std::isfinite(minY) || !std::isfinite(maxY)) return;
  int32_t y0 = static_cast<int32_t>(std::max(0.0, std::ceil(minY - 0.5)));
  int32_t y1 = static_cast<int32_t>(std::min<double>(t.view.height, std::ceil(maxY - 0.5)));
  y0 = std::max(y0, t.rowBegin);
  y1 = std::min(y1, t.rowEnd);
  constexpr int32_t kMaxCorners = 16;
  PolygonEdge edgeStore[kMaxCorners];
  std::vector<PolygonEdge> edgeHeap;
  PolygonEdge* edges = edgeStore;
  if (n > kMaxCorners) {
    edgeHeap.resize(static_cast<size_t>(n));
    edges = edgeHeap.data();
  }
  PrepareEdges(px, py, n, orient, edges);
  const double width = t.view.width;
  // Spans are worked out for a batch of rows before any is drawn, edge by
  // edge over the batch, so that the rows' divisions overlap instead of
  // waiting on each row's pixels. Each row meets the edges in their order,
  // as a row on its own would.
  constexpr int32_t kBatch = kScanBatch;
  int32_t rows[kBatch], begins[kBatch], ends[kBatch];
  double xl[kBatch], xr[kBatch];
  bool open[kBatch];
  for (int32_t y = y0; y < y1;) {
    const int32_t stop = std::min(y1, y + kBatch), count = stop - y;
    for (int32_t k = 0; k < count; ++k) {
      xl[k] = -1e300;
      xr[k] = 1e300;
      open[k] = true;
    }
    for (int32_t i = 0; i < n; ++i) {
      const PolygonEdge& e = edges[i];
      if (e.kind > 0) {
        for (int32_t k = 0; k < count; ++k) {
          const double v = -e.B(y + k + 0.5) / e.a;
          xl[k] = xl[k] < v ? v : xl[k];
        }
      } else if (e.kind < 0) {
        for (int32_t k = 0; k < count; ++k) {
          const double v = -e.B(y + k + 0.5) / e.a;
          xr[k] = v < xr[k] ? v : xr[k];
        }
      } else {
        for (int32_t k = 0; k < count; ++k) {
          const double b = e.B(y + k + 0.5);
          open[k] = open[k] && !(b < 0 || (b == 0 && e.openSide));
        }
      }
    }
    int32_t found = 0;
    for (int32_t k = 0; k < count; ++k) {
      if (!open[k] || !(xl[k] < xr[k])) continue;
      // ceil(max(0, x)) == max(0, ceil(x)) and likewise for the far edge,
      // so clamping first keeps the values small for CeilSmall.
      const int32_t bx = CeilSmall(std::clamp(xl[k] - 0.5, 0.0, width));
      const int32_t ex = CeilSmall(std::clamp(xr[k] - 0.5, 0.0, width));
      if (bx >= ex) continue;
      rows[found] = y + k;
      begins[found] = bx;
      ends[found++] = ex;
    }
    y = stop;
    if constexpr (std::is_invocable_v<Fn&, const int32_t*, const int32_t*, const int32_t*, int32_t>) {
      fn(static_cast<const int32_t*>(rows), static_cast<const int32_t*>(begins), static_cast<const int32_t*>(ends),
         found);
    } else {
      for (int32_t k = 0; k < found; ++k) fn(rows[k], begins[k], ends[k]);
    }
  }
}

bool Invert(const AffineMap& m, double inv[6]) {
  double det = m.ux * m.vy - m.vx * m.uy;
  if (!(std::fabs(det) > 1e-12) || !std::isfinite(det)) return false;
  // (x - ox, y - oy) = u * U + v * V
  inv[0] = m.vy / det;
  inv[1] = -m.vx / det;
  inv[3] = -m.uy / det;
  inv[4] = m.ux / det;
  inv[2] = -(inv[0] * m.ox + inv[1] * m.oy);
  inv[5] = -(inv[3] * m.ox + inv[4] * m.oy);
  return true;
}

bool gFastPaths = true;

// static_cast<int64_t>(FloorExact(x)), with the correction taken as a 0 or
// 1 in integer arithmetic so that no branch depends on the value.
inline int64_t FloorToInt64(double x) {
  if (!(std::fabs(x) < 4503599627370496.0)) return static_cast<int64_t>(std::floor(x));
  const int64_t t = static_cast<int64_t>(x);
  return t - static_cast<int64_t>(static_cast<double>(t) > x);
}

// Nearest sampling along a span in 32.32 fixed point: pixel k takes texel
// (clamp((uf + k du) >> 32), clamp((vf + k dv) >> 32)).
struct NearestSpan {
  int64_t uf, vf, du, dv;
  int32_t sw, sh;
  bool Inside(int32_t k) const {
    const int64_t u = uf + du * k, v = vf + dv * k;
    return u >= 0 && (u >> 32) < sw && v >= 0 && (v >> 32) < sh;
  }
  size_t Texel(const Raster& s, int32_t k) const {
    const int64_t u = uf + du * k, v = vf + dv * k;
    const int32_t su = static_cast<int32_t>(std::clamp<int64_t>(u >> 32, 0, sw - 1));
    const int32_t sv = static_cast<int32_t>(std::clamp<int64_t>(v >> 32, 0, sh - 1));
    return static_cast<size_t>(sv) * s.stride + static_cast<size_t>(su);
  }
};

}  // namespace

void SetRendererFastPaths(bool on) { gFastPaths = on; }

namespace {

// DrawTexturedPolygon on the given target (its rows from rowBegin to
// rowEnd) with the given set-up, filter and choice of paths.
void DrawTexturedPolygonOn(const Target& t, const BlendSetup& setup, bool bilinear, bool fastPaths,
                           const SurfaceView& sourceIn, const AffineMap& map, const double* px, const double* py,
                           int32_t corners, bool transparent) {
  SurfaceView source = sourceIn.Clipped();
  if (!source.Valid() || corners < 3) return;
  double inv[6];
  if (!Invert(map, inv)) return;
  const int32_t sw = source.width, sh = source.height;
  // The source is the same store as the target (drawing an image onto
  // itself): read from a copy so the result does not depend on the order.
  PixelStore copy;
  if (source.store == t.view.store) {
    copy = PixelStore(sw, sh, source.store->hasAlpha);
    for (int32_t y = 0; y < sh; ++y)
      for (int32_t x = 0; x < sw; ++x) copy.Row(y)[x] = source.At(x, y);
    source.store = std::shared_ptr<PixelStore>(std::shared_ptr<PixelStore>(), &copy);
    source.x = source.y = 0;
  }
  uint32_t fastParam = 0;
  const bool fast = fastPaths && FastAlphaApplies(setup, t.mask != nullptr, fastParam);
  const uint32_t opaqueBits = transparent ? 0u : 0xFF000000u;
  const Raster raster = RasterOf(source);
  // Nearest: 32.32 fixed point along the span (sources are at most 16384
  // pixels a side). A nudge of 1/2^20 pixel settles centres that fall
  // exactly on a texel edge towards the texel that comes later on the
  // target (right, then down), whatever rounding the doubles carry.
  constexpr double kOne = 4294967296.0;
  constexpr int64_t kNudge = int64_t{1} << 12;
  const auto nudge = [](double alongX, double alongY) {
    return (alongX != 0 ? alongX : alongY) < 0 ? -kNudge : kNudge;
  };
  const int64_t nudgeU = nudge(inv[0], inv[1]), nudgeV = nudge(inv[3], inv[4]);
  const int64_t du = bilinear ? 0 : static_cast<int64_t>(std::llround(inv[0] * kOne));
  const int64_t dv = bilinear ? 0 : static_cast<int64_t>(std::llround(inv[3] * kOne));
  if (fast && !bilinear) {
    // Each batch of rows: first the positions and the inside runs of every
    // row (independent of one another, so they overlap), then the pixels.
    constexpr int64_t kStepLimit = int64_t{1} << 44;
    const bool smallSteps = du > -kStepLimit && du < kStepLimit && dv > -kStepLimit && dv < kStepLimit;
    const uint32_t* texels = raster.base;
    ScanPolygon(t, px, py, corners,
                [&](const int32_t* rows, const int32_t* begins, const int32_t* ends, int32_t count) {
                  int64_t ufs[kScanBatch], vfs[kScanBatch];
                  int32_t firsts[kScanBatch], lasts[kScanBatch];
                  for (int32_t k = 0; k < count; ++k) {
                    const double yc = rows[k] + 0.5;
                    const double u = inv[0] * (begins[k] + 0.5) + inv[1] * yc + inv[2];
                    const double v = inv[3] * (begins[k] + 0.5) + inv[4] * yc + inv[5];
                    ufs[k] = FloorToInt64(u * kOne) + nudgeU;
                    vfs[k] = FloorToInt64(v * kOne) + nudgeV;
                    // Clamping only matters at the ends of a span (positions inside
                    // the source form one run, the span being straight), and only
                    // while the steps are small enough that no position can wrap.
                    const NearestSpan span{ufs[k], vfs[k], du, dv, sw, sh};
                    const int32_t n = ends[k] - begins[k];
                    int32_t first = n, last = n;
                    if (smallSteps) {
                      first = 0;
                      while (first < n && !span.Inside(first)) ++first;
                      while (last > first && !span.Inside(last - 1)) --last;
                    }
                    firsts[k] = first;
                    lasts[k] = last;
                  }
                  // The ends outside the source pixel by pixel (clamped), the runs
                  // inside in one call; the parts of a row are apart, so the order
                  // does not matter.
                  NearestRunJob jobs[kScanBatch];
                  int32_t jobCount = 0;
                  for (int32_t k = 0; k < count; ++k) {
                    uint32_t* row = t.view.store->Row(t.view.y + rows[k]) + t.view.x + begins[k];
                    const NearestSpan span{ufs[k], vfs[k], du, dv, sw, sh};
                    const int32_t n = ends[k] - begins[k], first = firsts[k], last = lasts[k];
                    for (int32_t x = 0; x < first; ++x)
                      BlendAlphaFast(row[x], texels[span.Texel(raster, x)] | opaqueBits, fastParam);
                    if (first < last)
                      jobs[jobCount++] = {row + first, last - first, span.uf + du * first, span.vf + dv * first};
                    for (int32_t x = std::max(first, last); x < n; ++x)
                      BlendAlphaFast(row[x], texels[span.Texel(raster, x)] | opaqueBits, fastParam);
                  }
                  BlendNearestRuns(jobs, jobCount, texels, raster.stride, du, dv, fastParam, opaqueBits);
                });
    return;
  }
  if (bilinear && fastPaths) {
    // Eight rows at a time: each row's samples along a stretch of up to 64
    // pixels (the same positions as the pixel loop), then blended as a run
    // or pixel by pixel.
    constexpr int32_t kStretch = 64;
    ScanPolygon(
        t, px, py, corners, [&](const int32_t* rows, const int32_t* begins, const int32_t* ends, int32_t count) {
          uint32_t batch[8][kStretch];
          uint32_t* const out[8] = {batch[0], batch[1], batch[2], batch[3], batch[4], batch[5], batch[6], batch[7]};
          for (int32_t first = 0; first < count; first += 8) {
            const int32_t group = std::min<int32_t>(8, count - first);
            const int32_t* const y = rows + first;
            const int32_t* const xb = begins + first;
            const int32_t* const xe = ends + first;
            double us[8], vs[8];
            int32_t longest = 0;
            for (int32_t r = 0; r < group; ++r) {
              const double yc = y[r] + 0.5;
              us[r] = inv[0] * (xb[r] + 0.5) + inv[1] * yc + inv[2];
              vs[r] = inv[3] * (xb[r] + 0.5) + inv[4] * yc + inv[5];
              longest = std::max(longest, xe[r] - xb[r]);
            }
            for (int32_t done = 0; done < longest; done += kStretch) {
              int32_t counts[8];
              for (int32_t r = 0; r < group; ++r) counts[r] = std::clamp(xe[r] - xb[r] - done, 0, kStretch);
              SampleBilinearRows(out, counts, group, raster, us, vs, inv[0], inv[3]);
              for (int32_t r = 0; r < group; ++r) {
                const int32_t x = xb[r] + done, n = counts[r];
                uint32_t* const row = t.view.store->Row(t.view.y + y[r]) + t.view.x;
                if (fast) {
                  BlendAlphaRun(row + x, batch[r], n, fastParam, opaqueBits);
                } else {
                  for (int32_t k = 0; k < n; ++k) BlendPixel(row[x + k], batch[r][k], setup, MaskAt(t, x + k, y[r]));
                }
              }
            }
          }
        });
    return;
  }
  ScanPolygon(t, px, py, corners, [&](int32_t y, int32_t xb, int32_t xe) {
    uint32_t* row = t.view.store->Row(t.view.y + y) + t.view.x;
    double yc = y + 0.5;
    double u = inv[0] * (xb + 0.5) + inv[1] * yc + inv[2];
    double v = inv[3] * (xb + 0.5) + inv[4] * yc + inv[5];
    if (bilinear) {
      for (int32_t x = xb; x < xe; ++x, u += inv[0], v += inv[3])
        BlendPixel(row[x], SampleBilinear(source, u, v), setup, MaskAt(t, x, y));
      return;
    }
    int64_t uf = FloorToInt64(u * kOne) + nudgeU;
    int64_t vf = FloorToInt64(v * kOne) + nudgeV;
    const uint32_t* base = source.store->pixels.data();
    const size_t stride = static_cast<size_t>(source.store->width);
    const size_t origin = static_cast<size_t>(source.y) * stride + static_cast<size_t>(source.x);
    for (int32_t x = xb; x < xe; ++x, uf += du, vf += dv) {
      int32_t su = static_cast<int32_t>(std::clamp<int64_t>(uf >> 32, 0, sw - 1));
      int32_t sv = static_cast<int32_t>(std::clamp<int64_t>(vf >> 32, 0, sh - 1));
      uint32_t texel = base[origin + static_cast<size_t>(sv) * stride + static_cast<size_t>(su)] | opaqueBits;
      BlendPixel(row[x], texel, setup, MaskAt(t, x, y));
    }
  });
}

// The corners of the parallelogram that the map makes of the whole view.
void ImageCorners(const SurfaceView& source, const AffineMap& m, double px[4], double py[4]) {
  const double w = source.width, h = source.height;
  px[0] = m.ox;
  px[1] = m.ox + m.ux * w;
  px[2] = m.ox + m.ux * w + m.vx * h;
  px[3] = m.ox + m.vx * h;
  py[0] = m.oy;
  py[1] = m.oy + m.uy * w;
  py[2] = m.oy + m.uy * w + m.vy * h;
  py[3] = m.oy + m.vy * h;
}

}  // namespace

void DrawTexturedPolygon(const SurfaceView& source, const AffineMap& map, const double* px, const double* py,
                         int32_t corners, bool transparent) {
  if (!source.Clipped().Valid() || corners < 3) return;
  Target t = CurrentTarget();
  if (!t.view.Valid()) return;
  DrawTexturedPolygonOn(t, MakeSetup(transparent, t), Renderer().filter != 0, gFastPaths, source, map, px, py, corners,
                        transparent);
}

void DrawTexturedImage(const SurfaceView& source, const AffineMap& m, bool transparent) {
  if (!source.Valid()) return;
  double px[4], py[4];
  ImageCorners(source, m, px, py);
  DrawTexturedPolygon(source, m, px, py, 4, transparent);
}

namespace {
int32_t gBatchBands = 0;
}  // namespace

void SetTexturedBatchBands(int32_t bands) { gBatchBands = std::max(0, bands); }

TexturedDrawState CurrentDrawState() {
  const auto& r = Renderer();
  TexturedDrawState s;
  s.blendMode = r.blendMode;
  s.blendParam = r.blendParam;
  s.brightR = r.brightR;
  s.brightG = r.brightG;
  s.brightB = r.brightB;
  s.filter = r.filter;
  s.maskEnabled = r.maskEnabled;
  return s;
}

void DrawTexturedImages(const TexturedDraw* draws, int32_t count) {
  // Everything a draw needs is worked out here, on the calling thread; the
  // bands only read it.
  struct Prepared {
    const TexturedDraw* draw;
    Target target;
    BlendSetup setup;
    double px[4], py[4];
    int32_t top, bottom;  // the rows it can touch
  };
  std::vector<Prepared> prepared;
  prepared.reserve(static_cast<size_t>(std::max(0, count)));
  bool sameStore = false;
  Target base;
  bool haveBase = false;
  for (int32_t i = 0; i < count; ++i) {
    const TexturedDraw& d = draws[i];
    if (!d.source.Valid() || !d.source.Clipped().Valid()) continue;
    if (!haveBase) {
      base = CurrentTarget(false);
      if (!base.view.Valid()) return;
      haveBase = true;
    }
    Prepared p{&d, base, {}, {}, {}, 0, 0};
    if (d.state.maskEnabled) p.target = CurrentTarget(true);
    p.setup = MakeSetup(d.transparent, p.target, d.state);
    ImageCorners(d.source, d.map, p.px, p.py);
    const double minY = *std::min_element(p.py, p.py + 4), maxY = *std::max_element(p.py, p.py + 4);
    // Rows as ScanPolygon finds them, kept wide (it clips them again).
    p.top = std::isfinite(minY) ? static_cast<int32_t>(std::clamp(std::floor(minY) - 1, -1.0, 1e9)) : INT32_MIN;
    p.bottom = std::isfinite(maxY) ? static_cast<int32_t>(std::clamp(std::ceil(maxY) + 1, -1.0, 1e9)) : INT32_MAX;
    if (d.source.store == base.view.store) sameStore = true;
    prepared.push_back(p);
  }
  if (prepared.empty()) return;
  const bool fastPaths = gFastPaths;
  const int32_t height = base.view.height;
  // A draw that reads the target itself copies it when it starts, which
  // needs every earlier draw finished on every row: such batches run whole.
  int32_t bands = gBatchBands > 0 ? gBatchBands : AutomaticBandCount(static_cast<int32_t>(prepared.size()));
  if (sameStore) bands = 1;
  bands = std::clamp(bands, 1, std::max(1, height));
  RunInBands(bands, [&](int32_t band) {
    const int32_t rowBegin = static_cast<int32_t>(int64_t{height} * band / bands);
    const int32_t rowEnd = static_cast<int32_t>(int64_t{height} * (band + 1) / bands);
    for (const Prepared& p : prepared) {
      if (bands > 1 && (p.bottom < rowBegin || p.top > rowEnd)) continue;
      Target t = p.target;
      t.rowBegin = rowBegin;
      t.rowEnd = rowEnd;
      DrawTexturedPolygonOn(t, p.setup, p.draw->state.filter != 0, fastPaths, p.draw->source, p.draw->map, p.px, p.py,
                            4, p.draw->transparent);
    }
  });
}

namespace {

// The part of a view that lies inside its store, without taking a share of
// the store.
struct SourceRect {
  const PixelStore* store = nullptr;
  int32_t x = 0, y = 0, width = 0, height = 0;
};

SourceRect ClipSource(const SurfaceView& v) {
  SourceRect r;
  if (!v.store) return r;
  r.store = v.store.get();
  r.x = std::max(0, v.x);
  r.y = std::max(0, v.y);
  r.width = std::max(0, std::min(v.store->width, v.x + v.width) - r.x);
  r.height = std::max(0, std::min(v.store->height, v.y + v.height) - r.y);
  return r;
}

// How the pixels of unscaled draws combine on one target with one set-up.
struct DirectModes {
  bool plainCopy = false;  // no mask, brightness, target alpha or blend, opaque draw
  bool fast = false;       // FastAlphaApplies (unmirrored draws only)
  uint32_t fastParam = 0;
  uint32_t opaqueBits = 0;
};

DirectModes MakeDirectModes(const Target& t, const BlendSetup& setup, bool transparent) {
  DirectModes m;
  m.plainCopy = !t.mask && !setup.brightness && !setup.targetAlpha && setup.mode == 0 && !transparent;
  m.fast = FastAlphaApplies(setup, t.mask != nullptr, m.fastParam);
  m.opaqueBits = transparent ? 0u : 0xFF000000u;
  return m;
}

// Keeps the source rectangle inside the clipped source, moving (x, y) with
// it; false when nothing is left.
bool FitSourceRect(const SourceRect& source, int32_t& x, int32_t& y, int32_t& srcX, int32_t& srcY, int32_t& width,
                   int32_t& height, bool mirror) {
  if (srcX < 0) {
    if (!mirror) x -= srcX;
    width += srcX;
    srcX = 0;
  }
  if (srcY < 0) {
    y -= srcY;
    height += srcY;
    srcY = 0;
  }
  if (srcX + width > source.width) {
    if (mirror) x += srcX + width - source.width;
    width = source.width - srcX;
  }
  height = std::min(height, source.height - srcY);
  return width > 0 && height > 0;
}

// The fitted source rectangle (srcX, srcY, width, height) of the clipped
// source at (x, y) of the target. The source's store is not the target's.
void BlitDirect(const Target& t, const BlendSetup& setup, const DirectModes& modes, const SourceRect& source, int32_t x,
                int32_t y, int32_t srcX, int32_t srcY, int32_t width, int32_t height, bool mirror) {
  int32_t x0 = std::max(0, x), x1 = std::min(t.view.width, x + width);
  int32_t y0 = std::max(0, y), y1 = std::min(t.view.height, y + height);
  if (x0 >= x1 || y0 >= y1) return;
  const bool fast = !mirror && modes.fast;
  if (fast) {
    BlendAlphaRect(t.view.store->Row(t.view.y + y0) + t.view.x + x0, static_cast<size_t>(t.view.store->width),
                   source.store->Row(source.y + srcY + (y0 - y)) + source.x + srcX + (x0 - x),
                   static_cast<size_t>(source.store->width), x1 - x0, y1 - y0, modes.fastParam, modes.opaqueBits);
    return;
  }
  for (int32_t ty = y0; ty < y1; ++ty) {
    uint32_t* row = t.view.store->Row(t.view.y + ty) + t.view.x;
    const uint32_t* src = source.store->Row(source.y + srcY + (ty - y)) + source.x + srcX;
    if (!mirror) {
      const uint32_t* s = src + (x0 - x);
      if (modes.plainCopy) {
        for (int32_t tx = x0; tx < x1; ++tx) row[tx] = *s++ | 0xFF000000u;
        continue;
      }
      if (!t.mask) {
        for (int32_t tx = x0; tx < x1; ++tx) BlendPixel(row[tx], *s++, setup);
        continue;
      }
      for (int32_t tx = x0; tx < x1; ++tx) BlendPixel(row[tx], *s++, setup, MaskAt(t, tx, ty));
    } else {
      for (int32_t tx = x0; tx < x1; ++tx) BlendPixel(row[tx], src[width - 1 - (tx - x)], setup, MaskAt(t, tx, ty));
    }
  }
}

}  // namespace

void DrawImageDirect(const SurfaceView& sourceIn, int32_t x, int32_t y, int32_t srcX, int32_t srcY, int32_t width,
                     int32_t height, bool transparent, bool mirror) {
  const SourceRect source = ClipSource(sourceIn);
  if (source.width <= 0 || source.height <= 0) return;
  if (!FitSourceRect(source, x, y, srcX, srcY, width, height, mirror)) return;
  Target t = CurrentTarget();
  if (!t.view.Valid()) return;
  if (source.store == t.view.store.get()) {
    // Overlapping copy within one store: go through the general path.
    AffineMap m;
    m.ox = mirror ? x + width : x;
    m.oy = y;
    m.ux = mirror ? -1 : 1;
    SurfaceView part = sourceIn.Clipped();
    part.x += srcX;
    part.y += srcY;
    part.width = width;
    part.height = height;
    int32_t keep = Renderer().filter;
    Renderer().filter = 0;
    DrawTexturedImage(part, m, transparent);
    Renderer().filter = keep;
    return;
  }
  const BlendSetup setup = MakeSetup(transparent, t);
  BlitDirect(t, setup, MakeDirectModes(t, setup, transparent), source, x, y, srcX, srcY, width, height, mirror);
}

void DrawImagesDirect(const DirectDraw* draws, int32_t count, bool transparent) {
  // The target is looked up at the first draw that has pixels, as a lone
  // DrawImageDirect would.
  Target t;
  bool haveTarget = false;
  BlendSetup setup;
  DirectModes modes;
  for (int32_t i = 0; i < count; ++i) {
    const DirectDraw& d = draws[i];
    if (d.source == nullptr) continue;
    const SourceRect source = ClipSource(*d.source);
    if (source.width <= 0 || source.height <= 0) continue;
    int32_t x = d.x, y = d.y, srcX = 0, srcY = 0, width = d.source->width, height = d.source->height;
    if (!FitSourceRect(source, x, y, srcX, srcY, width, height, false)) continue;
    if (!haveTarget) {
      t = CurrentTarget();
      if (!t.view.Valid()) return;
      setup = MakeSetup(transparent, t);
      modes = MakeDirectModes(t, setup, transparent);
      haveTarget = true;
    }
    if (source.store == t.view.store.get()) {
      DrawImageDirect(*d.source, d.x, d.y, 0, 0, d.source->width, d.source->height, transparent, false);
      continue;
    }
    BlitDirect(t, setup, modes, source, x, y, srcX, srcY, width, height, false);
  }
}

void FillPolygon(uint32_t color, const double* px, const double* py, int32_t corners) {
  Target t = CurrentTarget();
  if (!t.view.Valid() || corners < 3) return;
  BlendSetup setup = MakeSetup(false, t);
  uint32_t src = (color & 0x00FFFFFFu) | 0xFF000000u;
  // Colour codes are 0x00RRGGBB.
  src = PackPixel((color >> 16) & 0xFF, (color >> 8) & 0xFF, color & 0xFF, 255);
  ScanPolygon(t, px, py, corners, [&](int32_t y, int32_t xb, int32_t xe) {
    uint32_t* row = t.view.store->Row(t.view.y + y) + t.view.x;
    for (int32_t x = xb; x < xe; ++x) BlendPixel(row[x], src, setup, MaskAt(t, x, y));
  });
}

void FillRect(uint32_t color, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  double px[4] = {double(x1), double(x2), double(x2), double(x1)};
  double py[4] = {double(y1), double(y1), double(y2), double(y2)};
  FillPolygon(color, px, py, 4);
}

CoverageDraw::CoverageDraw() {
  Target t = CurrentTarget();
  view_ = t.view;
  mask_ = t.mask;
  maskWidth_ = t.maskWidth;
  maskHeight_ = t.maskHeight;
  setup_ = MakeSetup(true, t);
  fast_ = gFastPaths && FastAlphaApplies(setup_, mask_ != nullptr, fastParam_);
}

void CoverageDraw::Draw(uint32_t color, const uint8_t* coverage, int32_t width, int32_t height, int32_t x,
                        int32_t y) const {
  if (!view_.Valid() || width <= 0 || height <= 0) return;
  Target t;
  t.view = view_;
  t.mask = mask_;
  t.maskWidth = maskWidth_;
  t.maskHeight = maskHeight_;
  const uint32_t src = PackPixel((color >> 16) & 0xFF, (color >> 8) & 0xFF, color & 0xFF, 255);
  const int32_t x0 = std::max(0, x), x1 = std::min(view_.width, x + width);
  const int32_t y0 = std::max(0, y), y1 = std::min(view_.height, y + height);
  if (x0 >= x1) return;
  const uint32_t rgb = src & 0x00FFFFFFu;
  for (int32_t ty = y0; ty < y1; ++ty) {
    uint32_t* row = view_.store->Row(view_.y + ty) + view_.x;
    const uint8_t* c = coverage + static_cast<size_t>(ty - y) * width - x;
    if (fast_) {
      // The coverage is the source alpha of a pixel in the colour.
      BlendCoverageRun(row + x0, c + x0, x1 - x0, rgb, fastParam_);
      continue;
    }
    for (int32_t tx = x0; tx < x1; ++tx) {
      uint32_t cov = c[tx];
      if (!cov) continue;
      if (t.mask) cov = Div255(cov * MaskAt(t, tx, ty));
      BlendPixel(row[tx], src, setup_, cov);
    }
  }
}

void DrawCoverageMapped(uint32_t color, const uint8_t* coverage, int32_t width, int32_t height, const AffineMap& map) {
  if (width <= 0 || height <= 0) return;
  // Coverage becomes the alpha of a temporary image in the colour.
  auto store = std::make_shared<PixelStore>(width, height, true);
  uint32_t rgb = PackPixel((color >> 16) & 0xFF, (color >> 8) & 0xFF, color & 0xFF, 0);
  for (size_t i = 0; i < store->pixels.size(); ++i) store->pixels[i] = rgb | (uint32_t{coverage[i]} << 24);
  SurfaceView view{store, 0, 0, width, height};
  auto& r = Renderer();
  int32_t keep = r.filter;
  r.filter = 1;
  DrawTexturedImage(view, map, true);
  r.filter = keep;
}
