/*
 * Tests the replay log: recording frame patterns as run-length codes after a seed entry, playing
 * them back into eight flags, seed checks that write to the error log, and reading the replay
 * section of a save. The fixture points the game folder at a temporary folder, uses English
 * reports and seeds the random source with 4242. It resets the log before and after each test. Log
 * reads the error log's text, and PlayOne packs one played frame into a byte.
 */
#include "input/replay_log.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "catalogue/message_catalogue.h"
#include "data/error_report.h"
#include "data/files/game_paths.h"
#include "data/files/save_buffer.h"
#include "state/random_source.h"
#include "state/run_state.h"
#include "support/temp_folder.h"

namespace {

class ReplayLogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetGameFolder(folder_.Utf8());
    language_ = gMessageLanguage;
    gMessageLanguage = 1;  // the reports are checked by their English texts
    gGameRunState.mainState = 1;
    gGameRunState.reloadPending = 0;
    // A new ReplayLog stores this seed as its first value, and the seed checks compare against it
    // ("Current=4242").
    NextRandom(2, 4242);
    ResetReplayLog();
  }
  void TearDown() override {
    gGameRunState.mainState = 0;
    ResetReplayLog();
    gMessageLanguage = language_;
  }

  std::string Log() const {
    // A missing log file reads as empty, so the find checks just fail.
    if (!folder_.Exists("Game_ErrorLog.txt")) return "";
    auto bytes = folder_.Read("Game_ErrorLog.txt");
    return std::string(bytes.begin(), bytes.end());
  }

  // Plays one frame and gives the eight flags as a pattern.
  static uint8_t PlayOne() {
    std::array<uint8_t, 8> flags{};
    std::array<uint8_t*, 8> refs{};
    for (size_t k = 0; k < 8; ++k) refs[k] = &flags[k];
    PlayReplayFrame(refs);
    uint8_t pattern = 0;
    // flags[k] becomes bit k: flags 1,0,1 and then zeros give 0x05.
    for (size_t k = 0; k < 8; ++k) pattern |= static_cast<uint8_t>(flags[k] << k);
    return pattern;
  }

  TempFolder folder_;
  int32_t language_ = 1;
};

TEST_F(ReplayLogTest, NewLogHoldsOnlyTheSeedEntryWithoutAdvancingTheSource) {
  ReplayLog log;
  ASSERT_EQ(log.codes.size(), 1u);
  EXPECT_EQ(log.codes[0], kReplaySeedCode);
  EXPECT_EQ(log.values[0], 4242);
  EXPECT_EQ(NextRandom(1), 4242);
}

// 500 frames of 0x21 after the seed code 250: two full runs of 240 are stored, and 20 frames stay
// open in runLength. The change to 0x02 stores the 20, and FlushRun stores the run of 1.
TEST_F(ReplayLogTest, LongRunsSplitAt240AndTheOpenRunIsAppendedAtTheChange) {
  ReplayLog log;
  for (int k = 0; k < 500; ++k) log.RecordFrame(0x21);
  EXPECT_EQ(log.codes, (std::vector<uint8_t>{250, 240, 240}));
  EXPECT_EQ(log.runLength, 20);
  log.RecordFrame(0x02);
  log.FlushRun();
  EXPECT_EQ(log.codes, (std::vector<uint8_t>{250, 240, 240, 20, 1}));
  EXPECT_EQ(log.values, (std::vector<int32_t>{4242, 0x21, 0x21, 0x21, 0x02}));
  EXPECT_EQ(log.runLength, 0);
}

TEST_F(ReplayLogTest, RecordedFramesPlayBackFrameByFrame) {
  std::vector<uint8_t> frames;
  // Blocks of 37 frames alternate between zeros and changing values, so there are long runs as
  // well as runs of one.
  for (int k = 0; k < 700; ++k) frames.push_back(static_cast<uint8_t>((k / 37) % 3 == 0 ? 0 : (k * 7) & 0xFF));
  ReplayLog recorded;
  for (uint8_t p : frames) recorded.RecordFrame(p);
  recorded.FlushRun();
  gReplayLog = recorded;
  gReplayPlaying = 1;
  for (size_t k = 0; k < frames.size(); ++k) {
    ASSERT_EQ(PlayOne(), frames[k]) << "frame " << k;
    ASSERT_EQ(gReplayEnded, 0) << "frame " << k;
  }
  EXPECT_EQ(gReplayLog.playedFrames, static_cast<int32_t>(frames.size()));
  // Past the last frame, playback gives 0, sets gReplayEnded and writes "Replay Completed".
  EXPECT_EQ(PlayOne(), 0);
  EXPECT_EQ(gReplayEnded, 1);
  EXPECT_NE(Log().find("Replay Completed"), std::string::npos);
}

