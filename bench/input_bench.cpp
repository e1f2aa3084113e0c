// One input update with a pad connected (stick pushed, buttons held, hat
// on a diagonal), keys held and replay recording on, as a frame runs it.
#include <benchmark/benchmark.h>

#include "input/input_state.h"
#include "input/replay_log.h"
#include "platform/backends/backend.h"
#include "state/game_system.h"

namespace {

void BM_InputUpdateWithPadAndRecording(benchmark::State& state) {
  PlatformSelectBackend("headless");
  PlatformHeadlessResetDevices();
  PlatformHeadlessLoadInputScript(
      "0 pad xbox360\n0 padaxis lx 20000\n0 padaxis ly -9000\n0 padaxis rt 30000\n0 padbutton+ a\n"
      "0 padbutton+ up\n0 padbutton+ right\n0 key+ Z\n0 key+ LSHIFT\n0 mouse 100 100\n");
  PlatformProcessMessages();
  RebuildGameSystem();
  ResetReplayLog();
  gInput = InputState{};
  int32_t frame = 0;
  for (auto _ : state) {
    // Something changes now and then, so the log takes runs of many lengths.
    if (++frame % 7 == 0) gInput.virtualConfirm = 1;
    gInput.Update();
    benchmark::DoNotOptimize(gInput.dir8);
  }
  state.counters["log entries"] = static_cast<double>(gReplayLog.codes.size());
  PlatformHeadlessResetDevices();
  ResetReplayLog();
  gInput = InputState{};
}
BENCHMARK(BM_InputUpdateWithPadAndRecording);

}  // namespace
