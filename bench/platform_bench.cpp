#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/backends/backend.h"
#include "platform/platform.h"
#include "platform/render/surface.h"
#include "support/writers/image_files.h"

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

void SetUpScreen() {
  PlatformSelectBackend("headless");
  PlatformSetScreenMode(640, 480);
  PlatformSetDrawTarget(kPlatformBackBuffer);
  PlatformSetDrawBrightness(255, 255, 255);
  PlatformSetDrawFilter(0);
  PlatformSetMaskEnabled(0);
}

int32_t SpriteImage(int32_t size) {
  PixelStore p = MakeTestPicture(size, size, true);
  auto file = WritePngFile(p, 6);
  return PlatformCreateImageFromMemory(file.data(), static_cast<int64_t>(file.size()));
}

// 1,000 alpha-blended 32 x 32 draws on a 640 x 480 back buffer.
void BM_AlphaSprites1000(benchmark::State& state) {
  SetUpScreen();
  int32_t sprite = SpriteImage(32);
  PlatformSetBlendMode(1, 200);
  for (auto _ : state)
    for (int i = 0; i < 1000; ++i) PlatformDrawImage((i * 37) % 608, (i * 53) % 448, sprite, 1);
  PlatformSetBlendMode(0, 255);
  PlatformDeleteHandle(sprite);
}
BENCHMARK(BM_AlphaSprites1000)->Unit(benchmark::kMillisecond);

// One full-screen image with alpha.
void BM_FullScreenAlphaImage(benchmark::State& state) {
  SetUpScreen();
  PixelStore p = MakeTestPicture(640, 480, true);
  auto file = WritePngFile(p, 6);
  int32_t image = PlatformCreateImageFromMemory(file.data(), static_cast<int64_t>(file.size()));
  PlatformSetBlendMode(1, 255);
  for (auto _ : state) PlatformDrawImage(0, 0, image, 1);
  PlatformSetBlendMode(0, 255);
  PlatformDeleteHandle(image);
}
BENCHMARK(BM_FullScreenAlphaImage)->Unit(benchmark::kMicrosecond);

// 1,000 rotated and zoomed 64 x 64 draws (zoom 1.25, nearest).
void BM_RotatedZoomed1000(benchmark::State& state) {
  SetUpScreen();
  int32_t sprite = SpriteImage(64);
  PlatformSetBlendMode(1, 255);
  for (auto _ : state)
    for (int i = 0; i < 1000; ++i)
      PlatformDrawImageRotatedFast(static_cast<float>((i * 37) % 640), static_cast<float>((i * 53) % 480), 32.0f, 32.0f,
                                   1.25f, 1.25f, 0.001f * i, sprite, 1);
  PlatformSetBlendMode(0, 255);
  PlatformDeleteHandle(sprite);
}
BENCHMARK(BM_RotatedZoomed1000)->Unit(benchmark::kMillisecond);

// The same 1,000 draws with the bilinear filter.
void BM_RotatedZoomedBilinear1000(benchmark::State& state) {
  SetUpScreen();
  int32_t sprite = SpriteImage(64);
  PlatformSetBlendMode(1, 255);
  PlatformSetDrawFilter(1);
  for (auto _ : state)
    for (int i = 0; i < 1000; ++i)
      PlatformDrawImageRotatedFast(static_cast<float>((i * 37) % 640), static_cast<float>((i * 53) % 480), 32.0f, 32.0f,
                                   1.25f, 1.25f, 0.001f * i, sprite, 1);
  PlatformSetDrawFilter(0);
  PlatformSetBlendMode(0, 255);
  PlatformDeleteHandle(sprite);
}
BENCHMARK(BM_RotatedZoomedBilinear1000)->Unit(benchmark::kMillisecond);

// The same 1,000 bilinear draws held and drawn as one batch, the rows shared
// among threads: the time on the clock and the CPU time of all threads.
void BM_RotatedZoomedBilinear1000Held(benchmark::State& state) {
  SetUpScreen();
  int32_t sprite = SpriteImage(64);
  PlatformSetBlendMode(1, 255);
  PlatformSetDrawFilter(1);
  std::vector<PlatformRotatedDraw> held;
  for (auto _ : state) {
    held.clear();
    for (int i = 0; i < 1000; ++i)
      held.push_back(PlatformHoldImageRotatedFast(static_cast<float>((i * 37) % 640),
                                                  static_cast<float>((i * 53) % 480), 32.0f, 32.0f, 1.25f, 1.25f,
                                                  0.001f * i, sprite, 1));
    PlatformDrawImagesRotated(held.data(), held.size());
  }
  PlatformSetDrawFilter(0);
  PlatformSetBlendMode(0, 255);
  PlatformDeleteHandle(sprite);
}
BENCHMARK(BM_RotatedZoomedBilinear1000Held)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

