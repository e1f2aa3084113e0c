// The AVX2 form of SampleBilinearRun (sampling.h), chosen at run time where
// the processor has AVX2; the same samples bit for bit.
#pragma once

#include "platform/render/blend_avx2.h"
#include "platform/render/sampling.h"

#if defined(VARN_HAVE_AVX2_RUNS)
void SampleBilinearRunAvx2(uint32_t* out, int32_t count, const Raster& s, double& u, double& v, double du, double dv);
// SampleBilinearRows' work, or false where the source is too large for it.
bool SampleBilinearRowsAvx2(uint32_t* const* out, const int32_t* count, int32_t rows, const Raster& s, double* u,
                            double* v, double du, double dv);
#endif
