#include <benchmark/benchmark.h>

#include "platform/platform.h"

namespace {

struct EmptyRecord : PlatformHandleRecord {};

void BM_HandleLookup(benchmark::State& state) {
  constexpr int32_t kKind = 61;
  PlatformRegisterHandleType(kKind, "Bench", 1024);
  int32_t handle = PlatformAddHandle(kKind, std::make_unique<EmptyRecord>());
  for (auto _ : state) benchmark::DoNotOptimize(PlatformGetHandleRecord(handle, kKind));
  PlatformCloseHandle(handle);
}
BENCHMARK(BM_HandleLookup);

}  // namespace
