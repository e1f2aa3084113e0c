// Effects on pictures, filters on their effect screens, and copying or
// moving a picture to a range of numbers.
#pragma once

#include <cstdint>

struct Game_Picture;

enum PictureEffectKind : int32_t {
  PictureEffectFlash = 0,
  PictureEffectTone = 1,
  PictureEffectShift = 2,
  PictureEffectShake = 3,
  PictureEffectPointZoom = 4,
  PictureEffectBlink = 5,
  PictureEffectBlinkFade = 6,
  PictureEffectZoomPulse = 7,
  PictureEffectAnimOnce = 8,
  PictureEffectAnimLoop = 9,
  PictureEffectAnimPingPong = 10,
  PictureEffectPivot = 11,
  PictureEffectExtraZoom = 12,
  PictureEffectExtraAngle = 13,
  PictureEffectExtraOpacity = 14,
  PictureEffectCopy = 15,
  PictureEffectMove = 16,
  PictureEffectPulse = 17,
  PictureEffectMovieSpeed = 18,
  PictureEffectMovieSeek = 19,
  PictureEffectMovieVolume = 20,
  PictureEffectHsbRelative = 21,
  PictureEffectHsbAbsolute = 22,
  PictureEffectBlur = 23,
  PictureEffectInvert = 24,
  PictureEffectReset = 25,
  PictureEffectLevels = 26,
  PictureEffectRemoveFilters = 27,
  PictureEffectMaskOn = 1001,
  PictureEffectMaskOff = 1002,
};

enum PictureFilterKind : int32_t {
  PictureFilterHsbRelative = 0,
  PictureFilterHsbAbsolute = 1,
  PictureFilterBlur = 2,
  PictureFilterInvert = 3,
  PictureFilterLevels = 5,
};

// A swing count at or above this never runs out.
constexpr int32_t PictureEndlessShake = 100000;

// The time value of an effect: p4 itself below 2, else p4 / gFrameSpeed.
int32_t PictureEffectTime(int32_t p4);

// Applies one effect kind with its four values to every live picture
// numbered first..last (kinds 15 and 16 copy or move picture p1 there).
void ApplyPictureEffect(int32_t first, int32_t last, int32_t kind, int32_t p1, int32_t p2, int32_t p3, int32_t p4);
// Copies (or moves) the live picture `source` to every number first..last,
// each copy with an effect screen of its own.
void CopyPicture(int32_t first, int32_t last, int32_t source, bool move);

// Adds a filter entry (nothing for a string picture, a shape or a movie)
// and applies it.
void AddPictureFilter(Game_Picture& p, int32_t filterKind, int32_t e1, int32_t e2, int32_t e3, int32_t t);
