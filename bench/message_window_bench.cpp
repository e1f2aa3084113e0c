// The message window: one frame of a full window (four lines of Japanese
// with colour, size and outline codes, fully revealed) updated and drawn.
// Target: under 0.3 ms a frame.
#include <benchmark/benchmark.h>

#include <string>

#include "platform/platform.h"
#include "platform/render/graphics.h"
#include "presentation/message_window.h"
#include "presentation/text_escapes.h"
#include "state/game_system.h"
#include "state/run_state.h"
#include "support/text_game.h"

namespace {

void SetUpWindow() {
  static const bool ready = [] {
    InstallTextGame();
    PlatformSetDrawTarget(kPlatformBackBuffer);
    gGameSystem.textWaitFrames = 0;
    return true;
  }();
  (void)ready;
}

void BM_MessageWindowFrame(benchmark::State& state) {
  SetUpWindow();
  Game_MessageWindow window;
  window.LoadWindowImage();
  gGameRunState.messageText =
      ExpandTextEscapes(TextEscapeOptions{},
                        "\\c[2]村の長老\\c[0]は静かに語り始めた。「遠い昔、\\f[26]この谷\\f[22]には竜が住んでいた。\n"
                        "\\E人々は竜を恐れ、\\E谷を離れて\\c[1]北の森\\c[0]へと移り住んだのじゃ。\n"
                        "だが竜は誰も傷つけなかった。ただ\\s[2]静かに\\s[0]眠っていただけなのじゃよ。\n"
                        "お前さんの旅も、きっとその竜へと続いておる。気をつけて行くのじゃぞ。」");
  // Open the window and reveal everything.
  window.Update();
  window.text.shownCount = 1000000.0;
  for (auto _ : state) {
    window.Update();
    window.Draw();
    benchmark::DoNotOptimize(window.text.penY);
  }
  gGameRunState.messageText.clear();
  window.Close();
}
BENCHMARK(BM_MessageWindowFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
