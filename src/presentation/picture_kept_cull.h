// The early cull's kept finding (PictureCullMemo), tested where a picture is
// rendered: a picture standing still whose inputs are all as they were when
// its cull ran gets that cull's result again without the cull's work.
// The inputs: the record's block of cull inputs, compared byte for byte; the
// game settings, through a stamp; the cell count; and for a turned image
// tested against the target, the cell's image, the images' change count and
// the target's size (picture_cull.cpp works the cull out and keeps it).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/render/graphics.h"
#include "presentation/game_picture.h"
#include "presentation/picture_cull_memo.h"
#include "presentation/picture_render.h"

// The record's block of cull inputs: every field the cull reads but the
// cell list lies within it, and the block has no gap (padding would be
// compared too, and a copy need not copy it).
constexpr size_t kPictureCullBlockAt = offsetof(Game_Picture, targetX);
constexpr size_t kPictureCullBlockSize =
    offsetof(Game_Picture, pivotActive) + sizeof(Game_Picture::pivotActive) - kPictureCullBlockAt;
#define VARN_CULL_INPUT(field)                                                                                        \
  static_assert(                                                                                                      \
      offsetof(Game_Picture, field) >= kPictureCullBlockAt &&                                                         \
          offsetof(Game_Picture, field) + sizeof(Game_Picture::field) <= kPictureCullBlockAt + kPictureCullBlockSize, \
      #field " is read by the cull: keep it in the block");
// clang-format off
#define VARN_CULL_INPUTS(X)  \
  X(targetX)                 \
  X(startX)                  \
  X(targetY)                 \
  X(startY)                  \
  X(zoomX)                   \
  X(startZoomX)              \
  X(zoomY)                   \
  X(startZoomY)              \
  X(pattern)                 \
  X(opacity)                 \
  X(startOpacity)            \
  X(moveFramesLeft)          \
  X(moveFrames)              \
  X(angle)                   \
  X(startAngle)              \
  X(cellWidth)               \
  X(previousCellWidth)       \
  X(cellHeight)              \
  X(previousCellHeight)      \
  X(shiftX)                  \
  X(startShiftX)             \
  X(shiftY)                  \
  X(startShiftY)             \
  X(shiftDuration)           \
  X(shiftFramesLeft)         \
  X(animStepFrames)          \
  X(animPattern)             \
  X(shakeSwingsLeft)         \
  X(zoomPulseCounter)        \
  X(zoomPulsePeriod)         \
  X(pointZoomPercent)        \
  X(startPointZoomPercent)   \
  X(cutEnabled)              \
  X(cutWidth)                \
  X(cutHeight)               \
  X(anchor)                  \
  X(startAnchor)             \
  X(isStringPicture)         \
  X(isShapePicture)          \
  X(scrollLinked)            \
  X(cornerMode)              \
  X(fadingOut)               \
  X(extraZoomActive)         \
  X(extraAngleOpacityActive) \
  X(pivotActive)
// clang-format on
VARN_CULL_INPUTS(VARN_CULL_INPUT)
#define VARN_CULL_SIZE(field) +sizeof(Game_Picture::field)
static_assert(kPictureCullBlockSize == 0 VARN_CULL_INPUTS(VARN_CULL_SIZE),
              "the block of cull inputs has a gap or a field the cull does not read");
#undef VARN_CULL_SIZE
#undef VARN_CULL_INPUTS
#undef VARN_CULL_INPUT
static_assert(kPictureCullBlockSize >= 16 && kPictureCullBlockSize <= sizeof(PictureCullMemo::fields));

// The game settings the cull reads (data version, pixel scale, soft mode,
// screen width and height) are kept under a stamp that moves whenever one of
// them does. A layer pass notes them once at its start (nothing a picture's
// draw does sets them); outside a pass they are noted for every picture.
extern uint64_t gPictureCullSettingsStamp;
extern bool gPictureCullPass;
void NotePictureCullSettings();

// The cull worked out in full; a picture standing still keeps its finding.
bool CullPictureAnew(Game_Picture& p);

// Byte-wise equality of the block with its copy, gathered without a branch
// a piece: whole pieces of 16 bytes, the last overlapping the one before
// where the size is not a multiple.
#if defined(__SSE2__)
template <size_t... C>
inline bool PictureCullBlockSame(const uint8_t* a, const uint8_t* b, std::index_sequence<C...>) {
  constexpr size_t n = kPictureCullBlockSize;
  auto load = [](const uint8_t* at) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at)); };
  // `b` is 16-byte aligned.
  auto same = [&](size_t at) {
    return _mm_cmpeq_epi8(load(a + at), _mm_load_si128(reinterpret_cast<const __m128i*>(b + at)));
  };
  __m128i s = _mm_set1_epi8(-1);
  ((s = _mm_and_si128(s, same(16 * C))), ...);
  if constexpr (n % 16 != 0) s = _mm_and_si128(s, _mm_cmpeq_epi8(load(a + n - 16), load(b + n - 16)));
  return _mm_movemask_epi8(s) == 0xFFFF;
}
#else
template <size_t... C>
inline bool PictureCullBlockSame(const uint8_t* a, const uint8_t* b, std::index_sequence<C...>) {
  return std::memcmp(a, b, kPictureCullBlockSize) == 0;
}
#endif