// The other rotated forms, half-transparent blending, nearest then bilinear:
// 1,000 draws mixing the integer form (mirrored), the centred float form and
// a zoomed-out turn.
void BM_RotatedFormsMixed1000(benchmark::State& state) {
  SetUpScreen();
  int32_t sprite = SpriteImage(64);
  PlatformSetBlendMode(1, 160);
  PlatformSetDrawFilter(static_cast<int32_t>(state.range(0)));
  for (auto _ : state)
    for (int i = 0; i < 1000; ++i) {
      const int32_t x = (i * 37) % 640, y = (i * 53) % 480;
      switch (i % 3) {
        case 0: PlatformDrawImageRotated(x, y, 32, 32, 1.25, 1.25, 0.7 + 0.003 * i, sprite, 1, 1, 0); break;
        case 1:
          PlatformDrawImageRotatedF(static_cast<float>(x) + 0.25f, static_cast<float>(y) + 0.5f, 1.25, -0.002 * i,
                                    sprite, 1, 0, 1);
          break;
        default: PlatformDrawImageRotated(x, y, 16, 48, 1.5, 1.0, 2.0 + 0.001 * i, sprite, 1, 0, 0); break;
      }
    }
  PlatformSetDrawFilter(0);
  PlatformSetBlendMode(0, 255);
  PlatformDeleteHandle(sprite);
}
BENCHMARK(BM_RotatedFormsMixed1000)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// 2,000 distinct CJK glyphs at size 24 with an edge: cold (new font each
// time) and warm (the same font again).
std::string CjkText(int from, int count) {
  std::u16string wide;
  for (int i = 0; i < count; ++i) wide += static_cast<char16_t>(0x4E00 + from + i);
  return PlatformUtf16ToUtf8(wide);
}

void BM_CjkGlyphsCold2000(benchmark::State& state) {
  SetUpScreen();
  const std::string text = CjkText(0, 2000);
  for (auto _ : state) {
    int32_t font = PlatformCreateFont("MS Gothic", 24, 5, 35, -1, 1);
    for (size_t at = 0; at < text.size(); at += 3 * 25)
      PlatformDrawTextWithFont(0, (at / 75 % 18) * 26, text.substr(at, 3 * 25).c_str(), 0xFFFFFF, font, 0);
    PlatformDeleteHandle(font);
  }
}
BENCHMARK(BM_CjkGlyphsCold2000)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_CjkGlyphsWarm2000(benchmark::State& state) {
  SetUpScreen();
  const std::string text = CjkText(0, 2000);
  int32_t font = PlatformCreateFont("MS Gothic", 24, 5, 35, -1, 1);
  PlatformGetTextWidthWithFont(text.c_str(), -1, font);  // every glyph cached
  // Warm: the same 2,000 glyphs drawn again, from the cache.
  for (auto _ : state)
    for (size_t at = 0; at < text.size(); at += 3 * 25)
      PlatformDrawTextWithFont(0, (at / 75 % 18) * 26, text.substr(at, 3 * 25).c_str(), 0xFFFFFF, font, 0);
  PlatformDeleteHandle(font);
}
BENCHMARK(BM_CjkGlyphsWarm2000)->Unit(benchmark::kMillisecond);

// Presenting a 1280 x 720 frame: the CPU side of the window back end (the
// upload of the finished frame), measured with the headless back end's copy
// of the frame, which is the same amount of memory traffic.
void BM_Present1280x720(benchmark::State& state) {
  SetUpScreen();
  PlatformSetScreenMode(1280, 720);
  for (auto _ : state) PlatformFlipScreen();
  PlatformSetScreenMode(640, 480);
}
BENCHMARK(BM_Present1280x720)->Unit(benchmark::kMicrosecond);

// The same through the window back end (run under a display, for example
// xvfb-run): upload to the streaming texture and present, CPU time.
void BM_PresentWindow1280x720(benchmark::State& state) {
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display) {
    state.SkipWithError("no display");
    return;
  }
  PlatformSelectBackend("sdl");
  PlatformSetScreenMode(1280, 720);
  if (PlatformInit() != 0) {
    state.SkipWithError("no window");
    PlatformSelectBackend("headless");
    return;
  }
  for (auto _ : state) {
    PlatformProcessMessages();
    PlatformFlipScreen();
  }
  PlatformSelectBackend("headless");
  PlatformSetScreenMode(640, 480);
}
BENCHMARK(BM_PresentWindow1280x720)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();

}  // namespace
