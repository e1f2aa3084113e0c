// The picture list's hot paths: showing ranges of pictures (also in front
// of many existing ones), the per-frame update, slot look-ups and image
// cache hits.
#include <benchmark/benchmark.h>

#include <memory>

#include "data/files/game_paths.h"
#include "platform/backends/backend.h"
#include "presentation/game_pictures.h"
#include "presentation/picture_image_cache.h"
#include "presentation/picture_range.h"
#include "support/temp_folder.h"
#include "support/writers/image_files.h"

namespace {

// Runs its setup only once per process: the static folder stays alive until exit, so the game
// folder keeps pointing at it. The headless back end is selected first, then a 16 x 16 PNG is
// written as Data/p.png and the folder is made the game folder.
void SetUpFolder() {
  static std::unique_ptr<TempFolder> folder;
  if (folder) return;
  PlatformSelectBackend("headless");
  folder = std::make_unique<TempFolder>();
  folder->Write("Data/p.png", WritePngFile(MakeTestPicture(16, 16, true), 6));
  SetGameFolder(folder->Utf8());
}

// Shared show arguments: position 10, 20 with every other field left at its default.
PictureShowArgs ImageArgs() {
  PictureShowArgs args;
  args.x = 10;
  args.y = 20;
  return args;
}

// Pictures 0..9,999 shown from one image file.
void BM_ShowTenThousandPictures(benchmark::State& state) {
  SetUpFolder();
  for (auto _ : state) {
    // Clearing is paused out of the timing, so each figure counts only the 10,000 shows.
    state.PauseTiming();
    gPictures.Clear(true);
    state.ResumeTiming();
    ShowPictures(0, 9999, "p.png", ImageArgs(), false);
  }
  gPictures.Clear(true);
}
BENCHMARK(BM_ShowTenThousandPictures)->Unit(benchmark::kMillisecond);

// 10,000 new numbers inserted in front of 10,000 shown ones.
void BM_ShowTenThousandInFront(benchmark::State& state) {
  SetUpFolder();
  for (auto _ : state) {
    state.PauseTiming();
    gPictures.Clear(true);
    // Pictures 10,000 to 19,999 are shown untimed, so the timed call inserts every new number
    // below all the existing ones.
    ShowPictures(10000, 19999, "p.png", ImageArgs(), false);
    state.ResumeTiming();
    ShowPictures(0, 9999, "p.png", ImageArgs(), false);
  }
  gPictures.Clear(true);
}
BENCHMARK(BM_ShowTenThousandInFront)->Unit(benchmark::kMillisecond);

void BM_UpdateTenThousandPictures(benchmark::State& state) {
  SetUpFolder();
  gPictures.Clear(true);
  PictureShowArgs args = ImageArgs();
  args.time = 1000000;
  ShowPictures(0, 9999, "p.png", args, false);
  for (auto _ : state) UpdatePictures();
  gPictures.Clear(true);
}
BENCHMARK(BM_UpdateTenThousandPictures)->Unit(benchmark::kMicrosecond);

void BM_MillionSlotLookUps(benchmark::State& state) {
  SetUpFolder();
  gPictures.Clear(true);
  ShowPictures(0, 9999, "<SQUARE>", ImageArgs(), true);
  for (auto _ : state) {
    int64_t sum = 0;
    int32_t index = 0;
    for (int32_t i = 0; i < 1000000; ++i) {
      int32_t wanted = static_cast<int32_t>((i * 7919) % 10000);
      // The found indices are summed and the sum is passed to DoNotOptimize, so the look-ups
      // cannot be dropped as unused.
      FindPictureSlot(&wanted, &index);
      sum += index;
    }
    benchmark::DoNotOptimize(sum);
  }
  gPictures.Clear(true);
}
BENCHMARK(BM_MillionSlotLookUps)->Unit(benchmark::kMillisecond);

void BM_TenThousandCacheHits(benchmark::State& state) {
  SetUpFolder();
  gPictures.Clear(true);
  ShowPictures(0, 0, "p.png", ImageArgs(), false);
  // The reference stays usable through the loop, because nothing shows or clears pictures until
  // the end.
  Game_Picture& picture = gPictures[0];
  for (auto _ : state) {
    // The ShowPictures call above already asked for p.png, so each of these 10,000 calls asks for
    // an image the cache has seen.
    for (int32_t i = 0; i < 10000; ++i) benchmark::DoNotOptimize(picture.LoadImage(1, 1, "p.png"));
  }
  gPictures.Clear(true);
}
BENCHMARK(BM_TenThousandCacheHits)->Unit(benchmark::kMillisecond);

}  // namespace
