#include <benchmark/benchmark.h>

#include "catalogue/message_catalogue.h"
#include "catalogue/message_format.h"
#include "catalogue/message_table.h"
#include "platform/platform.h"

namespace {

// A hit of the UTF-8 lookup: search plus the copy into a result slot.
void BM_GetMessageText(benchmark::State& state) {
  gMessageLanguage = 1;
  const std::string_view key = MessageRows()[103].japanese;  // a long format text
  for (auto _ : state) benchmark::DoNotOptimize(GetMessageText(key).data());
}
BENCHMARK(BM_GetMessageText);

void BM_GetMessageTextWide(benchmark::State& state) {
  gMessageLanguage = 1;
  const std::u16string key = PlatformUtf8ToUtf16(MessageRows()[5].japanese);
  for (auto _ : state) benchmark::DoNotOptimize(GetMessageTextWide(key).data());
}
BENCHMARK(BM_GetMessageTextWide);

// Building one language's table, as the first lookup after a change does.
void BM_FillMessageTable(benchmark::State& state) {
  for (auto _ : state) {
    size_t bytes = 0;
    FillMessageTable(1, [&](std::string_view key, std::string_view text) { bytes += key.size() + text.size(); });
    benchmark::DoNotOptimize(bytes);
  }
}
BENCHMARK(BM_FillMessageTable);

void BM_FormatText(benchmark::State& state) {
  gMessageLanguage = 1;
  const std::string format = GetMessageText(MessageRows()[103].japanese);
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        FormatText(format, {int32_t{60}, int64_t{16}, int64_t{6}, "|||||", int32_t{60}, int32_t{320}, int32_t{240},
                            int32_t{1200}, int32_t{3}, int32_t{4}, "Ev12"}));
  }
}
BENCHMARK(BM_FormatText);

}  // namespace
