// Drawing pictures through the picture layer: the per-picture bookkeeping
// of many pictures culled off the screen, and full 640 x 480 frames of
// plain and of turned, bilinear pictures.
#include <benchmark/benchmark.h>

#include <memory>

#include "data/files/game_paths.h"
#include "platform/backends/backend.h"
#include "platform/render/graphics.h"
#include "presentation/game_pictures.h"
#include "presentation/picture_draw.h"
#include "presentation/picture_range.h"
#include "state/shell_values.h"
#include "support/temp_folder.h"
#include "support/writers/image_files.h"

namespace {

void SetUp() {
  static std::unique_ptr<TempFolder> folder;
  if (folder) return;
  PlatformSelectBackend("headless");
  folder = std::make_unique<TempFolder>();
  folder->Write("Data/p32.png", WritePngFile(MakeTestPicture(32, 32, true), 6));
  folder->Write("Data/p64.png", WritePngFile(MakeTestPicture(64, 64, true), 6));
  folder->Write("Data/cells.png", WritePngFile(MakeTestPicture(64, 64, true), 6));
  SetGameFolder(folder->Utf8());
  PlatformSetScreenMode(640, 480);
  gScreenWidth = 640;
  gScreenHeight = 480;
  gPixelScale = 1;
}

PictureShowArgs At(int32_t x, int32_t y) {
  PictureShowArgs a;
  a.x = x;
  a.y = y;
  return a;
}

// 10,000 pictures (plain, cells, turned, a few strings) placed off the
// screen: what the layer costs besides the pixels.
void BM_TenThousandMixedPicturesCulled(benchmark::State& state) {
  SetUp();
  gPictures.Clear(true);
  for (int32_t n = 0; n < 10000; ++n) {
    PictureShowArgs a = At(-500 - n % 300, 700 + n % 200);
    switch (n % 4) {
      case 0: ShowPictures(n, n, "p32.png", a, false); break;
      case 1:
        a.divX = a.divY = 4;
        a.pattern = 1 + n % 16;
        ShowPictures(n, n, "cells.png", a, false);
        break;
      case 2:
        a.angle = 450;
        ShowPictures(n, n, "p32.png", a, false);
        break;
      default:
        if (n % 100 == 3) {
          ShowStringPictures(n, n, "Hi", a);
        } else {
          ShowPictures(n, n, "p64.png", a, false);
        }
        break;
    }
  }
  PlatformSetDrawTarget(kPlatformBackBuffer);
  for (auto _ : state) DrawPictureLayer(0);
  gPictures.Clear(true);
}
BENCHMARK(BM_TenThousandMixedPicturesCulled)->Unit(benchmark::kMillisecond);

void BM_FramePlain32x32(benchmark::State& state) {
  SetUp();
  gPictures.Clear(true);
  for (int32_t n = 0; n < 5000; ++n) ShowPictures(n, n, "p32.png", At((n * 37) % 608, (n * 53) % 448), false);
  PlatformSetDrawTarget(kPlatformBackBuffer);
  for (auto _ : state) DrawPictureLayer(0);
  gPictures.Clear(true);
}
BENCHMARK(BM_FramePlain32x32)->Unit(benchmark::kMillisecond);

void BM_FrameRotatedBilinear64x64(benchmark::State& state) {
  SetUp();
  gPictures.Clear(true);
  for (int32_t n = 0; n < 1000; ++n) {
    PictureShowArgs a = At((n * 37) % 640, (n * 53) % 480);
    a.anchor = 1;
    a.angle = 1 + (n * 7) % 3599;
    ShowPictures(n, n, "p64.png", a, false);
  }
  PlatformSetDrawTarget(kPlatformBackBuffer);
  const int32_t filter = PlatformGetDrawFilter();
  PlatformSetDrawFilter(1);
  for (auto _ : state) DrawPictureLayer(0);
  PlatformSetDrawFilter(filter);
  gPictures.Clear(true);
}
// The turned pictures are drawn as batches shared among threads: the time on
// the clock and the CPU time of all threads.
BENCHMARK(BM_FrameRotatedBilinear64x64)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

// 2,000 cut pictures (a 24 x 24 rectangle of a 32 x 32 cell) a frame, plain
// and turned.
void BM_FrameCutPictures(benchmark::State& state) {
  SetUp();
  gPictures.Clear(true);
  const bool turned = state.range(0) != 0;
  for (int32_t n = 0; n < 2000; ++n) {
    PictureShowArgs a = At((n * 37) % 608, (n * 53) % 448);
    a.divX = a.divY = 2;
    a.pattern = 1 + n % 4;
    if (turned) {
      a.anchor = 1;
      a.angle = 1 + (n * 7) % 3599;
    }
    ShowPictures(n, n, "<CUT/X4-28/Y4-28>cells.png", a, false);
  }
  PlatformSetDrawTarget(kPlatformBackBuffer);
  for (auto _ : state) DrawPictureLayer(0);
  state.SetItemsProcessed(state.iterations() * 2000);
  gPictures.Clear(true);
}
BENCHMARK(BM_FrameCutPictures)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
