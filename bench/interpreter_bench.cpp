// The interpreter's hot path over prepared common events: a counted loop of
// additions, multiplications, a one-condition branch and a database read
// (about 4 million commands in one frame), a frame that reaches the
// 5,000,000-command cap, and the speed-up pass itself over 5,000 common
// events of 300 commands.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "data/database/database.h"
#include "data/game_data/common_event.h"
#include "interpreter/interpreter_run.h"
#include "interpreter/speedup.h"
#include "platform/backends/backend.h"
#include "platform/platform.h"
#include "state/game_interpreter.h"
#include "state/game_system.h"
#include "state/game_variables.h"
#include "state/main_state.h"
#include "state/run_state.h"
#include "support/command_builder.h"
#include "support/writers/database_writer.h"

namespace {

constexpr int32_t kVar0 = 2000000;

constexpr int32_t VarOp(int32_t assignment, int32_t calculation) { return (assignment << 8) | (calculation << 12); }

// 1000 normal variables and a user Database type of 4 number items, 100 rows.
void SetUpGame(size_t commonEvents) {
  PlatformSelectBackend("headless");
  ResetRunState();
  gGameRunState.mainState = kMainRunning;
  gSystemDatabase.typeData.assign(24, DbTypeData());
  gSystemDatabase.types.assign(24, DbType());
  gSystemDatabase.typeData[14].itemKinds = {1000};
  gSystemDatabase.typeData[14].AssignRows(1000, 1, 0);
  gSystemDatabase.layoutGeneration.Bump();
  DbTestType type = MakeDbTestType("T", {1000, 1001, 1002, 1003}, 100);
  gUserDatabase.kind = 0;
  gUserDatabase.typeData = {type.data};
  gUserDatabase.types = {type.definition};
  gUserDatabase.layoutGeneration.Bump();
  ResizeCommonEvents(commonEvents);
  RebuildGameVariables();
}

// The loop body: v1 += v0; v2 := v1 * 3; if v2 > 500: v3 += 1; v4 := the
// user Database cell (type 0, row v5, item 2).
std::vector<EventCommand> HotLoop(int32_t count) {
  CommandBuilder b;
  b.Add(179, {count})
      .Nested([](CommandBuilder& in) {
        in.Add(121, {kVar0 + 1, kVar0, 0, VarOp(1, 0)})
            .Add(121, {kVar0 + 2, kVar0 + 1, 3, VarOp(0, 2)})
            .Add(111, {1, kVar0 + 2, 500, 0x10})
            .Add(401, {1})
            .Nested([](CommandBuilder& in2) {
              in2.Add(121, {kVar0 + 3, 1, 0, VarOp(1, 0)});
            })
            .Add(499)
            .Add(250, {0, kVar0 + 5, 2, (2 << 8) | (1 << 12), kVar0 + 4});
      })
      .Add(498);
  return b.Build();
}

// Runs common event 0 for one frame from its start; the commands run.
int64_t RunOneFrame(Game_Interpreter& in) {
  in.BeginCommands(&gCommonEvents[0].commands);
  in.commonEvent = 0;
  gGameRunState.frameCommandCount = 0;
  DispatchCommands(in);
  return gGameRunState.frameCommandCount;
}

void BM_PreparedLoopFrame(benchmark::State& state) {
  SetUpGame(1);
  // 7 commands a pass (the branch holds in most passes): ~4 million.
  gCommonEvents[0].commands = HotLoop(570000);
  OptimizeCommonEvents();
  SetVariable(kVar0, 1);
  SetVariable(kVar0 + 5, 7);
  Game_Interpreter in;
  int64_t commands = 0;
  for (auto _ : state) commands += RunOneFrame(in);
  state.counters["commands"] =
      benchmark::Counter(static_cast<double>(commands) / static_cast<double>(state.iterations()));
  state.counters["commands/s"] = benchmark::Counter(static_cast<double>(commands), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PreparedLoopFrame)->Unit(benchmark::kMillisecond);

// The same loop in its source form, for comparison.
void BM_SourceLoopFrame(benchmark::State& state) {
  SetUpGame(1);
  gCommonEvents[0].commands = HotLoop(570000);
  SetVariable(kVar0, 1);
  SetVariable(kVar0 + 5, 7);
  Game_Interpreter in;
  int64_t commands = 0;
  for (auto _ : state) commands += RunOneFrame(in);
  state.counters["commands/s"] = benchmark::Counter(static_cast<double>(commands), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SourceLoopFrame)->Unit(benchmark::kMillisecond);

// An endless loop of the same body stops at the cap.
void BM_CappedFrame(benchmark::State& state) {
  SetUpGame(1);
  std::vector<EventCommand> list = HotLoop(0);
  list[0] = MakeCommand(170);
  gCommonEvents[0].commands = list;
  OptimizeCommonEvents();
  SetVariable(kVar0, 1);
  SetVariable(kVar0 + 5, 7);
  Game_Interpreter in;
  int64_t commands = 0;
  for (auto _ : state) commands += RunOneFrame(in);
  state.counters["commands"] =
      benchmark::Counter(static_cast<double>(commands) / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_CappedFrame)->Unit(benchmark::kMillisecond);

// 300 commands of a plausible mix: comment runs, variable operations,
// branches, loops with breaks, labels and database reads and writes.
std::vector<EventCommand> MixedEvent(std::mt19937& random) {
  auto pick = [&](int32_t n) { return static_cast<int32_t>(random() % static_cast<uint32_t>(n)); };
  CommandBuilder b;
  while (b.size() < 290) {
    switch (pick(8)) {
      case 0: b.Add(103).Add(103).Add(103); break;
      case 1:
      case 2: b.Add(121, {kVar0 + pick(100), kVar0 + pick(100), pick(10), VarOp(pick(4), pick(3))}); break;
      case 3:
        b.Add(111, {1, kVar0 + pick(100), pick(50), 0x10 | pick(6)})
            .Add(401, {1})
            .Nested([&](CommandBuilder& in) {
              in.Add(121, {kVar0 + pick(100), 1, 0, VarOp(1, 0)});
            })
            .Add(420, {0})
            .Nested([&](CommandBuilder& in) { in.Add(103); })
            .Add(499);
        break;
      case 4:
        b.Add(179, {pick(4)})
            .Nested([&](CommandBuilder& in) {
              in.Add(121, {kVar0 + pick(100), kVar0, 2, VarOp(0, 2)}).Add(171);
            })
            .Add(498);
        break;
      case 5: b.Add(250, {0, pick(100), pick(4), (2 << 8) | (1 << 12), kVar0 + pick(100)}); break;
      case 6: b.Add(212, {}, {"L" + std::to_string(pick(5))}).Add(213, {}, {"L" + std::to_string(pick(5))}); break;
      default: b.Add(101, {}, {"text"}); break;
    }
  }
  return b.Build();
}

void BM_OptimizeCommonEvents(benchmark::State& state) {
  constexpr size_t kEvents = 5000;
  SetUpGame(kEvents);
  std::mt19937 random(7);
  std::vector<std::vector<EventCommand>> sources;
  size_t commands = 0;
  for (size_t n = 0; n < kEvents; ++n) {
    sources.push_back(MixedEvent(random));
    commands += sources.back().size();
  }
  for (auto _ : state) {
    state.PauseTiming();
    for (size_t n = 0; n < kEvents; ++n) gCommonEvents[n].commands = sources[n];
    state.ResumeTiming();
    OptimizeCommonEvents();
  }
  state.counters["commands"] = static_cast<double>(commands);
  state.counters["ns/command"] =
      benchmark::Counter(static_cast<double>(commands) * 1e-9,
                         benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_OptimizeCommonEvents)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
