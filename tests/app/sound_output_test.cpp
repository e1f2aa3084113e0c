// A whole game run headless with VARN_AUDIO_OUT: the map's BGM lands in the
// WAV file, and loops where its tags say.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/run_game.h"
#include "platform/sound/sound_decoder.h"
#include "support/child_process.h"
#include "support/temp_folder.h"
#include "support/world_game.h"
#include "support/writers/sound_files.h"
#include "support/writers/test_game_writer.h"

namespace {

constexpr int32_t kLoopStart = 10000;
constexpr int32_t kLoopLength = 20000;

// A rising tone: no stretch of it repeats.
std::vector<float> Chirp(int32_t frames) {
  std::vector<float> s(static_cast<size_t>(frames));
  for (int32_t i = 0; i < frames; ++i) {
    const double t = i / 44100.0;
    s[i] = static_cast<float>(0.5 * std::sin(2 * M_PI * (200 * t + 400 * t * t)));
  }
  return s;
}

// The left channel of a 16-bit stereo WAV the player wrote.
std::vector<int16_t> LeftChannel(const std::vector<uint8_t>& wav) {
  std::vector<int16_t> left;
  for (size_t at = 44; at + 4 <= wav.size(); at += 4)
    left.push_back(static_cast<int16_t>(wav[at] | (wav[at + 1] << 8)));
  return left;
}

// The best normalised match of `piece` anywhere in out[from, to).
double BestMatch(const std::vector<int16_t>& out, size_t from, size_t to, const float* piece, size_t n) {
  double best = 0;
  for (size_t t = from; t + n <= to; ++t) {
    double ab = 0, aa = 0, bb = 0;
    for (size_t k = 0; k < n; ++k) {
      const double a = out[t + k], b = piece[k];
      ab += a * b;
      aa += a * a;
      bb += b * b;
    }
    if (aa > 0 && bb > 0) best = std::max(best, ab / std::sqrt(aa * bb));
  }
  return best;
}

}  // namespace

TEST(SoundOutput, AGamesBgmLandsInTheWavFileAndLoopsAtItsTags) {
  TempFolder folder;
  TestGame game = MakeTestGame();
  // Volume and tempo as recorded, the file's own loop.
  const std::vector<uint8_t> theme = VorbisFile(
      Chirp(44100), 44100, {"LOOPSTART=" + std::to_string(kLoopStart), "LOOPLENGTH=" + std::to_string(kLoopLength)});
  PlayBgmOnTheStartMap(game, "BGM/theme.ogg", theme);
  WriteGameFiles(folder.Utf8(), BuildTestGameFiles(game));
  const std::string wavPath = folder.Utf8() + "out.wav";

  const ChildRun run = RunInChild([&](std::string&) {
    ::alarm(120);
    ::setenv("VARN_FRAMES", "240", 1);
    ::setenv("VARN_AUDIO_OUT", wavPath.c_str(), 1);
    return RunProgram({folder.Utf8()});
  });
  ASSERT_TRUE(run.exited) << run.errors;
  EXPECT_EQ(run.status, 0) << run.errors;
  const std::vector<int16_t> out = LeftChannel(folder.Read("out.wav"));
  ASSERT_GT(out.size(), 2u * 44100) << "the run's time is in the file";
  EXPECT_FALSE(folder.Exists("Game_ErrorLog.txt"));
  int32_t peak = 0;
  for (int16_t s : out) peak = std::max(peak, std::abs(static_cast<int32_t>(s)));
  EXPECT_GT(peak, 10000);  // the BGM at full volume, not silence

  // Late in the run (before the last frames, where the leaving frame loop
  // releases every sound) the output repeats every LOOPLENGTH samples
  // exactly, and at no other period nearby.
  const size_t w = out.size() - 12000;
  int32_t same = 0, shifted = 0;
  for (size_t k = 0; k < 4000; ++k) {
    same += out[w + k] == out[w + k - kLoopLength];
    shifted += out[w + k] == out[w + k - kLoopLength + 1];
  }
  EXPECT_EQ(same, 4000);
  EXPECT_LT(shifted, 400);

  // What repeats is the stretch from LOOPSTART: a piece inside the loop is
  // heard late in the run; pieces before it and after its end are not.
  std::string error;
  auto decoder = OpenSoundDecoder(std::make_shared<const std::vector<uint8_t>>(theme), &error);
  ASSERT_TRUE(decoder);
  std::vector<float> ref(44100 * 2), left(44100);
  decoder->Read(ref.data(), 44100);
  for (size_t i = 0; i < left.size(); ++i) left[i] = ref[i * 2];
  const size_t lateFrom = out.size() - kLoopLength - 8000, lateTo = out.size() - 7000;
  EXPECT_GT(BestMatch(out, lateFrom, lateTo, &left[kLoopStart + 2000], 1000), 0.99);
  EXPECT_LT(BestMatch(out, lateFrom, lateTo, &left[kLoopStart - 4000], 1000), 0.9);
  EXPECT_LT(BestMatch(out, lateFrom, lateTo, &left[kLoopStart + kLoopLength + 4000], 1000), 0.9);
}
