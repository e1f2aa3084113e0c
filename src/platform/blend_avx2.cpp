// AVX2 blend runs (see blend_avx2.h): the SSE2 arithmetic of blend_simd.cpp
// on eight pixels at a time, compiled for AVX2 only in these functions. The
// last few pixels of a run go through masked loads and stores, so a short
// run never falls back to the narrower forms.
#include "platform/blend_avx2.h"

#if defined(VARN_HAVE_AVX2_RUNS)

#include <immintrin.h>

#include <cstring>

#define VARN_AVX2 __attribute__((target("avx2")))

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

VARN_AVX2 inline __m256i Load8(const uint32_t* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }
VARN_AVX2 inline void Store8(uint32_t* p, __m256i v) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v); }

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

// Nearest positions of eight pixels in 32.32 fixed point: pixels k .. k + 3
// in (ua, va) and k + 4 .. k + 7 in (ub, vb), 64-bit lanes.
struct NearestLanes {
  __m256i ua, va, ub, vb;
};

// The texel indices of the eight pixels, in pixel order. Every position lies
// inside the source, so the shifts see no sign.
VARN_AVX2 inline __m256i NearestIndices(const NearestLanes& q, __m256i pitch) {
  const __m256i ia = _mm256_add_epi64(_mm256_mul_epu32(_mm256_srli_epi64(q.va, 32), pitch), _mm256_srli_epi64(q.ua, 32));
  const __m256i ib = _mm256_add_epi64(_mm256_mul_epu32(_mm256_srli_epi64(q.vb, 32), pitch), _mm256_srli_epi64(q.ub, 32));
  const __m256i mixed =
      _mm256_castps_si256(_mm256_shuffle_ps(_mm256_castsi256_ps(ia), _mm256_castsi256_ps(ib), _MM_SHUFFLE(2, 0, 2, 0)));
  return _mm256_permute4x64_epi64(mixed, _MM_SHUFFLE(3, 1, 2, 0));
}

inline int TexelAt(const uint32_t* texels, int32_t index) {
  return static_cast<int>(texels[static_cast<uint32_t>(index)]);
}

// Single loads beat the gather instruction on several processors; the
// indices go straight from the register (a round trip through memory would
// stall on store forwarding).
VARN_AVX2 inline __m256i FetchTexels(const uint32_t* texels, __m256i index) {
  const __m128i il = _mm256_castsi256_si128(index), ih = _mm256_extracti128_si256(index, 1);
  __m128i lo = _mm_cvtsi32_si128(TexelAt(texels, _mm_cvtsi128_si32(il)));
  __m128i hi = _mm_cvtsi32_si128(TexelAt(texels, _mm_cvtsi128_si32(ih)));
  lo = _mm_insert_epi32(lo, TexelAt(texels, _mm_extract_epi32(il, 1)), 1);
  hi = _mm_insert_epi32(hi, TexelAt(texels, _mm_extract_epi32(ih, 1)), 1);
  lo = _mm_insert_epi32(lo, TexelAt(texels, _mm_extract_epi32(il, 2)), 2);
  hi = _mm_insert_epi32(hi, TexelAt(texels, _mm_extract_epi32(ih, 2)), 2);
  lo = _mm_insert_epi32(lo, TexelAt(texels, _mm_extract_epi32(il, 3)), 3);
  hi = _mm_insert_epi32(hi, TexelAt(texels, _mm_extract_epi32(ih, 3)), 3);
  return _mm256_inserti128_si256(_mm256_castsi128_si256(lo), hi, 1);
}

template <bool kFullParam>
VARN_AVX2 void AlphaRun(uint32_t* dst, const uint32_t* src, int32_t count, uint32_t param, uint32_t opaqueBits) {
  const __m256i p = _mm256_set1_epi16(static_cast<int16_t>(param));
  const __m256i opaque = _mm256_set1_epi32(static_cast<int32_t>(opaqueBits));
  int32_t i = 0;
  for (; i + 8 <= count; i += 8)
    Store8(dst + i, BlendEight<kFullParam>(_mm256_or_si256(Load8(src + i), opaque), Load8(dst + i), p));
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
VARN_AVX2 void NearestRun(uint32_t* dst, int32_t count, const uint32_t* texels, size_t stride, int64_t uf, int64_t vf,
                          int64_t du, int64_t dv, uint32_t param, uint32_t opaqueBits) {
  const __m256i p = _mm256_set1_epi16(static_cast<int16_t>(param));
  const __m256i opaque = _mm256_set1_epi32(static_cast<int32_t>(opaqueBits));
  NearestLanes q;
  q.ua = _mm256_set_epi64x(uf + 3 * du, uf + 2 * du, uf + du, uf);
  q.va = _mm256_set_epi64x(vf + 3 * dv, vf + 2 * dv, vf + dv, vf);
  q.ub = _mm256_add_epi64(q.ua, _mm256_set1_epi64x(4 * du));
  q.vb = _mm256_add_epi64(q.va, _mm256_set1_epi64x(4 * dv));
  const __m256i stepU = _mm256_set1_epi64x(8 * du), stepV = _mm256_set1_epi64x(8 * dv);
  const __m256i pitch = _mm256_set1_epi64x(static_cast<int64_t>(stride));
  int32_t i = 0;
  for (; i + 8 <= count; i += 8) {
    const __m256i s = _mm256_or_si256(FetchTexels(texels, NearestIndices(q, pitch)), opaque);
    Store8(dst + i, BlendEight<kFullParam>(s, Load8(dst + i), p));
    q.ua = _mm256_add_epi64(q.ua, stepU);
    q.va = _mm256_add_epi64(q.va, stepV);
    q.ub = _mm256_add_epi64(q.ub, stepU);
    q.vb = _mm256_add_epi64(q.vb, stepV);
  }
  if (i < count) {
    // Lanes past the run read texel 0 (whatever their positions) and are
    // not stored.
    const __m256i lanes = FirstLanes(count - i);
    const __m256i index = _mm256_and_si256(NearestIndices(q, pitch), lanes);
    const __m256i s = _mm256_or_si256(FetchTexels(texels, index), opaque);
    StoreSome(dst + i, lanes, BlendEight<kFullParam>(s, LoadSome(dst + i, lanes), p));
  }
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

void BlendCoverageRunAvx2(uint32_t* dst, const uint8_t* coverage, int32_t count, uint32_t rgb, uint32_t param) {
  if (param == 255)
    CoverageRun<true>(dst, coverage, count, rgb, param);
  else
    CoverageRun<false>(dst, coverage, count, rgb, param);
}

void BlendNearestRunAvx2(uint32_t* dst, int32_t count, const uint32_t* texels, size_t stride, int64_t uf, int64_t vf,
                         int64_t du, int64_t dv, uint32_t param, uint32_t opaqueBits) {
  if (param == 255)
    NearestRun<true>(dst, count, texels, stride, uf, vf, du, dv, param, opaqueBits);
  else
    NearestRun<false>(dst, count, texels, stride, uf, vf, du, dv, param, opaqueBits);
}

#endif
