// AVX2 blend runs (see blend_avx2.h): the SSE2 arithmetic of blend_simd.cpp
// on eight pixels at a time, compiled for AVX2 only in these functions. The
// last few pixels of a run go through masked loads and stores, so a short
// run never falls back to the narrower forms.
#include "platform/render/blend_avx2.h"

#include "platform/render/blend.h"

#if defined(VARN_HAVE_AVX2_RUNS)

#include <cstring>

#include "platform/render/avx2_lanes.h"

namespace {

// round(x / 255) in each 16-bit lane, for x <= 65025.
VARN_AVX2 inline __m256i Div255x16(__m256i x) {
  return _mm256_mulhi_epu16(_mm256_add_epi16(x, _mm256_set1_epi16(128)), _mm256_set1_epi16(257));
}

// Four pixels widened to 16-bit lanes in each half of s and d.
template <bool kFullParam>
VARN_AVX2 inline __m256i BlendWide(__m256i s, __m256i d, __m256i param) {
  __m256i a = _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(s, 0xFF), 0xFF);
  if (!kFullParam) a = Div255x16(_mm256_mullo_epi16(a, param));
  const __m256i ia = _mm256_sub_epi16(_mm256_set1_epi16(255), a);
  return Div255x16(_mm256_add_epi16(_mm256_mullo_epi16(s, a), _mm256_mullo_epi16(d, ia)));
}

// Eight source pixels over eight target pixels; the result is opaque. The
// in-lane unpack and pack keep the pixel order.
template <bool kFullParam>
VARN_AVX2 inline __m256i BlendEight(__m256i s, __m256i d, __m256i param) {
  const __m256i zero = _mm256_setzero_si256();
  const __m256i lo = BlendWide<kFullParam>(_mm256_unpacklo_epi8(s, zero), _mm256_unpacklo_epi8(d, zero), param);
  const __m256i hi = BlendWide<kFullParam>(_mm256_unpackhi_epi8(s, zero), _mm256_unpackhi_epi8(d, zero), param);
  return _mm256_or_si256(_mm256_packus_epi16(lo, hi), _mm256_set1_epi32(static_cast<int32_t>(0xFF000000u)));
}

// Lanes below `count` (0..8) set.
VARN_AVX2 inline __m256i FirstLanes(int32_t count) {
  return _mm256_cmpgt_epi32(_mm256_set1_epi32(count), _mm256_set_epi32(7, 6, 5, 4, 3, 2, 1, 0));
}
VARN_AVX2 inline __m256i LoadSome(const uint32_t* p, __m256i lanes) {
  return _mm256_maskload_epi32(reinterpret_cast<const int*>(p), lanes);
}
VARN_AVX2 inline void StoreSome(uint32_t* p, __m256i lanes, __m256i v) {
  _mm256_maskstore_epi32(reinterpret_cast<int*>(p), lanes, v);
}

// Each of eight coverage bytes becomes the alpha byte of a pixel in the colour.
VARN_AVX2 inline __m256i CoverageSource(uint64_t eight, __m256i colour) {
  return _mm256_or_si256(_mm256_slli_epi32(_mm256_cvtepu8_epi32(_mm_cvtsi64_si128(static_cast<long long>(eight))), 24),
                         colour);
}

// Nearest positions of eight pixels as texel indices in 32-bit lanes, in
// pixel order. A 32.32 position is kept as its fraction (with the sign bit
// flipped, so that a signed compare finds the carry out of an unsigned sum)
// and the texel index of its whole parts. Every position lies inside the
// source, so an index is row * pitch + column; sums that pass through values
// outside wrap in 32 bits and come back.
struct NearestLanes {
  __m256i fracU, fracV, index;
};

// What stays the same for every run of a draw: the offsets of the eight
// lanes from the first pixel (k * du and k * dv, split into fraction and
// whole parts) and the step of eight pixels.
struct NearestSteps {
  __m256i laneFracU, laneFracV, laneIndex;
  __m256i stepFracU, stepFracV, stepIndex;
  __m256i pitch, one;

