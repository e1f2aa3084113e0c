/*
 * Tests movie pictures. The fixture writes two six-frame clips into Data whose names differ only
 * in the case of Loop: the lower-case one loops and the other plays once. The tests advance them
 * with PlatformWait and UpdatePictures, 100 ms per movie frame. ShownFrame reads the frame index
 * back from the grey level of the centre pixel.
 */
#include <cmath>

#include "picture_fixture.h"
#include "platform/movies/movies.h"
#include "platform/platform.h"
#include "support/writers/movie_writer.h"

namespace {

class PictureMovieTest : public PictureTest {
 protected:
  void SetUp() override {
    PictureTest::SetUp();
    std::filesystem::create_directories(folder_.path() / "Data");
    for (const char* name : {"Data/clip_loop.avi", "Data/clip_Loop.avi"}) {
      ASSERT_TRUE(WriteTestMovie((folder_.path() / name).string(), kFrames, 10, 16, 16));
    }
  }

  // The frame the image shows, from its grey level.
  static int32_t ShownFrame(int32_t image) {
    const uint32_t pixel = PlatformGetImagePixel(image, 8, 8);
    const double grey = ((pixel >> 8) & 0xFF) / 1.164 + 16.0;  // video levels back to the luma written
    // Each frame is written 40 luma levels above the one before, so the level difference from
    // frame 0 over 40, rounded, is the frame index.
    return static_cast<int32_t>(std::lround((grey - MovieFrameLevel(0)) / 40.0));
  }

  static constexpr int32_t kFrames = 6;
};

TEST_F(PictureMovieTest, AMovieShowsFrameKAfterKFramesAndLoops) {
  ShowFile(1, 1, "clip_loop.avi");
  ASSERT_EQ(gPictures.size(), 1u);
  Game_Picture& p = gPictures[0];
  ASSERT_EQ(p.erased, 0);
  EXPECT_EQ(p.isMovie, 1);
  EXPECT_EQ(p.movieLoop, 1);
  EXPECT_EQ(PlatformGetMovieTotalFrames(p.image), kFrames);
  EXPECT_EQ(ShownFrame(p.image), 0);
  for (int32_t k = 1; k < kFrames; ++k) {
    PlatformWait(100);  // one movie frame
    UpdatePictures();
    EXPECT_EQ(ShownFrame(p.image), k) << k;
    EXPECT_EQ(p.moviePlaying, 1);
  }
  // Past the last frame the looping movie wraps to position 0 and keeps playing.
  PlatformWait(100);
  UpdatePictures();
  EXPECT_EQ(p.moviePlaying, 1);
  EXPECT_EQ(p.moviePosition, 0);
  EXPECT_EQ(ShownFrame(p.image), 0);
}

TEST_F(PictureMovieTest, AMovieWithoutTheLoopMarkPlaysOnceAndPausedOnesStay) {
  ShowFile(1, 1, "clip_Loop.avi");
  Game_Picture& p = gPictures[0];
  EXPECT_EQ(p.movieLoop, 0);
  // Two waits past the end make sure the single-play movie has stopped, and it holds its last
  // frame.
  for (int32_t k = 0; k < kFrames + 2; ++k) {
    PlatformWait(100);
    UpdatePictures();
  }
  EXPECT_EQ(p.moviePlaying, 0);
  EXPECT_EQ(ShownFrame(p.image), kFrames - 1);
  // A save read back restores the position and the paused state.
  p.moviePosition = 200;
  p.moviePlaying = 0;
  p.movieRestore = 1;
  // Restoring position 200 seeks to frame 2, and because the movie is paused it stays there after
  // a further 300 ms.
  UpdatePictures();
  EXPECT_EQ(ShownFrame(p.image), 2);
  PlatformWait(300);
  UpdatePictures();
  EXPECT_EQ(ShownFrame(p.image), 2);
  EXPECT_EQ(p.moviePosition, 200);
}

}  // namespace
