#include "data/files/scrambler.h"

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

#include "data/error_report.h"
#include "data/files/game_paths.h"
#include "data/game_data/crt_random.h"
#include "platform/backends/backend.h"
#include "platform/platform.h"
#include "state/run_state.h"
#include "support/message_box_catcher.h"
#include "support/temp_folder.h"

namespace {

std::vector<uint8_t> Counting(size_t n) {
  std::vector<uint8_t> bytes(n);
  std::iota(bytes.begin(), bytes.end(), uint8_t{3});
  return bytes;
}

void Scramble(std::vector<uint8_t>& bytes, std::vector<uint8_t> seeds, int32_t mode, uint8_t* sum, int32_t start = 0,
              int32_t end = -1) {
  if (end < 0) end = static_cast<int32_t>(bytes.size());
  ScrambleFileBuffer(bytes.data(), bytes.size(), start, end, static_cast<int32_t>(seeds.size()), seeds.data(), mode,
                     sum, "unused");
}

TEST(CrtRandomTest, MatchesTheRuntimeSequence) {
  CrtSrand(1);
  const int32_t expected[] = {41, 18467, 6334, 26500, 19169, 15724, 11478, 29358, 26962, 24464};
  for (int32_t value : expected) EXPECT_EQ(CrtRand(), value);
  CrtSrand(0);
  EXPECT_EQ(CrtRand(), 38);
  EXPECT_EQ(CrtRandState(), 2531011u);
}

TEST(ScramblerTest, OneCallScramblesAndTheSameCallRestores) {
  const std::vector<uint8_t> original = Counting(200);
  const std::vector<std::vector<uint8_t>> seedSets = {{9}, {9, 200}, {1, 2, 3}, {255, 0, 17}};
  for (const auto& seeds : seedSets) {
    std::vector<uint8_t> bytes = original;
    Scramble(bytes, seeds, 0, nullptr);
    EXPECT_NE(bytes, original);
    Scramble(bytes, seeds, 0, nullptr);
    EXPECT_EQ(bytes, original);
  }
  // Only the range changes.
  std::vector<uint8_t> bytes = original;
  Scramble(bytes, {5, 6, 7}, 0, nullptr, 20, 40);
  EXPECT_TRUE(std::equal(bytes.begin(), bytes.begin() + 20, original.begin()));
  EXPECT_TRUE(std::equal(bytes.begin() + 40, bytes.end(), original.begin() + 40));
  EXPECT_FALSE(std::equal(bytes.begin() + 20, bytes.begin() + 40, original.begin() + 20));
}

TEST(ScramblerTest, SeedEdgeCases) {
  const std::vector<uint8_t> original = Counting(64);
  // All-zero seeds: nothing at all, whatever the mode (no sum stored either).
  for (int32_t mode : {-1, 0, 1}) {
    std::vector<uint8_t> bytes = original;
    uint8_t sum = 0xAB;
    Scramble(bytes, {0, 0, 0}, mode, &sum);
    EXPECT_EQ(bytes, original);
    EXPECT_EQ(sum, 0xAB);
  }
  // (0, 0, 7): a zero seed still seeds its pass, so far more bytes change
  // than the third pass's stride alone reaches.
  std::vector<uint8_t> bytes = original;
  Scramble(bytes, {0, 0, 7}, 0, nullptr);
  int changed = 0;
  for (size_t i = 0; i < bytes.size(); ++i) changed += bytes[i] != original[i];
  EXPECT_GT(changed, 64 / kScrambleStrides[2] + 1);
  // An empty range: nothing changes and its sum is 0.
  bytes = original;
  uint8_t sum = 0xAB;
  Scramble(bytes, {1, 2, 3}, -1, &sum, 10, 10);
  EXPECT_EQ(bytes, original);
  EXPECT_EQ(sum, 0);
  // Offsets outside the buffer are clamped to it.
  bytes = original;
  Scramble(bytes, {1}, 0, nullptr, -50, 1 << 30);
  Scramble(bytes, {1}, 0, nullptr, 0, 64);
  EXPECT_EQ(bytes, original);
}

TEST(ScramblerTest, StoredSumPassesItsCheck) {
  std::vector<uint8_t> bytes = Counting(100);
  uint8_t sum = 0;
  Scramble(bytes, {11, 22, 33}, -1, &sum);
  EXPECT_EQ(sum, ByteSum8(Counting(100).data(), 0, 100));
  Scramble(bytes, {11, 22, 33}, 1, &sum);  // unscramble, then check: returns
  EXPECT_EQ(bytes, Counting(100));
  // A check with no seeds only compares.
  Scramble(bytes, {}, 1, &sum);
}

// The byte sum taken eight bytes at a time equals the plain running sum for
// every start and end alignment, short tails, and long runs of 0xFF that
// fill its partial sums to the top.
TEST(ScramblerTest, ByteSumEqualsThePlainSumOfTheBytes) {
  auto plain = [](const std::vector<uint8_t>& b, int32_t start, int32_t end) {
    uint8_t sum = 0;
    for (int32_t i = start; i < end; ++i) sum = static_cast<uint8_t>(sum + b[static_cast<size_t>(i)]);
    return sum;
  };
  std::vector<uint8_t> mixed(5000);
  uint32_t state = 12345;
  for (uint8_t& b : mixed) {
    state = state * 1103515245u + 12345u;
    b = static_cast<uint8_t>(state >> 24);
  }
  const std::vector<uint8_t> full(9000, 0xFF);
  const std::vector<uint8_t>* cases[] = {&mixed, &full};
  for (const std::vector<uint8_t>* bytes : cases) {
    const int32_t size = static_cast<int32_t>(bytes->size());
    for (int32_t start : {0, 1, 3, 7, 8, 13}) {
      for (int32_t end : {start, start + 1, start + 7, start + 8, start + 9, start + 1024, start + 1031, size}) {
        SCOPED_TRACE(testing::Message() << "start " << start << " end " << end);
        EXPECT_EQ(ByteSum8(bytes->data(), start, end), plain(*bytes, start, end));
      }
    }
  }
}

class IntegrityFailureTest : public ::testing::Test {
 protected:
  void SetUp() override { SetGameFolder(folder.Utf8()); }
  void TearDown() override {
    gGameRunState.mainState = 0;
    SetGameFolder("");
  }