  VARN_AVX2 NearestSteps(int64_t du, int64_t dv, size_t stride) {
    const int64_t pitch64 = static_cast<int64_t>(stride);
    alignas(32) int32_t fu[8], fv[8], ix[8];
    for (int32_t k = 0; k < 8; ++k) {
      const int64_t u = du * k, v = dv * k;
      fu[k] = static_cast<int32_t>(static_cast<uint32_t>(u));
      fv[k] = static_cast<int32_t>(static_cast<uint32_t>(v));
      ix[k] = static_cast<int32_t>(static_cast<uint32_t>((v >> 32) * pitch64 + (u >> 32)));
    }
    laneFracU = _mm256_load_si256(reinterpret_cast<const __m256i*>(fu));
    laneFracV = _mm256_load_si256(reinterpret_cast<const __m256i*>(fv));
    laneIndex = _mm256_load_si256(reinterpret_cast<const __m256i*>(ix));
    const int64_t su = 8 * du, sv = 8 * dv;
    stepFracU = _mm256_set1_epi32(static_cast<int32_t>(static_cast<uint32_t>(su)));
    stepFracV = _mm256_set1_epi32(static_cast<int32_t>(static_cast<uint32_t>(sv)));
    stepIndex = _mm256_set1_epi32(static_cast<int32_t>(static_cast<uint32_t>((sv >> 32) * pitch64 + (su >> 32))));
    pitch = _mm256_set1_epi32(static_cast<int32_t>(stride));
    one = _mm256_set1_epi32(1);
  }

  // The index plus the carries of fractions that went from `from` to `to`.
  VARN_AVX2 __m256i Carry(__m256i index, __m256i fromU, __m256i toU, __m256i fromV, __m256i toV) const {
    const __m256i carryU = _mm256_cmpgt_epi32(fromU, toU), carryV = _mm256_cmpgt_epi32(fromV, toV);
    return _mm256_add_epi32(index, _mm256_add_epi32(_mm256_and_si256(carryU, one), _mm256_and_si256(carryV, pitch)));
  }

  // The lanes of a run whose first pixel sits at (uf, vf).
  VARN_AVX2 NearestLanes Start(int64_t uf, int64_t vf, size_t stride) const {
    const __m256i fu = _mm256_set1_epi32(static_cast<int32_t>(static_cast<uint32_t>(uf) ^ 0x80000000u));
    const __m256i fv = _mm256_set1_epi32(static_cast<int32_t>(static_cast<uint32_t>(vf) ^ 0x80000000u));
    const __m256i base = _mm256_set1_epi32(
        static_cast<int32_t>(static_cast<uint32_t>((vf >> 32) * static_cast<int64_t>(stride) + (uf >> 32))));
    NearestLanes q;
    q.fracU = _mm256_add_epi32(fu, laneFracU);
    q.fracV = _mm256_add_epi32(fv, laneFracV);
    q.index = Carry(_mm256_add_epi32(base, laneIndex), fu, q.fracU, fv, q.fracV);
    return q;
  }

  VARN_AVX2 void Step(NearestLanes& q) const {
    const __m256i nu = _mm256_add_epi32(q.fracU, stepFracU), nv = _mm256_add_epi32(q.fracV, stepFracV);
    q.index = Carry(_mm256_add_epi32(q.index, stepIndex), q.fracU, nu, q.fracV, nv);
    q.fracU = nu;
    q.fracV = nv;
  }
};

template <bool kFullParam>
VARN_AVX2 inline void AlphaRun(uint32_t* dst, const uint32_t* src, int32_t count, uint32_t param, uint32_t opaqueBits) {
  const __m256i p = _mm256_set1_epi16(static_cast<int16_t>(param));
  const __m256i opaque = _mm256_set1_epi32(static_cast<int32_t>(opaqueBits));
  const __m256i alphaBits = _mm256_set1_epi32(static_cast<int32_t>(0xFF000000u));
  int32_t i = 0;
  for (; i + 8 <= count; i += 8) {
    const __m256i s = _mm256_or_si256(Load8(src + i), opaque);
    if (kFullParam) {
      // Eight opaque pixels come out as the source and eight clear ones leave
      // the target as it is, as BlendAlphaFast has it, without the arithmetic.
      if (_mm256_testc_si256(s, alphaBits)) {
        Store8(dst + i, s);
        continue;
      }
      if (_mm256_testz_si256(s, alphaBits)) continue;
    }
    Store8(dst + i, BlendEight<kFullParam>(s, Load8(dst + i), p));
  }
  if (i < count) {
    const __m256i lanes = FirstLanes(count - i);
    const __m256i s = _mm256_or_si256(LoadSome(src + i, lanes), opaque);
    StoreSome(dst + i, lanes, BlendEight<kFullParam>(s, LoadSome(dst + i, lanes), p));
  }
}

