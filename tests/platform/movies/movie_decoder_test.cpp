// Opening a movie's pictures and its sound track: what a file holds, and
// every allocation of the opening failing in turn.
#include "platform/movies/movie_decoder.h"

#include <gtest/gtest.h>

extern "C" {
#include <libavutil/log.h>
#include <libavutil/mem.h>
}

#include <climits>
#include <memory>
#include <string>
#include <vector>

#include "data/files/stream_functions.h"
#include "platform/movies/movies.h"
#include "platform/platform.h"
#include "support/game_folder_guard.h"
#include "support/temp_folder.h"
#include "support/writers/movie_writer.h"

namespace {

using FileBytes = std::shared_ptr<const std::vector<uint8_t>>;

// FFmpeg refuses every allocation larger than `bytes` while this lives (its
// own limit, process-wide; the default is INT_MAX), and keeps quiet about it.
class AllocationLimit {
 public:
  explicit AllocationLimit(size_t bytes) : logLevel_(av_log_get_level()) {
    av_log_set_level(AV_LOG_QUIET);
    av_max_alloc(bytes);
  }
  ~AllocationLimit() {
    av_max_alloc(INT_MAX);
    av_log_set_level(logLevel_);
  }
  AllocationLimit(const AllocationLimit&) = delete;
  AllocationLimit& operator=(const AllocationLimit&) = delete;

 private:
  int logLevel_;
};

// Limits fine enough to fail each of the opening's allocations on its own
// (FFmpeg's contexts are a few hundred bytes to a few KiB, the read buffer
// 64 KiB), up to ones that fail none.
std::vector<size_t> Limits() {
  std::vector<size_t> limits;
  for (size_t bytes = 0; bytes < 8192; bytes += 16) limits.push_back(bytes);
  for (size_t bytes = 8192; bytes <= (size_t{1} << 20); bytes *= 2) limits.push_back(bytes);
  return limits;
}

bool HoldsNothing(const MovieStreamDecoder& d) {
  return d.file.bytes == nullptr && d.io == nullptr && d.format == nullptr && d.codec == nullptr &&
         d.frame == nullptr && d.packet == nullptr && d.stream == -1;
}

bool HoldsAll(const MovieStreamDecoder& d) {
  return d.file.bytes != nullptr && d.io != nullptr && d.format != nullptr && d.codec != nullptr &&
         d.frame != nullptr && d.packet != nullptr && d.stream >= 0;
}

class MovieDecoderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(LoadFfmpeg(), nullptr);
    ASSERT_TRUE(WriteTestMovie(folder_.Utf8() + "tone.avi", 5, 10, 16, 16, 441.0));
    ASSERT_TRUE(WriteTestMovie(folder_.Utf8() + "mute.avi", 5, 10, 16, 16));
  }
  void TearDown() override { PlatformDeleteAllSounds(0); }

  FileBytes Bytes(const std::string& name) const {
    const std::string path = folder_.Utf8() + name;
    std::vector<uint8_t> bytes(static_cast<size_t>(DataFileSize(path)));
    const int32_t handle = DataFileOpen(path, 0);
    EXPECT_EQ(DataFileRead(bytes.data(), static_cast<int64_t>(bytes.size()), handle),
              static_cast<int64_t>(bytes.size()));
    PlatformCloseHandle(handle);
    return std::make_shared<const std::vector<uint8_t>>(std::move(bytes));
  }

  TempFolder folder_;
  GameFolderGuard game_{folder_.Utf8()};
};

}  // namespace

TEST_F(MovieDecoderTest, OpensTheStreamOfTheKindAskedOrHoldsNothing) {
  const FileBytes tone = Bytes("tone.avi");
  const FileBytes mute = Bytes("mute.avi");
  const FileBytes cut = std::make_shared<const std::vector<uint8_t>>(tone->begin(), tone->begin() + 64);
  struct Case {
    const char* name;
    FileBytes bytes;
    AVMediaType kind;
    MovieOpenResult result;
  };
  const Case cases[] = {
      {"pictures", tone, AVMEDIA_TYPE_VIDEO, MovieOpenResult::Opened},
      {"sound track", tone, AVMEDIA_TYPE_AUDIO, MovieOpenResult::Opened},
      {"pictures of a silent movie", mute, AVMEDIA_TYPE_VIDEO, MovieOpenResult::Opened},
      {"sound of a silent movie", mute, AVMEDIA_TYPE_AUDIO, MovieOpenResult::NoStream},
      {"a cut file", cut, AVMEDIA_TYPE_VIDEO, MovieOpenResult::Failed},
  };
  for (const Case& c : cases) {
    MovieStreamDecoder d;
    EXPECT_EQ(d.Open(c.bytes, c.kind), c.result) << c.name;
    if (c.result == MovieOpenResult::Opened) {
      ASSERT_TRUE(HoldsAll(d)) << c.name;
      EXPECT_EQ(d.format->streams[d.stream]->codecpar->codec_type, c.kind) << c.name;
    } else {
      EXPECT_TRUE(HoldsNothing(d)) << c.name;
    }
  }
}

// Each allocation is checked, and whatever was made before it fails is freed
// (a sanitizer build sees any leak or double free).
TEST_F(MovieDecoderTest, AnyAllocationFailingLeavesTheDecoderEmpty) {
  const FileBytes tone = Bytes("tone.avi");
  int32_t failed = 0;
  int32_t opened = 0;
  for (size_t limit : Limits()) {
    for (AVMediaType kind : {AVMEDIA_TYPE_VIDEO, AVMEDIA_TYPE_AUDIO}) {
      MovieStreamDecoder d;
      MovieOpenResult result;
      {
        AllocationLimit only(limit);
        result = d.Open(tone, kind);
      }
      if (result == MovieOpenResult::Opened) {
        ++opened;
        EXPECT_TRUE(HoldsAll(d)) << limit;
      } else {
        ++failed;
        EXPECT_TRUE(HoldsNothing(d)) << limit;
      }
    }
  }
  EXPECT_GT(failed, 0);
  EXPECT_GT(opened, 0);
}

// Through the player's own entry point: the pictures and the sound track both
// open while memory runs short; a movie either loads or gives -1, and what
// loaded goes with its image.
TEST_F(MovieDecoderTest, AMovieLoadedWhileMemoryRunsShortLoadsOrFailsCleanly) {
  const std::string path = folder_.Utf8() + "tone.avi";
  int32_t failed = 0;
  for (size_t limit : Limits()) {
    int32_t image = -1;
    {
      AllocationLimit only(limit);
      image = PlatformLoadMovie(path);
    }
    if (image == -1) {
      ++failed;
      continue;
    }
    EXPECT_GT(image, 0) << limit;
    PlatformDeleteHandle(image, 0);
    EXPECT_EQ(PlatformGetSoundHandleCount(), 0) << limit;
  }
  EXPECT_GT(failed, 0);
  const int32_t image = PlatformLoadMovie(path);
  ASSERT_GT(image, 0);
  EXPECT_EQ(PlatformGetSoundHandleCount(), 1);
  PlatformDeleteHandle(image, 0);
}