  // Runs a check that fails; the exit code the program would end with.
  int32_t FailCheck(const std::string& fileName) {
    std::vector<uint8_t> bytes = Counting(50);
    uint8_t sum = static_cast<uint8_t>(ByteSum8(bytes.data(), 0, 50) + 1);
    try {
      ScrambleFileBuffer(bytes.data(), bytes.size(), 0, 50, 0, nullptr, 1, &sum, fileName);
    } catch (const ProgramEnd& end) {
      return end.exitCode;
    }
    return -1000;
  }

  std::string Log() const {
    auto bytes = folder.Read("Game_ErrorLog.txt");
    return std::string(bytes.begin(), bytes.end());
  }

  TempFolder folder;
  MessageBoxCatcher boxes;
};

TEST_F(IntegrityFailureTest, RenamesTheFileAsideAndEndsTheProgram) {
  folder.Write("Data/BasicData/CommonEvent.dat", std::string_view("damaged"));
  EXPECT_EQ(FailCheck(folder.Utf8() + "Data/BasicData/CommonEvent.dat"), 1);
  EXPECT_EQ(boxes.Take().size(), 1u);
  EXPECT_FALSE(folder.Exists("Data/BasicData/CommonEvent.dat"));
  auto kept = folder.Read("Data/BasicData/CommonEvent.dat.broken");
  EXPECT_EQ(std::string(kept.begin(), kept.end()), "damaged");
}

TEST_F(IntegrityFailureTest, NeverOverwritesAnEarlierBrokenFile) {
  folder.Write("Data/a.dat", std::string_view("second"));
  folder.Write("Data/a.dat.broken", std::string_view("first"));
  folder.Write("Data/a.dat.brokenx", std::string_view("first x"));
  EXPECT_EQ(FailCheck(folder.Utf8() + "Data/a.dat"), 1);
  EXPECT_EQ(boxes.Take().size(), 1u);
  auto read = [&](const char* name) {
    auto bytes = folder.Read(name);
    return std::string(bytes.begin(), bytes.end());
  };
  EXPECT_EQ(read("Data/a.dat.broken"), "first");
  EXPECT_EQ(read("Data/a.dat.brokenx"), "first x");
  EXPECT_EQ(read("Data/a.dat.brokenxx"), "second");
}

TEST_F(IntegrityFailureTest, GivesUpRenamingAfterBoundedTries) {
  folder.Write("Data/a.dat", std::string_view("data"));
  std::string taken = "Data/a.dat.broken";
  for (int32_t i = 0; i < kBrokenRenameTries; ++i, taken += "x") folder.Write(taken, std::string_view("old"));
  EXPECT_EQ(RenameAsideWithoutOverwrite(folder.Utf8() + "Data/a.dat", ".broken"), "");
  EXPECT_TRUE(folder.Exists("Data/a.dat"));
  // A file that is not in a folder (read from an archive) cannot be renamed.
  EXPECT_EQ(RenameAsideWithoutOverwrite(folder.Utf8() + "Data/gone.dat", ".broken"), "");
  EXPECT_EQ(FailCheck(folder.Utf8() + "Data/gone.dat"), 1);
  EXPECT_EQ(boxes.Take().size(), 1u);
}

TEST_F(IntegrityFailureTest, TheUserLearnsOfItWhileTheReporterIsSilent) {
  // At start-up the main state word is not above 0: reports are dropped, so
  // the failure shows its own message box and log line.
  folder.Write("Data/x.dat", std::string_view("x"));
  EXPECT_EQ(FailCheck(folder.Utf8() + "Data/x.dat"), 1);
  const auto shown = boxes.Take();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_NE(shown[0].text.find("Data/x.dat"), std::string::npos);
  EXPECT_NE(Log().find("Data/x.dat"), std::string::npos);
  EXPECT_NE(Log().find("--------------------"), std::string::npos);
}

TEST_F(IntegrityFailureTest, WhileTheGameRunsItGoesThroughTheReporter) {
  gGameRunState.mainState = 1;
  folder.Write("Data/x.dat", std::string_view("x"));
  EXPECT_EQ(FailCheck(folder.Utf8() + "Data/x.dat"), 1);
  EXPECT_TRUE(boxes.Take().empty());
  // The reporter strips the game folder from the message.
  EXPECT_EQ(Log().find(folder.Utf8()), std::string::npos);
  EXPECT_NE(Log().find("Data/x.dat"), std::string::npos);
}

}  // namespace
