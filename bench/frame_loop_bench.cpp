// The frame loop's timing with a light frame: 600 frames on the real clock
// (run it under the window back end, e.g. `xvfb-run -a varn_bench
// --benchmark_filter=FrameLoop`; headless the clock is virtual). Reports the
// mean frame period, the 99th percentile of the deviation from it, and the
// process CPU time per frame, which the busy-wait of the precise method
// drives.
#include <benchmark/benchmark.h>
#include <time.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string_view>
#include <vector>

#include "app/frame_clock.h"
#include "app/frame_steps.h"
#include "app/game_scene.h"
#include "platform/platform.h"
#include "state/game_system.h"
#include "state/main_state.h"
#include "state/run_state.h"
#include "world/game_map.h"
#include "world/game_player.h"

namespace {

std::vector<int64_t> gStarts;

double ProcessCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

void BM_FrameLoopTiming(benchmark::State& state) {
  constexpr int32_t kWarmUp = 90;  // the measured rate needs a second to select the precise method
  constexpr int32_t kMeasured = 600;
  PlatformSetScreenMode(640, 480);
  PlatformInit();
  RebuildMap();
  gMap.mapId = 1;
  RebuildPlayer();
  RebuildGameSystem();
  ResetFrameClock();
  for (auto _ : state) {
    ResetRunState();
    gGameRunState.mainState = kMainRunning;
    gFramesRun = 0;
    gFrameLimit = kWarmUp + kMeasured + 1;
    gStarts.clear();
    gStarts.reserve(kWarmUp + kMeasured + 2);
    double cpuAtWarmUp = 0;
    Game_Scene scene;
    // The CPU time of the measured frames: taken when the warm-up ends.
    static double* cpuMark;
    cpuMark = &cpuAtWarmUp;
    SetFrameStepObserver([](const char* step) {
      if (std::string_view(step) != "InputState::Update") return;
      gStarts.push_back(PlatformGetTimeUs());
      if (gStarts.size() == kWarmUp + 1) *cpuMark = ProcessCpuSeconds();
    });
    scene.RunFrames();
    const double cpu = ProcessCpuSeconds() - cpuAtWarmUp;
    SetFrameStepObserver(nullptr);

    std::vector<double> periods;
    for (size_t i = kWarmUp + 1; i < gStarts.size(); ++i)
      periods.push_back(static_cast<double>(gStarts[i] - gStarts[i - 1]));
    double mean = 0;
    for (double p : periods) mean += p;
    mean /= static_cast<double>(periods.size());
    std::vector<double> deviation;
    for (double p : periods) deviation.push_back(std::fabs(p - mean));
    std::sort(deviation.begin(), deviation.end());
    const double p99 = deviation[static_cast<size_t>(0.99 * static_cast<double>(deviation.size() - 1))];
    state.counters["mean_period_us"] = mean;
    state.counters["fps"] = 1e6 / mean;
    state.counters["p99_jitter_us"] = p99;
    state.counters["max_jitter_us"] = deviation.back();
    state.counters["cpu_us_per_frame"] = cpu * 1e6 / static_cast<double>(periods.size());
    state.counters["measured_fps"] = gGameSystem.programFps;
  }
}
// The window goes with the platform before the program exits.
void BM_FrameLoopTimingEnd(benchmark::State& state) {
  for (auto _ : state) PlatformEnd();
}
BENCHMARK(BM_FrameLoopTiming)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FrameLoopTimingEnd)->Iterations(1);

}  // namespace