template <bool kFullParam>
VARN_AVX2 void CoverageRun(uint32_t* dst, const uint8_t* coverage, int32_t count, uint32_t rgb, uint32_t param) {
  const __m256i p = _mm256_set1_epi16(static_cast<int16_t>(param));
  const __m256i colour = _mm256_set1_epi32(static_cast<int32_t>(rgb));
  const __m256i solid = _mm256_set1_epi32(static_cast<int32_t>(rgb | 0xFF000000u));
  int32_t i = 0;
  for (; i + 8 <= count; i += 8) {
    uint64_t eight;
    std::memcpy(&eight, coverage + i, 8);
    if (eight == 0) continue;  // weight 0 leaves the target as it is
    if (kFullParam && eight == ~uint64_t{0}) {
      Store8(dst + i, solid);
      continue;
    }
    Store8(dst + i, BlendEight<kFullParam>(CoverageSource(eight, colour), Load8(dst + i), p));
  }
  if (i < count) {
    uint64_t eight = 0;
    std::memcpy(&eight, coverage + i, static_cast<size_t>(count - i));
    if (eight == 0) return;
    const __m256i lanes = FirstLanes(count - i);
    StoreSome(dst + i, lanes, BlendEight<kFullParam>(CoverageSource(eight, colour), LoadSome(dst + i, lanes), p));
  }
}

template <bool kFullParam>
VARN_AVX2 inline void NearestRun(uint32_t* dst, int32_t count, const uint32_t* texels, size_t stride, int64_t uf,
                                 int64_t vf, const NearestSteps& steps, __m256i p, __m256i opaque) {
  NearestLanes q = steps.Start(uf, vf, stride);
  int32_t i = 0;
  for (; i + 8 <= count; i += 8) {
    const __m256i s = _mm256_or_si256(FetchTexels(texels, q.index), opaque);
    Store8(dst + i, BlendEight<kFullParam>(s, Load8(dst + i), p));
    steps.Step(q);
  }
  if (i < count) {
    // Lanes past the run read texel 0 (whatever their positions) and are
    // not stored.
    const __m256i lanes = FirstLanes(count - i);
    const __m256i index = _mm256_and_si256(q.index, lanes);
    const __m256i s = _mm256_or_si256(FetchTexels(texels, index), opaque);
    StoreSome(dst + i, lanes, BlendEight<kFullParam>(s, LoadSome(dst + i, lanes), p));
  }
}

template <bool kFullParam>
VARN_AVX2 void NearestRuns(const NearestRunJob* jobs, int32_t jobCount, const uint32_t* texels, size_t stride,
                           int64_t du, int64_t dv, uint32_t param, uint32_t opaqueBits) {
  const NearestSteps steps(du, dv, stride);
  const __m256i p = _mm256_set1_epi16(static_cast<int16_t>(param));
  const __m256i opaque = _mm256_set1_epi32(static_cast<int32_t>(opaqueBits));
  for (int32_t k = 0; k < jobCount; ++k)
    NearestRun<kFullParam>(jobs[k].dst, jobs[k].count, texels, stride, jobs[k].uf, jobs[k].vf, steps, p, opaque);
}

}  // namespace

bool BlendAvx2Available() {
  static const bool available = __builtin_cpu_supports("avx2");
  return available;
}

void BlendAlphaRunAvx2(uint32_t* dst, const uint32_t* src, int32_t count, uint32_t param, uint32_t opaqueBits) {
  if (param == 255)
    AlphaRun<true>(dst, src, count, param, opaqueBits);
  else
    AlphaRun<false>(dst, src, count, param, opaqueBits);
}

void BlendAlphaRectAvx2(uint32_t* dst, size_t dstStride, const uint32_t* src, size_t srcStride, int32_t width,
                        int32_t height, uint32_t param, uint32_t opaqueBits) {
  for (int32_t y = 0; y < height; ++y, dst += dstStride, src += srcStride) {
    if (param == 255)
      AlphaRun<true>(dst, src, width, param, opaqueBits);
    else
      AlphaRun<false>(dst, src, width, param, opaqueBits);
  }
}

void BlendCoverageRunAvx2(uint32_t* dst, const uint8_t* coverage, int32_t count, uint32_t rgb, uint32_t param) {
  if (param == 255)
    CoverageRun<true>(dst, coverage, count, rgb, param);
  else
    CoverageRun<false>(dst, coverage, count, rgb, param);
}

void BlendNearestRunsAvx2(const NearestRunJob* jobs, int32_t jobCount, const uint32_t* texels, size_t stride,
                          int64_t du, int64_t dv, uint32_t param, uint32_t opaqueBits) {
  if (param == 255)
    NearestRuns<true>(jobs, jobCount, texels, stride, du, dv, param, opaqueBits);
  else
    NearestRuns<false>(jobs, jobCount, texels, stride, du, dv, param, opaqueBits);
}

#endif
