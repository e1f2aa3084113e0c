// Values shared by the picture operations: the constants of the picture
// command, the anchor points, the packed colours and the one conversion of
// doubles to 32-bit integers that every picture value goes through.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// An argument with this value leaves the property unchanged.
constexpr int32_t PictureKeepValue = -1000000;
// A blend-mode nibble of 15 keeps the current blend mode.
constexpr int32_t PictureKeepBlend = 15;
// divX x divY must stay below this.
constexpr int64_t PictureCellLimit = 10000;
// divX x divY plus the image handles in use must stay below this.
constexpr int64_t GraphHandleLimit = 32000;
// A colour argument with this bit leaves the tone unchanged.
constexpr int32_t PictureNoToneBit = 0x1000000;
constexpr int32_t PictureScrollLinkFlag = 0x100;
constexpr int32_t PictureAltDrawFlag = 0x200;
// Packed colour with each channel at 100 (no change).
constexpr int32_t PictureNeutralColor = 0x646464;
// A range this wide or wider is warned about.
constexpr int64_t PictureRangeWarning = 10000;

// Truncation toward zero as the processor's conversion does it: a value
// that does not fit (or NaN) gives INT32_MIN, the "integer indefinite"
// result, instead of undefined behaviour.
inline int32_t TruncToInt32(double value) {
#if defined(__SSE2__)
  // The conversion instruction itself: one instruction, no range tests.
  return _mm_cvttsd_si32(_mm_set_sd(value));
#else
  if (!(value > -2147483649.0 && value < 2147483648.0)) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(value);
#endif
}

// The offset of an anchor point from a cell's top-left corner, with the
// halves truncated (anchors outside 0..6 give (0, 0)).
struct PictureAnchorOffset {
  int32_t x = 0;
  int32_t y = 0;
};
inline PictureAnchorOffset AnchorOffset(int32_t anchor, int32_t w, int32_t h) {
  switch (anchor) {
    case 1: return {w / 2, h / 2};
    case 2: return {0, h};
    case 3: return {w, 0};
    case 4: return {w, h};
    case 5: return {w / 2, 0};
    case 6: return {w / 2, h};
    default: return {0, 0};
  }
}
// The same with exact halves.
struct PictureAnchorOffsetF {
  double x = 0.0;
  double y = 0.0;
};
inline PictureAnchorOffsetF AnchorOffsetExact(int32_t anchor, int32_t w, int32_t h) {
  double hw = w * 0.5, hh = h * 0.5;
  switch (anchor) {
    case 1: return {hw, hh};
    case 2: return {0.0, double(h)};
    case 3: return {double(w), 0.0};
    case 4: return {double(w), double(h)};
    case 5: return {hw, 0.0};
    case 6: return {hw, double(h)};
    default: return {0.0, 0.0};
  }
}

// A colour channel 0..200 (100 = no change) as a brightness offset.
inline int32_t ToneFromChannel(int32_t channel) { return TruncToInt32((channel - 100) * 2.55); }

// The three offsets of a packed colour r x 65536 + g x 256 + b.
struct PictureTone {
  int32_t red = 0;
  int32_t green = 0;
  int32_t blue = 0;
};
inline PictureTone ToneFromColor(int32_t colour) {
  return {ToneFromChannel(colour / 65536), ToneFromChannel((colour & 0xFFFF) / 256), ToneFromChannel(colour & 0xFF)};
}

// target + (start - target) x r / T for a double value.
inline double Interpolate(double target, double start, int32_t framesLeft, int32_t frames) {
  int32_t t = frames < 1 ? 1 : frames;
  return target + (start - target) * framesLeft / t;
}
// The same for an int value: 32-bit product, division toward zero.
inline int32_t InterpolateInt(int32_t target, int32_t start, int32_t framesLeft, int32_t frames) {
  if (framesLeft == 0) return target;  // what the division gives, without it
  int32_t t = frames < 1 ? 1 : frames;
  int32_t product = static_cast<int32_t>(static_cast<uint32_t>(start - target) * static_cast<uint32_t>(framesLeft));
  return target + product / t;
}
// An eased effect value: target - (target - start) x left / max(1, duration),
// the product in 32 bits, the quotient truncated toward zero.
inline int32_t EasedInt(int32_t target, int32_t start, int32_t left, int32_t duration) {
  if (left == 0) return target;  // what the division gives, without it
  int32_t product = static_cast<int32_t>(static_cast<uint32_t>(target - start) * static_cast<uint32_t>(left));
  return target - product / (duration < 1 ? 1 : duration);
}
