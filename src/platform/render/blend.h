// Blend modes of the software renderer (graphics.h lists what each does).
// One BlendSetup is made per draw from the renderer's settings; BlendPixel
// combines one source pixel into one target pixel.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "platform/render/surface.h"

// x / 255 rounded, for 0 <= x <= 65535.
inline uint32_t Div255(uint32_t x) { return ((x + 128) * 257) >> 16; }

struct BlendSetup {
  int32_t mode = 0;
  uint32_t param = 255;  // 0..255
  uint32_t br = 255, bg = 255, bb = 255;
  bool brightness = false;   // any channel below 255
  bool transparent = true;   // the source's alpha counts
  bool targetAlpha = false;  // the target keeps an alpha channel
};

// Blend modes the renderer knows; others draw as mode 0.
inline int32_t NormaliseBlendMode(int32_t mode) {
  switch (mode) {
    case 0:
    case 1:
    case 2:
    case 3:
    case 4:
    case 10:
    case 11: return mode;
    default: return 0;
  }
}

// The common case, alpha blending onto an opaque target without brightness
// or mask, two channels at a time; the same results as BlendPixel's mode 1
// (and mode 0 with transparency) for a parameter `param`.
inline void BlendAlphaFast(uint32_t& dst, uint32_t src, uint32_t param) {
  const uint32_t sa = src >> 24;
  const uint32_t a = param == 255 ? sa : Div255(sa * param);
  if (a == 0) return;
  if (a == 255) {
    dst = src | 0xFF000000u;
    return;
  }
  const uint32_t ia = 255 - a, d = dst;
  uint32_t rb = (src & 0x00FF00FFu) * a + (d & 0x00FF00FFu) * ia + 0x00800080u;
  rb = ((rb + ((rb >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
  uint32_t g = ((src >> 8) & 0xFF) * a + ((d >> 8) & 0xFF) * ia + 0x80;
  g = ((g + (g >> 8)) >> 8) & 0xFF;
  dst = rb | (g << 8) | 0xFF000000u;
}

// BlendAlphaFast over a run of pixels (SSE2, four at a time, the same
// results bit for bit: a = 0 and a = 255 come out of the formula exactly).
void BlendAlphaRun(uint32_t* dst, const uint32_t* src, int32_t count, uint32_t param, uint32_t opaqueBits);
// BlendAlphaRun over the rows of a rectangle (row pitches in pixels): one
// call for a whole unscaled draw.
void BlendAlphaRect(uint32_t* dst, size_t dstStride, const uint32_t* src, size_t srcStride, int32_t width,
                    int32_t height, uint32_t param, uint32_t opaqueBits);

// BlendAlphaFast of pixels in the colour `rgb` (alpha byte 0) whose alpha is
// the coverage byte, over a run; zero coverage leaves a pixel untouched.
void BlendCoverageRun(uint32_t* dst, const uint8_t* coverage, int32_t count, uint32_t rgb, uint32_t param);

// BlendAlphaFast of nearest texels over a run: pixel i takes the texel at
// column (uf + i * du) >> 32, row (vf + i * dv) >> 32 of `texels` (row pitch
// `stride`), with `opaqueBits` or'ed in. Every position must lie inside.
void BlendNearestRun(uint32_t* dst, int32_t count, const uint32_t* texels, size_t stride, int64_t uf, int64_t vf,
                     int64_t du, int64_t dv, uint32_t param, uint32_t opaqueBits);

// One run of BlendNearestRuns: its pixels and its first position.
struct NearestRunJob {
  uint32_t* dst;
  int32_t count;
  int64_t uf, vf;
};

// BlendNearestRun for each job in turn, all with the same source and steps;
// one call for a batch of rows.
void BlendNearestRuns(const NearestRunJob* jobs, int32_t jobCount, const uint32_t* texels, size_t stride, int64_t du,
                      int64_t dv, uint32_t param, uint32_t opaqueBits);

// The runs above use AVX2 where the processor has it (eight pixels at a
// time) unless this is turned off; tests compare both forms.
void SetBlendRunsUseAvx2(bool on);
// Whether they do: turned on and the processor has it.
bool BlendRunsUseAvx2();

// Whether a draw may use BlendAlphaFast, and with which parameter.
inline bool FastAlphaApplies(const BlendSetup& s, bool masked, uint32_t& param) {
  if (masked || s.brightness || s.targetAlpha) return false;
  if (s.mode == 1) {
    param = s.param;
    return true;
  }
  if (s.mode == 0) {
    param = 255;
    return true;
  }
  return false;
}

// `coverage` (0..255) weighs the source alpha: the mask byte or a glyph's
// coverage; 255 when neither applies.
inline void BlendPixel(uint32_t& dst, uint32_t src, const BlendSetup& s, uint32_t coverage = 255) {
  uint32_t sr = PixelR(src), sg = PixelG(src), sb = PixelB(src);
  uint32_t sa = s.transparent ? PixelA(src) : 255;
  if (coverage != 255) sa = Div255(sa * coverage);
  if (s.brightness) {
    sr = Div255(sr * s.br);
    sg = Div255(sg * s.bg);
    sb = Div255(sb * s.bb);
  }
  const uint32_t d = dst;
  uint32_t dr = PixelR(d), dg = PixelG(d), db = PixelB(d), da = s.targetAlpha ? PixelA(d) : 255;
  uint32_t a;
  switch (s.mode) {
    case 0:
      if (s.targetAlpha) {
        dst = PackPixel(sr, sg, sb, sa);
        return;
      }
      if (sa == 255) {
        dst = PackPixel(sr, sg, sb, 255);
        return;
      }
      a = sa;
      break;
    case 10:
      sr = 255 - sr;
      sg = 255 - sg;
      sb = 255 - sb;
      a = Div255(sa * s.param);
      break;
    case 1: a = Div255(sa * s.param); break;
    case 2:
      a = Div255(sa * s.param);
      if (!a) return;
      dst = PackPixel(std::min<uint32_t>(255, dr + Div255(sr * a)), std::min<uint32_t>(255, dg + Div255(sg * a)),
                      std::min<uint32_t>(255, db + Div255(sb * a)), s.targetAlpha ? std::max(da, a) : 255);
      return;
    case 3: {
      a = Div255(sa * s.param);
      if (!a) return;
      uint32_t r = Div255(sr * a), g = Div255(sg * a), b = Div255(sb * a);
      dst = PackPixel(dr > r ? dr - r : 0, dg > g ? dg - g : 0, db > b ? db - b : 0, s.targetAlpha ? da : 255);
      return;
    }
    case 4:
    case 11: {
      // Multiply, then move from the target towards the product by the weight.
      a = s.mode == 4 ? (sa ? s.param : 0) : Div255(sa * s.param);
      if (!a) return;
      uint32_t mr = Div255(dr * sr), mg = Div255(dg * sg), mb = Div255(db * sb);
      dst = PackPixel(Div255(mr * a + dr * (255 - a)), Div255(mg * a + dg * (255 - a)), Div255(mb * a + db * (255 - a)),
                      s.targetAlpha ? da : 255);
      return;
    }
    default: a = sa; break;
  }
  if (!a) return;
  if (!s.targetAlpha || da == 255) {
    if (a == 255) {
      dst = PackPixel(sr, sg, sb, 255);
      return;
    }
    const uint32_t ia = 255 - a;
    dst = PackPixel(Div255(sr * a + dr * ia), Div255(sg * a + dg * ia), Div255(sb * a + db * ia), da);
    return;
  }
  // "Over" on a target with its own alpha (straight alpha both sides).
  const uint32_t keep = Div255(da * (255 - a));  // target's share
  const uint32_t outA = a + keep;
  if (!outA) {
    dst = 0;
    return;
  }
  dst = PackPixel((sr * a + dr * keep + outA / 2) / outA, (sg * a + dg * keep + outA / 2) / outA,
                  (sb * a + db * keep + outA / 2) / outA, outA);
}