enum class KeptCull : uint8_t { kNone, kLeftOut, kDrawn };

// What the picture's kept finding says now: kNone when it keeps none or an
// input has changed (the cull must be worked out anew); kLeftOut when the
// picture draws nothing, having written back what its cull wrote; kDrawn
// when the full state and draw must follow.
// Inlined: it is most of a still picture's render.
[[gnu::always_inline]] inline KeptCull KeptCullOf(Game_Picture& p) {
  const PictureCullMemo& m = p.cullMemo;
  if (m.state == PictureCullMemo::kNone) return KeptCull::kNone;
  if (!gPictureCullPass) NotePictureCullSettings();
  // The effects that turn the cull away are in the block, clear as they
  // were when the finding was kept.
  const auto* block = reinterpret_cast<const uint8_t*>(&p) + kPictureCullBlockAt;
  if (!PictureCullBlockSame(block, m.fields, std::make_index_sequence<kPictureCullBlockSize / 16>()) ||
      m.settings != gPictureCullSettingsStamp || m.cellCount != p.cells.size())
    return KeptCull::kNone;
  if (m.turnedTest != 0) {
    int32_t width = 0, height = 0;
    if (PlatformImageChangeCount() != m.imageChanges || p.cells[static_cast<size_t>(m.cellIndex)] != m.cellImage ||
        !PlatformGetDrawTargetSize(&width, &height) || width != m.targetWidth || height != m.targetHeight)
      return KeptCull::kNone;
  }
  if (m.state == PictureCullMemo::kDrawn) return KeptCull::kDrawn;
  p.drawLeft = m.box[0];
  p.drawTop = m.box[1];
  p.drawRight = m.box[2];
  p.drawBottom = m.box[3];
  if (m.leftUndrawn != 0) LeavePictureUndrawn(p, m.drawnOpacity);
  return KeptCull::kLeftOut;
}

// Render's short way out for a plain image picture (no text, shape,
// corners, scroll link, or effect that the state folds in other than the
// shift) that surely draws nothing this frame. True only where the full
// state and draw would draw nothing either; the record and the platform's
// settings are then left exactly as those leave them. False decides
// nothing: the full state and draw must follow (they write again whatever
// of theirs this wrote). The kept finding, if it still holds, answers
// without the cull's work.
[[gnu::always_inline]] inline bool CullPictureEarly(Game_Picture& p) {
  const KeptCull kept = KeptCullOf(p);
  if (kept != KeptCull::kNone) return kept == KeptCull::kLeftOut;
  return CullPictureAnew(p);
}
