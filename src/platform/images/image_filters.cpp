// Image filters applied in place: Gaussian blur, hue/saturation/brightness,
// invert and levels (graphics.h lists the parameters).
#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/render/graphics.h"
#include "platform/render/renderer.h"

namespace {

// Rewrites every pixel of the view in place. The view must already be clipped, because rows are
// reached through the store at the view's origin with no bounds check.
void ForEachPixel(const SurfaceView& v, auto&& fn) {
  for (int32_t y = 0; y < v.height; ++y) {
    uint32_t* row = v.store->Row(v.y + y) + v.x;
    for (int32_t x = 0; x < v.width; ++x) row[x] = fn(row[x]);
  }
}

// Separable Gaussian over the view, colours weighed by alpha.
void Blur(const SurfaceView& v, int32_t width, int32_t strength) {
  // strength is sigma in hundredths; 0.05 or less, and NaN, leaves the image untouched.
  double sigma = strength / 100.0;
  if (!(sigma > 0.05)) return;
  // The radius is half of width, held to 1..16, then capped at 3 sigma. Example: width 10 and
  // strength 150 give sigma 1.5 and radius min(5, 5) = 5.
  int32_t radius = std::clamp(width / 2, 1, 16);
  radius = std::min<int32_t>(radius, static_cast<int32_t>(std::ceil(sigma * 3)));
  radius = std::max(radius, 1);
  std::vector<double> kernel(2 * radius + 1);
  double sum = 0;
  for (int32_t i = -radius; i <= radius; ++i) sum += kernel[i + radius] = std::exp(-(i * i) / (2 * sigma * sigma));
  // The kernel is normalised to sum to 1, so flat areas keep their level.
  for (auto& k : kernel) k /= sum;
  const int32_t w = v.width, h = v.height;
  std::vector<double> planes[4];
  for (auto& p : planes) p.assign(static_cast<size_t>(w) * h, 0.0);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      uint32_t p = v.At(x, y);
      double a = PixelA(p);
      size_t i = static_cast<size_t>(y) * w + x;
      // Colours are premultiplied by alpha so transparent pixels do not bleed their colour into
      // their neighbours.
      planes[0][i] = PixelR(p) * a;
      planes[1][i] = PixelG(p) * a;
      planes[2][i] = PixelB(p) * a;
      planes[3][i] = a;
    }
  std::vector<double> tmp(static_cast<size_t>(w) * h);
  for (auto& plane : planes) {
    for (int32_t y = 0; y < h; ++y)
      for (int32_t x = 0; x < w; ++x) {
        double s = 0;
        for (int32_t k = -radius; k <= radius; ++k)
          s += kernel[k + radius] * plane[static_cast<size_t>(y) * w + std::clamp(x + k, 0, w - 1)];
        tmp[static_cast<size_t>(y) * w + x] = s;
      }
    for (int32_t y = 0; y < h; ++y)
      for (int32_t x = 0; x < w; ++x) {
        double s = 0;
        for (int32_t k = -radius; k <= radius; ++k)
          s += kernel[k + radius] * tmp[static_cast<size_t>(std::clamp(y + k, 0, h - 1)) * w + x];
        plane[static_cast<size_t>(y) * w + x] = s;
      }
  }
  for (int32_t y = 0; y < h; ++y) {
    uint32_t* row = v.store->Row(v.y + y) + v.x;
    for (int32_t x = 0; x < w; ++x) {
      size_t i = static_cast<size_t>(y) * w + x;
      double a = planes[3][i];
      // Dividing by the blurred alpha undoes the premultiply; zero alpha gives black.
      auto level = [&](double c) { return static_cast<uint32_t>(std::clamp(a > 0 ? c / a : 0.0, 0.0, 255.0) + 0.5); };
      uint32_t alpha = static_cast<uint32_t>(std::clamp(a, 0.0, 255.0) + 0.5);
      // A store without alpha keeps 255, though alpha still weighed the colours.
      row[x] =
          PackPixel(level(planes[0][i]), level(planes[1][i]), level(planes[2][i]), v.store->hasAlpha ? alpha : 255);
    }
  }
}

// h comes out in degrees from 0 up to 360, s and l in 0..1. Example: pure red (1, 0, 0) gives l
// 0.5, s 1 and h 0.
void RgbToHsl(double r, double g, double b, double& h, double& s, double& l) {
  double mx = std::max({r, g, b}), mn = std::min({r, g, b});
  l = (mx + mn) / 2;
  if (mx == mn) {
    h = s = 0;
    return;
  }
  double d = mx - mn;
  s = l > 0.5 ? d / (2 - mx - mn) : d / (mx + mn);
  if (mx == r)
    h = (g - b) / d + (g < b ? 6 : 0);
  else if (mx == g)
    h = (b - r) / d + 2;
  else
    h = (r - g) / d + 4;
  h *= 60;
}

