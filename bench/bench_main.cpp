// The benchmarks' main: what start-up installs for the lower floors, then
// Google Benchmark's own run.
#include <benchmark/benchmark.h>

#include "app/shell_services.h"
#include "platform/backends/backend.h"
#include "platform/platform.h"

int main(int argc, char** argv) {
  PlatformChooseBackend();
  InstallShellServices();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  PlatformEnd();
  return 0;
}
