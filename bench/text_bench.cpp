// Text: escape expansion and text block layout of a message, the layout of
// many short string texts in one frame, and long texts through codes and
// back.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "data/text/text_code_escapes.h"
#include "platform/platform.h"
#include "presentation/text_block.h"
#include "presentation/text_escapes.h"
#include "state/game_system.h"
#include "state/game_variables.h"
#include "state/run_state.h"
#include "support/text_game.h"

namespace {

void SetUpText() {
  static const bool ready = [] {
    InstallTextGame();
    SetStringVariable(3000001, nullptr, "勇者");
    return true;
  }();
  (void)ready;
}

// About 400 bytes of Japanese with 20 escapes (colours, sizes, values,
// pauses, a line break).
std::string JapaneseMessage() {
  const std::string words = "村の長老は静かに語り始めた。";  // 14 characters, 42 bytes
  std::string text;
  const char* escapes[] = {"\\c[2]", "\\f[24]", "\\s[1]", "\\.", "\\c[0]", "\\v[3]", "\\E", "\\N", "\\sp[60]", "\\!"};
  for (int i = 0; i < 20; ++i) {
    text += escapes[i % 10];
    if (i % 2 == 0) text += words.substr(0, 33);
    if (i == 9) text += "\n";
  }
  return text;
}

void BM_MessageExpandAndLayout(benchmark::State& state) {
  SetUpText();
  const std::string message = JapaneseMessage();
  TextBlock block;
  TextEscapeOptions options;
  for (auto _ : state) {
    block.pendingText = ExpandTextEscapes(options, message);
    block.previousText.clear();  // every pass lays out a new text
    int32_t w = 0, h = 0;
    block.Measure(&w, &h);
    benchmark::DoNotOptimize(w + h);
  }
  state.counters["bytes"] = static_cast<double>(message.size());
}
BENCHMARK(BM_MessageExpandAndLayout)->Unit(benchmark::kMicrosecond);

void BM_StringTextsFrame(benchmark::State& state) {
  SetUpText();
  std::vector<TextBlock> blocks(300);
  for (size_t i = 0; i < blocks.size(); ++i) {
    blocks[i].pendingText = "Score " + std::to_string(i * 37) + " HP 120/200 あいうえおかきくけこ";
    blocks[i].showAtOnce = 1;
  }
  for (auto _ : state) {
    for (TextBlock& block : blocks) {
      int32_t w = 0, h = 0;
      block.Measure(&w, &h);
      benchmark::DoNotOptimize(w);
    }
  }
}
BENCHMARK(BM_StringTextsFrame)->Unit(benchmark::kMillisecond);

void BM_LongTextCodesAndBack(benchmark::State& state) {
  SetUpText();
  std::string text;
  for (int i = 0; text.size() < 10000; ++i) {
    text += i % 2 == 0 ? "\\c[3]" : "\\i[12]";
    text += "plain text, ";
  }
  TextEscapeOptions options;
  for (auto _ : state) {
    const std::string coded = ExpandTextEscapes(options, text);
    benchmark::DoNotOptimize(TextCodesToEscapes(coded));
  }
  state.counters["bytes"] = static_cast<double>(text.size());
}
BENCHMARK(BM_LongTextCodesAndBack)->Unit(benchmark::kMicrosecond);

}  // namespace
