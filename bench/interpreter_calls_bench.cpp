// The interpreter's dispatch of source commands, and event calls with
// arguments and a return value. Each benchmark counts allocations made
// while it runs, reported per item.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <deque>
#include <new>
#include <string>
#include <vector>

#include "data/database/database.h"
#include "data/game_data/common_event.h"
#include "interpreter/interpreter_run.h"
#include "state/game_interpreter.h"
#include "state/game_variables.h"
#include "state/main_state.h"
#include "state/run_state.h"
#include "support/command_builder.h"

// The replaced operator new below pairs with the replaced operator delete;
// GCC cannot see that through the inlined standard-library calls.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif

namespace {

std::atomic<size_t> gAllocations{0};

}  // namespace

void* operator new(std::size_t size) {
  gAllocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

constexpr int32_t kCallee = 3;
constexpr int32_t kVar0 = 2000000;
constexpr int32_t kStr0 = 3000000;

// The game the benchmarks run in; what they change is put back afterwards,
// so that the other benchmarks of the program see their own set-up.
class BenchGame {
 public:
  BenchGame() : savedEvents_(gCommonEvents), savedSystem_(gSystemDatabase) {
    if (gCommonEvents.size() < 8) ResizeCommonEvents(8);
    gSystemDatabase.typeData.assign(24, DbTypeData());
    gSystemDatabase.types.assign(24, DbType());
    gSystemDatabase.typeData[14].itemKinds = {1000};
    gSystemDatabase.typeData[14].AssignRows(1000, 1, 0);
    gSystemDatabase.layoutGeneration.Bump();
    RebuildGameVariables();
    gGameRunState.mainState = kMainRunning;
  }
  ~BenchGame() {
    gCommonEvents = savedEvents_;
    gSystemDatabase = savedSystem_;
    RebuildGameVariables();
    gGameRunState.mainState = kMainResetToTitle;
  }

 private:
  std::deque<CommonEvent> savedEvents_;
  Database savedSystem_;
};

void ReportAllocations(benchmark::State& state, size_t before, int64_t items) {
  const size_t made = gAllocations.load(std::memory_order_relaxed) - before;
  state.counters["allocs_per_item"] = items > 0 ? static_cast<double>(made) / static_cast<double>(items) : 0.0;
}

// A run of source commands that continue (comments, labels, the no-effect
// codes) in one frame.
void BM_DispatchSourceCommands(benchmark::State& state) {
  BenchGame game;
  const int32_t count = static_cast<int32_t>(state.range(0));
  CommandBuilder b;
  for (int32_t i = 0; i < count; ++i) {
    static constexpr int32_t kCodes[] = {103, 212, 1000, 103, 0, 1001, 103, 212};
    b.Add(kCodes[i % 8], {i, 0, 0}, i % 8 == 1 ? std::vector<std::string>{"label"} : std::vector<std::string>{});
  }
  const std::vector<EventCommand> list = b.Build();
  Game_Interpreter in;
  const size_t before = gAllocations.load(std::memory_order_relaxed);
  for (auto _ : state) {
    in.BeginCommands(&list);
    gGameRunState.frameCommandCount = 0;
    RunInterpreterFrame(in);
    benchmark::DoNotOptimize(in.line);
  }
  const int64_t items = state.iterations() * count;
  state.SetItemsProcessed(items);
  ReportAllocations(state, before, items);
}
BENCHMARK(BM_DispatchSourceCommands)->Arg(100000);

// Calls of a common event with two number arguments, one string argument
// from a string variable and a number returned into a variable; the callee
// ends at once, so each call is pushed, run, returned and removed in the
// same frame.
void BM_CallCommonEventWithArgumentsAndReturn(benchmark::State& state) {
  BenchGame game;
  const int32_t calls = static_cast<int32_t>(state.range(0));
  gCommonEvents[kCallee].returnSlot = 1;
  gCommonEvents[kCallee].commands = CommandBuilder().Build();
  SetStringVariable(kStr0, nullptr, "argument text");
  SetVariable(kVar0, 12);
  const int32_t option = 2 | (1 << 4) | (1 << 24);
  CommandBuilder b;
  for (int32_t i = 0; i < calls; ++i) b.Add(210, {500000 + kCallee, option, 7, kVar0, kStr0, kVar0 + 1});
  const std::vector<EventCommand> list = b.Build();
  Game_Interpreter in;
  in.isMainInterpreter = 1;
  in.commonEvent = 0;
  const size_t before = gAllocations.load(std::memory_order_relaxed);
  for (auto _ : state) {
    in.BeginCommands(&list);
    gGameRunState.frameCommandCount = 0;
    RunInterpreterFrame(in);
    benchmark::DoNotOptimize(GetVariable(kVar0 + 1));
  }
  const int64_t items = state.iterations() * calls;
  state.SetItemsProcessed(items);
  ReportAllocations(state, before, items);
  if (GetVariable(kVar0 + 1) != 12) state.SkipWithError("the return value did not arrive");
}
BENCHMARK(BM_CallCommonEventWithArgumentsAndReturn)->Arg(10000);

}  // namespace
