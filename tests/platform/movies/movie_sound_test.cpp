// A movie's sound track in the mixer: it plays with the pictures, follows
// their position, speed and volume, and goes with the image.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/movies/movies.h"
#include "platform/platform.h"
#include "support/game_folder_guard.h"
#include "support/temp_folder.h"
#include "support/writers/movie_writer.h"

namespace {

constexpr double kToneLevel = 16000.0 / 32768.0;

std::vector<float> Mix(int32_t frames) {
  std::vector<float> out(static_cast<size_t>(frames) * 2);
  PlatformMixSound(out.data(), frames);
  return out;
}

double Peak(const std::vector<float>& v) {
  double p = 0;
  for (float f : v) p = std::max(p, std::fabs(static_cast<double>(f)));
  return p;
}

// Rising zero crossings of the left channel a second: the pitch heard.
double Pitch(const std::vector<float>& v) {
  int32_t rising = 0;
  for (size_t i = 2; i < v.size(); i += 2) rising += v[i - 2] < 0 && v[i] >= 0;
  return rising * static_cast<double>(kPlatformSoundOutputRate) / static_cast<double>(v.size() / 2);
}

class MovieSoundTest : public ::testing::Test {
 protected:
  void SetUp() override { PlatformDeleteAllSounds(0); }
  void TearDown() override { PlatformDeleteAllSounds(0); }
  TempFolder folder_;
  GameFolderGuard game_{folder_.Utf8()};
};

}  // namespace

TEST_F(MovieSoundTest, TheSoundTrackFollowsThePictures) {
  const std::string path = folder_.Utf8() + "tone.avi";
  ASSERT_TRUE(WriteTestMovie(path, 20, 10, 16, 16, 441.0));  // two seconds
  const int32_t image = PlatformLoadMovie(path);
  ASSERT_GT(image, 0);
  ASSERT_EQ(PlatformGetSoundHandleCount(), 1);
  EXPECT_EQ(Peak(Mix(2205)), 0.0);  // paused at its first frame

  PlatformPlayMovie(image);
  std::vector<float> out = Mix(8820);
  EXPECT_NEAR(Peak(out), kToneLevel, 0.02);
  EXPECT_NEAR(Pitch(out), 441.0, 10.0);

  PlatformSetMovieVolume(2500, image);  // a quarter of the amplitude
  EXPECT_NEAR(Peak(Mix(2205)), kToneLevel / 4, 0.02);
  PlatformSetMovieVolume(10000, image);

  PlatformSetMovieSpeed(image, 2.0);  // twice as fast: an octave up
  EXPECT_NEAR(Pitch(Mix(8820)), 882.0, 20.0);
  PlatformSetMovieSpeed(image, 1.0);

  PlatformPauseMovie(image);
  EXPECT_EQ(Peak(Mix(2205)), 0.0);
  PlatformSeekMovie(image, 1000);
  PlatformPlayMovie(image);
  EXPECT_NEAR(Peak(Mix(2205)), kToneLevel, 0.02);

  // The erased picture's image goes, and its sound with it.
  PlatformDeleteHandle(image, 0);
  EXPECT_EQ(Peak(Mix(2205)), 0.0);
  EXPECT_EQ(PlatformGetSoundHandleCount(), 0);
}

TEST_F(MovieSoundTest, AMovieWithoutSoundPlaysSilent) {
  const std::string path = folder_.Utf8() + "mute.avi";
  ASSERT_TRUE(WriteTestMovie(path, 5, 10, 16, 16));
  const int32_t image = PlatformLoadMovie(path);
  ASSERT_GT(image, 0);
  EXPECT_EQ(PlatformGetSoundHandleCount(), 0);
  PlatformPlayMovie(image);
  EXPECT_EQ(Peak(Mix(2205)), 0.0);
  PlatformDeleteHandle(image, 0);
}
