// AVX2 forms of the blend runs in blend.h, eight pixels at a time, chosen at
// run time where the processor has AVX2. Each does the whole run; results
// are the same bytes as the SSE2 and scalar forms.
#pragma once

#include <cstddef>
#include <cstdint>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define VARN_HAVE_AVX2_RUNS 1

bool BlendAvx2Available();
void BlendAlphaRunAvx2(uint32_t* dst, const uint32_t* src, int32_t count, uint32_t param, uint32_t opaqueBits);
void BlendAlphaRectAvx2(uint32_t* dst, size_t dstStride, const uint32_t* src, size_t srcStride, int32_t width,
                        int32_t height, uint32_t param, uint32_t opaqueBits);
void BlendCoverageRunAvx2(uint32_t* dst, const uint8_t* coverage, int32_t count, uint32_t rgb, uint32_t param);
struct NearestRunJob;
void BlendNearestRunsAvx2(const NearestRunJob* jobs, int32_t jobCount, const uint32_t* texels, size_t stride,
                          int64_t du, int64_t dv, uint32_t param, uint32_t opaqueBits);
#endif
