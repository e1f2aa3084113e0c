// Helpers shared by the AVX2 kernels of the renderer; included only where
// VARN_HAVE_AVX2_RUNS is defined. Each function is compiled for AVX2 alone,
// so callers must check the processor first.
#pragma once

#include <immintrin.h>

#include <cstdint>

#define VARN_AVX2 __attribute__((target("avx2")))

VARN_AVX2 inline __m256i Load8(const uint32_t* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }
VARN_AVX2 inline void Store8(uint32_t* p, __m256i v) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v); }

// Four texels in one register, each loaded straight into a vector lane.
VARN_AVX2 inline __m128i FourTexels(const uint32_t* texels, uint32_t i0, uint32_t i1, uint32_t i2, uint32_t i3) {
  const __m128i t0 = _mm_cvtsi32_si128(static_cast<int>(texels[i0]));
  const __m128i t1 = _mm_cvtsi32_si128(static_cast<int>(texels[i1]));
  const __m128i t2 = _mm_cvtsi32_si128(static_cast<int>(texels[i2]));
  const __m128i t3 = _mm_cvtsi32_si128(static_cast<int>(texels[i3]));
  return _mm_unpacklo_epi64(_mm_unpacklo_epi32(t0, t1), _mm_unpacklo_epi32(t2, t3));
}

// The eight texels at the indices. The gather instruction and lane-by-lane
// extraction are both slower on several processors: moving data between
// vector and general registers is the narrow path, so the indices leave the
// vector two at a time and the texels enter it as whole loads.
VARN_AVX2 inline __m256i FetchTexels(const uint32_t* texels, __m256i index) {
  const __m128i il = _mm256_castsi256_si128(index), ih = _mm256_extracti128_si256(index, 1);
  const uint64_t p0 = static_cast<uint64_t>(_mm_cvtsi128_si64(il));
  const uint64_t p1 = static_cast<uint64_t>(_mm_extract_epi64(il, 1));
  const uint64_t p2 = static_cast<uint64_t>(_mm_cvtsi128_si64(ih));
  const uint64_t p3 = static_cast<uint64_t>(_mm_extract_epi64(ih, 1));
  const __m128i lo = FourTexels(texels, static_cast<uint32_t>(p0), static_cast<uint32_t>(p0 >> 32),
                                static_cast<uint32_t>(p1), static_cast<uint32_t>(p1 >> 32));
  const __m128i hi = FourTexels(texels, static_cast<uint32_t>(p2), static_cast<uint32_t>(p2 >> 32),
                                static_cast<uint32_t>(p3), static_cast<uint32_t>(p3 >> 32));
  return _mm256_inserti128_si256(_mm256_castsi128_si256(lo), hi, 1);
}

// The texel pairs (texels[i], texels[i + 1]) at the eight indices, split
// into the first texels and the second ones, lane by lane.
VARN_AVX2 inline void FetchPairs(const uint32_t* texels, __m256i index, __m256i& first, __m256i& second) {
  const __m128i il = _mm256_castsi256_si128(index), ih = _mm256_extracti128_si256(index, 1);
  const uint64_t p0 = static_cast<uint64_t>(_mm_cvtsi128_si64(il));
  const uint64_t p1 = static_cast<uint64_t>(_mm_extract_epi64(il, 1));
  const uint64_t p2 = static_cast<uint64_t>(_mm_cvtsi128_si64(ih));
  const uint64_t p3 = static_cast<uint64_t>(_mm_extract_epi64(ih, 1));
  const auto pair = [texels](uint32_t i) { return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(texels + i)); };
  const auto two = [&](uint32_t i, uint32_t j) { return _mm_unpacklo_epi64(pair(i), pair(j)); };
  // a holds the pairs of lanes 0, 1 | 4, 5 and b those of 2, 3 | 6, 7, so
  // that the even and odd words of each 128-bit half come out in order.
  const __m256i a =
      _mm256_inserti128_si256(_mm256_castsi128_si256(two(static_cast<uint32_t>(p0), static_cast<uint32_t>(p0 >> 32))),
                              two(static_cast<uint32_t>(p2), static_cast<uint32_t>(p2 >> 32)), 1);
  const __m256i b =
      _mm256_inserti128_si256(_mm256_castsi128_si256(two(static_cast<uint32_t>(p1), static_cast<uint32_t>(p1 >> 32))),
                              two(static_cast<uint32_t>(p3), static_cast<uint32_t>(p3 >> 32)), 1);
  first =
      _mm256_castps_si256(_mm256_shuffle_ps(_mm256_castsi256_ps(a), _mm256_castsi256_ps(b), _MM_SHUFFLE(2, 0, 2, 0)));
  second =
      _mm256_castps_si256(_mm256_shuffle_ps(_mm256_castsi256_ps(a), _mm256_castsi256_ps(b), _MM_SHUFFLE(3, 1, 3, 1)));
}
