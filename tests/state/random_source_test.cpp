#include "state/random_source.h"

#include <gtest/gtest.h>
#include <time.h>

#include <vector>

#include "platform/backends/backend.h"
#include "platform/platform.h"

namespace {

uint32_t gFakeTicks = 0;
uint32_t FakeTicks() { return gFakeTicks; }

class RandomSourceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gFakeTicks = 4242;
    SetRandomTickSource(FakeTicks);
    ResetRandomSource();
  }
  void TearDown() override {
    SetRandomTickSource(nullptr);
    ResetRandomSource();
  }
};

TEST_F(RandomSourceTest, StepsFollowTheCappedMinimalStandardSequence) {
  NextRandom(2, 1);
  // The tenth raw value 2,007,237,709 lies above the cap and is stepped over.
  const std::vector<int32_t> expected = {16807,     282475249,  1622650073, 984943658, 1144108930, 470211272,
                                         101027544, 1457850878, 1458777923, 823564440, 1115438165, 1784484492};
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(NextRandom(0), expected[i]) << "step " << i + 1;
  }
  EXPECT_EQ(gRandomState, 1784484492u);
}

TEST_F(RandomSourceTest, EveryStepStaysWithinTheCap) {
  NextRandom(2, 12345);
  for (int i = 0; i < 20000; ++i) {
    const int32_t value = NextRandom(0);
    ASSERT_GE(value, 1);
    ASSERT_LE(value, 2000000000);
  }
}

TEST_F(RandomSourceTest, SetAndReadModes) {
  struct Case {
    int32_t value;
    int32_t expected;  // returned by the set and by a later read
  };
  const Case cases[] = {
      {777, 777},
      {2100000000, 2100000000},  // kept until the next step
      {-5, -5},
      {0, 4242},  // the zero rule: the tick count instead
  };
  for (const Case& c : cases) {
    EXPECT_EQ(NextRandom(2, c.value), c.expected) << c.value;
    EXPECT_EQ(NextRandom(1), c.expected) << c.value;
    EXPECT_EQ(NextRandom(7), c.expected) << "any other mode reads";
  }
  NextRandom(2, 2100000000);
  EXPECT_EQ(NextRandom(0), 806261555);
}

TEST_F(RandomSourceTest, AZeroStateIsReplacedByTheTickCount) {
  // 2^31 - 1 times anything is 0 modulo 2^31 - 1: the step lands on 0.
  NextRandom(2, 2147483647);
  gFakeTicks = 99;
  EXPECT_EQ(NextRandom(0), 99);
  EXPECT_EQ(gRandomState, 99u);
  EXPECT_EQ(NextRandom(0), 99 * 16807);
}

TEST_F(RandomSourceTest, FirstUseSeedsFromTheTickCountOnce) {
  EXPECT_EQ(NextRandom(1), 4242);
  gFakeTicks = 5;
  EXPECT_EQ(NextRandom(1), 4242);
  EXPECT_EQ(NextRandom(0), 4242 * 16807);
}

TEST_F(RandomSourceTest, FirstUseThatSetsKeepsTheValueSet) {
  EXPECT_EQ(NextRandom(2, 10), 10);
  EXPECT_EQ(NextRandom(0), 168070);
}

// The seed is the tick count. With the window back end that is the time
// since the system started, so that separate launches draw different
// numbers; headless it is the virtual clock, so that headless runs repeat.
TEST(RandomSeedTest, FirstUseSeedsFromTheBackEndsTickCount) {
  const auto sinceBoot = [] {
    timespec now{};
    ::clock_gettime(CLOCK_BOOTTIME, &now);
    return static_cast<uint32_t>(static_cast<uint64_t>(now.tv_sec) * 1000u +
                                 static_cast<uint64_t>(now.tv_nsec) / 1000000u);
  };
  SetRandomTickSource(nullptr);

  PlatformSelectBackend("sdl");
  ResetRandomSource();
  const uint32_t bootBefore = sinceBoot();
  const uint32_t windowSeed = static_cast<uint32_t>(NextRandom(1));
  const uint32_t bootAfter = sinceBoot();
  PlatformSelectBackend("headless");
  // Within [before, after], counted so that a wrap of the 32 bits between
  // the readings does not matter.
  EXPECT_LE(windowSeed - bootBefore, bootAfter - bootBefore) << windowSeed << " read at " << bootBefore;

  ResetRandomSource();
  const uint32_t virtualBefore = static_cast<uint32_t>(PlatformGetTimeMs());
  const uint32_t headlessSeed = static_cast<uint32_t>(NextRandom(1));
  const uint32_t virtualAfter = static_cast<uint32_t>(PlatformGetTimeMs());
  EXPECT_LE(headlessSeed - virtualBefore, virtualAfter - virtualBefore) << headlessSeed;
  ResetRandomSource();
}

}  // namespace