// Each play counts the run down in place (3 becomes 2), and once it is used up playback moves to
// the next entry.
TEST_F(ReplayLogTest, ARunIsUsedUpInPlaceThenPlaybackMovesOn) {
  gReplayLog.codes = {250, 3, 1};
  gReplayLog.values = {1, 0x05, 0x80};
  EXPECT_EQ(PlayOne(), 0x05);
  EXPECT_EQ(gReplayLog.codes[1], 2);
  EXPECT_EQ(PlayOne(), 0x05);
  EXPECT_EQ(PlayOne(), 0x05);
  EXPECT_EQ(PlayOne(), 0x80);
  EXPECT_EQ(gReplayLog.position, 2);
  EXPECT_EQ(gReplayEnded, 0);
}

TEST_F(ReplayLogTest, OnlySeedEntryEndsOnTheFirstFrame) {
  EXPECT_EQ(PlayOne(), 0);
  EXPECT_EQ(gReplayEnded, 1);
  EXPECT_EQ(gReplayLog.playedFrames, 1);
  EXPECT_NE(Log().find("Replay Completed"), std::string::npos);
}

TEST_F(ReplayLogTest, SeedChecksAreComparedFromPositionTenOnAndPlaybackGoesOn) {
  struct Case {
    int32_t checkPosition;
    int32_t recorded;
    bool reported;
  };
  // A check at position 5 is not compared even though it differs; at 10 or later a mismatch is
  // reported and a match is not. Playback continues to the next frame in every case.
  for (Case c : {Case{5, 1, false}, Case{10, 1, true}, Case{10, 4242, false}, Case{12, 99, true}}) {
    SCOPED_TRACE(c.checkPosition);
    // Each case reads only its own report.
    std::filesystem::remove(folder_.path() / "Game_ErrorLog.txt");
    ReplayLog log;
    // Zero-filled entries place the check code at index checkPosition.
    log.codes.assign(static_cast<size_t>(c.checkPosition), 0);
    log.values.assign(static_cast<size_t>(c.checkPosition), 0);
    log.codes.push_back(kReplaySeedCheckCode);
    log.values.push_back(c.recorded);
    log.codes.push_back(1);
    log.values.push_back(0x11);
    gReplayLog = log;
    gReplayEnded = 0;
    EXPECT_EQ(PlayOne(), 0x11);
    EXPECT_EQ(Log().find("Random Seed differs") != std::string::npos, c.reported) << Log();
    if (c.reported) {
      EXPECT_NE(Log().find("Saved=" + std::to_string(c.recorded) + " Current=4242"), std::string::npos) << Log();
    }
    EXPECT_EQ(gReplayEnded, 0);
  }
}

// The replay section, assembled by hand.
TEST_F(ReplayLogTest, SaveSectionIsReadAndBadSectionsFail) {
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    bool ok;
    bool replaced;
  };
  // The layout: a flag byte, then with flag 1 a little-endian 32-bit count and entries, each a
  // code byte and a value. The seed value takes 4 bytes (0x78 0x56 0x34 0x12 gives 0x12345678) and
  // the others one byte. A failed read sets gSaveReadOverflow and leaves only the seed entry.
  const std::vector<Case> cases = {
      {"flag 0", {0}, true, false},
      {"flag 7", {7, 1, 2, 3}, true, false},
      {"two entries", {1, 2, 0, 0, 0, 250, 0x78, 0x56, 0x34, 0x12, 9, 0x33}, true, true},
      {"empty", {}, false, false},
      {"count cut", {1, 2, 0}, false, false},
      {"count beyond bytes", {1, 0xFF, 0xFF, 0xFF, 0x7F, 3, 3}, false, false},
      {"negative count", {1, 0xFF, 0xFF, 0xFF, 0xFF}, false, false},
      {"seed value cut", {1, 1, 0, 0, 0, 250, 1, 2}, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ReplayLog log;
    SaveBeginReading(c.bytes, 0);
    EXPECT_EQ(log.ReadSave(), c.ok);
    EXPECT_EQ(gSaveReadOverflow != 0, !c.ok);
    if (c.replaced) {
      EXPECT_EQ(log.codes, (std::vector<uint8_t>{250, 9}));
      EXPECT_EQ(log.values, (std::vector<int32_t>{0x12345678, 0x33}));
    } else {
      EXPECT_EQ(log.codes, (std::vector<uint8_t>{250}));
    }
    // Each case releases its buffer before the next one begins reading.
    SaveReleaseBuffer();
  }
}

}  // namespace