double HueToRgb(double p, double q, double t) {
  // Wraps t into 0..1 once, enough for the offsets of at most a third that HslToRgb adds.
  if (t < 0) t += 1;
  if (t > 1) t -= 1;
  if (t < 1.0 / 6) return p + (q - p) * 6 * t;
  if (t < 0.5) return q;
  if (t < 2.0 / 3) return p + (q - p) * (2.0 / 3 - t) * 6;
  return p;
}

void HslToRgb(double h, double s, double l, double& r, double& g, double& b) {
  // With no saturation, hue is irrelevant and all three channels equal the lightness.
  if (s <= 0) {
    r = g = b = l;
    return;
  }
  double q = l < 0.5 ? l * (1 + s) : l + s - l * s, p = 2 * l - q, hh = h / 360.0;
  r = HueToRgb(p, q, hh + 1.0 / 3);
  g = HueToRgb(p, q, hh);
  b = HueToRgb(p, q, hh - 1.0 / 3);
}

// Hue in degrees (turned or set), saturation and brightness as offsets of
// -255..255 (0 unchanged; -255 grey or black, 255 full or white).
uint32_t HueSatBright(uint32_t p, bool absolute, int32_t hue, int32_t sat, int32_t bright) {
  double h, s, l;
  RgbToHsl(PixelR(p) / 255.0, PixelG(p) / 255.0, PixelB(p) / 255.0, h, s, l);
  // Example: h 350 turned by 30 gives 380, which fmod wraps to 20; negative results are moved up
  // by 360.
  h = absolute ? hue : h + hue;
  h = std::fmod(h, 360.0);
  if (h < 0) h += 360;
  double sf = std::clamp(sat, -255, 255) / 255.0;
  // A negative offset scales s toward 0, a positive one moves it toward 1 by that fraction.
  // Example: s 0.4 with sat 128 gives 0.4 + 0.6 * 0.502, about 0.70.
  s = sf < 0 ? s * (1 + sf) : s + (1 - s) * sf;
  if (absolute && sat == 0 && s == 0) s = 0;
  double bf = std::clamp(bright, -255, 255) / 255.0;
  // Brightness works on l the same way, so -255 gives black and 255 gives white.
  l = bf < 0 ? l * (1 + bf) : l + (1 - l) * bf;
  double r, g, b;
  HslToRgb(h, std::clamp(s, 0.0, 1.0), std::clamp(l, 0.0, 1.0), r, g, b);
  auto c = [](double x) { return static_cast<uint32_t>(std::clamp(x * 255.0 + 0.5, 0.0, 255.0)); };
  return PackPixel(c(r), c(g), c(b), PixelA(p));
}

}  // namespace

// Types: 1 blur (p1 width, p2 strength); 5 hue/saturation/brightness (p1 nonzero sets the hue
// instead of turning it, p2 hue, p3 saturation, p4 brightness); 6 colour inversion; 7 levels. Any
// other type returns -1 and changes nothing.
int32_t PlatformFilterImage(int32_t image, int32_t type, int32_t p1, int32_t p2, int32_t p3, int32_t p4, int32_t p5) {
  ImageRecord* record = FindImage(image);
  if (!record) return -1;
  SurfaceView v = record->view.Clipped();
  if (!v.Valid()) return -1;
  switch (type) {
    case 1: Blur(v, p1, p2); return 0;
    case 5: ForEachPixel(v, [&](uint32_t p) { return HueSatBright(p, p1 != 0, p2, p3, p4); }); return 0;
    // Colour bits are inverted while alpha is kept.
    case 6: ForEachPixel(v, [](uint32_t p) { return (p & 0xFF000000u) | (~p & 0x00FFFFFFu); }); return 0;
    case 7: {
      int32_t inMin = std::clamp(p1, 0, 255), inMax = std::clamp(p2, 0, 255);
      // p3 is gamma in hundredths; zero or negative means 1.
      double gamma = p3 > 0 ? p3 / 100.0 : 1.0;
      int32_t outMin = std::clamp(p4, 0, 255), outMax = std::clamp(p5, 0, 255);
      uint8_t table[256];
      // The table is built once for all 256 levels, then applied to each channel, with alpha
      // untouched. Example: input 0..255, gamma 200, output 0..255 maps 64 to t 0.251, then sqrt
      // about 0.501, then 128.
      for (int32_t c = 0; c < 256; ++c) {
        // An empty or inverted input range becomes a step: levels at or above inMax map to 1.
        double t = inMax > inMin ? std::clamp((c - inMin) / double(inMax - inMin), 0.0, 1.0) : (c >= inMax ? 1.0 : 0.0);
        t = std::pow(t, 1.0 / gamma);
        table[c] = static_cast<uint8_t>(std::clamp(outMin + t * (outMax - outMin) + 0.5, 0.0, 255.0));
      }
      ForEachPixel(
          v, [&](uint32_t p) { return PackPixel(table[PixelR(p)], table[PixelG(p)], table[PixelB(p)], PixelA(p)); });
      return 0;
    }
    default: return -1;
  }
}
