// The AVX2 form of SampleBilinearRun (sampling.h), chosen at run time where
// the processor has AVX2; the same samples bit for bit.
#pragma once

#include "platform/blend_avx2.h"
#include "platform/sampling.h"

#if defined(VARN_HAVE_AVX2_RUNS)
void SampleBilinearRunAvx2(uint32_t* out, int32_t count, const Raster& s, double& u, double& v, double du, double dv);
#endif
